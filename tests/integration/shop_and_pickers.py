"""Guns and skins through the headless host: a gun bought with gold in the
shop and equipped, a skin unlocked by a rewarded video, the new-gun dialog
starting the next song, and the gun panel that opens by itself on the ready
page, whose choice the song then plays with."""

import sys
import tempfile
import unittest

import driverlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
BASE_ARGS = ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00", "--frame", "720x1280"]
ADMOB = "cn/kelpmoor/toolkit/AdmobLibrary"


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`."""

    def __init__(self, data_dir):
        super().__init__(HOST, [*BASE_ARGS, "--data", data_dir])


def walk(node):
    yield node
    for child in node.get("children", []):
        yield from walk(child)


def middle(node):
    """The window point at the middle of a node's box."""
    w, s, a, sc = node["world"], node["size"], node["anchor"], node["scale"]
    return w[0] + (0.5 - a[0]) * s[0] * sc[0], w[1] + (0.5 - a[1]) * s[1] * sc[1]


def tagged(tree, name, tag):
    for n in walk(tree):
        if n["name"] == name and n["tag"] == tag:
            return n
    raise AssertionError("no %s tagged %d" % (name, tag))


def play_model_texture(session):
    """The texture of the play layer's 3D gun."""
    layer = session.ok("dump mHomeLayer")["node"]
    models = [n["image"] for n in layer["children"] if n["type"] == "Model3D"]
    if len(models) != 1:
        raise AssertionError("play models: %s" % models)
    return models[0]


def cell_action(tree, cell_name, tag):
    """The action button of the shop cell of item `tag`."""
    cell = tagged(tree, cell_name, tag)
    buttons = [n for n in cell["children"] if n["name"] == "mBtnNode"][0]
    return buttons["children"][0]


class ShopAndPickersTest(unittest.TestCase):
    def test_buy_unlock_and_play_with_the_choice(self):
        with tempfile.TemporaryDirectory() as data:
            # A player past the first game with the Uzi's price in gold.
            s = Session(data)
            s.ok("store set mFirstGame bool false")
            s.ok("store set Gold int 300")
            s.close()

            s = Session(data)
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 30")
                # The home picker: every gun, the equipped one turning on top.
                self.assertEqual(s.ok("count mGunMc")["count"], 8)
                turn = s.ok("find mCurGunTop")["node"]["rot3d"][1]
                s.ok("frames 60")
                self.assertAlmostEqual(s.ok("find mCurGunTop")["node"]["rot3d"][1] - turn, 30.0, places=2)

                s.ok("click mShopBtn")
                s.ok("until mShopLayerDialog 5")
                s.ok("frames 5")
                model = s.ok("find mCurGunTop")
                self.assertEqual(model["path"][1], "mShopLayerDialog")
                self.assertEqual(model["node"]["image"], "rhymblast2/Wepon3.jpg")
                x, y = model["node"]["world"]
                turn = model["node"]["rot3d"][1]
                s.ok("drag %s %s %s %s 10" % (x, y, x + 100, y))  # held: no turning by itself
                self.assertAlmostEqual(s.ok("find mCurGunTop")["node"]["rot3d"][1] - turn, 20.0, places=2)

                # A skin unlocked by a rewarded video, reported by the Java side.
                s.ok("click mSkin")
                s.ok("frames 5")
                s.ok("ads none")
                s.ok("javaset %s isRewardedAdLoaded true" % ADMOB)
                s.ok("java")
                button = cell_action(s.ok("dump mSkinNode")["node"], "mSkinCell", 2)
                s.ok("tap %s %s" % middle(button))
                s.ok("frames 2")
                shown = [c for c in s.ok("java")["calls"] if c["method"] == "showRewardedAd"]
                self.assertEqual([c["args"] for c in shown], [["SHOP_SKIN_VIDEO"]])
                s.ok("native Java_cn_kelpmoor_toolkit_AdmobLibrary_onRewardedAdViewed")
                s.ok("frames 40")
                self.assertTrue(s.ok("store get SkinType2")["value"])
                self.assertEqual(s.ok("store get mCurSkin")["value"], 2)
                calls = s.ok("java")["calls"]
                self.assertIn(["unlock_block", "block_name;way;placement", "Neon;ad;shoppage"],
                              [c["args"] for c in calls if c["method"] == "trackEvent3"])

                # The Uzi bought with exactly its price, equipped at once.
                s.ok("click mGun")
                s.ok("frames 5")
                button = cell_action(s.ok("dump mGunNode")["node"], "mGunCell", 11)
                s.ok("tap %s %s" % middle(button))
                s.ok("frames 2")
                self.assertEqual(s.ok("store get Gold")["value"], 0)
                self.assertTrue(s.ok("store get GunType11")["value"])
                self.assertEqual(s.ok("store get mCurGun")["value"], 11)
                calls = s.ok("java")["calls"]
                self.assertIn(["unlock_gun", "gun_name;way;placement", "Uzi;diamond;shoppage"],
                              [c["args"] for c in calls if c["method"] == "trackEvent3"])
                self.assertIn("UpdateGold", s.ok("notifications")["posted"])

                # The new-gun dialog's main button starts the next song.
                s.ok("until mGetGunDialog 2")
                s.ok("frames 20")
                s.ok("click mRewardBtn")
                s.ok("until mHomeLayer 10")
                s.ok("frames 2")
                self.assertEqual(s.ok("count mShopLayerDialog")["count"], 0)
                self.assertEqual(play_model_texture(s), "rhymblast2/Wepon1.jpg")

                # The gun panel opens by itself with every gun; the pistol chosen
                # and equipped there is the one the song plays with.
                s.ok("until mGunNodeDi 2")
                s.ok("frames 10")
                panel = s.ok("dump mGunNodeDi")["node"]
                self.assertEqual(sum(1 for n in walk(panel) if n["name"] == "mGunMc"), 8)
                icons = [n for n in walk(panel) if n["tag"] == 13 and n["image"] == "home/sy_qiang_3.png"]
                self.assertEqual(len(icons), 1)
                s.ok("tap %s %s" % middle(icons[0]))
                s.ok("frames 10")
                self.assertEqual(play_model_texture(s), "rhymblast2/Wepon3.jpg")
                self.assertEqual(s.ok("store get mCurGun")["value"], 11)  # shown, not equipped yet
                s.ok("click mEquipBtn")
                s.ok("frames 2")
                self.assertEqual(s.ok("store get mCurGun")["value"], 13)

                s.ok("tap 360 1100")  # the first tap starts the song and closes the panel
                s.ok("frames 240")
                self.assertEqual(s.ok("count mGunNodeDi")["count"], 0)
                self.assertEqual(play_model_texture(s), "rhymblast2/Wepon3.jpg")
                tree = s.ok("dump mMoveBgNode")["node"]
                blocks = [n["image"] for n in walk(tree) if n["type"] == "BlockSprite"]
                self.assertTrue(blocks, "no block on screen")
                for image in blocks:
                    self.assertTrue(image.startswith("rhymblast2/wf2_pic_"), blocks)
            finally:
                s.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
