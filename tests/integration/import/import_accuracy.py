"""Imports the content pack's synthesized songs and measures their charts against the beat grid
they were made from.

The true onsets come from the generator itself (tools/content/rbgen/music.py): the song is rendered
again from its plan while every sound the synthesizer starts (drums, bass, pads, melody) is noted.
Of these, the onsets a listener can hear are those the pack's own chart check counts as audible
(tests/content/test_charts.py: the energy of the 15 ms after the onset at least 1.5 times that of
the 20 ms before, after the decoder's constant delay), inside the part of the music where the game
lets blocks fall (from 1 s to the last half second).

At the normal density at least 95 % of the imported visible blocks lie within 20 ms of a true onset,
and fewer than 5 % of the audible onsets go without a block within 20 ms, over the whole pack; no
single song may fall far behind. Needs numpy (the generator) and sox (decoding for the audibility
rule), both installed by scripts/setup.
"""

import bisect
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"
ROOT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else ".")
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))
from rbgen import catalog as C  # noqa: E402
from rbgen import music as M  # noqa: E402
from rbgen import synth as S  # noqa: E402

TOLERANCE = 0.020
FIRST_NOTE = 1.0
ONSET_RATIO = 1.5
MAX_DECODER_DELAY_MS = 90


def pack_songs():
    """(catalog row, music path) of every song whose music is in the pack, once per music file."""
    catalog = C.Catalog(os.path.join(ROOT, "Resources"))
    seen, out = set(), []
    for songs in catalog.song_tables.values():
        for s in songs:
            for folder in ("Resources/cv", "content/gequ"):
                path = os.path.join(ROOT, folder, "%d.mp3" % s["mp3"])
                if os.path.isfile(path) and path not in seen:
                    seen.add(path)
                    out.append((s, path))
    return out


def generated_onsets(song):
    """Times (s) at which the synthesizer starts a sound, from the song's own plan."""
    starts = []
    original = S.add_at

    def noting(buf, start, sig, gain=1.0):
        starts.append(start)
        return original(buf, start, sig, gain)

    S.add_at = noting
    try:
        M.render(M.Plan(song))
    finally:
        S.add_at = original
    return sorted({p / float(S.SR) for p in starts})


def energy_sums(path):
    """Running sums of the signal energy in 1 ms frames (sox decodes to 8 kHz mono)."""
    import numpy as np

    raw = subprocess.run(["sox", path, "-t", "raw", "-r", "8000", "-e", "signed", "-b", "16", "-c", "1", "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout
    a = np.frombuffer(raw[:len(raw) // 2 * 2], dtype=np.int16).astype(np.float64)
    n = len(a) // 8
    e = (a[:n * 8].reshape(n, 8) ** 2).mean(axis=1) + 1.0
    return np.concatenate([[0.0], np.cumsum(e)])


def audible(path, onsets):
    """The onsets that the pack's chart check would hear (its rule and its delay search)."""
    sums = energy_sums(path)

    def rise(t, lag):
        t = int(t * 1000)
        a, b, c, d = t + lag, t + lag + 15, t + lag - 25, t + lag - 5
        if c < 0 or b >= len(sums):
            return 0.0
        return math.log(((sums[b] - sums[a]) / 15.0) / ((sums[d] - sums[c]) / 20.0))

    lag = max(range(0, MAX_DECODER_DELAY_MS + 1, 2), key=lambda L: sum(rise(t, L) for t in onsets))
    return [t for t in onsets if max(rise(t, L) for L in range(lag - 6, lag + 7, 2)) >= math.log(ONSET_RATIO)]


def nearest(sorted_times, t):
    i = bisect.bisect_left(sorted_times, t)
    return min((abs(sorted_times[j] - t) for j in (i - 1, i) if 0 <= j < len(sorted_times)), default=1e9)


def music_seconds(path):
    out = subprocess.run(["soxi", "-D", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return float(out.stdout.strip() or 0)


class ImportAccuracyTest(unittest.TestCase):
    def test_blocks_fall_on_the_true_onsets_and_few_are_missed(self):
        songs = pack_songs()
        self.assertGreaterEqual(len(songs), 10)
        data = tempfile.mkdtemp(prefix="rb_accuracy_")
        try:
            proc = subprocess.run([HOST, "--data", data, "--import"] + [p for _, p in songs],
                                  capture_output=True, text=True, timeout=900, env={**os.environ, "TZ": "UTC"})
            self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr[-2000:])
            answers = [json.loads(line) for line in proc.stdout.splitlines()]
            total_rows = on_onset = total_audible = missed = 0
            report = []
            for (song, path), answer in zip(songs, answers):
                with open(os.path.join(data, "song", "%d.csv" % answer["song"]), newline="") as f:
                    rows = [r for r in csv.DictReader(f) if r["type"] != "5" and r["sound"]]
                blocks = sorted(int(r["time"]) / 1000.0 for r in rows)
                onsets = generated_onsets(song)
                end = music_seconds(path) - 0.5
                heard = [t for t in audible(path, onsets) if FIRST_NOTE <= t <= end]
                good = sum(1 for b in blocks if nearest(onsets, b) <= TOLERANCE)
                lost = sum(1 for t in heard if nearest(blocks, t) > TOLERANCE)
                total_rows += len(blocks)
                on_onset += good
                total_audible += len(heard)
                missed += lost
                report.append("song %d (%d BPM): %d blocks, %.1f %% on an onset; %d audible onsets, %.1f %% missed"
                              % (song["id"], song["bpm"], len(blocks), 100.0 * good / len(blocks), len(heard),
                                 100.0 * lost / len(heard)))
                self.assertEqual(answer["bpm"], song["bpm"], report[-1])
                # No song far behind the pack.
                self.assertGreaterEqual(good, 0.90 * len(blocks), report[-1])
                self.assertLessEqual(lost, 0.15 * len(heard), report[-1])
            print("\n".join(report))
            print("pack: %.1f %% of %d blocks on a true onset, %.1f %% of %d audible onsets missed"
                  % (100.0 * on_onset / total_rows, total_rows, 100.0 * missed / total_audible, total_audible))
            self.assertGreaterEqual(on_onset, 0.95 * total_rows)
            self.assertLess(missed, 0.05 * total_audible)
        finally:
            shutil.rmtree(data)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
