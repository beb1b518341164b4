"""Drives the headless host through its command protocol and checks the answers."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."


def run_host(script, *args, data_dir=None):
    """Runs the host headless on a script; returns (exit code, answers, stderr)."""
    with tempfile.TemporaryDirectory() as tmp:
        cmd = [HOST, "--headless", "--script", "-", "--data", data_dir or tmp,
               "--seed", "7", "--clock", "2026-12-22T19:00:00", *args]
        proc = subprocess.run(cmd, input=script, capture_output=True, text=True, timeout=120,
                              env={**os.environ, "TZ": "UTC"})
    answers = [json.loads(line) for line in proc.stdout.splitlines() if line.strip()]
    return proc.returncode, answers, proc.stderr


class DriverProtocolTest(unittest.TestCase):
    def test_one_answer_per_command_in_the_documented_shapes(self):
        code, answers, _ = run_host("frames 10\ndump\nstate\nstore set k int 7\nstore get k\nquit\n")
        self.assertEqual(code, 0)
        self.assertEqual(len(answers), 6)
        self.assertTrue(all(a["ok"] for a in answers), answers)
        frames, dump, state, _, get, _ = answers
        self.assertEqual(frames["frame"], 10)
        self.assertAlmostEqual(frames["time"], 10 / 60, places=9)
        node = dump["node"]
        for field in ("type", "name", "tag", "z", "gz", "pos", "world", "size", "anchor", "scale", "rot",
                      "opacity", "color", "visible", "running", "actions", "children"):
            self.assertIn(field, node)
        self.assertEqual(state["frame"], 10)
        self.assertEqual(state["frameSize"], [360, 720])
        self.assertEqual(state["clock"], "2026-12-22T19:00:00")
        self.assertIn("music", state)
        self.assertEqual(get, {"ok": True, "present": True, "value": 7})

    def test_headless_frames_last_exactly_one_sixtieth_of_a_second(self):
        # 23 frames are 23/60 s to the last bit (a sum or a product of 1/60 would differ).
        code, answers, _ = run_host("frames 23\nseconds 0.5\nbackground\nframes 7\nforeground\nstate\n")
        self.assertEqual(code, 0)
        self.assertEqual((answers[0]["frame"], answers[0]["time"]), (23, 23 / 60))
        self.assertEqual((answers[1]["frame"], answers[1]["time"]), (53, 53 / 60))
        # Background frames let time pass without main loops.
        self.assertEqual((answers[5]["frame"], answers[5]["time"]), (53, 60 / 60))

    def test_blank_lines_comments_and_failures_do_not_stop_the_script(self):
        code, answers, _ = run_host("\n# a comment\nbogus\nfind nosuchnode\nframes 1\n")
        self.assertEqual(code, 0)
        self.assertEqual(len(answers), 3)
        self.assertFalse(answers[0]["ok"])
        self.assertIn("error", answers[0])
        self.assertFalse(answers[1]["ok"])
        self.assertTrue(answers[2]["ok"])

    def test_java_answers_can_be_configured(self):
        code, answers, _ = run_host(
            'javaset cn/kelpmoor/toolkit/DeviceLibrary getTotalMemory 1024\njava\nquit\n')
        self.assertEqual(code, 0)
        self.assertEqual([a["ok"] for a in answers], [True, True, True])
        self.assertIsInstance(answers[1]["calls"], list)

    def test_store_values_keep_their_types_and_survive_a_restart(self):
        with tempfile.TemporaryDirectory() as data:
            script = ("store set b bool true\nstore set f float 0.1\nstore set d double 0.1\n"
                      'store set s string "two words \\"quoted\\""\nquit\n')
            code, answers, _ = run_host(script, data_dir=data)
            self.assertEqual(code, 0)
            self.assertTrue(all(a["ok"] for a in answers), answers)
            code, answers, _ = run_host("store dump\nstore get missing\n", data_dir=data)
            values = answers[0]["values"]
            self.assertIs(values["b"], True)
            self.assertEqual(values["f"], 0.1)  # shortest float text, "0.1"
            self.assertEqual(values["d"], 0.1)
            self.assertEqual(values["s"], 'two words "quoted"')
            self.assertEqual(answers[1], {"ok": True, "present": False, "value": None})

    def test_bad_options_exit_with_status_two(self):
        for args in (["--bogus"], ["--frames", "abc"], ["--frame", "12"], ["--ads", "sometimes"],
                     ["--clock", "yesterday"]):
            proc = subprocess.run([HOST, "--headless", *args], capture_output=True, text=True, timeout=60)
            self.assertEqual(proc.returncode, 2, args)
            self.assertTrue(proc.stderr.strip(), args)

    def test_frames_option_runs_and_exits(self):
        with tempfile.TemporaryDirectory() as data:
            proc = subprocess.run([HOST, "--headless", "--frames", "120", "--data", data],
                                  capture_output=True, text=True, timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
