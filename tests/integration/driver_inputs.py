"""The host under hostile input: numbers out of range, bytes that are not UTF-8, a folder given as the
script, a clock before 1970."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"


def run(args, script=b"", timeout=120):
    """Runs the host headless; returns (exit code, stdout bytes, stderr text)."""
    with tempfile.TemporaryDirectory() as data:
        cmd = [HOST, "--headless", "--data", data, "--seed", "3", *args]
        proc = subprocess.run(cmd, input=script, capture_output=True, timeout=timeout,
                              env={**os.environ, "TZ": "UTC"})
    return proc.returncode, proc.stdout, proc.stderr.decode("utf-8", "replace")


class DriverInputsTest(unittest.TestCase):
    def test_every_line_gets_one_valid_utf8_answer(self):
        script = (b"frames 99999999999999999999\n"
                  b"seconds 1e300\n"
                  b"find \xed\xa0\x80\xe0\x80\xaf\xff\n"
                  b"\xf4\x90\x80\x80 1\n"
                  b"frames 1\n")
        code, out, err = run(["--script", "-", "--clock", "2026-12-22T19:00:00"], script)
        self.assertEqual(code, 0, err[-2000:])
        lines = out.split(b"\n")[:-1]
        self.assertEqual(len(lines), 5, out)
        answers = [json.loads(line.decode("utf-8")) for line in lines]  # strict: fails on a bad byte
        self.assertEqual([a["ok"] for a in answers], [False, False, False, False, True])
        self.assertIn("\ufffd", answers[2]["error"])
        self.assertEqual(answers[4]["frame"], 1, "the refused numbers ran no frames")

    def test_a_folder_as_the_script_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            code, out, err = run(["--script", folder])
        self.assertNotEqual(code, 0)
        self.assertIn("folder", err)
        self.assertEqual(out, b"")

    def test_a_clock_before_1970_runs_and_exits_cleanly(self):
        # Under the sanitizers a leak at exit fails the run.
        code, out, err = run(["--script", "-", "--clock", "1960-01-01T00:00:00"], b"frames 30\nstate\n")
        self.assertEqual(code, 0, err[-3000:])
        self.assertNotIn("LeakSanitizer", err)
        state = json.loads(out.decode("utf-8").splitlines()[-1])
        self.assertEqual(state["clock"], "1960-01-01T00:00:00")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
