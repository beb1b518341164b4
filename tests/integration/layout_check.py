"""Tours every screen of the game at five screen sizes in four languages and checks, from the
driver's dump, that what a player reads is laid out cleanly. A screenshot of every stop goes to
<build>/layout_check/<size>_<lang>/<stop>.png (the README's gallery is made from them by
tools/screenshots.py).

    python3 layout_check.py HOST ROOT [--sizes 720x1440,...] [--langs en,...] [--stops name,...]
                                      [--out DIR] [--jobs N]

The rules, on the screen in front (what is drawn after the last picture that covers the whole
screen: a screen's background or a dialog's dimming mask):
- inside screen: every visible text and button lies inside the screen;
- labels apart: no two visible texts overlap (a text and its shadow copy excepted);
- fits its box: no text is wider or taller than its box: the label's own box, or the plate (a
  picture or button) it is written on;
- not covered: no picture drawn later lies over a text (a frame around its plate and the rows of a
  scrolled list excepted);
- list clear of bars: the rows of a list do not pass under a bar drawn over it.
Nodes a list or clipping node cuts away do not count; EXCEPTIONS holds the allowed ones, each with
its reason. The rules are first tried on small scenes with and without each fault (SELF_TESTS).

The tour is a table of visits, each a fresh data folder and a list of stops; a stop is a name, the
node its screen shows and the driver commands that lead to it from the stop before. A new screen
adds a stop.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import driverlib

SIZES = ["360x720", "720x1440", "1080x1920", "1080x2340", "1536x2048"]
LANGS = ["en", "ru", "vi", "ko"]

# Rectangles may miss by a rounding error.
SLACK = 1.0


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`, at `size` in the language `lang`."""

    def __init__(self, host, data_dir, size, lang):
        super().__init__(host, ["--headless", "--data", data_dir, "--seed", "5", "--clock", "2026-12-22T10:00:00",
                                "--frame", size, "--lang", lang], stderr=subprocess.DEVNULL)


def walk(node, parents=()):
    yield node, parents
    for child in node.get("children", []):
        yield from walk(child, parents + (node,))


# --- steps that need more than one command -------------------------------------------------------

def tap_crosshair(s):
    """The first tap on the ready page starts the song."""
    aim = s.ok("find mCrosshair")["node"]["world"]
    s.ok("tap %s %s" % (aim[0], aim[1]))


def centre(node):
    x, y, w, h = node["bounds"]
    return x + w / 2, y + h / 2


def tap_tagged(s, root, name, tag):
    """Taps the visible node of that name and tag below `root`."""
    for node, parents in walk(s.ok("dump " + root)["node"]):
        if node["name"] == name and node["tag"] == tag and all(p["visible"] for p in parents + (node,)):
            s.ok("tap %s %s" % centre(node))
            return
    raise RuntimeError("no visible %s with tag %d below %s" % (name, tag, root))


def buy_first_gun(s):
    """The shop's first gun for gold: the last button of its cell."""
    for cell, _ in walk(s.ok("dump mGunNode")["node"]):
        if cell["name"] == "mGunCell" and cell["tag"] == 11:
            buttons = [n for n, _ in walk(cell) if n["type"] == "MySprite" and n["visible"]]
            s.ok("tap %s %s" % centre(buttons[-1]))
            return
    raise RuntimeError("no gun 11 in the shop")


def high_sensitivity(s):
    tap_tagged(s, "mSensitivityLayer", "mSongBtn", 2)


PACK_MUSIC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "gequ")


def import_own_songs(s):
    """Two of the player's own songs: one whose music stays, one whose music is gone since."""
    s.ok("import " + json.dumps(os.path.abspath(os.path.join(PACK_MUSIC, "88207.mp3"))))
    with tempfile.TemporaryDirectory() as music:
        gone = os.path.join(music, "Gone Tomorrow.mp3")
        shutil.copyfile(os.path.join(PACK_MUSIC, "88412.mp3"), gone)
        s.ok("import " + json.dumps(gone))


def song_list_end(s):
    """The song list dragged to its end, where the own songs follow the catalog's."""
    height = s.ok("state")["design"][1]
    for _ in range(3):
        s.ok("drag 360 %s 360 %s 20" % (0.3 * height, 0.9 * height))
        s.ok("frames 40")


# --- the tour --------------------------------------------------------------------------------------

class Visit:
    """A session: a fresh data folder, commands run on it first in a process of their own (the
    settings a later start reads), and stops: (name, the node the screen shows, the steps that lead
    there from the stop before)."""

    def __init__(self, name, prepare, stops):
        self.name, self.prepare, self.stops = name, prepare, stops


TOUR = [
    Visit("first_run", [], [
        ("loading", "loadingLabel", ["frames 20"]),
        ("ready", "mGuideBg", ["until mGuideBg 10", "frames 30"]),
        ("play", "mHomeLayer", [tap_crosshair, "autoplay song", "seconds 8"]),
        ("results", "mGameOver", ["until mGameOver 200", "seconds 4"]),
        ("song_list", "mSongLayer", ["click mHomeBtn", "frames 10"]),
        ("settings", "mSettingLayer", ["click mSetBtn", "frames 10"]),
        ("rating", "mEvaluationDialog", ["click mRatingItem", "frames 20"]),
        ("rating_feedback", "mEvaluationDialog", ["click mStar3", "frames 10", "click mEvaluationBtn",
                                                  "frames 20"]),
        ("language", "mLanguageLayer", ["click mCloseBtn", "frames 20", "click mLanguageItem", "frames 20"]),
        ("sensitivity", "mSensitivityLayer", ["click mBackBtn", "frames 20", "click mSensitivityItem",
                                              "frames 20"]),
        ("sensitivity_high", "mSensitivityLayer", [high_sensitivity, "frames 10"]),
        ("calibration", "mCheckLayer", ["click mConfirmLabel", "frames 20", "click mCheckItem",
                                        "seconds 2.6"]),
    ]),
    Visit("own_music", ["store set mFirstGame bool false", "until mSongLayer 10", import_own_songs], [
        ("own_songs", "mOwnSongMark", ["until mSongLayer 10", "frames 40", song_list_end]),
    ]),
    Visit("revive", [], [
        ("revive", "mGameReliveDialog", ["until mGuideBg 10", "frames 30", tap_crosshair,
                                         "until mGameReliveDialog 120", "seconds 1.6"]),
    ]),
    Visit("menus", ["store set mFirstGame bool false", "store set Gold int 300"], [
        ("home_picker", "mGunNode", ["until mSongLayer 10", "frames 40"]),
        ("song_list_hot", "mSongLayer", ["click Hot", "frames 20"]),
        ("song_list_favorites", "mSongLayer", ["click Like", "frames 20"]),
        ("shop_guns", "mShopLayerDialog", ["click mShopBtn", "until mShopLayerDialog 5", "frames 20"]),
        ("shop_skins", "mSkinNode", ["click mSkin", "frames 10"]),
        ("new_gun", "mGetGunDialog", ["click mGun", "frames 10", buy_first_gun, "until mGetGunDialog 2",
                                      "frames 20"]),
        ("ready_guns", "mGunNodeDi", ["click mRewardBtn", "until mGunNodeDi 10", "frames 20"]),
        ("ready_skins", "mSkinNodeDi", ["click mSkinBtn", "until mSkinNodeDi 2", "frames 20"]),
        ("pause", "mBgLayer", ["click mCloseBtn", "frames 10", "click mBackBtn", "until mBgLayer 2",
                               "frames 20"]),
    ]),
]


# --- the checks ------------------------------------------------------------------------------------

# Allowed exceptions: (stop or "*", rule, node name or text, reason). Keep it short; every entry
# says why the layout is right although the rule says otherwise.
EXCEPTIONS = [
]


# What hides a text drawn under it.
PICTURES = ("Sprite", "Scale9Sprite", "MySprite", "ProgressTimer", "Model3D", "LayerColor")


PICTURE_INSET = 0.15
# How far the rows of a list may pass under a bar drawn over it (points).
LIST_OVERLAP = 8.0


def inset(r, share):
    return [r[0] + r[2] * share, r[1] + r[3] * share, r[2] * (1 - 2 * share), r[3] * (1 - 2 * share)]


def is_label(node):
    return "text" in node and "textBounds" in node


def is_button(node):
    return node["type"] == "MySprite"


def intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return [x0, y0, max(0.0, x1 - x0), max(0.0, y1 - y0)]


def inside(inner, outer, slack=SLACK):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and
            inner[0] + inner[2] <= outer[0] + outer[2] + slack and
            inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def covers_screen(node, screen):
    """A picture or colour drawn over the whole screen: a screen's background or a dialog's mask.
    What was drawn before it belongs to another layer."""
    if node["opacity"] == 0 or node["type"] not in ("Sprite", "Scale9Sprite", "LayerColor", "MySprite"):
        return False
    return inside(screen, node["bounds"], 0.5)


def visible_nodes(tree, screen):
    """(node, parents, seen rectangle) of every node drawn, with the rectangle cut to what the
    clipping ancestors let through; nodes clipped away entirely are left out."""
    out = []

    def visit(node, parents, clip):
        if not node["visible"]:
            return
        seen = node["bounds"]
        if clip is not None:
            seen = intersect(seen, clip)
            if (seen[2] <= 0 or seen[3] <= 0) and node["bounds"][2] > 0 and node["bounds"][3] > 0:
                return
        out.append((node, parents, seen, clip))
        inner = clip
        if "clip" in node:
            inner = node["clip"] if clip is None else intersect(clip, node["clip"])
        for child in node.get("children", []):
            visit(child, parents + (node,), inner)

    visit(tree, (), None)
    return out


def describe(node):
    text = node.get("text")
    name = node["name"] or node["type"]
    return "%s %s" % (name, json.dumps(text, ensure_ascii=False)) if text else name


def rounded(r):
    return "[%s]" % ", ".join("%.0f" % v for v in r)


def check(tree, screen):
    """The faults of one screen: (rule, node, message)."""
    faults = []
    nodes = visible_nodes(tree, screen)
    # Only what is drawn after the last full-screen cover is the screen the player reads.
    cover = max((n["draw"] for n, _, _, _ in nodes if covers_screen(n, screen)), default=-1)
    front = [(n, p, seen, clip) for n, p, seen, clip in nodes if n["draw"] > cover]

    labels = []
    for node, parents, seen, clip in front:
        if is_label(node):
            if not node["text"].strip() or node["opacity"] == 0:
                continue
            text = node["textBounds"]
            if clip is not None:
                text = intersect(text, clip)
                if text[2] <= 0 or text[3] <= 0:
                    continue
            labels.append((node, parents, text))
            if not inside(text, screen):
                faults.append(("inside screen", node, "text at %s, screen %s" % (rounded(text), rounded(screen))))
            # The box: the label's own, else the plate it is written on.
            width, height = node["size"]
            tw, th = node["textSize"]
            if tw > width + SLACK or th > height + SLACK:
                faults.append(("fits its box", node, "text %.0f x %.0f in a box of %.0f x %.0f" % (tw, th, width, height)))
            elif parents and parents[-1]["type"] in ("Sprite", "Scale9Sprite", "MySprite"):
                plate = parents[-1]
                if plate["bounds"][2] > 0 and not inside(screen, plate["bounds"], 0.5) and \
                        inside(centre_rect(node["textBounds"]), plate["bounds"], 0) and \
                        not inside(node["textBounds"], plate["bounds"]):
                    faults.append(("fits its box", node, "text at %s runs out of %s at %s" % (
                        rounded(node["textBounds"]), describe(plate), rounded(plate["bounds"]))))
        elif is_button(node) and node["opacity"] > 0:
            if not inside(seen, screen):
                faults.append(("inside screen", node, "button at %s, screen %s" % (rounded(seen), rounded(screen))))

    # Pictures drawn over a text hide it. A picture's box is cut by a share at each side, as its
    # corners and edges are often clear (round shapes, glows); the rows of a scrolled list pass
    # under the bars around it by design.
    # A picture around the whole plate a text is written on is a frame (a selection outline).
    pictures = [(n, p, inset(seen, PICTURE_INSET)) for n, p, seen, _ in front
                if n["type"] in PICTURES and n["opacity"] > 0 and seen[2] > 0 and seen[3] > 0]
    for label, parents, text in labels:
        if any(p["type"] in ("ScrollView", "TableView") for p in parents):
            continue
        plate = parents[-1]["bounds"] if parents and parents[-1]["bounds"][2] > 0 else None
        area = text[2] * text[3]
        for picture, picture_parents, seen in pictures:
            if picture["draw"] <= label["draw"] or any(p is label for p in picture_parents) or \
                    any(p is picture for p in parents):
                continue
            if plate is not None and not inside(screen, plate, 0.5) and inside(plate, picture["bounds"]):
                continue
            both = intersect(text, seen)
            if both[2] <= 4 or both[3] <= 4 or both[2] * both[3] < 0.1 * area:
                continue
            faults.append(("not covered", label, "under %s at %s: text at %s" % (
                describe(picture), rounded(seen), rounded(text))))
            break

    # A list ends where the bars around it begin: rows that scroll under a bar show beside it.
    for view, view_parents, seen, _ in front:
        if "clip" not in view or view["type"] not in ("ScrollView", "TableView"):
            continue
        area = view["clip"] if seen is None else intersect(view["clip"], seen)
        for picture, picture_parents, box in pictures:
            if picture["draw"] <= view["draw"] or any(p is view for p in picture_parents):
                continue
            both = intersect(area, box)
            if both[3] > LIST_OVERLAP and both[2] > 0.5 * area[2]:
                faults.append(("list clear of bars", view, "its rows at %s pass under %s at %s" % (
                    rounded(area), describe(picture), rounded(picture["bounds"]))))
                break

    for i in range(len(labels)):
        for j in range(i + 1, len(labels)):
            a, _, ra = labels[i]
            b, _, rb = labels[j]
            both = intersect(ra, rb)
            if both[2] <= SLACK or both[3] <= SLACK:
                continue
            if a["text"] == b["text"] and abs(ra[0] - rb[0]) <= 4 and abs(ra[1] - rb[1]) <= 4:
                continue  # a text and its shadow copy
            faults.append(("labels apart", a, "overlaps %s: %s and %s" % (describe(b), rounded(ra), rounded(rb))))
    return faults


def centre_rect(r):
    return [r[0] + r[2] / 2, r[1] + r[3] / 2, 0, 0]


def allowed(stop, rule, node):
    for where, what, who, _ in EXCEPTIONS:
        if where in ("*", stop) and what == rule and who in (node["name"], node.get("text")):
            return True
    return False


# --- the checks on small scenes, so that each rule is known to catch its fault ---------------------

def fixture(kind, name, bounds, draw, children=(), **fields):
    node = {"type": kind, "name": name, "tag": -1, "bounds": list(bounds), "draw": draw, "visible": True,
            "opacity": 255, "size": list(bounds[2:]), "children": list(children)}
    if "text" in fields:
        node["textBounds"] = list(fields.pop("textBounds", bounds))
        node["textSize"] = list(fields.pop("textSize", node["textBounds"][2:]))
    node.update(fields)
    return node


def label(name, bounds, draw, **fields):
    return fixture("MultiLangLabelTTF", name, bounds, draw, text=fields.pop("text", name), **fields)


def scene(*children):
    return fixture("HomeScene", "", (0, 0, 720, 1280), 0, children)


SELF_TESTS = [
    # (what, scene, rules expected)
    ("a clean screen", scene(label("a", (10, 10, 100, 40), 1), label("b", (10, 60, 100, 40), 2)), []),
    ("a text off the top", scene(label("a", (10, 1260, 100, 40), 1)), ["inside screen"]),
    ("a button off the side", scene(fixture("MySprite", "b", (680, 10, 80, 80), 1)), ["inside screen"]),
    ("two texts on each other", scene(label("a", (10, 10, 100, 40), 1), label("b", (60, 20, 100, 40), 2)),
     ["labels apart"]),
    ("a text and its shadow", scene(label("a", (10, 10, 100, 40), 1), label("a", (10, 13, 100, 40), 2)), []),
    ("a text wider than its box", scene(label("a", (10, 10, 100, 40), 1, textSize=[130, 40])),
     ["fits its box"]),
    ("a text out of its badge", scene(fixture("Sprite", "badge", (10, 10, 100, 40), 1, [
        label("a", (0, 15, 130, 30), 2)])), ["fits its box"]),
    ("a text under a picture", scene(label("a", (10, 10, 100, 40), 1), fixture("Sprite", "p", (0, 0, 200, 60), 2)),
     ["not covered"]),
    ("a frame around a button", scene(fixture("MySprite", "b", (10, 10, 200, 60), 1, [
        label("a", (50, 20, 100, 40), 2), fixture("Sprite", "frame", (5, 5, 210, 70), 3)])), []),
    ("a picture under a text", scene(fixture("Sprite", "p", (0, 0, 200, 60), 1), label("a", (10, 10, 100, 40), 2)),
     []),
    ("a dialog over a screen", scene(label("a", (10, 1260, 100, 40), 1), label("b", (60, 1250, 100, 40), 2),
                                     fixture("Scale9Sprite", "mask", (0, 0, 720, 1280), 3, opacity=150),
                                     label("c", (10, 10, 100, 40), 4)), []),
    ("a row scrolled to the list's edge",
     scene(fixture("TableView", "list", (0, 100, 720, 1000), 1, [label("row", (10, 1090, 100, 40), 2),
                                                                 label("gone", (10, 1200, 100, 40), 3)],
                   clip=[0, 100, 720, 1000]),
           fixture("Sprite", "bar", (0, 1094, 720, 186), 4)), []),
    ("a list running on under a bar",
     scene(fixture("TableView", "list", (0, 100, 720, 1000), 1, [], clip=[0, 100, 720, 1000]),
           fixture("Sprite", "bar", (0, 900, 720, 380), 4)), ["list clear of bars"]),
    ("a hidden text", scene(fixture("Node", "n", (0, 0, 0, 0), 1, [label("a", (10, 1260, 100, 40), 2)],
                                    visible=False)), []),
]


def check_the_checks():
    wrong = []
    for what, tree, expected in SELF_TESTS:
        found = sorted(rule for rule, _, _ in check(tree, [0.0, 0.0, 720.0, 1280.0]))
        if found != sorted(expected):
            wrong.append("the check is wrong on %s: found %s, expected %s" % (what, found, expected))
    return wrong


# --- running it ------------------------------------------------------------------------------------

def run_step(s, step):
    if callable(step):
        step(s)
    else:
        s.ok(step)


def tour(host, size, lang, out_dir, stops=None):
    """Visits every stop (or those named) at one size and language; returns (faults, errors,
    seconds)."""
    folder = os.path.join(out_dir, "%s_%s" % (size, lang))
    os.makedirs(folder, exist_ok=True)
    faults, errors = [], []
    started = time.time()
    for visit in TOUR:
        names = [name for name, _, _ in visit.stops]
        wanted = [i for i, name in enumerate(names) if not stops or name in stops]
        if not wanted:
            continue
        with tempfile.TemporaryDirectory() as data:
            if visit.prepare:
                s = Session(host, data, size, lang)
                try:
                    for step in visit.prepare:
                        run_step(s, step)
                finally:
                    s.close()
            s = Session(host, data, size, lang)
            try:
                design = s.ok("state")["design"]
                screen = [0.0, 0.0, float(design[0]), float(design[1])]
                for name, shows, steps in visit.stops[:wanted[-1] + 1]:
                    try:
                        for step in steps:
                            run_step(s, step)
                        if not s.ok("find " + shows)["node"]["visible"]:
                            raise RuntimeError(shows + " is hidden")
                    except (RuntimeError, AssertionError) as e:
                        errors.append("%s %s %s: cannot reach it: %s" % (name, size, lang, e))
                        break
                    if stops and name not in stops:
                        continue
                    s.ok("screenshot " + json.dumps(os.path.join(folder, name + ".png")))
                    tree = s.ok("dump")["node"]
                    for rule, node, message in check(tree, screen):
                        if not allowed(name, rule, node):
                            faults.append("%s %s %s: %s: %s: %s" % (name, size, lang, rule, describe(node), message))
            finally:
                s.close()
    return faults, errors, time.time() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("root", nargs="?", default=".")
    parser.add_argument("--sizes", default=",".join(SIZES))
    parser.add_argument("--langs", default=",".join(LANGS))
    parser.add_argument("--stops", default="")
    parser.add_argument("--out", default="")
    parser.add_argument("--jobs", type=int, default=0)
    args = parser.parse_args()
    host = os.path.abspath(args.host)
    out_dir = args.out or os.path.join(os.path.dirname(host), "layout_check")
    stops = [s for s in args.stops.split(",") if s]
    combos = [(size, lang) for size in args.sizes.split(",") for lang in args.langs.split(",")]
    jobs = args.jobs or max(2, os.cpu_count() or 2)

    wrong = check_the_checks()
    if wrong:
        print("\n".join(wrong))
        return 1
    faults, errors = [], []
    started = time.time()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(tour, host, size, lang, out_dir, stops): (size, lang) for size, lang in combos}
        for future in concurrent.futures.as_completed(futures):
            f, e, seconds = future.result()
            faults += f
            errors += e
    for line in sorted(errors) + sorted(faults):
        print(line)
    print("%d faults, %d stops not reached, %d sizes x languages in %.0f s; screenshots in %s" % (
        len(faults), len(errors), len(combos), time.time() - started, out_dir))
    return 1 if faults or errors else 0


if __name__ == "__main__":
    sys.exit(main())
