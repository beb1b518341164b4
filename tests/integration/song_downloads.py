"""Songs from the content server, through the headless host: a preview that
plays, a song fetched by the download screen and then played, a server that
refuses the signature, a download cut short by a kill, and the bot's second
launch that picks and fetches songs from the list."""

import csv
import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

import driverlib
import urllib.request

# Absolute: the host runs in each test's own folder.
HOST = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2")
ROOT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else ".")
SERVER = os.path.join(os.path.dirname(HOST), "rb_content_server")
CLOCK = "2026-12-22T10:00:00"  # a Tuesday: today's pick of the English list is 88105
KEY = "qwertyuiopasdfghjklzxcvbnmqwerty"
ENV = {**os.environ, "TZ": "UTC", "RHYMBLAST2_CDN_KEY": KEY}
BASE_ARGS = ["--headless", "--seed", "5", "--clock", CLOCK, "--frame", "360x720"]
DATA = "data"  # relative to each test's folder: the host makes it absolute


def downloadable_songs():
    """Song id -> file version of the songs that are fetched, from the served list."""
    with open(os.path.join(ROOT, "content", "english", "song_list.csv"), newline="") as f:
        return {int(r["SongId"]): int(r["SongUpdate"]) for r in csv.DictReader(f) if r["SongIsDownload"] == "1"}


def stall_every_song(seconds):
    """Faults that hold the music of every fetched song (the lists still come)."""
    args = []
    for song in downloadable_songs():
        args += ["--fault", "gequ/%d.mp3:stall=%d" % (song, seconds)]
    return args


class ContentServer:
    """rb_content_server on content/ at a free loopback port."""

    def __init__(self, *extra):
        self.proc = subprocess.Popen([SERVER, "--root", os.path.join(ROOT, "content"), "--port", "0",
                                      "--prefix", "/rb2/", "--clock", CLOCK, "--admin", *extra],
                                     stdout=subprocess.PIPE, text=True, env=ENV)
        line = self.proc.stdout.readline().strip()
        assert line.startswith("listening on "), line
        self.base = line.split()[-1]
        self.time_url = self.base[: self.base.index("/rb2/")] + "/time"

    def args(self):
        return ["--content-url", self.base, "--time-url", self.time_url]

    def requests(self):
        url = self.base[: self.base.index("/rb2/")] + "/_admin/requests"
        with urllib.request.urlopen(url, timeout=30) as answer:
            return json.loads(answer.read())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)
        self.proc.stdout.close()


class Session(driverlib.Session):
    """One host process driven line by line, in the folder `cwd`."""

    def __init__(self, cwd, *extra):
        super().__init__(HOST, [*BASE_ARGS, "--data", DATA, *extra], cwd=cwd, env=ENV)

    def frames_until(self, done, seconds):
        for _ in range(int(seconds * 6)):
            if done():
                return True
            self.ok("frames 10")
        return done()

    def music(self):
        return self.ok("state")["music"]


def nodes(tree):
    yield tree
    for child in tree.get("children", []):
        yield from nodes(child)


def shown_button(session, name, tag):
    """The window point of a shown button of that name and tag in the song list's view."""
    tree = session.ok("dump mSongLayer")["node"]
    table = next(n for n in nodes(tree) if n["name"] == "mTableView")
    bottom, top = table["world"][1], table["world"][1] + table["size"][1]

    def walk(node, visible):
        visible = visible and node["visible"]
        if node["name"] == name and node["tag"] == tag and visible and bottom < node["world"][1] < top:
            return node["world"]
        for child in node.get("children", []):
            found = walk(child, visible)
            if found:
                return found
        return None

    return walk(tree, True)


def top_card_song(session):
    card = session.ok("dump mTopSongs")["node"]
    return next(n["tag"] for n in nodes(card) if n["name"] == "Video")


def leftovers(folder):
    return glob.glob(os.path.join(folder, DATA, "mp3", "*.tmp")) + \
        glob.glob(os.path.join(folder, DATA, "song", "*.tmp"))


NO_SERVER = ["--content-url", "http://127.0.0.1:1/", "--time-url", "http://127.0.0.1:1/time"]


def second_launch(folder):
    """A first launch that has already happened: the next one opens the song tab."""
    s = Session(folder, *NO_SERVER)
    s.ok("store set mFirstGame bool false")
    s.close()


class SongRoadTest(unittest.TestCase):
    def test_a_preview_plays_then_the_download_screen_fetches_and_starts_the_song(self):
        server = ContentServer("--page-key", "")
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as folder:
            second_launch(folder)
            s = Session(folder, *server.args())
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 40")
                song = top_card_song(s)
                self.assertIn(song, downloadable_songs())
                data = os.path.join(folder, DATA)

                # The featured card's preview: fetched, then played looping.
                s.ok("click mShiTingtBtn")
                preview = os.path.join(data, "mp3", "%dr.mp3" % song)
                self.assertTrue(s.frames_until(lambda: s.music()["file"] == preview, 20), s.music())
                self.assertTrue(s.music()["loop"])
                self.assertTrue(os.path.getsize(preview) > 0)

                # Unlocked by a video, the song opens the download screen,
                # which starts it once music and chart are there.
                s.ok("click Video")
                s.ok("until mDownLoadLayer 10")
                self.assertEqual(s.ok("find mDownLoadLayer")["node"]["tag"], song)
                s.ok("until mHomeLayer 60")
                self.assertEqual(s.ok("count mDownLoadLayer")["count"], 0)
                self.assertTrue(os.path.exists(os.path.join(data, "mp3", "%d.mp3" % song)))
                if downloadable_songs()[song] == 0:
                    self.assertTrue(os.path.exists(os.path.join(data, "song", "%d.csv" % song)))
                s.ok("frames 30")
                self.assertEqual(s.music()["file"], os.path.join(data, "mp3", "%d.mp3" % song))
                self.assertEqual(leftovers(folder), [])
                fetched = [r["path"] for r in server.requests() if r["path"].startswith("gequ/")]
                self.assertIn("gequ/shiting/%dr.mp3" % song, fetched)
                self.assertIn("gequ/%d.mp3" % song, fetched)
            finally:
                s.close()

    def test_a_refused_signature_shows_the_failure_and_the_close_button(self):
        # The server knows another page key: every song file is refused.
        server = ContentServer("--page-key", "notthepagekeyofthisgame")
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as folder:
            second_launch(folder)
            s = Session(folder, *server.args())
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 40")
                song = top_card_song(s)
                s.ok("click Video")
                s.ok("until mDownLoadLayer 10")
                self.assertTrue(s.frames_until(lambda: s.ok("find mCloseBtn")["node"]["visible"], 20))
                notice = s.ok("find mNoticeLabel")["node"]
                self.assertTrue(notice["visible"])
                self.assertEqual(notice["text"], "This song is not available right now. Please try again later.")
                self.assertFalse(s.ok("find mPercentLabel")["node"]["visible"])
                s.ok("click mCloseBtn")
                s.ok("frames 5")
                self.assertEqual(s.ok("count mDownLoadLayer")["count"], 0)
                self.assertEqual(s.ok("count mHomeLayer")["count"], 0)
                self.assertFalse(os.path.exists(os.path.join(folder, DATA, "mp3", "%d.mp3" % song)))
                refused = [r for r in server.requests() if r["path"] == "gequ/%d.mp3" % song]
                # Signed with the device time, then again with the web time.
                self.assertEqual([r["status"] for r in refused], [403, 403])
            finally:
                s.close()

    def test_a_download_cut_short_by_a_kill_leaves_nothing_and_then_comes(self):
        with tempfile.TemporaryDirectory() as folder:
            second_launch(folder)
            data = os.path.join(folder, DATA)
            stalled = ContentServer("--page-key", "", *stall_every_song(60))
            self.addCleanup(stalled.stop)
            s = Session(folder, *stalled.args())
            try:
                s.ok("until mSongLayer 10")
                s.ok("frames 40")
                song = top_card_song(s)
                s.ok("click Video")
                s.ok("until mDownLoadLayer 10")
                self.assertTrue(s.frames_until(lambda: leftovers(folder), 20))
            finally:
                s.kill()
            self.assertNotEqual(leftovers(folder), [])
            self.assertFalse(os.path.exists(os.path.join(data, "mp3", "%d.mp3" % song)))

            server = ContentServer("--page-key", "")
            self.addCleanup(server.stop)
            s = Session(folder, *server.args())
            try:
                s.ok("until mSongLayer 10")
                self.assertEqual(leftovers(folder), [])
                self.assertFalse(os.path.exists(os.path.join(data, "mp3", "%d.mp3" % song)))
                # The song was unlocked before the kill: its start button, on
                # the hot tab, fetches it now.
                s.ok("click Hot")
                s.ok("frames 30")
                start = shown_button(s, "Start", song)
                self.assertIsNotNone(start)
                s.ok("tap %s %s" % (start[0], start[1]))
                s.ok("until mDownLoadLayer 10")
                s.ok("until mHomeLayer 60")
                self.assertTrue(os.path.exists(os.path.join(data, "mp3", "%d.mp3" % song)))
            finally:
                s.close()

            # A later start finds the files where it left them (the relative
            # data folder is not joined twice): the song starts at once.
            s = Session(folder, *NO_SERVER)
            try:
                s.ok("until mSongLayer 10")
                s.ok("click Hot")
                s.ok("frames 30")
                start = shown_button(s, "Start", song)
                s.ok("tap %s %s" % (start[0], start[1]))
                s.ok("frames 5")
                self.assertEqual(s.ok("count mDownLoadLayer")["count"], 0)
                s.ok("until mHomeLayer 5")
            finally:
                s.close()


class AutoplaySecondLaunchTest(unittest.TestCase):
    def test_the_bot_picks_and_fetches_songs_and_plays_twenty(self):
        with tempfile.TemporaryDirectory() as folder:
            first = subprocess.run([HOST, *BASE_ARGS, "--autoplay", "--frames", "12000", "--data", DATA, *NO_SERVER],
                                   capture_output=True, text=True, timeout=600, env=ENV, cwd=folder)
            self.assertEqual(first.returncode, 0, first.stderr[-2000:])
            run = subprocess.run([HOST, *BASE_ARGS, "--autoplay", "--frames", "110000", "--data", DATA,
                                  "--serve-content", os.path.join(ROOT, "content")],
                                 capture_output=True, text=True, timeout=1500, env=ENV, cwd=folder)
            self.assertEqual(run.returncode, 0, run.stderr[-2000:])
            songs = [r["song"] for r in json.loads(run.stdout.strip().splitlines()[-1])["songs"]]
            self.assertGreaterEqual(len(songs), 20, songs)
            fetched = set(songs) & set(downloadable_songs())
            self.assertGreaterEqual(len(fetched), 3, songs)
            for song in fetched:
                self.assertTrue(os.path.exists(os.path.join(folder, DATA, "mp3", "%d.mp3" % song)), song)
            self.assertEqual(leftovers(folder), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
