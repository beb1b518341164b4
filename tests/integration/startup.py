"""Start-up through the host: the loading scene, its bar and label, the daily reminder, the first-start
event and the hand-over to the home scene, with no content server reachable (the check list fails and
reports that nothing is to be updated)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."


def run_host(script, data_dir, clock="2026-12-22T10:00:00"):
    """Runs the host headless on a script; returns the answers, one per command."""
    cmd = [HOST, "--headless", "--script", "-", "--data", data_dir, "--clock", clock, "--seed", "1"]
    proc = subprocess.run(cmd, input=script, capture_output=True, text=True, timeout=120,
                          env={**os.environ, "TZ": "UTC"})
    if proc.returncode != 0:
        raise AssertionError("host exited with %d: %s" % (proc.returncode, proc.stderr))
    return [json.loads(line) for line in proc.stdout.splitlines() if line.strip()]


def java_calls(answer, cls, method):
    return [c for c in answer["calls"] if c["class"] == cls and c["method"] == method]


class StartupTest(unittest.TestCase):
    def test_hands_over_to_the_home_scene_within_two_seconds(self):
        # A first start opens the home scene on the play layer.
        with tempfile.TemporaryDirectory() as data:
            answers = run_host("frames 3\nfind loadingLabel\nuntil mHomeLayer 2\nstate\n"
                               "notifications\ncount loadingLabel\n", data)
        frames, label, until, state, posted, count = answers
        self.assertTrue(frames["ok"], frames)
        self.assertTrue(label["ok"], label)
        self.assertEqual(label["node"]["type"], "MySelfLabelTTF")
        self.assertRegex(label["node"]["text"], r"^Loading\.\.\.\d+%$")
        self.assertTrue(until["ok"], until)
        self.assertLessEqual(until["frame"], 120)
        self.assertEqual(state["scene"], "HomeScene")
        self.assertEqual(state["design"], [720, 1440])
        self.assertIn("HotUpdate_CheckList", posted["posted"])
        self.assertEqual(count["count"], 0)

    def test_label_follows_the_bar_and_reads_100_before_the_hand_over(self):
        samples = 70
        script = "".join("frames 1\nfind loadingLabel\n" for _ in range(samples))
        with tempfile.TemporaryDirectory() as data:
            answers = run_host(script + "until mHomeLayer 1\n", data)
        texts = []
        for answer in answers[1:2 * samples:2]:
            if not answer["ok"]:
                break
            texts.append(answer["node"]["text"])
        self.assertTrue(answers[-1]["ok"], answers[-1])
        self.assertIn("Loading...100%", texts)
        percents = [int(t[len("Loading..."):-1]) for t in texts]
        rising = percents[:percents.index(100) + 1]
        # 2 % a frame from the first update on, full after 50 frames.
        self.assertEqual(rising[-50:], list(range(2, 101, 2)))
        # The label stays full until the scene is replaced.
        self.assertTrue(all(p == 100 for p in percents[len(rising):]))
        self.assertLess(len(texts), samples, "the loading scene never handed over")

    def test_daily_reminder_follows_the_clock(self):
        rows = [("2026-12-22T10:00:00", 7260), ("2026-12-22T18:59:30", 90), ("2026-12-22T19:00:00", 61260)]
        for clock, delay in rows:
            with self.subTest(clock=clock), tempfile.TemporaryDirectory() as data:
                answers = run_host("frames 2\njava\n", data, clock=clock)
                calls = java_calls(answers[1], "cn/kelpmoor/toolkit/FunctionLibrary", "addNoticfy")
                self.assertEqual(len(calls), 1, answers[1])
                self.assertEqual(calls[0]["sig"], "(I)V")
                self.assertEqual(calls[0]["args"], [delay])

    def test_first_loading_is_sent_on_the_first_start_only(self):
        analytics = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary"
        with tempfile.TemporaryDirectory() as data:
            first = run_host("frames 10\njava\n", data)
            second = run_host("frames 10\njava\n", data)
        first_events = [c["args"] for c in java_calls(first[1], analytics, "trackEvent")]
        second_events = [c["args"] for c in java_calls(second[1], analytics, "trackEvent")]
        self.assertEqual(first_events.count(["first_loading"]), 1, first_events)
        self.assertNotIn(["first_loading"], second_events)

    def test_a_later_start_opens_the_song_tab(self):
        with tempfile.TemporaryDirectory() as data:
            run_host("frames 1\nstore set mFirstGame bool false\n", data)
            answers = run_host("until mSongLayer 3\nstate\ncount mHomeLayer\nfind mSongBtn\nfind mGunNode\n",
                               data)
        until, state, playing, song_tab, guns = answers
        self.assertTrue(until["ok"], until)
        self.assertEqual(state["scene"], "HomeScene")
        self.assertEqual(playing["count"], 0)
        self.assertTrue(song_tab["ok"], song_tab)
        self.assertEqual(song_tab["node"]["opacity"], 255)
        self.assertEqual(song_tab["path"][-2:], ["mBtnNode", "mSongBtn"])
        self.assertTrue(guns["ok"], guns)

    def test_back_key_does_nothing_while_loading(self):
        with tempfile.TemporaryDirectory() as data:
            answers = run_host("frames 5\nkey back\nkey menu\nframes 1\nstate\nfind loadingLabel\n", data)
        self.assertTrue(all(a["ok"] for a in answers), answers)
        self.assertEqual(answers[4]["scene"], "SplashScene")
        self.assertEqual(answers[5]["node"]["text"], "Loading...10%")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
