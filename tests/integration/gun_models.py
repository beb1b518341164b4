"""The showcase gun models stand where the menus put them and are clearly visible: on the song
tab's gun picker, in the shop and in the new-gun dialog, on a short and a tall screen."""

import os
import sys
import tempfile
import unittest

import driverlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
# The card at its scale, before the turn: big enough to make out the gun.
MIN_WIDTH, MIN_HEIGHT = 240.0, 140.0


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`, at the phone size `frame`."""

    def __init__(self, data_dir, frame):
        super().__init__(HOST, ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00", "--frame", frame,
                                "--data", data_dir])


def prepared(data, progress=0):
    """A returning player on the song tab."""
    s = Session(data, "360x720")
    try:
        for line in ("mFirstGame bool false", "mRewardType int 1", "mShowGunLayer bool false",
                     "mGunUnlockProgressNew float %s" % progress):
            s.ok("store set " + line)
    finally:
        s.close()


class ShowcaseModelTest(unittest.TestCase):
    def check_model(self, s, where):
        design = s.ok("state")["design"]
        n = s.ok("find mCurGunTop")["node"]
        # The card faces the player before it turns: its full size, centred on its position.
        w = n["size"][0] * n["scale"][0]
        h = n["size"][1] * n["scale"][1]
        x, y = n["world"]
        self.assertGreaterEqual(w, MIN_WIDTH, where)
        self.assertGreaterEqual(h, MIN_HEIGHT, where)
        self.assertGreaterEqual(x - w / 2, 0, where)
        self.assertLessEqual(x + w / 2, design[0], where)
        self.assertGreaterEqual(y - h / 2, 0, where)
        self.assertLessEqual(y + h / 2, design[1], where)

    def test_picker_shop_and_new_gun_dialog(self):
        for frame in ("720x1280", "360x720", "1536x2048"):
            with self.subTest(frame=frame), tempfile.TemporaryDirectory() as tmp:
                data = os.path.join(tmp, "data")
                prepared(data, progress=95)
                s = Session(data, frame)
                try:
                    s.ok("until mSongLayer 20")
                    s.ok("frames 30")
                    self.check_model(s, "song tab")
                    s.ok("click mShopBtn")
                    s.ok("until mShopLayerDialog 10")
                    s.ok("frames 30")
                    self.check_model(s, "shop")
                    s.ok("click mSongBtn")
                    s.ok("frames 30")
                    s.ok("click Start")
                    s.ok("until mGuideBg 10")
                    s.ok("frames 30")
                    aim = s.ok("find mCrosshair")["node"]["world"]
                    s.ok("tap %s %s" % (aim[0], aim[1]))
                    s.ok("autoplay song")
                    s.ok("until mGetGunDialog 300")
                    s.ok("seconds 3")
                    self.check_model(s, "new-gun dialog")
                finally:
                    s.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
