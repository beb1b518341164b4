"""Every resource the game refers to exists: the names in the game code, the names of the content
manifest, and the names the game builds from its catalog tables (song covers, music, previews and
charts; play backgrounds; gun pictures, models, crosshairs and shot sounds; skin blocks and effects).
"""

import glob
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROOT = harness.project_root()
harness.import_generator_package(ROOT)
from rbgen import catalog as C  # noqa: E402

RES = os.path.join(ROOT, "Resources")
CONTENT = os.path.join(ROOT, "content")
EXTENSIONS = ("png", "jpg", "mp3", "fnt", "plist", "ExportJson", "c3b", "ttf", "csv", "json", "xml", "html")
RESOURCE_LITERAL = re.compile(r"^[A-Za-z0-9_./%+-]+\.(" + "|".join(EXTENSIONS) + r")$")

with open(os.path.join(ROOT, "tools", "content", "manifest.json"), encoding="utf-8") as _f:
    MANIFEST = json.load(_f)
CATALOG = C.Catalog(RES)
HOT = MANIFEST["catalog"]["hot_update"]


def res(name):
    return os.path.isfile(os.path.join(RES, name))


def cont(name):
    return os.path.isfile(os.path.join(CONTENT, name))


def all_song_rows():
    return [s for t in CATALOG.song_tables.values() for s in t]


def chart_sound_keys():
    keys = set()
    for path in glob.glob(os.path.join(RES, "data", "*.csv")) + glob.glob(
        os.path.join(CONTENT, "gequ", "*.csv")
    ):
        if os.path.basename(path) in (
            "song_list.csv",
            "song_list_chicken.csv",
            "gun.csv",
            "gun_chicken.csv",
            "skin.csv",
            "rec_list.csv",
        ):
            continue
        for row in C.read_rows(path)[1:]:
            key = row[4] if len(row) > 4 else ""
            if key not in ("", "empty", "c99"):
                keys.add(key)
    return keys


def languages():
    path = os.path.join(RES, "data", "language_support.json")
    names = {"chinese", "english"}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            names |= {e["type"] for e in json.load(f)}
    return sorted(names)


# -- what the game's patterns stand for ------------------------------------------------------------
# A literal with a placeholder must be one of these; each lists the files it can name, and where.


def _songs(field, pred=lambda s: True):
    return sorted({s[field] for s in all_song_rows() if pred(s)})


def pattern_files(pattern):
    """[(location, name)] for a known pattern; None when the pattern is unknown."""
    packaged = lambda s: s["download"] == 0  # noqa: E731
    table = {
        "cv/%d.mp3": [("Resources", "cv/%d.mp3" % i) for i in _songs("mp3", packaged)],
        "%d.mp3": [
            ("Resources", "cv/%d.mp3" % s["mp3"])
            if s["download"] == 0
            else ("content", "gequ/%d.mp3" % s["mp3"])
            for s in all_song_rows()
        ],
        "mp3/%d.mp3": [("content", "gequ/%d.mp3" % i) for i in _songs("mp3", lambda s: not packaged(s))],
        "%dr.mp3": [("content", "gequ/shiting/%dr.mp3" % i) for i in _songs("mp3r")],
        "mp3/%dr.mp3": [("content", "gequ/shiting/%dr.mp3" % i) for i in _songs("mp3r")],
        "data/%s.csv": [
            ("Resources", "data/%d.csv" % i) for i in _songs("csv", lambda s: packaged(s) or s["update"])
        ],
        "data/%d.csv": [
            ("Resources", "data/%d.csv" % i) for i in _songs("csv", lambda s: packaged(s) or s["update"])
        ],
        "%s.csv": [
            ("Resources", "data/%d.csv" % i) for i in _songs("csv", lambda s: packaged(s) or s["update"])
        ],
        "%d.csv": [("content", "gequ/%d.csv" % i) for i in _songs("csv", lambda s: not packaged(s))],
        "song/%s.csv": [("content", "gequ/%d.csv" % i) for i in _songs("csv", lambda s: not packaged(s))],
        "song/%d.csv": [("content", "gequ/%d.csv" % i) for i in _songs("csv", lambda s: not packaged(s))],
        "song/%d.png": [("Resources", "song/%d.png" % i) for i in _songs("icon")],
        "rhymblast2/wf1_bg_%d_%d.jpg": [
            ("Resources", "rhymblast2/wf1_bg_%d_%d.jpg" % gi) for gi in CATALOG.backgrounds()
        ],
        "Sensitivity/sylmd_bt_%d.png": [("Resources", "Sensitivity/sylmd_bt_%d.png" % i) for i in (1, 2, 3)],
        "song/sy_pic_12_%d.png": [("Resources", "song/sy_pic_12_%d.png" % i) for i in (0, 1, 2)],
        "song/sy_pic_13_%d.png": [("Resources", "song/sy_pic_13_%d.png" % i) for i in (0, 1, 2)],
        "mp3/gsxx_%d.mp3": [("Resources", "mp3/gsxx_%d.mp3" % i) for i in (1, 2, 3)],
        "language/%s/strMap.xml": [("Resources", "language/%s/strMap.xml" % n) for n in languages()],
    }
    return table.get(pattern)


def fragment_files(fragment):
    """Pieces the game joins to other text: [(location, name)] they complete, or None when unknown."""
    folders = sorted({g["music"] for g in CATALOG.all_guns() if g["music"]})
    table = {
        "/strMap.xml": [("Resources", "language/%s/strMap.xml" % n) for n in languages()],
        "strMap.xml": [("Resources", "language/%s/strMap.xml" % n) for n in languages()],
        "d1.mp3": [("Resources", f + "d1.mp3") for f in folders],
        "c1.mp3": [("Resources", f + "c1.mp3") for f in folders],
        "r.mp3": [("content", "gequ/shiting/%dr.mp3" % i) for i in _songs("mp3r")],
        "song_list.csv": [("Resources", "data/song_list.csv")]
        + [("content", f + "/song_list.csv") for f in HOT["folders"]],
        "/song_list.csv": [("content", f + "/song_list.csv") for f in HOT["folders"]],
        "song/song_list.csv": [("content", f + "/song_list.csv") for f in HOT["folders"]],
        "checkList.html": [("content", f + "/checkList.html") for f in HOT["folders"]],
        "Rhymblast2_ServerConfig.json": [("content", "Rhymblast2_ServerConfig.json")],
        "/RhymblastPolicy.html": [],
        "/TOS.html": [],  # web pages of the app's site, not packaged
        "own/own_song_list.csv": [],  # the player's own songs, written in the writable directory
    }
    return table.get(fragment)


def exists(loc, name):
    return res(name) if loc == "Resources" else cont(name)


# -- the game code ---------------------------------------------------------------------------------


def cpp_string_literals(text):
    """(line, literal) of every ordinary string literal, comments and character literals skipped."""
    out = []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            raw = i > 0 and text[i - 1] == "R"
            if raw:
                close = text.find("(", i)
                delim = ")" + text[i + 1 : close] + '"'
                j = text.find(delim, close)
                j = n if j < 0 else j
                out.append((line, text[close + 1 : j]))
                line += text.count("\n", i, j)
                i = j + len(delim)
                continue
            j = i + 1
            buf = []
            while j < n and text[j] != '"' and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n:
                    buf.append(text[j : j + 2])
                    j += 2
                else:
                    buf.append(text[j])
                    j += 1
            out.append((line, "".join(buf)))
            i = j + 1
        else:
            i += 1
    return out


def code_resource_literals():
    found = []
    for path in sorted(
        glob.glob(os.path.join(ROOT, "Classes", "**", "*.cpp"), recursive=True)
        + glob.glob(os.path.join(ROOT, "Classes", "**", "*.h"), recursive=True)
    ):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, lit in cpp_string_literals(text):
            if RESOURCE_LITERAL.match(lit):
                found.append((os.path.relpath(path, ROOT), line, lit))
    return found


# -- tests -----------------------------------------------------------------------------------------


def test_literal_scanner_reads_cpp_strings():
    """The scanner finds literals and skips comments, so a commented-out name cannot hide a typo."""
    sample = (
        '// "home/commented.png"\n/* "home/also.png" */\nauto a = "home/sy_bg_12.png";\n'
        'char q = \'"\'; auto b = "cv/%d.mp3"; auto c = "with \\" quote.png";\n'
    )
    got = [lit for _, lit in cpp_string_literals(sample)]
    want = ["home/sy_bg_12.png", "cv/%d.mp3", 'with \\" quote.png']
    return [] if got == want else ["scanner gave %r, expected %r" % (got, want)]


def test_code_names_exist():
    problems = []
    for path, line, lit in code_resource_literals():
        where = "%s:%d: %r" % (path, line, lit)
        if "%" in lit:
            files = pattern_files(lit)
            if files is None:
                problems.append(where + " is a pattern this check does not know (add it to pattern_files)")
                continue
            problems += [
                where + " names %s/%s, which is missing" % (loc, n) for loc, n in files if not exists(loc, n)
            ]
        elif res(lit):
            continue
        else:
            files = fragment_files(lit)
            if files is None:
                problems.append(where + " is not a file of Resources/")
            else:
                problems += [
                    where + " needs %s/%s, which is missing" % (loc, n)
                    for loc, n in files
                    if not exists(loc, n)
                ]
    return problems


def _manifest_names():
    m = MANIFEST
    names = (
        [p["name"] for p in m["pictures"]]
        + [p["name"] for p in m["particles"]]
        + [a["name"] for a in m["armatures"]]
        + [f["name"] for f in m["bitmap_fonts"]]
        + [a["name"] for a in m["atlases"]]
        + [e["name"] for e in m["sound_effects"]]
    )
    for t in m["truetype_fonts"]:
        names += [t["name"], t["licence"]]
    return names


def test_manifest_names_exist():
    return ["%s is in the manifest but missing from Resources/" % n for n in _manifest_names() if not res(n)]


def test_songs_have_cover_music_preview_and_chart():
    spec = MANIFEST["catalog"]["songs"]
    problems = []
    for s in all_song_rows():
        sid = s["id"]
        need = [("Resources", "song/%d.png" % s["icon"]), ("content", "gequ/shiting/%dr.mp3" % s["mp3r"])]
        if s["download"] == 0:
            need += [("Resources", "cv/%d.mp3" % s["mp3"]), ("Resources", "data/%d.csv" % s["csv"])]
        else:
            need += [("content", "gequ/%d.mp3" % s["mp3"]), ("content", "gequ/%d.csv" % s["csv"])]
            if s["update"] != 0:
                # Only songs with update flag 0 download their chart; the others read the packaged one.
                need.append(("Resources", "data/%d.csv" % s["csv"]))
        for i in range(1, s["bg_count"] + 1):
            need.append(("Resources", "rhymblast2/wf1_bg_%d_%d.jpg" % (s["bg_num"], i)))
        problems += ["song %d needs %s/%s" % (sid, loc, n) for loc, n in need if not exists(loc, n)]
    for mp3 in spec["required_packaged"]:
        if not res("cv/%d.mp3" % mp3):
            problems.append("cv/%d.mp3 (preloaded at start-up) is missing" % mp3)
    if not res(spec["cover_fallback"]):
        problems.append("the fallback cover %s is missing" % spec["cover_fallback"])
    return problems


def _armature_has(path, name):
    with open(os.path.join(RES, path), encoding="utf-8") as f:
        doc = json.load(f)
    return any(a["name"] == name for a in doc["armatures"])


def test_guns_have_pictures_models_crosshairs_and_sounds():
    problems = []
    keys = chart_sound_keys() | {"c1", "d1"}
    defaults = {c[0]: c[2] for c in C.GUN_COLUMNS}
    for g in CATALOG.all_guns():
        label = "gun %d (%s)" % (g["id"], g["name"])
        for col in (
            "image",
            "image_top",
            "level_png",
            "choose_png",
            "zhunxin_png",
            "c3b",
            "top_c3b",
            "png3d",
        ):
            name = g[col] or (defaults[col] if col != "zhunxin_png" else "rhymblast2/nzuxin_1.png")
            if name and not res(name):
                problems.append("%s: %s %s is missing" % (label, col, name))
        zx = g["zx_armature"] or "zx_1_1"
        path = "rhymblast2/%s.ExportJson" % zx
        if not res(path):
            problems.append("%s: crosshair armature %s is missing" % (label, path))
        elif not _armature_has(path, zx):
            problems.append("%s: %s holds no armature named %s" % (label, path, zx))
        folder = g["music"]
        for k in sorted(keys if folder else []):
            if not res(folder + k + ".mp3"):
                problems.append("%s: shot sound %s%s.mp3 is missing" % (label, folder, k))
    if not res("rhymblast2/Glock.mp3"):
        problems.append("rhymblast2/Glock.mp3 (guns without a sound folder) is missing")
    # The models and pictures shown when the current gun is not in the catalog.
    for name in (
        "rhymblast2/Wepon01.c3b",
        "rhymblast2/Wepon01.jpg",
        "rhymblast2/Wepon01_shou.c3b",
        "rhymblast2/Wepon1_shoot.c3b",
        "rhymblast2/Wepon1.jpg",
        "rhymblast2/nzuxin_1.png",
        "rhymblast2/zx_1_1.ExportJson",
    ):
        if not res(name):
            problems.append("default %s is missing" % name)
    return problems


def test_skins_have_blocks_and_effects():
    problems = []
    for s in CATALOG.skins:
        for n in (1, 2, 3, 4):
            name = C.skin_image(s["image"], n)
            if not res(name):
                problems.append("skin %d (%s): block picture %s is missing" % (s["id"], s["name"], name))
        for n in (1, 3):
            name = C.skin_tx(s["tx"], n)
            if not res(name):
                problems.append("skin %d (%s): effect %s is missing" % (s["id"], s["name"], name))
    for name in (C.skin_image("", 1), C.skin_tx("", 1), "rhymblast2/wf_kuai_1_1.png"):
        if not res(name):
            problems.append("default skin file %s is missing" % name)
    return problems


def test_catalog_names_are_not_other_fixed_pictures():
    """A name a catalog row builds (a skin's block, a gun's picture) must not be a picture the game
    already uses for something else: one file cannot be both."""
    fixed = {p["name"]: p["role"] for p in MANIFEST["pictures"]}
    fixed.update({p["name"]: p["role"] for p in MANIFEST["particles"]})
    derived = []
    for s in CATALOG.skins:
        derived += [
            (C.skin_image(s["image"], n), "skin %s, block picture %d" % (s["name"], n)) for n in (1, 2, 3, 4)
        ]
        derived += [(C.skin_tx(s["tx"], n), "skin %s, effect %d" % (s["name"], n)) for n in (1, 3)]
    for g in CATALOG.all_guns():
        derived += [
            (g[c], "gun %s, %s" % (g["name"], c))
            for c in ("image", "image_top", "level_png", "choose_png", "zhunxin_png", "png3d")
            if g[c]
        ]
    for s in all_song_rows():
        derived.append(("song/%d.png" % s["icon"], "cover of song %d" % s["id"]))
    return [
        "%s is %s in the manifest, but the catalog uses it as %s" % (n, fixed[n], what)
        for n, what in derived
        if n in fixed
    ]


def test_content_server_files():
    problems = []
    for folder in HOT["folders"]:
        path = os.path.join(CONTENT, folder, HOT["check_list"])
        if not os.path.isfile(path):
            problems.append("content/%s/%s is missing" % (folder, HOT["check_list"]))
            continue
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        if not isinstance(doc.get("versionCode"), int) or not isinstance(doc.get("checkList"), list):
            problems.append("%s: needs an integer versionCode and a checkList array" % path)
            continue
        for e in doc["checkList"]:
            if "name" in e and not cont(folder + "/" + e["name"]):
                problems.append("%s lists %s, which the server does not have" % (path, e["name"]))
    cfg_path = os.path.join(CONTENT, HOT["server_config"]["name"])
    if not os.path.isfile(cfg_path):
        problems.append("content/%s is missing" % HOT["server_config"]["name"])
    else:
        with open(cfg_path, encoding="utf-8") as f:
            cfg = json.load(f)["ServerConfiguration"]
        for k in (
            "mServerAdTime",
            "mServerPlayCount",
            "mServerMainTab",
            "mServerMainTabLimit",
            "mServerNuPlayCount",
        ):
            if not isinstance(cfg.get(k), str) or not re.match(r"^\d+(\.\d+)?$", cfg[k]):
                problems.append("server configuration: %s must be a decimal number in a string" % k)
    return problems


def test_names_do_not_clash_by_case():
    """Two names differing only in letter case would be one file on a phone's case-insensitive storage."""
    seen = {}
    problems = []
    for top in (RES, CONTENT):
        for dirpath, _, files in os.walk(top):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
                other = seen.setdefault(rel.lower(), rel)
                if other != rel:
                    problems.append("%s and %s differ only in case" % (other, rel))
    return problems


def test_pack_fits_the_size_budget():
    total = 0
    for top in (RES, CONTENT):
        for dirpath, _, files in os.walk(top):
            total += sum(os.path.getsize(os.path.join(dirpath, f)) for f in files)
    limit = 40 * 1024 * 1024
    return (
        [] if total < limit else ["Resources/ and content/ hold %.1f MB, above 40 MB" % (total / 1048576.0)]
    )


if __name__ == "__main__":
    harness.run(
        [
            test_literal_scanner_reads_cpp_strings,
            test_code_names_exist,
            test_manifest_names_exist,
            test_songs_have_cover_music_preview_and_chart,
            test_guns_have_pictures_models_crosshairs_and_sounds,
            test_skins_have_blocks_and_effects,
            test_catalog_names_are_not_other_fixed_pictures,
            test_content_server_files,
            test_names_do_not_clash_by_case,
            test_pack_fits_the_size_budget,
        ]
    )
