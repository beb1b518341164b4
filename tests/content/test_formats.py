"""The files of the pack are what the engine reads (docs/formats.md) and have the sizes the layouts need.

Pictures decode to their manifest size (the scrambled ones after the game's decode rule, and no other
picture carries the scrambling tag); particle systems, the sprite sheet, bitmap fonts, armatures and
models follow their formats and name only files that exist; sounds are mono 64 kbit/s MP3 of the
expected lengths; and the sizes the screens rely on hold.
"""

import glob
import json
import os
import plistlib
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROOT = harness.project_root()
harness.import_generator_package(ROOT)
from rbgen import catalog as C  # noqa: E402

RES = os.path.join(ROOT, "Resources")
CONTENT = os.path.join(ROOT, "content")
KEY = harness.scramble_key(ROOT)
with open(os.path.join(ROOT, "tools", "content", "manifest.json"), encoding="utf-8") as _f:
    MANIFEST = json.load(_f)
CATALOG = C.Catalog(RES)
SCRAMBLED = set(MANIFEST["scrambled"])


def picture(name):
    """(width, height) of a packaged picture after the game's decode step, or None."""
    path = os.path.join(RES, name)
    if not os.path.isfile(path):
        return None
    return harness.image_size(harness.unscramble(harness.read(RES, name), KEY))


def resources(pattern):
    return sorted(
        os.path.relpath(p, RES).replace(os.sep, "/")
        for p in glob.glob(os.path.join(RES, pattern), recursive=True)
    )


def _rel(folder_file, leaf):
    folder = os.path.dirname(folder_file)
    return (folder + "/" if folder else "") + leaf


# -- pictures --------------------------------------------------------------------------------------


def test_pictures_decode_to_their_manifest_size():
    problems = []
    for p in MANIFEST["pictures"]:
        size = picture(p["name"])
        if size is None:
            problems.append("%s does not decode as a picture" % p["name"])
        elif list(size) != list(p["size"]):
            problems.append(
                "%s is %dx%d, the manifest says %dx%d" % ((p["name"],) + tuple(size) + tuple(p["size"]))
            )
    for name in resources("**/*.png") + resources("**/*.jpg"):
        if picture(name) is None:
            problems.append("%s is not a PNG or JPEG" % name)
    return problems


def test_icons_are_whole():
    """An icon is drawn inside its picture: nothing of it is cut off at an edge."""
    from PIL import Image

    problems = []
    for p in MANIFEST["pictures"]:
        if p["kind"] != "icon":
            continue
        with Image.open(os.path.join(RES, p["name"])) as im:
            alpha = im.convert("RGBA").getchannel("A")
            w, h = alpha.size
            border = [alpha.getpixel((x, y)) for x in range(w) for y in (0, h - 1)]
            border += [alpha.getpixel((x, y)) for y in range(h) for x in (0, w - 1)]
        if max(border) >= 128:
            problems.append("%s (%s) is cut off at its edge" % (p["name"], p.get("glyph")))
    return problems


def test_scrambled_pictures_follow_the_trailer_rule():
    problems = []
    for name in resources("**/*.png") + resources("**/*.jpg"):
        data = harness.read(RES, name)
        tagged = data.endswith(harness.TAG)
        if name in SCRAMBLED and not tagged:
            problems.append("%s should be stored scrambled" % name)
        if name not in SCRAMBLED and tagged:
            problems.append("%s ends in the scrambling tag: the game would decode a plain file" % name)
        if tagged:
            plain = harness.unscramble(data, KEY)
            if len(plain) != len(data) - 12 or harness.image_size(plain) is None:
                problems.append("%s does not decode with key %d" % (name, KEY))
    if not SCRAMBLED & {n for n in resources("**/*.png")} or not SCRAMBLED & {
        n for n in resources("**/*.jpg")
    }:
        problems.append("at least one PNG and one JPEG are stored scrambled, to prove the decode path")
    return problems


# (rule, pictures, check on (width, height))
FULL_SCREEN = ["home/sy_bg_0.jpg", "home/sy_bg_1.jpg", "home/dljz_pic_5_2.jpg", "download/gqjz_bg_1.jpg"]
LAYOUT_RULES = [
    (
        "full-screen backgrounds cover a tall 720x1560 and a wide 960x1280 design area",
        FULL_SCREEN + ["rhymblast2/wf1_bg_%d_%d.jpg" % gi for gi in CATALOG.backgrounds()],
        lambda w, h: w >= 960 and h >= 1560,
    ),
    ("the home gun strip is 678x123", ["home/sy_bg_7.png"], lambda w, h: (w, h) == (678, 123)),
    (
        "song cards fit a 686x154 cell",
        ["home/sy_bg_12.png", "home/rec_bg.png"],
        lambda w, h: w <= 686 and h <= 154,
    ),
    (
        "covers fit left of the card titles (158 points) and within the card height",
        ["song/%d.png" % s["icon"] for t in CATALOG.song_tables.values() for s in t] + ["song/88888.png"],
        lambda w, h: w <= 158 and h <= 150,
    ),
    (
        "the sensitivity track is 50 steps of 11.44 points",
        ["Sensitivity/lmd_4.png", "Sensitivity/lmd_2.png"],
        lambda w, h: w == 572,
    ),
    (
        "the song progress bar spans the three stars (297 points)",
        ["game/wfcj1_sp_1.png", "game/wfcj1_sp_2.png"],
        lambda w, h: abs(w - 297) <= 6,
    ),
    (
        "three tab buttons sit side by side on a 720-wide screen",
        ["home/sy_bt_13.png"],
        lambda w, h: 3 * w <= 720,
    ),
    (
        "the judgement line spans a 960-wide screen; its sweeps are 1024 wide (x scale = width / 1024)",
        ["game/game_fgxian.png", "game/aniLine1.png", "game/aniLine2.png"],
        lambda w, h: w >= 960,
    ),
    ("sweeps are exactly 1024 wide", ["game/aniLine1.png", "game/aniLine2.png"], lambda w, h: w == 1024),
    (
        "carousel gun icons at scale 0.82 fit the 182-point spacing",
        sorted({g["image"] for g in CATALOG.all_guns() if g["image"]}),
        lambda w, h: w * 0.82 <= 182,
    ),
    (
        "shop gun cells fit their 350 x 510 grid",
        ["gunlayer/sdqx_bg_2.png", "gunlayer/sdqx_bg_2_2.png"],
        lambda w, h: w <= 350 and h <= 510,
    ),
    (
        "shop skin cells fit their 238 x 365 grid",
        ["gunlayer/sdk_bg_1.png", "gunlayer/sdk_bg_1_2.png"],
        lambda w, h: w <= 238 and h <= 365,
    ),
    (
        "the text popup bubble is larger than its cap insets (240, 60, 1, 1)",
        ["qx_bg_3.png"],
        lambda w, h: w >= 481 and h >= 121,
    ),
    (
        "five hearts at 0.85 scale fit between the screen centre and the right edge",
        ["rhymblast2/yxy_ic_1_2.png"],
        lambda w, h: 720 - 90 - 0.85 * w * 3 - 0.85 * w / 2 >= 360,
    ),
    # The results screen: the numbers of its layout, the pictures' shapes.
    (
        "result stars stand 100 apart from their left ends",
        ["over/js_ic_1_2.png", "over/js_ic_1.png"],
        lambda w, h: w <= 100,
    ),
    (
        "the result panel holds the counts 110 below its centre",
        ["over/js_bg_6.png"],
        lambda w, h: h / 2 >= 110 + 15 + 5 and w <= 720,
    ),
    (
        "the gun progress window is 100 percent of 1.55 points high",
        ["over/js_bg_2_2.png"],
        lambda w, h: h == 155,
    ),
    (
        "the gun progress fill at 1.55 x percent - 193 meets the window's bottom at 0 %",
        ["over/js_bg_2_3.png"],
        lambda w, h: abs(h / 2 - (193 + (picture("over/js_bg_2.png")[1] - 155) / 2)) <= 0.5
        and w >= picture("over/js_bg_2_2.png")[0],
    ),
    (
        "the revive title (47 above the panel's top) stays below the song bar of a 1280-high screen",
        ["fuhuo/fh_bg_1.png"],
        lambda w, h: 640 + 360 + h / 2 + 47 + 35 <= 1208,
    ),
    (
        "the factor plate stays inside the sensitivity panel at both ends of the bar",
        ["Sensitivity/sylmd_pic_1_4.png"],
        lambda w, h: (picture("Sensitivity/sylmd_bg_1.png")[0] - 572) / 2 >= w / 2 + 4,
    ),
    (
        "the ready page's best-score pill (120 below the banner's centre) is on the banner",
        ["home/kszb_bg_3.png"],
        lambda w, h: h / 2 >= 120 + 25,
    ),
]

SAME_SIZE = [
    ("rhymblast2/yxy_ic_1.png", "rhymblast2/yxy_ic_1_2.png"),
    ("home/sy_pic_3.png", "home/sy_pic_3_2.png"),
    ("home/sy_bt_4.png", "home/sy_bt_4_2.png"),
    ("home/sy_bt_8.png", "home/sy_bt_8_2.png"),
    ("home/sy_bt_9.png", "home/sy_bt_9_2.png"),
    ("home/sy_bt_10.png", "home/sy_bt_10_2.png"),
    ("over/js_bt_4.png", "over/js_bt_4_2.png"),
    ("over/js_ic_1.png", "over/js_ic_1_2.png"),
    ("setting/sz_bt_1_1.png", "setting/sz_bt_1_2.png"),
    ("Evaluation1/hp_gou1.png", "Evaluation1/hp_gou2.png"),
    ("Evaluation1/wjx1.png", "Evaluation1/wjx2.png"),
    ("Evaluation1/wjx1.png", "Evaluation1/wjx3.png"),
    ("setting/item_selected.png", "setting/item_selected_no.png"),
    ("gunlayer/sdqx_bg_2.png", "gunlayer/sdqx_bg_2_2.png"),
    ("gunlayer/sdk_bg_1.png", "gunlayer/sdk_bg_1_2.png"),
    ("setting/szyy_bg_1.png", "setting/szyy_bg_1_2.png"),
    ("rhymblast2/sy_bt_5.png", "rhymblast2/sy_bt_5_2.png"),
    ("home/sy_bg_12.png", "home/rec_bg.png"),
    ("home/dljz_pic_4.png", "home/dljz_pic_4_2.png"),
    ("fuhuo/fh_pic_1.png", "fuhuo/fh_pic_1_2.png"),
    ("game/wfcj1_sp_1.png", "game/wfcj1_sp_2.png"),
]


def test_layout_sizes():
    problems = []
    for rule, names, ok in LAYOUT_RULES:
        for n in names:
            size = picture(n)
            if size is None:
                problems.append("%s: %s is missing" % (rule, n))
            elif not ok(*size):
                problems.append("%s: %s is %dx%d" % ((rule, n) + tuple(size)))
    for a, b in SAME_SIZE:
        if picture(a) != picture(b):
            problems.append(
                "%s and %s swap in place but differ in size (%s, %s)" % (a, b, picture(a), picture(b))
            )
    for s in CATALOG.skins:
        sizes = [picture(C.skin_image(s["image"], n)) for n in (1, 2, 3, 4)]
        if None in sizes:
            continue
        if sizes[1][0] >= sizes[0][0] or sizes[1][1] >= sizes[0][1]:
            problems.append("skin %s: the small block is not smaller than the block" % s["name"])
    return problems


# -- particle systems --------------------------------------------------------------------------------

PARTICLE_KEYS = [
    "maxParticles",
    "duration",
    "particleLifespan",
    "particleLifespanVariance",
    "angle",
    "angleVariance",
    "speed",
    "speedVariance",
    "gravityx",
    "gravityy",
    "radialAcceleration",
    "tangentialAcceleration",
    "sourcePositionVariancex",
    "sourcePositionVariancey",
    "startParticleSize",
    "startParticleSizeVariance",
    "finishParticleSize",
    "finishParticleSizeVariance",
    "rotationStart",
    "rotationEnd",
    "startColorRed",
    "startColorGreen",
    "startColorBlue",
    "startColorAlpha",
    "finishColorRed",
    "finishColorGreen",
    "finishColorBlue",
    "finishColorAlpha",
    "blendFuncSource",
    "blendFuncDestination",
    "emitterType",
    "textureFileName",
]


def one_shot_systems():
    """Systems the game creates for every event (a hit, a shot, a star): they must end by themselves."""
    names = {
        "rhymblast2/zx_tx_1.plist",
        "game/lj_lz_Perfectjia_1.plist",
        "over/js_tx_1.plist",
        "over/js_xingxing_tx_1.plist",
        "rhymblast2/wf_kuai_1_1.plist",
    }
    names |= {C.skin_tx(s["tx"], 1) for s in CATALOG.skins}
    return names


def test_particle_systems():
    problems = []
    once = one_shot_systems()
    for name in resources("**/*.plist"):
        with open(os.path.join(RES, name), "rb") as f:
            doc = plistlib.load(f)
        if "frames" in doc:
            continue
        missing = [k for k in PARTICLE_KEYS if k not in doc]
        if missing:
            problems.append("%s lacks %s" % (name, ", ".join(missing)))
            continue
        tex = _rel(name, doc["textureFileName"])
        if picture(tex) is None:
            problems.append("%s: texture %s is missing" % (name, tex))
        if doc["maxParticles"] <= 0 or doc["particleLifespan"] <= 0:
            problems.append("%s emits nothing" % name)
        if doc["duration"] != -1 and doc["duration"] <= 0:
            problems.append("%s: duration %g" % (name, doc["duration"]))
        if name in once and doc["duration"] == -1:
            problems.append("%s is created per event but runs for ever" % name)
        for k in ("blendFuncSource", "blendFuncDestination"):
            if doc[k] not in (0, 1, 768, 769, 770, 771, 772, 773, 774, 775):
                problems.append("%s: %s %r is not a GL blend factor" % (name, k, doc[k]))
    return problems


# -- sprite sheet ------------------------------------------------------------------------------------


def _rect(text):
    nums = [int(float(v)) for v in re.findall(r"-?\d+(?:\.\d+)?", text)]
    return nums


def test_sprite_sheets():
    problems = []
    for atlas in MANIFEST["atlases"]:
        name = atlas["name"]
        path = os.path.join(RES, name)
        if not os.path.isfile(path):
            problems.append("%s is missing" % name)
            continue
        with open(path, "rb") as f:
            doc = plistlib.load(f)
        meta = doc.get("metadata", {})
        tex = _rel(name, meta.get("textureFileName", ""))
        size = picture(tex)
        if meta.get("format") not in (2, 3) or size is None:
            problems.append("%s: needs format 2 or 3 and its texture %s" % (name, tex))
            continue
        if _rect(meta.get("size", "")) != list(size):
            problems.append(
                "%s: metadata size %s, texture is %dx%d" % ((name, meta.get("size")) + tuple(size))
            )
        for frame in atlas["frames"]:
            if frame not in doc["frames"]:
                problems.append("%s: frame %s is missing" % (name, frame))
        for frame, f in doc["frames"].items():
            x, y, w, h = _rect(f["frame"])
            if x < 0 or y < 0 or x + w > size[0] or y + h > size[1] or w <= 0 or h <= 0:
                problems.append(
                    "%s: frame %s %s lies outside the %dx%d texture" % ((name, frame, f["frame"]) + size)
                )
            if _rect(f["sourceSize"]) != [w, h] and not f.get("rotated"):
                problems.append("%s: frame %s has source size %s" % (name, frame, f["sourceSize"]))
    return problems


# -- bitmap fonts --------------------------------------------------------------------------------------


def parse_fnt(text):
    tags = []
    for line in text.splitlines():
        parts = re.findall(r'(\w+)=("[^"]*"|\S+)', line)
        tag = line.split(" ", 1)[0]
        tags.append((tag, {k: v.strip('"') for k, v in parts}))
    return tags


def test_bitmap_fonts():
    problems = []
    for spec in MANIFEST["bitmap_fonts"]:
        name = spec["name"]
        with open(os.path.join(RES, name), encoding="utf-8") as f:
            tags = parse_fnt(f.read())
        kinds = [t for t, _ in tags]
        for need in ("info", "common", "page", "chars", "char"):
            if need not in kinds:
                problems.append("%s has no %s line" % (name, need))
        if problems:
            continue
        common = dict(tags)["common"]
        page = _rel(name, dict(tags)["page"]["file"])
        size = picture(page)
        if size is None:
            problems.append("%s: page %s is missing" % (name, page))
            continue
        if (int(common["scaleW"]), int(common["scaleH"])) != tuple(size):
            problems.append(
                "%s: scale %sx%s but the page is %dx%d" % ((name, common["scaleW"], common["scaleH"]) + size)
            )
        chars = {int(a["id"]): a for t, a in tags if t == "char"}
        if len(chars) != int(dict(tags)["chars"]["count"]):
            problems.append(
                "%s: chars count %s, %d char lines" % (name, dict(tags)["chars"]["count"], len(chars))
            )
        for ch in "0123456789X+%.- ":
            if ord(ch) not in chars:
                problems.append("%s has no glyph for %r" % (name, ch))
        for cid, a in chars.items():
            x, y, w, h = (int(a[k]) for k in ("x", "y", "width", "height"))
            if x < 0 or y < 0 or x + w > size[0] or y + h > size[1]:
                problems.append("%s: glyph %d lies outside its page" % (name, cid))
            if int(a["xadvance"]) <= 0:
                problems.append("%s: glyph %d does not advance" % (name, cid))
    return problems


# -- armatures ---------------------------------------------------------------------------------------


def armature_files():
    """(file, armature name the game creates from it)."""
    out = [(a["name"], a["armature"]) for a in MANIFEST["armatures"]]
    zx = {g["zx_armature"] or "zx_1_1" for g in CATALOG.all_guns()} | {"zx_1_1"}
    out += [("rhymblast2/%s.ExportJson" % z, z) for z in sorted(zx)]
    return out


def test_armatures():
    problems = []
    for name, armature in armature_files():
        path = os.path.join(RES, name)
        if not os.path.isfile(path):
            problems.append("%s is missing" % name)
            continue
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        arms = {a["name"]: a for a in doc.get("armatures", [])}
        if doc.get("version") != 1 or armature not in arms:
            problems.append("%s: version 1 with an armature %s expected" % (name, armature))
            continue
        bones = {b["name"] for b in arms[armature]["bones"]}
        for b in arms[armature]["bones"]:
            if b["parent"] and b["parent"] not in bones:
                problems.append("%s: bone %s has an unknown parent" % (name, b["name"]))
            for d in b["displays"]:
                if picture(_rel(name, d)) is None:
                    problems.append("%s: display %s is missing" % (name, d))
        anims = [a for a in doc.get("animations", []) if a["armature"] == armature]
        moves = {m["name"]: m for a in anims for m in a["movements"]}
        if "Animation1" not in moves:
            problems.append("%s has no movement Animation1" % name)
            continue
        m = moves["Animation1"]
        for track in m["bones"]:
            if track["name"] not in bones:
                problems.append("%s: Animation1 moves the unknown bone %s" % (name, track["name"]))
            frames = [k["frame"] for k in track["frames"]]
            if frames != sorted(frames) or frames[-1] > m["durationFrames"] or frames[0] < 0:
                problems.append(
                    "%s: key frames %s do not fit %d frames" % (name, frames, m["durationFrames"])
                )
    return problems


# -- models --------------------------------------------------------------------------------------------


def model_files():
    """(model, is a play model that needs the muzzle attach point and an animation)."""
    play = {g["c3b"] for g in CATALOG.all_guns() if g["c3b"]} | {
        "rhymblast2/Wepon1_shoot.c3b",
        "rhymblast2/Wepon01.c3b",
    }
    top = {g["top_c3b"] for g in CATALOG.all_guns() if g["top_c3b"]} | {"rhymblast2/Wepon01_shou.c3b"}
    return sorted((m, m in play) for m in play | top)


def test_models():
    problems = []
    for name, play in model_files():
        path = os.path.join(RES, name)
        if not os.path.isfile(path):
            problems.append("%s is missing" % name)
            continue
        with open(path, encoding="utf-8") as f:
            lines = [l.split("#", 1)[0].split() for l in f.read().splitlines()]
        lines = [l for l in lines if l]
        if not lines or lines[0] != ["rbmodel", "1"]:
            problems.append("%s does not start with 'rbmodel 1'" % name)
            continue
        d = {}
        for l in lines[1:]:
            d.setdefault(l[0], []).append(l[1:])
            if l[0] not in ("size", "pivot", "texture", "attach", "animation"):
                problems.append("%s: unknown directive %s" % (name, l[0]))
        if "size" not in d or len(d["size"][0]) != 2 or min(float(v) for v in d["size"][0]) <= 0:
            problems.append("%s needs a positive size" % name)
        if "pivot" in d and (len(d["pivot"]) != 1 or len(d["pivot"][0]) != 3):
            problems.append("%s: a pivot is one line of x y z" % name)
        if "texture" not in d or picture(_rel(name, d["texture"][0][0])) is None:
            problems.append("%s: its texture is missing" % name)
        if play:
            if not any(a[0] == "kaihuodian2" and len(a) == 4 for a in d.get("attach", [])):
                problems.append("%s is a play model without the attach point kaihuodian2" % name)
            if not any(len(a) == 2 and float(a[1]) > 0 for a in d.get("animation", [])):
                problems.append("%s is a play model without an animation" % name)
    return problems


# -- fonts and sounds ----------------------------------------------------------------------------------


def test_truetype_font_and_licence():
    problems = []
    for t in MANIFEST["truetype_fonts"]:
        data = harness.read(RES, t["name"])
        if data[:4] not in (b"\x00\x01\x00\x00", b"true"):
            problems.append("%s is not a TrueType font" % t["name"])
        with open(os.path.join(RES, t["licence"]), encoding="utf-8") as f:
            lic = f.read()
        if not any(mark in lic for mark in ("SIL Open Font License", "OFL", "Apache License")):
            problems.append("%s does not carry the font's licence" % t["licence"])
    return problems


def test_labels_have_a_glyph_for_every_language():
    """Every character the language tables and the language names show is in the labels' font or in
    the fallback face beside it (the engine looks for fallback.ttf in the font's folder)."""
    import xml.etree.ElementTree as ET

    from fontTools.ttLib import TTFont

    shown = {}
    for path in sorted(glob.glob(os.path.join(RES, "language", "*", "strMap.xml"))):
        where = os.path.relpath(path, RES)
        for item in ET.parse(path).getroot().iter("item"):
            for c in item.get("value", ""):
                shown.setdefault(c, where)
    with open(os.path.join(RES, "data", "language.json"), encoding="utf-8") as f:
        for row in json.load(f):
            for column, text in row.items():
                for c in text:
                    shown.setdefault(c, "data/language.json " + column)
    with open(os.path.join(RES, "data", "language_support.json"), encoding="utf-8") as f:
        for row in json.load(f):
            for c in row["name"]:
                shown.setdefault(c, "data/language_support.json")
    covered = set()
    for name in ("fonts/arial.ttf", "fonts/fallback.ttf"):
        covered |= set(TTFont(os.path.join(RES, name), lazy=True).getBestCmap())
    return [
        "U+%04X (%s) from %s is in neither fonts/arial.ttf nor fonts/fallback.ttf" % (ord(c), c, where)
        for c, where in sorted(shown.items())
        if ord(c) >= 0x20 and ord(c) not in covered
    ]


BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]


def mp3_info(data):
    """(bitrate kbit/s, sample rate, mono?) of the first MPEG-1 layer III frame, or None."""
    i = 0
    if data[:3] == b"ID3":
        size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
        i = 10 + size
    while i + 4 <= len(data):
        h = struct.unpack(">I", data[i : i + 4])[0]
        if h >> 21 == 0x7FF:
            version, layer = (h >> 19) & 3, (h >> 17) & 3
            if version != 3 or layer != 1:
                return None
            return BITRATES[(h >> 12) & 15], [44100, 48000, 32000, 0][(h >> 10) & 3], (h >> 6) & 3 == 3
        i += 1
    return None


def test_sounds_are_mono_64k_mp3_of_the_right_length():
    problems = []
    files = [("Resources", n) for n in resources("**/*.mp3")]
    files += [
        ("content", os.path.relpath(p, CONTENT).replace(os.sep, "/"))
        for p in glob.glob(os.path.join(CONTENT, "**", "*.mp3"), recursive=True)
    ]
    for top, name in files:
        base = RES if top == "Resources" else CONTENT
        data = harness.read(base, name)
        info = mp3_info(data)
        if info != (64, 44100, True):
            problems.append(
                "%s/%s: %s, expected mono 64 kbit/s 44.1 kHz MPEG-1 layer III" % (top, name, info)
            )
            continue
        secs = len(data) * 8.0 / 64000
        if top == "Resources" and name.startswith("cv/") and name.count("/") == 1:
            lo, hi = 40.0, 100.0  # a song
        elif name.startswith("gequ/shiting/"):
            lo, hi = 8.0, 20.0  # a preview
        elif name.startswith("gequ/"):
            lo, hi = 40.0, 100.0
        else:
            lo, hi = 0.02, 0.5  # an effect or a shot
        if not lo <= secs <= hi:
            problems.append("%s/%s lasts %.2f s, expected %.2f to %.2f s" % (top, name, secs, lo, hi))
    return problems


if __name__ == "__main__":
    harness.run(
        [
            test_pictures_decode_to_their_manifest_size,
            test_scrambled_pictures_follow_the_trailer_rule,
            test_icons_are_whole,
            test_layout_sizes,
            test_particle_systems,
            test_sprite_sheets,
            test_bitmap_fonts,
            test_armatures,
            test_models,
            test_truetype_font_and_licence,
            test_labels_have_a_glyph_for_every_language,
            test_sounds_are_mono_64k_mp3_of_the_right_length,
        ]
    )
