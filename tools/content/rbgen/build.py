"""Turns the manifest and the catalog tables into the list of files of the pack, and makes them."""

import io
import json
import os
from collections import OrderedDict

from . import catalog as C
from . import effects as E
from . import palette as P
from . import pictures as PIC

RESOURCE_SCRAMBLE_KEY = 90  # the deployment setting "resource scrambling key" (low byte used)
SCRAMBLE_TAG = b"dataencrypto"

RESOURCES = "Resources"
CONTENT = "content"

# Files under Resources/ that other people write (the catalog and language tables).
FOREIGN_DATA_TABLES = {
    "song_list.csv",
    "song_list_chicken.csv",
    "gun.csv",
    "gun_chicken.csv",
    "skin.csv",
    "rec_list.csv",
}


def is_foreign(rel):
    """rel: path relative to the output root, with '/' separators."""
    parts = rel.split("/")
    if parts[0] != RESOURCES:
        return False
    if (
        len(parts) == 3
        and parts[1] == "data"
        and (parts[2] in FOREIGN_DATA_TABLES or parts[2].endswith(".json"))
    ):
        return True
    if len(parts) == 4 and parts[1] == "language" and parts[3] == "strMap.xml":
        return True
    return False


class Job:
    __slots__ = ("name", "func", "args", "heavy")

    def __init__(self, name, func, args, heavy=False):
        self.name, self.func, self.args, self.heavy = name, func, args, heavy


# --------------------------------------------------------------------------------------------
# worker functions (module level, so a process pool can run them)


def _picture(spec):
    kind = spec["kind"]
    w, h = spec["size"]
    args = {k: v for k, v in spec.items() if k not in ("name", "kind", "size", "role")}
    for k in ("color", "halo", "rim", "glyph_color", "hole"):
        if k in args and isinstance(args[k], list):
            args[k] = tuple(args[k])
    if kind == "background":
        scene = args["scene"]
        if scene == "stage":
            return PIC.background_stage(w, h, args["group"], args["index"]).convert("RGB")
        if scene in ("loading", "download"):
            return PIC.background_loading(w, h, scene).convert("RGB")
        return PIC.background_menu(w, h, scene).convert("RGB")
    if kind == "gun":
        return PIC.gun_picture(w, h, args["shape"], args["accent"], args.get("variant", "icon"))
    if kind == "gun_texture":
        return PIC.gun_texture(w, h, args["shape"], args["accent"])
    if kind == "block":
        return PIC.block_picture(w, h, PIC.skin_style(args["style"], args.get("skin", "")), args["part"])
    if kind == "cover":
        return PIC.cover(w, h, args["seed"], args["accent"])
    if kind == "crosshair":
        return PIC.crosshair_picture(w, h, args["style"], args["color"])
    fn = {
        "panel": PIC.panel,
        "plate": PIC.plate,
        "button": PIC.button,
        "icon": PIC.icon,
        "badge": PIC.badge,
        "bar": PIC.bar,
        "tag": PIC.tag,
        "glow": PIC.glow,
        "line": PIC.line,
        "mask": PIC.mask,
        "flash": PIC.flash,
        "crack": PIC.crack,
        "logo": PIC.logo,
        "word": PIC.word,
        "ribbon": PIC.ribbon,
        "revive": PIC.revive,
        "card": PIC.card,
        "stencil": PIC.stencil,
        "slash": PIC.slash,
        "strip": PIC.strip,
        "frame": PIC.frame,
        "stage": PIC.stage,
        "stand": PIC.stand,
        "tick": PIC.tick,
        "checkbox": PIC.checkbox,
        "switch": PIC.switch,
        "knob": PIC.knob,
        "cursor": PIC.cursor,
        "pedestal": PIC.pedestal,
        "muzzle": PIC.muzzle,
        "rays": PIC.rays,
        "particle": PIC.particle,
    }.get(kind)
    if fn is None:
        raise ValueError("%s: unknown picture kind %r" % (spec["name"], kind))
    return fn(w, h, **args)


def job_picture(spec):
    return {RESOURCES + "/" + spec["name"]: _picture(spec)}


def job_pictures(specs):
    out = {}
    for s in specs:
        out.update(job_picture(s))
    return out


def _folder_join(name, leaf):
    folder = os.path.dirname(name)
    return (folder + "/" if folder else "") + leaf


def job_particle(spec):
    texture_rel = spec["texture"]
    tex_name = _folder_join(spec["name"], texture_rel)
    tex = PIC.particle(32, 32, spec.get("shape", "dot"), (255, 255, 255))
    text = E.particle_plist(spec["preset"], spec.get("color", (255, 255, 255)), texture_rel)
    return {RESOURCES + "/" + spec["name"]: text.encode("utf-8"), RESOURCES + "/" + tex_name: tex}


def job_armature(spec):
    stem = os.path.splitext(os.path.basename(spec["name"]))[0]
    out = {}
    displays = []
    for i, d in enumerate(spec["displays"]):
        leaf = d.get("file", "%s_%d.png" % (stem, i))
        pic = dict(d)
        pic["name"] = _folder_join(spec["name"], leaf)
        out[RESOURCES + "/" + pic["name"]] = _picture(pic)
        displays.append(leaf)
    out[RESOURCES + "/" + spec["name"]] = E.export_json(spec["armature"], spec["preset"], displays).encode(
        "utf-8"
    )
    return out


def job_font(spec):
    from . import fonts

    parts = fonts.bitmap_font(spec["name"], spec["size"], tuple(spec["color"]), tuple(spec["rim"]))
    return {RESOURCES + "/" + k: v for k, v in parts.items()}


def job_ttf(spec, root, primary_source):
    from . import fonts

    parts = fonts.truetype_font(spec, root, primary_source)
    return {RESOURCES + "/" + k: v for k, v in parts.items()}


def job_atlas(spec, frame_specs):
    frames = [(s["name"], _picture(s)) for s in frame_specs]
    sheet, text = E.pack_atlas(frames, spec["texture"])
    return {
        RESOURCES + "/" + spec["name"]: text.encode("utf-8"),
        RESOURCES + "/" + _folder_join(spec["name"], spec["texture"]): sheet,
    }


def job_model(name, texture, size, play, pivot):
    return {RESOURCES + "/" + name: E.model_text(name, texture, size, play, pivot).encode("utf-8")}


def job_effect(spec):
    from . import sounds

    x = sounds.glock() if spec["preset"] == "glock" else sounds.effect(spec["preset"])
    return {RESOURCES + "/" + spec["name"]: ("mp3", x)}


def job_gun_sound(name, folder_key, key, seed):
    from . import sounds

    return {RESOURCES + "/" + name: ("mp3", sounds.gun_shot(folder_key, key, seed))}


def job_song(song, targets, preview_seconds):
    """targets: dict with optional 'music', 'preview', 'charts' (list) output paths."""
    from . import music

    plan = music.Plan(song)
    out = {}
    rows = music.chart_rows(plan)
    text = music.chart_csv(plan, rows).encode("utf-8")
    for path in targets.get("charts", []):
        out[path] = text
    if targets.get("music") or targets.get("preview"):
        samples = music.render(plan)
        for path in targets.get("music", []):
            out[path] = ("mp3", samples)
        for path in targets.get("preview", []):
            out[path] = ("mp3", music.preview(plan, samples, preview_seconds))
    return out


def job_hot_update(root, spec):
    out = OrderedDict()
    server = spec["server_config"]
    cfg = {"ServerConfiguration": OrderedDict(sorted(server["values"].items()))}
    out[CONTENT + "/" + server["name"]] = (json.dumps(cfg, indent=2) + "\n").encode("utf-8")
    for folder in spec["folders"]:
        entries = []
        for f in spec["files"]:
            with open(os.path.join(root, RESOURCES, "data", f), "rb") as src:
                out[CONTENT + "/" + folder + "/" + f] = src.read()
            entries.append(OrderedDict([("name", f), ("code", spec["version"])]))
        doc = OrderedDict([("versionCode", spec["version"]), ("checkList", entries)])
        out[CONTENT + "/" + folder + "/" + spec["check_list"]] = (json.dumps(doc, indent=2) + "\n").encode(
            "utf-8"
        )
    return out


# --------------------------------------------------------------------------------------------
# the plan of the whole pack


class Pack:
    """Every file of the pack: `names` maps each output path ("Resources/..." or "content/...") to what
    makes it; `jobs` are the units of work that make them."""

    def __init__(self, root, manifest_path=None):
        self.root = root
        self.manifest_path = manifest_path or os.path.join(root, "tools", "content", "manifest.json")
        with open(self.manifest_path, encoding="utf-8") as f:
            self.manifest = json.load(f)
        self.catalog = C.Catalog(os.path.join(root, RESOURCES))
        self.jobs = []
        self.names = OrderedDict()
        self.pictures = OrderedDict()  # resource name -> picture spec
        self.songs = OrderedDict()  # song id -> output paths of its music, preview and charts
        self.clashes = []  # catalog names that are already other pictures
        self._plan()

    def _claim(self, rel, what):
        if rel in self.names:
            raise ValueError("%s is made twice (%s and %s)" % (rel, self.names[rel], what))
        self.names[rel] = what

    def has(self, resource_name):
        return RESOURCES + "/" + resource_name in self.names

    def _add_picture(self, spec, batch=None):
        self._claim(RESOURCES + "/" + spec["name"], "picture")
        self.pictures[spec["name"]] = spec
        if batch is None:
            self.jobs.append(Job(spec["name"], "job_picture", (spec,)))
        else:
            batch.append(spec)

    def _derived_picture(self, spec):
        """A picture named by a catalog row. Rows may share a picture (gun 11 uses the default
        crosshair); a name that is already a different picture is a clash in the catalog tables: it is
        reported and the first picture is kept."""
        name = spec["name"]
        if not self.has(name):
            self._add_picture(spec)
            return
        old = self.pictures.get(name)
        if old is None or old["kind"] != spec["kind"] or list(old["size"]) != list(spec["size"]):
            self.clashes.append(
                "%s is %s, but the catalog also names it as %s"
                % (name, old["role"] if old else self.names[RESOURCES + "/" + name], spec["role"])
            )

    def _particle_texture(self, plist_name):
        stem = os.path.splitext(os.path.basename(plist_name))[0]
        leaf = stem + ".png"
        if self.has(_folder_join(plist_name, leaf)):
            leaf = stem + "_particle.png"
        return leaf

    def _add_particles(self, spec):
        spec = dict(spec)
        spec.setdefault("texture", self._particle_texture(spec["name"]))
        self._claim(RESOURCES + "/" + spec["name"], "particle system")
        self._claim(RESOURCES + "/" + _folder_join(spec["name"], spec["texture"]), "particle texture")
        self.jobs.append(Job(spec["name"], "job_particle", (spec,)))

    def _add_armature(self, spec):
        self._claim(RESOURCES + "/" + spec["name"], "armature")
        stem = os.path.splitext(os.path.basename(spec["name"]))[0]
        for i, d in enumerate(spec["displays"]):
            self._claim(
                RESOURCES + "/" + _folder_join(spec["name"], d.get("file", "%s_%d.png" % (stem, i))),
                "armature display",
            )
        self.jobs.append(Job(spec["name"], "job_armature", (spec,)))

    def _plan(self):
        m = self.manifest
        batch = []
        for spec in m["pictures"]:
            self._add_picture(spec, batch)
        # Small pictures go in batches so that the pool is not flooded with tiny jobs.
        for i in range(0, len(batch), 12):
            self.jobs.append(Job(batch[i]["name"], "job_pictures", (batch[i : i + 12],)))
        for spec in m["particles"]:
            self._add_particles(spec)
        for spec in m["armatures"]:
            self._add_armature(spec)
        for spec in m["bitmap_fonts"]:
            self._claim(RESOURCES + "/" + spec["name"], "bitmap font")
            page = os.path.splitext(os.path.basename(spec["name"]))[0] + ".png"
            self._claim(RESOURCES + "/" + _folder_join(spec["name"], page), "bitmap font page")
            self.jobs.append(Job(spec["name"], "job_font", (spec,)))
        sources = {t["name"]: t["source"] for t in m["truetype_fonts"] if "subset" not in t}
        for spec in m["truetype_fonts"]:
            self._claim(RESOURCES + "/" + spec["name"], "font")
            self._claim(RESOURCES + "/" + spec["licence"], "font licence")
            primary = spec.get("subset", {}).get("primary")
            if primary is not None and primary not in sources:
                raise ValueError(
                    "%s: primary font %s is not a copied font of the manifest" % (spec["name"], primary)
                )
            self.jobs.append(Job(spec["name"], "job_ttf", (spec, self.root, sources.get(primary))))
        for spec in m["atlases"]:
            self._claim(RESOURCES + "/" + spec["name"], "sprite sheet")
            self._claim(RESOURCES + "/" + _folder_join(spec["name"], spec["texture"]), "sprite sheet texture")
            frames = [self.pictures[f] for f in spec["frames"]]
            self.jobs.append(Job(spec["name"], "job_atlas", (spec, frames)))
        for spec in m["sound_effects"]:
            self._claim(RESOURCES + "/" + spec["name"], "sound effect")
            self.jobs.append(Job(spec["name"], "job_effect", (spec,), heavy=True))
        self._plan_catalog()
        for name in m["scrambled"]:
            if name not in self.pictures:
                raise ValueError("scrambled file %s is not a picture of the manifest" % name)

    # -- catalog-derived assets ---------------------------------------------------------------
    def _plan_catalog(self):
        cm = self.manifest["catalog"]
        self._plan_songs(cm["songs"])
        bg = cm["backgrounds"]
        for group, index in self.catalog.backgrounds():
            self._derived_picture(
                {
                    "name": bg["pattern"].replace("%d", str(group), 1).replace("%d", str(index), 1),
                    "kind": "background",
                    "size": bg["size"],
                    "role": "play background",
                    "scene": "stage",
                    "group": group,
                    "index": index,
                }
            )
        self._plan_guns(cm["guns"])
        self._plan_skins(cm["skins"])
        hu = cm["hot_update"]
        self._claim(CONTENT + "/" + hu["server_config"]["name"], "server configuration")
        for folder in hu["folders"]:
            self._claim(CONTENT + "/" + folder + "/" + hu["check_list"], "check list")
            for f in hu["files"]:
                self._claim(CONTENT + "/" + folder + "/" + f, "hot-update file")
        self.jobs.append(Job(hu["check_list"], "job_hot_update", (self.root, hu)))

    def _plan_songs(self, spec):
        all_rows = [s for t in self.catalog.song_tables.values() for s in t]
        by_key = {"csv": {}, "mp3": {}, "mp3r": {}}
        targets = OrderedDict()
        for s in all_rows:
            for key, table in by_key.items():
                other = table.setdefault(s[key], s)
                if other["id"] != s["id"] or other["bpm"] != s["bpm"]:
                    if (other["bpm"], other["mp3"], other["csv"], other["mp3r"]) != (
                        s["bpm"],
                        s["mp3"],
                        s["csv"],
                        s["mp3r"],
                    ):
                        raise ValueError(
                            "songs %d and %d share %s id %d but not their music"
                            % (other["id"], s["id"], key, s[key])
                        )
            t = targets.setdefault(s["id"], {"song": s, "music": set(), "preview": set(), "charts": set()})
            if s["download"] == 0:
                t["music"].add(RESOURCES + "/" + spec["music"].replace("%d", str(s["mp3"])))
            else:
                t["music"].add(CONTENT + "/" + spec["download_music"].replace("%d", str(s["mp3"])))
                t["charts"].add(CONTENT + "/" + spec["download_chart"].replace("%d", str(s["csv"])))
            if s["download"] == 0 or s["update"] != 0:
                # The game downloads a chart only for songs whose update flag is 0; every other song
                # reads its chart from the packaged data.
                t["charts"].add(RESOURCES + "/" + spec["chart"].replace("%d", str(s["csv"])))
            t["preview"].add(CONTENT + "/" + spec["preview"].replace("%d", str(s["mp3r"])))
        for sid, t in targets.items():
            outs = {}
            for k in ("music", "preview", "charts"):
                outs[k] = sorted(p for p in t[k] if p not in self.names)
                for p in outs[k]:
                    self._claim(p, "song %d" % sid)
            self.songs[sid] = outs
            self.jobs.append(
                Job("song %d" % sid, "job_song", (t["song"], outs, spec["preview_seconds"]), heavy=True)
            )
        for mp3 in spec["required_packaged"]:
            name = spec["music"].replace("%d", str(mp3))
            if not self.has(name):
                raise ValueError("%s is named by the game but no packaged song of the catalog has it" % name)
        covers = OrderedDict()
        for s in all_rows:
            covers.setdefault(s["icon"], s)
        cov = spec["cover"]
        for icon, s in covers.items():
            self._derived_picture(
                {
                    "name": cov["pattern"].replace("%d", str(icon)),
                    "kind": "cover",
                    "size": cov["size"],
                    "role": "cover of song %d" % s["id"],
                    "seed": icon,
                    "accent": list(P.ACCENTS[icon % len(P.ACCENTS)]),
                }
            )
        if not self.has(spec["cover_fallback"]):
            self._derived_picture(
                {
                    "name": spec["cover_fallback"],
                    "kind": "cover",
                    "size": cov["size"],
                    "role": "cover of a song without its own",
                    "seed": 88888,
                    "accent": list(P.LINE),
                }
            )

    def _plan_guns(self, spec):
        defaults = []
        for d in spec["defaults"]:
            g = {c[0]: c[2] for c in C.GUN_COLUMNS}
            g.update({"id": -1, "index": 0, "name": "Default", "music": "", "zhunxin_png": ""})
            g.update({k: v for k, v in d.items() if k != "role"})
            defaults.append(g)
        models = OrderedDict()  # model name -> (texture, used as a play model)
        model_guns = {}  # model name -> (first gun row showing it in play, shown as a showcase)
        for gun in self.catalog.all_guns() + defaults:
            shape = PIC.gun_shape(gun["music"], gun["name"])
            accent = list(P.ACCENTS[(gun["id"] if gun["id"] >= 0 else 5) % len(P.ACCENTS)])
            for col in ("image", "image_top", "choose_png", "level_png"):
                name = gun[col]
                if name:
                    s = spec[col]
                    self._derived_picture(
                        {
                            "name": name,
                            "kind": "gun",
                            "size": s["size"],
                            "variant": s["variant"],
                            "shape": shape,
                            "accent": accent,
                            "role": "%s of gun %s" % (col, gun["name"]),
                        }
                    )
            if gun["zhunxin_png"]:
                self._derived_picture(
                    {
                        "name": gun["zhunxin_png"],
                        "kind": "crosshair",
                        "size": spec["zhunxin_png"]["size"],
                        "style": max(0, gun["index"]),
                        "color": [255, 255, 255],
                        "role": "crosshair sprite of gun %s" % gun["name"],
                    }
                )
            if gun["png3d"]:
                self._derived_picture(
                    {
                        "name": gun["png3d"],
                        "kind": "gun_texture",
                        "size": spec["png3d"]["size"],
                        "shape": shape,
                        "accent": accent,
                        "role": "3D model texture of gun %s" % gun["name"],
                    }
                )
            for col, play in (("c3b", True), ("top_c3b", False)):
                name = gun[col]
                if name:
                    tex, was_play = models.get(name, (gun["png3d"], False))
                    models[name] = (tex, was_play or play)
                    row, showcase = model_guns.get(name, (None, False))
                    if play and row is None:
                        row = gun
                    model_guns[name] = (row, showcase or not play)
            zx = gun["zx_armature"]
            zx_file = spec["zx_armature"]["folder"] + zx + ".ExportJson"
            if zx and not self.has(zx_file):
                displays = [
                    {
                        "kind": "crosshair",
                        "size": spec["zx_armature"]["size"],
                        "style": max(0, gun["index"]),
                        "color": accent,
                    },
                    {
                        "kind": "glow",
                        "size": [28, 28],
                        "color": [255, 255, 255],
                        "shape": "radial",
                        "core": 0.3,
                    },
                ]
                self._add_armature(
                    {"name": zx_file, "armature": zx, "preset": "crosshair", "displays": displays}
                )
        ms = spec["model"]
        for name, (tex, play) in models.items():
            self._claim(RESOURCES + "/" + name, "model")
            if not self.has(tex):
                raise ValueError("model %s: texture %s is not made" % (name, tex))
            row, showcase = model_guns[name]
            if showcase:
                size, pivot = tuple(ms["showcase_size"]), (0, 0, 0)
            else:
                size = tuple(ms["play_size"])
                turn = row["rot_y_sc"] * ms["aim_reach"]
                pivot = E.play_model_pivot(size, row["c3b_sc"], row["pos_y"], row["rot_y"], ms["floor"], turn)
            self.jobs.append(Job(name, "job_model", (name, tex, size, play, pivot)))
        folders = sorted(set(spec["sound_folders"]) | set(self.catalog.gun_sound_folders()))
        for folder in folders:
            key_name = folder.strip("/").split("/")[-1]
            for i, key in enumerate(spec["sound_keys"]):
                name = folder + key + ".mp3"
                self._claim(RESOURCES + "/" + name, "gun sound")
                self.jobs.append(
                    Job(name, "job_gun_sound", (name, key_name, key, 1000 + 17 * i + len(folder)), heavy=True)
                )

    def _plan_skins(self, spec):
        images = spec["images"]
        parts = sorted(int(k) for k in images)
        what = {1: "block", 2: "small block", 3: "end piece of a long block", 4: "body piece of a long block"}
        entries = [
            (
                s["name"],
                s["id"],
                [(n, C.skin_image(s["image"], n)) for n in parts],
                [(n, C.skin_tx(s["tx"], n)) for n in parts],
            )
            for s in self.catalog.skins
        ]
        d = spec["default"]
        entries.append(("classic (default)", 1, [(1, d["image"])], [(1, d["effect"])]))
        for skin_name, style, imgs, txs in entries:
            for n, name in imgs:
                w, h = images[str(n)]
                self._derived_picture(
                    {
                        "name": name,
                        "kind": "block",
                        "size": [w, h],
                        "style": style,
                        "part": n,
                        "skin": skin_name,
                        "role": "skin %s: %s" % (skin_name, what[n]),
                    }
                )
            for n, name in txs:
                if not self.has(name):
                    self._add_particles(
                        {
                            "name": name,
                            "preset": spec["effects"][str(n)],
                            "shape": "star" if n == 3 else "dot",
                            "color": list(PIC.skin_style(style, skin_name)[0]),
                            "role": "skin %s: effect %d" % (skin_name, n),
                        }
                    )


# --------------------------------------------------------------------------------------------
# encoding and writing


def run_job(job):
    """Runs one job in a worker; returns {output path: bytes}."""
    produced = globals()[job.func](*job.args)
    return {rel: encode(rel, value) for rel, value in produced.items()}


def encode(rel, value):
    from PIL import Image

    if isinstance(value, bytes):
        return value
    if isinstance(value, tuple) and value[0] == "mp3":
        import tempfile
        from . import synth

        fd, tmp = tempfile.mkstemp(suffix=".mp3")
        os.close(fd)
        try:
            synth.encode_mp3(value[1], tmp)
            with open(tmp, "rb") as f:
                return f.read()
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)
    if isinstance(value, Image.Image):
        buf = io.BytesIO()
        if rel.endswith(".jpg"):
            value.convert("RGB").save(buf, "JPEG", quality=84, optimize=True, progressive=False)
        else:
            value.save(buf, "PNG", compress_level=9)
        return buf.getvalue()
    raise TypeError("%s: cannot encode %r" % (rel, type(value)))


def scramble(data, key=RESOURCE_SCRAMBLE_KEY):
    k = key & 0xFF
    return bytes(b ^ k for b in data) + SCRAMBLE_TAG


def unscramble(data, key=RESOURCE_SCRAMBLE_KEY):
    if not data.endswith(SCRAMBLE_TAG):
        return data
    k = key & 0xFF
    return bytes(b ^ k for b in data[: -len(SCRAMBLE_TAG)])


def write_file(path, data):
    """Atomic write that leaves an unchanged file alone."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def owned_files(out_root):
    """Every file below Resources/ and content/ that the generator owns."""
    found = []
    for top in (RESOURCES, CONTENT):
        base = os.path.join(out_root, top)
        for dirpath, _, files in os.walk(base):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), out_root).replace(os.sep, "/")
                if not is_foreign(rel):
                    found.append(rel)
    return sorted(found)


def remove_empty_dirs(out_root):
    for top in (RESOURCES, CONTENT):
        base = os.path.join(out_root, top)
        for dirpath, dirs, files in sorted(os.walk(base), key=lambda t: -len(t[0])):
            if dirpath != base and not os.listdir(dirpath):
                os.rmdir(dirpath)
