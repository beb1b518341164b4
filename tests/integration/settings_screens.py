"""Drives the settings page through the headless host: the music volume set with its
slider, the language switched on the language screen, and the latency set on the
calibration screen, each checked where the rest of the game shows it."""

import json
import os
import sys
import tempfile
import unittest

import driverlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."
BASE_ARGS = ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00", "--frame", "720x1280",
             "--lang", "en"]


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`."""

    def __init__(self, data_dir):
        super().__init__(HOST, [*BASE_ARGS, "--data", data_dir])

    def press(self, name, frames=5):
        """Clicks a button and lets it fire and recover."""
        self.ok("click " + name)
        self.ok("frames %d" % frames)

    def open_settings(self):
        """From a fresh start: the tutorial song to its end, home, the settings tab."""
        self.ok("until mHomeLayer 10")
        self.ok("autoplay song")
        self.ok("until mGameOver 200")
        self.ok("seconds 4")
        self.press("mHomeBtn", 10)
        self.press("mSetBtn", 10)
        self.ok("find mSettingLayer")

    def start_song(self):
        """From the song tab: the first song card's start button, then a tap on the ready page."""
        self.press("Start", 10)
        self.ok("until mCrosshair 5")
        self.ok("frames 30")
        aim = self.ok("find mCrosshair")["node"]["world"]
        self.ok("tap %s %s" % (aim[0], aim[1]))
        return aim


def walk(node):
    yield node
    for child in node.get("children", []):
        yield from walk(child)


def texts(node):
    return {n["text"] for n in walk(node) if n.get("text")}


def centre(node):
    """The window point at the middle of a node's box."""
    (x, y), (w, h), (ax, ay) = node["world"], node["size"], node["anchor"]
    sx, sy = node["scale"]
    return x + (0.5 - ax) * w * sx, y + (0.5 - ay) * h * sy


def label_table():
    with open(os.path.join(ROOT, "Resources", "data", "language.json"), encoding="utf-8") as f:
        return json.load(f)


class MusicVolumeTest(unittest.TestCase):
    def test_the_slider_sets_the_volume_the_audio_plays_at(self):
        with tempfile.TemporaryDirectory() as data:
            s = Session(data)
            try:
                s.open_settings()
                row = s.ok("dump mSongVoiceItem")["node"]
                bar = next(n for n in walk(row) if n["name"] == "mSliderBar")
                knob = next(n for n in walk(row) if n["name"] == "mSliderKnob")
                x, y = centre(knob)
                s.ok("audio")
                # 0.8 of the bar less half of it.
                s.ok("drag %s %s %s %s 5" % (x, y, x - bar["size"][0] / 2, y))
                volumes = [e["value"] for e in s.ok("audio")["events"] if e["op"] == "musicVolume"]
                self.assertEqual(len(volumes), 1, volumes)
                self.assertAlmostEqual(volumes[0], 0.3, places=5)
                self.assertAlmostEqual(s.ok("state")["music"]["volume"], 0.3, places=5)
                self.assertAlmostEqual(s.ok("store get mBgmVolume")["value"], 0.3, places=5)

                # The next song plays at it once the player starts it.
                s.press("mSongBtn", 10)
                s.start_song()
                s.ok("frames 2")
                volumes = [e["value"] for e in s.ok("audio")["events"] if e["op"] == "musicVolume"]
                self.assertTrue(volumes, "no volume set")
                self.assertAlmostEqual(volumes[-1], 0.3, places=5)
            finally:
                s.close()


class LanguageTest(unittest.TestCase):
    def test_korean_chosen_on_the_language_screen_reaches_every_screen(self):
        table = label_table()
        korean = {row["KR"] for row in table}
        english_only = {row["US"] for row in table if row["US"] != row["KR"]} - korean
        with tempfile.TemporaryDirectory() as data:
            s = Session(data)
            try:
                s.open_settings()
                s.press("mLanguageItem")
                screen = s.ok("dump mLanguageLayer")["node"]
                rows = [n for n in walk(screen) if n["type"] == "LanguageListItem"]
                row = next(r for r in rows if texts(r) == {"한국어"})
                s.ok("tap %s %s" % centre(row))
                s.ok("frames 2")
                self.assertEqual(s.ok("store get game_lang")["value"], 8)
                screen = s.ok("dump mLanguageLayer")["node"]
                title = next(n for n in walk(screen) if n["name"] == "mTitleLabel")
                self.assertEqual(title["text"], "언어")
                s.press("mBackBtn", 10)
                self.assertEqual(s.ok("count mLanguageLayer")["count"], 0)
                # The settings page itself follows at once.
                page = texts(s.ok("dump mSettingLayer")["node"])
                self.assertIn("지연 보정", page)
                self.assertFalse(page & english_only, page & english_only)

                s.press("mSongBtn", 10)
                songs = texts(s.ok("dump mSongLayer")["node"])
                self.assertTrue(songs & korean, songs)
                self.assertFalse(songs & english_only, songs & english_only)
                bar = texts(s.ok("dump mTopBarLayer")["node"])
                self.assertFalse(bar & english_only, bar & english_only)

                s.start_song()
                s.ok("autoplay song")
                s.ok("until mGameOver 300")
                s.ok("seconds 4")
                results = texts(s.ok("dump mGameOver")["node"])
                self.assertTrue(results & korean, results)
                self.assertFalse(results & english_only, results & english_only)
            finally:
                s.close()


class LatencyTest(unittest.TestCase):
    def arrival(self, right_presses):
        """The song time at which the next song's first block reaches the line, after
        the offset was moved by that many presses of the right arrow."""
        with tempfile.TemporaryDirectory() as data:
            s = Session(data)
            try:
                s.open_settings()
                s.press("mCheckItem")
                for _ in range(right_presses):
                    s.press("mRightBtn", 4)
                label = s.ok("find timeLabel")["node"]["text"]
                s.press("mOKBtn")
                self.assertEqual(s.ok("count mCheckLayer")["count"], 0)
                stored = s.ok("store get mCheckTime")
                s.press("mSongBtn", 10)
                aim = s.start_song()
                s.ok("frames 20")

                def lowest_block():
                    layer = s.ok("dump mHomeLayer")["node"]
                    blocks = [n for n in walk(layer) if n["type"] == "BlockSprite" and n["visible"]]
                    return min(blocks, key=lambda n: n["world"][1])

                first = lowest_block()
                s.ok("frames 1")
                second = lowest_block()
                position = s.ok("state")["music"]["position"]
                self.assertEqual(first["world"][0], second["world"][0])  # the same block
                per_second = (first["world"][1] - second["world"][1]) * 60.0
                self.assertGreater(per_second, 0)
                return label, stored, position + (second["world"][1] - aim[1]) / per_second
            finally:
                s.close()

    def test_the_offset_set_on_the_calibration_screen_moves_every_block(self):
        label, stored, before = self.arrival(0)
        self.assertEqual(label, "0.12S")
        self.assertFalse(stored["present"])  # confirmed without a change: nothing written
        label, stored, after = self.arrival(38)
        self.assertEqual(label, "0.50S")
        self.assertAlmostEqual(stored["value"], 0.5, places=5)
        self.assertAlmostEqual(after - before, 0.38, delta=0.01, msg=(before, after))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
