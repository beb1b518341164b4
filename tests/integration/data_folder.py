"""One running instance per data folder, and a complete database file after a clean exit: a second
host on a folder in use is refused with a message and exit status 1 and touches nothing; a killed
instance leaves no lock behind; after `quit` the file settings.db alone, without its write-ahead
log, holds every value set."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

import driverlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = sys.argv[2] if len(sys.argv) > 2 else "."
ENV = {**os.environ, "TZ": "UTC"}
ARGS = ["--headless", "--seed", "3", "--clock", "2026-12-22T10:00:00",
        "--content-url", "http://127.0.0.1:1/", "--time-url", "http://127.0.0.1:1/time"]


class Session(driverlib.Session):
    """One host driven line by line on the data folder `data`."""

    def __init__(self, data):
        super().__init__(HOST, [*ARGS, "--data", data], stderr=subprocess.PIPE)


def second_start(data):
    return subprocess.run([HOST, *ARGS, "--data", data, "--script", "-"], input="state\nquit\n",
                          capture_output=True, text=True, timeout=60, env=ENV)


def rows_of_file_alone(db):
    """The rows of a copy of `db` made without its -wal file."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "settings.db")
        shutil.copyfile(db, copy)
        con = sqlite3.connect("file:%s?mode=ro" % copy, uri=True)
        try:
            return {key: value for key, value in con.execute("SELECT key, value FROM settings")}
        finally:
            con.close()


class DataFolderTest(unittest.TestCase):
    def test_a_second_instance_on_a_folder_in_use_is_refused(self):
        with tempfile.TemporaryDirectory() as data:
            first = Session(data)
            try:
                first.ok("store set soak.kept int 41")
                before = sorted(os.listdir(data))
                refused = second_start(data)
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertEqual(refused.stdout, "")
                self.assertIn("the data folder %s is in use by another running instance" % data, refused.stderr)
                self.assertEqual(sorted(os.listdir(data)), before)
                # The first goes on saving.
                first.ok("store set soak.kept int 42")
                self.assertEqual(first.ok("store get soak.kept")["value"], 42)
            finally:
                self.assertEqual(first.close(), 0)
            # Once it has quit, the folder is free and holds what it saved.
            again = subprocess.run([HOST, *ARGS, "--data", data, "--script", "-"], input="store get soak.kept\n",
                                   capture_output=True, text=True, timeout=60, env=ENV)
            self.assertEqual(again.returncode, 0, again.stderr)
            self.assertEqual(json.loads(again.stdout.splitlines()[0])["value"], 42)

    def test_a_killed_instance_leaves_the_folder_free(self):
        with tempfile.TemporaryDirectory() as data:
            first = Session(data)
            first.ok("store set soak.kept string \"before the kill\"")
            first.kill()
            after = subprocess.run([HOST, *ARGS, "--data", data, "--script", "-"], input="store get soak.kept\n",
                                   capture_output=True, text=True, timeout=60, env=ENV)
            self.assertEqual(after.returncode, 0, after.stderr)
            self.assertEqual(json.loads(after.stdout.splitlines()[0])["value"], "before the kill")

    def test_after_quit_the_database_file_alone_holds_every_value(self):
        with tempfile.TemporaryDirectory() as data:
            s = Session(data)
            values = {"soak.b": ("bool", "true", 1), "soak.i": ("int", "-7", -7),
                      "soak.d": ("double", "2.5", 2.5), "soak.s": ("string", "\"a b\"", "a b")}
            for key, (kind, word, _) in values.items():
                s.ok("store set %s %s %s" % (key, kind, word))
            # Played a little, so the game's own writes are in the log too.
            s.ok("until mHomeLayer 5")
            s.ok("frames 60")
            game_keys = set(s.ok("store dump")["values"]) - set(values)
            self.assertEqual(s.close(), 0)
            rows = rows_of_file_alone(os.path.join(data, "settings.db"))
            for key, (_, _, stored) in values.items():
                self.assertEqual(rows.get(key), stored, key)
            self.assertLessEqual(game_keys, set(rows))
            wal = os.path.join(data, "settings.db-wal")
            self.assertTrue(not os.path.exists(wal) or os.path.getsize(wal) == 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
