"""The player's own music through the host: `--import` on the command line, the driver's `import`,
the song list's own-song cards (mark, remove button, missing music) and an imported song played by
the autoplay bot through to the results."""

import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import driverlib  # noqa: E402

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."
ENV = {**os.environ, "TZ": "UTC"}
BASE_ARGS = ["--headless", "--seed", "5", "--clock", "2026-12-22T10:00:00", "--frame", "720x1440"]
PACK_SONG = os.path.join(ROOT, "content", "gequ", "88207.mp3")  # 132 BPM, about a minute


def walk(node, parents=()):
    yield node, parents
    for child in node.get("children", []):
        yield from walk(child, parents + (node,))


class Session(driverlib.Session):
    """One host process on the data folder `data_dir`."""

    def __init__(self, data_dir):
        super().__init__(HOST, [*BASE_ARGS, "--data", data_dir], stderr=subprocess.DEVNULL)


def song_list_data():
    """A data folder past the first game, on the song list."""
    data = tempfile.mkdtemp(prefix="rb_import_")
    s = Session(data)
    s.ok("store set mFirstGame bool false")
    s.close()
    return data


def card_nodes(s, song_id):
    """The visible nodes of the song's card in the list, by name."""
    nodes = {}
    for node, parents in walk(s.ok("dump mSongLayer")["node"]):
        if node["tag"] == song_id and all(p["visible"] for p in parents + (node,)):
            nodes.setdefault(node["name"], node)
    return nodes


def scroll_to_the_end(s):
    for _ in range(3):
        s.ok("drag 360 400 360 1300 20")
        s.ok("frames 40")


def centre(node):
    x, y, w, h = node["bounds"]
    return x + w / 2, y + h / 2


def chart(data, song_id):
    with open(os.path.join(data, "song", "%d.csv" % song_id), newline="") as f:
        return list(csv.DictReader(f))


class CommandLineTest(unittest.TestCase):
    def test_each_file_gets_one_line_and_a_refused_file_fails_the_run(self):
        with tempfile.TemporaryDirectory() as data, tempfile.TemporaryDirectory() as music:
            text = os.path.join(music, "readme.mp3")
            with open(text, "w") as f:
                f.write("not music\n")
            proc = subprocess.run([HOST, "--data", data, "--import", PACK_SONG, text, PACK_SONG],
                                  capture_output=True, text=True, timeout=600, env=ENV)
            self.assertEqual(proc.returncode, 1, proc.stderr[-2000:])
            lines = [json.loads(l) for l in proc.stdout.splitlines()]
            self.assertEqual([l["ok"] for l in lines], [True, False, True])
            first, refused, again = lines
            self.assertEqual(first["bpm"], 132)
            self.assertFalse(first["existing"])
            self.assertEqual(refused["reason"], "not_audio")
            self.assertIn("not a music file", refused["error"])
            self.assertTrue(again["existing"])
            self.assertEqual(again["song"], first["song"])
            rows = chart(data, first["song"])
            self.assertEqual(sum(1 for r in rows if r["type"] != "5" and r["sound"]), first["notes"])

            proc = subprocess.run([HOST, "--data", data, "--import", PACK_SONG], capture_output=True,
                                  text=True, timeout=600, env=ENV)
            self.assertEqual(proc.returncode, 0)

    def test_import_without_a_file_is_a_malformed_option(self):
        proc = subprocess.run([HOST, "--import"], capture_output=True, text=True, timeout=60, env=ENV)
        self.assertEqual(proc.returncode, 2)
        self.assertIn("--import", proc.stderr)


class OwnSongsInTheGameTest(unittest.TestCase):
    def test_an_imported_song_is_listed_played_to_results_and_removed(self):
        data = song_list_data()
        try:
            s = Session(data)
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 40")
                answer = s.ok("import " + json.dumps(PACK_SONG))
                song = answer["song"]
                self.assertEqual(answer["title"], "88207")  # the pack's music has no tags
                self.assertEqual(s.ok("import " + json.dumps(PACK_SONG))["existing"], True)
                refused = s.send("import " + json.dumps(os.path.join(data, "nothing.ogg")))
                self.assertEqual((refused["ok"], refused["reason"]), (False, "file_missing"))

                # Listed after the catalog's songs, marked as the player's own.
                scroll_to_the_end(s)
                card = card_nodes(s, song)
                self.assertIn("Start", card)
                self.assertIn("mRemoveOwnSong", card)
                self.assertEqual(card["mOwnSongMark"]["text"], "MY MUSIC")

                # Played like any song: the bot takes it through to the results.
                s.ok("tap %s %s" % centre(card["Start"]))
                s.ok("until mGuideBg 10")
                s.ok("frames 30")
                plays = [e for e in s.ok("audio")["events"] if e["op"] == "playMusic"]
                self.assertTrue(plays[-1]["file"].endswith("mp3/%d.mp3" % song), plays[-1])
                aim = s.ok("find mCrosshair")["node"]["world"]
                s.ok("tap %s %s" % (aim[0], aim[1]))
                s.ok("frames 1")
                s.ok("autoplay song")
                s.ok("until mGameOver 200")
                s.ok("seconds 4")
                counts = [int(s.ok("find mResultRow%d" % i)["node"]["text"].split(":")[1]) for i in range(3)]
                perfect = counts[0] + counts[1]
                heads = sum(1 for r in chart(data, song) if r["type"] != "5" and r["sound"])
                self.assertGreaterEqual(perfect, 0.9 * sum(counts), counts)
                self.assertGreaterEqual(perfect, 0.9 * heads, (counts, heads))
                self.assertGreaterEqual(s.ok("store get mSongStar%d" % song)["value"], 1)
                self.assertGreater(s.ok("store get SongBestTiles%d" % song)["value"], 0)
            finally:
                s.close()

            # Removed from the list with its button; the music file stays.
            s = Session(data)
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 40")
                scroll_to_the_end(s)
                remove = card_nodes(s, song)["mRemoveOwnSong"]
                s.ok("tap %s %s" % centre(remove))
                s.ok("frames 10")
                self.assertEqual(card_nodes(s, song), {})
                self.assertFalse(os.path.exists(os.path.join(data, "song", "%d.csv" % song)))
                self.assertTrue(os.path.exists(PACK_SONG))
            finally:
                s.close()
        finally:
            shutil.rmtree(data)

    def test_music_gone_after_import_shows_as_missing(self):
        data = song_list_data()
        music = tempfile.mkdtemp(prefix="rb_music_")
        try:
            mine = os.path.join(music, "Mine.mp3")
            shutil.copyfile(PACK_SONG, mine)
            s = Session(data)
            try:
                s.ok("until mSongLayer 10")
                answer = s.ok("import " + json.dumps(mine))
                song = answer["song"]
                self.assertEqual(answer["title"], "Mine")
                os.remove(mine)
                s.ok("click Hot")  # rebuild the list
                s.ok("frames 10")
                s.ok("click AllSong")
                s.ok("frames 10")
                scroll_to_the_end(s)
                card = card_nodes(s, song)
                self.assertIn("mOwnSongMissing", card)
                self.assertNotIn("Start", card)
                s.ok("frames 60")  # nothing breaks while it stays on screen
            finally:
                s.close()
        finally:
            shutil.rmtree(data)
            shutil.rmtree(music)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
