#!/usr/bin/env python3
"""Makes the README's screenshots by driving the headless host.

    python3 tools/screenshots.py [path/to/rhymblast2] [output folder]

The host defaults to build-release/rhymblast2 (./run.sh builds it) and the
output to docs/screenshots/. Each picture is taken on a fresh data
directory with a fixed seed and clock, so a rerun gives the same screens.
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOST = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release", "rhymblast2")
OUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshots"))


class Host:
    def __init__(self, data_dir):
        args = [HOST, "--headless", "--script", "-", "--data", data_dir, "--seed", "11",
                "--clock", "2026-12-22T10:00:00", "--frame", "720x1440"]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env={**os.environ, "TZ": "UTC"})

    def do(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        if not answer["ok"]:
            raise RuntimeError("%s -> %s" % (line, answer))
        return answer

    def shot(self, name):
        path = os.path.join(OUT, name)
        self.do("screenshot " + json.dumps(path))
        print("wrote", path)

    def start_first_song(self):
        self.do("until mGuideBg 10")
        self.do("frames 30")
        aim = self.do("find mCrosshair")["node"]["world"]
        self.do("tap %s %s" % (aim[0], aim[1]))

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


def session(steps):
    with tempfile.TemporaryDirectory() as data:
        host = Host(data)
        try:
            steps(host)
        finally:
            host.close()


def loading(h):
    h.do("frames 20")
    h.shot("loading.png")


def ready(h):
    h.do("until mGuideBg 10")
    h.do("frames 30")
    h.shot("ready.png")


def play(h):
    h.start_first_song()
    h.do("autoplay song")
    # On to a moment with a long block well on screen.
    for _ in range(600):
        h.do("frames 5")
        if h.do("count mBlockLongShow")["count"] == 0:
            continue
        y = h.do("find mBlockLongShow")["node"]["world"][1]
        if 700 < y < 1000:
            break
    h.shot("play.png")


def revive(h):
    h.start_first_song()
    h.do("until mGameReliveDialog 120")  # nobody aims: the hearts run out
    h.do("seconds 1.6")
    h.shot("revive.png")


def game_over(h):
    h.start_first_song()
    h.do("autoplay song")
    h.do("until mGameOver 200")
    h.do("seconds 3")
    h.shot("gameover.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for steps in (loading, ready, play, revive, game_over):
        session(steps)
