"""Plays songs through the headless host: the first game from launch to the
game-over screen, the next song, home; and the bot's run of song after song."""

import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

import driverlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."
ENV = {**os.environ, "TZ": "UTC"}
BASE_ARGS = ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00"]


def chart_rows(song):
    with open(os.path.join(ROOT, "Resources", "data", "%d.csv" % song), newline="") as f:
        return list(csv.DictReader(f))


def visible_heads(song):
    """Chart rows that become visible blocks (not cues)."""
    return sum(1 for r in chart_rows(song) if r["type"] != "5" and r["sound"] != "")


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`."""

    def __init__(self, data_dir):
        super().__init__(HOST, [*BASE_ARGS, "--data", data_dir])


class FirstGameTest(unittest.TestCase):
    def test_first_game_to_results_then_next_song_then_home(self):
        with tempfile.TemporaryDirectory() as data:
            s = Session(data)
            try:
                s.ok("until mHomeLayer 5")
                s.ok("frames 30")
                events = s.ok("audio")["events"]
                # The ready page starts the music silently.
                plays = [e for e in events if e["op"] == "playMusic"]
                self.assertEqual(plays[-1]["file"], "cv/88306.mp3")
                volumes = [e["value"] for e in events if e["op"] == "musicVolume"]
                self.assertEqual(volumes[-1], 0.0)
                self.assertTrue(s.ok("find mGuideBg")["node"]["visible"])
                s.ok("java")

                aim = s.ok("find mCrosshair")["node"]["world"]
                s.ok("tap %s %s" % (aim[0], aim[1]))
                s.ok("frames 1")
                events = s.ok("audio")["events"]
                ops = [e["op"] for e in events]
                self.assertIn("seekMusic", ops)
                turned_up = [e["value"] for e in events if e["op"] == "musicVolume"]
                self.assertTrue(turned_up and turned_up[-1] > 0, events)
                calls = s.ok("java")["calls"]
                started = [c for c in calls if "click_ingame_taptoplay" in c["args"]]
                self.assertEqual(len(started), 1, calls)
                self.assertEqual(started[0]["args"][1], "SONG_NAME;is_replay;is_rec")
                self.assertEqual(started[0]["args"][2], "First Shot;false;false")
                self.assertTrue(any("rookie_taptoplay" in c["args"] for c in calls), calls)
                self.assertFalse(s.ok("find mGuideBg")["node"]["visible"])

                s.ok("autoplay song")
                s.ok("until mGameOver 200")
                self.assertGreater(s.ok("store get SongBestTiles88306")["value"], 0)
                self.assertEqual(s.ok("store get mSongStar88306")["value"], 3)
                self.assertGreater(s.ok("store get Gold")["value"], 0)

                s.ok("seconds 4")
                s.ok("audio")
                nxt = s.send("click mNextSongBtn")
                if not nxt["ok"]:
                    s.ok("click mContinueBtn")
                s.ok("frames 5")
                s.ok("until mGuideBg 5")
                plays = [e for e in s.ok("audio")["events"] if e["op"] == "playMusic"]
                self.assertEqual(plays[-1]["file"], "cv/88901.mp3")  # the catalog's next song

                s.ok("autoplay song")
                s.ok("frames 10")
                s.ok("until mGameOver 200")
                s.ok("seconds 4")
                s.ok("click mHomeBtn")
                s.ok("frames 10")
                song_tab = s.ok("find mSongLayer")["node"]
                self.assertTrue(song_tab["visible"])
            finally:
                s.close()


class AutoplayRunTest(unittest.TestCase):
    def test_the_bot_plays_song_after_song_and_the_records_add_up(self):
        with tempfile.TemporaryDirectory() as data:
            proc = subprocess.run([HOST, *BASE_ARGS, "--autoplay", "--frames", "20000", "--data", data],
                                  capture_output=True, text=True, timeout=900, env=ENV)
        self.assertEqual(proc.returncode, 0, proc.stderr[-2000:])
        songs = json.loads(proc.stdout.strip().splitlines()[-1])["songs"]
        self.assertGreaterEqual(len(songs), 3, songs)
        for r in songs:
            self.assertLessEqual(r["perfectPlus"] + r["perfect"] + r["great"], r["processed"], r)
            self.assertLessEqual(r["processed"], r["notes"], r)
        first = songs[0]
        self.assertEqual(first["song"], 88306)
        self.assertEqual(first["processed"], first["notes"])  # every chart row processed
        self.assertEqual(first["notes"], len(chart_rows(88306)))
        self.assertGreaterEqual(first["perfectPlus"] + first["perfect"], 0.9 * visible_heads(88306))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
