#!/usr/bin/env python3
"""Makes the README's gallery from the layout check's tour.

    python3 tools/screenshots.py [path/to/rhymblast2] [output folder]

The host defaults to build-release/rhymblast2 (./run.sh builds it) and the output to
docs/screenshots/. The layout check (tests/integration/layout_check.py) visits every screen on fresh
data folders with a fixed seed and clock, so a rerun gives the same pictures; this takes its stops at
720x1440 in English, and a few in Russian and Korean, and copies them under the gallery's names.
"""

import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "integration"))
import layout_check  # noqa: E402

HOST = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release", "rhymblast2")
OUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshots"))
SIZE = "720x1440"

# (language, layout check stop, gallery file)
GALLERY = [
    ("en", "loading", "loading.png"),
    ("en", "ready", "ready.png"),
    ("en", "play", "play.png"),
    ("en", "revive", "revive.png"),
    ("en", "results", "gameover.png"),
    ("en", "home_picker", "songs.png"),
    ("en", "shop_guns", "shop.png"),
    ("en", "new_gun", "newgun.png"),
    ("en", "settings", "settings.png"),
    ("ru", "sensitivity", "sensitivity_ru.png"),
    ("ko", "results", "gameover_ko.png"),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as shots:
        for lang in sorted({lang for lang, _, _ in GALLERY}):
            stops = [stop for l, stop, _ in GALLERY if l == lang]
            faults, errors, _ = layout_check.tour(os.path.abspath(HOST), SIZE, lang, shots, stops)
            for line in errors + faults:
                print(line)
        for lang, stop, name in GALLERY:
            source = os.path.join(shots, "%s_%s" % (SIZE, lang), stop + ".png")
            if os.path.exists(source):
                shutil.copyfile(source, os.path.join(OUT, name))
                print("wrote", os.path.join(OUT, name))


if __name__ == "__main__":
    main()
