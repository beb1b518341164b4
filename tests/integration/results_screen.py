"""The results screen as a player sees it, probed in screenshots taken through the driver: earned
stars stay lit, the others stay dark, and the gun progress fill rises to the label's percentage."""

import json
import math
import os
import sys
import tempfile
import unittest

import driverlib

from screenshot import read_png

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
BASE_ARGS = ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00"]
# The fill rises 1.55 points per percent: its window is 155 points high, centred in the frame.
WINDOW_HEIGHT = 155.0
# Columns probed inside the window, clear of the gun picture in the middle.
PROBE_DX = (-68, 68)


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`."""

    def __init__(self, data_dir):
        super().__init__(HOST, [*BASE_ARGS, "--data", data_dir])

    def node(self, name):
        return self.ok("find " + name)["node"]


class Shot:
    """A screenshot read back, addressed in design points (origin bottom-left)."""

    def __init__(self, path):
        self.width, self.height, self.bpp, self.rows = read_png(path)

    def at(self, x, y):
        row = self.rows[self.height - 1 - int(round(y))]
        i = int(round(x)) * self.bpp
        return tuple(row[i:i + 3])


def is_gold(c):
    return c[0] > 200 and c[1] > 140 and c[2] < 150


# Points of a star's body: a ring 12 points around its centre (the centre holds the white shine).
STAR_BODY = tuple((round(12 * math.cos(math.radians(a)), 2), round(12 * math.sin(math.radians(a)), 2))
                  for a in range(0, 360, 45))


def lit_points(shot, centre):
    return sum(is_gold(shot.at(centre[0] + dx, centre[1] + dy)) for dx, dy in STAR_BODY)


def is_fill(c):
    return c[1] >= 150 and c[2] >= 150


class ResultsScreenTest(unittest.TestCase):
    def session(self, data, progress):
        """A returning player (the tutorial and the gift done) with this gun progress, on the song
        tab."""
        setup = Session(data)
        try:
            for line in ("mFirstGame bool false", "mRewardType int 1", "mShowGunLayer bool false",
                         "mGunUnlockProgressNew float %s" % progress):
                setup.ok("store set " + line)
        finally:
            setup.close()
        s = Session(data)
        s.ok("until mSongLayer 20")
        s.ok("frames 30")
        s.ok("click Start")
        s.ok("until mGuideBg 10")
        s.ok("frames 30")
        return s

    def slot_centres(self, s):
        centres = []
        for i in range(3):
            n = s.node("mStarSlot%d" % i)
            # Anchored at its left end.
            centres.append((n["world"][0] + n["size"][0] * n["scale"][0] * 0.5, n["world"][1]))
        return centres

    def fill_level(self, s, shot):
        """The fill's height in the window, in percent, at the probe columns (the lower one)."""
        frame = s.node("mGunNode")
        cx, cy = frame["world"]
        bottom = cy - WINDOW_HEIGHT / 2
        levels = []
        for dx in PROBE_DX:
            y = bottom + 1
            while y < bottom + WINDOW_HEIGHT + 10 and is_fill(shot.at(cx + dx, y)):
                y += 1
            levels.append((y - bottom) / WINDOW_HEIGHT * 100.0)
        return min(levels)

    def test_no_stars_stay_dark_and_the_fill_stands_at_45_percent(self):
        with tempfile.TemporaryDirectory() as tmp:
            s = self.session(os.path.join(tmp, "data"), 45)
            try:
                s.ok("click mBackBtn")
                s.ok("frames 20")
                s.ok("click mQuitBtn")
                s.ok("until mGameOver 20")
                s.ok("seconds 3")
                self.assertEqual(s.node("mGunNodeRatio")["text"], "45%")
                path = os.path.join(tmp, "zero.png")
                s.ok("screenshot " + json.dumps(path))
                shot = Shot(path)
                for centre in self.slot_centres(s):
                    self.assertEqual(lit_points(shot, centre), 0, "an unearned star is lit")
                self.assertAlmostEqual(self.fill_level(s, shot), 45.0, delta=2.0)
            finally:
                s.close()

    def test_three_stars_stay_lit_and_the_fill_reaches_the_top(self):
        with tempfile.TemporaryDirectory() as tmp:
            s = self.session(os.path.join(tmp, "data"), 95)
            try:
                aim = s.node("mCrosshair")["world"]
                s.ok("tap %s %s" % (aim[0], aim[1]))
                s.ok("autoplay song")
                s.ok("until mGameOver 300")
                # The bar has risen to 100 when the new-gun dialog shows: the last frame before
                # it does.
                path = os.path.join(tmp, "full.png")
                for _ in range(240):
                    s.ok("frames 1")
                    dialog = s.ok("find mGetGunDialog")["node"]
                    if dialog["visible"]:
                        break
                    if s.node("mGunNodeRatio")["text"] == "100%":
                        s.ok("screenshot " + json.dumps(path))
                else:
                    self.fail("the new-gun dialog never showed")
                shot = Shot(path)
                for centre in self.slot_centres(s):
                    self.assertGreaterEqual(lit_points(shot, centre), 4, "an earned star is dark")
                self.assertGreaterEqual(self.fill_level(s, shot), 98.0)
            finally:
                s.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
