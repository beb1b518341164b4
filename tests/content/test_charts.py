"""The song charts are playable and agree with their music.

Each chart is read with the game's CSV rules and checked against its song's catalog row: sorted by
time, consecutive rows less than 5 s apart (the game ends a song when nothing is on screen and the
next row is 5 s or more ahead), every row on the song's beat grid, notes inside the crosshair's reach,
visible notes less than 0.15 s apart within 60 points of each other, long blocks whose segments land
on the beat grid for every skin and that leave the hand free while they are held, and music that
lasts past the last note.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROOT = harness.project_root()
harness.import_generator_package(ROOT)
from rbgen import catalog as C  # noqa: E402

RES = os.path.join(ROOT, "Resources")
CONTENT = os.path.join(ROOT, "content")
KEY = harness.scramble_key(ROOT)

DESIGN_W = 720.0
REACH = (100.0, DESIGN_W - 100.0)  # the crosshair is clamped to this band
LOOK_AHEAD_MS = 5000.0
CLOSE_MS = 150.0
CLOSE_POINTS = 60.0
POINTS_PER_BEAT = 600.0  # fall distance per beat at speed 1
FIRST_NOTE_MS = 1000.0  # the clock starts at 0.25 s; a note must have time to fall in
MP3_BITRATE = 64000


class Note:
    __slots__ = ("row", "ms", "x", "kind", "sound", "other", "bpm", "speed")

    @property
    def visible(self):
        return self.kind != 5 and self.sound != ""

    @property
    def size_value(self):
        """The game's block size value u (type 5 cue, 2 small, 3 long by column 5, else the code)."""
        if self.kind == 5:
            return 5.0
        if self.kind == 3:
            return max(self.other, 0.0) + 2.0
        if self.kind == 2:
            return 0.5
        return self.kind


def read_chart(path):
    rows = C.read_rows(path)
    notes = []
    for i, r in enumerate(rows[1:], start=2):
        n = Note()
        f = lambda k: r[k] if k < len(r) else ""  # noqa: E731
        n.row = i
        n.ms = C.atof(f(1)) if f(1) else 0.0
        n.x = (C.atof(f(2)) / 512.0 if f(2) else 0.5) * DESIGN_W
        n.kind = C.atof(f(3)) if f(3) else 0.0
        n.sound = f(4)
        n.other = C.atof(f(5)) if f(5) else 0.0
        n.bpm = C.atof(f(6)) if f(6) else 0.0
        n.speed = C.atof(f(7)) if f(7) else 0.0
        notes.append(n)
    return rows, notes


def songs_with_charts():
    """(song row, chart path) for every chart file the game can read for a song of any table."""
    out = []
    seen = set()
    for table, songs in CATALOG.song_tables.items():
        for s in songs:
            for base, rel in ((RES, "data/%d.csv" % s["csv"]), (CONTENT, "gequ/%d.csv" % s["csv"])):
                path = os.path.join(base, rel)
                if os.path.isfile(path) and (s["id"], path) not in seen:
                    seen.add((s["id"], path))
                    out.append((s, path))
    return out


CATALOG = C.Catalog(RES)
CHARTS = [(s, p, read_chart(p)) for s, p in songs_with_charts()]


def label(song, path):
    return "song %d (%s)" % (song["id"], os.path.relpath(path, ROOT))


def _each(check):
    problems = []
    for song, path, (rows, notes) in CHARTS:
        problems += ["%s: %s" % (label(song, path), p) for p in check(song, rows, notes)]
    return problems


def test_every_song_has_a_chart():
    have = {s["id"] for s, _, _ in CHARTS}
    return [
        "song %d has no chart" % s["id"]
        for t in CATALOG.song_tables.values()
        for s in t
        if s["id"] not in have
    ]


def test_format_has_header_and_eight_columns():
    def check(song, rows, notes):
        p = []
        if not rows or len(rows[0]) != 8 or C.atoi(rows[0][0]) != 0 or rows[0][0][:1].isdigit():
            p.append("row 1 must be a header of 8 column names")
        p += [
            "row %d has %d fields, not 8" % (i + 1, len(r))
            for i, r in enumerate(rows[1:], start=1)
            if len(r) != 8
        ]
        if not notes:
            p.append("no notes")
        return p

    return _each(check)


def test_sorted_and_no_gap_of_five_seconds():
    def check(song, rows, notes):
        p = []
        for a, b in zip(notes, notes[1:]):
            if b.ms < a.ms:
                p.append("row %d (%.0f ms) comes before row %d (%.0f ms)" % (b.row, b.ms, a.row, a.ms))
            elif b.ms - a.ms >= LOOK_AHEAD_MS:
                p.append(
                    "rows %d and %d are %.0f ms apart: the song would end there" % (a.row, b.row, b.ms - a.ms)
                )
        early = [n for n in notes if n.visible and n.ms < FIRST_NOTE_MS]
        p += ["row %d at %.0f ms comes before the first second" % (n.row, n.ms) for n in early]
        return p

    return _each(check)


def test_rows_on_the_beat_grid_of_the_catalog_bpm():
    def check(song, rows, notes):
        p = []
        eighth = 30000.0 / song["bpm"]
        for n in notes:
            if abs(n.bpm - song["bpm"]) > 1e-9:
                p.append("row %d: bpm %g, the catalog says %d" % (n.row, n.bpm, song["bpm"]))
            k = round(n.ms / eighth)
            if abs(n.ms - k * eighth) > 0.5 + 1e-6:
                p.append(
                    "row %d at %.1f ms is off the eighth-note grid (%.1f ms)" % (n.row, n.ms, k * eighth)
                )
            if n.speed <= 0:
                p.append("row %d: speed %g never reaches the line" % (n.row, n.speed))
        return p

    return _each(check)


def test_kinds_and_cues():
    def check(song, rows, notes):
        p = []
        for n in notes:
            if n.kind == 5:
                if n.sound != "":
                    p.append("row %d: a background cue with a sound key" % n.row)
                if n.other != int(n.other) or n.other < -1:
                    p.append("row %d: background cue value %g is not a background number" % (n.row, n.other))
            elif n.kind <= 0:
                p.append("row %d: type code %g makes no block" % (n.row, n.kind))
            elif n.size_value > 1 and n.visible and n.other < 1:
                p.append(
                    "row %d: long block with extra length %g: its segments would pile up on its head"
                    % (n.row, n.other)
                )
        if not any(n.kind == 5 for n in notes):
            p.append("no background cue at the section changes")
        return p

    return _each(check)


def test_notes_within_reach_and_close_notes_close_together():
    def check(song, rows, notes):
        p = []
        vis = [n for n in notes if n.visible]
        for n in vis:
            if not REACH[0] <= n.x <= REACH[1]:
                p.append("row %d at x %.1f is out of the crosshair's reach %s" % (n.row, n.x, REACH))
        for i, a in enumerate(vis):
            for b in vis[i + 1 :]:
                if b.ms - a.ms >= CLOSE_MS:
                    break
                if abs(b.x - a.x) > CLOSE_POINTS:
                    p.append(
                        "rows %d and %d: %.0f ms apart but %.1f points apart"
                        % (a.row, b.row, b.ms - a.ms, abs(b.x - a.x))
                    )
        return p

    return _each(check)


def _picture_height(name):
    path = os.path.join(RES, name)
    if not os.path.isfile(path):
        return None
    size = harness.image_size(harness.unscramble(harness.read(RES, name), KEY))
    return size[1] if size else None


def _segment_offsets(note, skin_pattern):
    """Points above the head at which each segment of a long block crosses the line (Part of the
    spawning rule: segment k sits o*h + (k - 0.5) * o * H above the head, h = head height / 4)."""
    u = note.size_value
    o = max(note.other, 0.0)
    head = _picture_height(C.skin_image(skin_pattern, 1))
    body = _picture_height(C.skin_image(skin_pattern, 4))
    end = _picture_height(C.skin_image(skin_pattern, 3))
    if None in (head, body, end):
        return None
    h = 0.25 * head
    count = int(u + 2 - 1e-9) if u + 2 != int(u + 2) else int(u + 1)
    offsets = []
    for k in range(1, count + 1):
        seg_h = end if k == count else body
        offsets.append(o * h + (k - 0.5) * o * seg_h)
    return offsets


def test_long_blocks_land_on_the_grid_and_leave_the_hand_free():
    """Each segment of a long block fires the gun when it crosses the line, so for every skin each
    crossing must fall on the sixteenth-note grid; and while the block is held no other note may ask
    the crosshair to be elsewhere. A skin whose pictures break the grid is reported once."""
    skins = [(s["name"], s["image"]) for s in CATALOG.skins] or [("default", "")]
    broken = {}

    def check(song, rows, notes):
        p = []
        beat_ms = 60000.0 / song["bpm"]
        sixteenth = beat_ms / 4.0
        vis = [n for n in notes if n.visible]
        for n in vis:
            if n.size_value <= 1:
                continue
            hold_end = n.ms
            for skin_name, pattern in skins:
                offs = _segment_offsets(n, pattern)
                if offs is None:
                    broken.setdefault(skin_name, "lacks a block picture")
                    continue
                times = [n.ms + off / (POINTS_PER_BEAT * n.speed) * beat_ms for off in offs]
                heights = "/".join(str(_picture_height(C.skin_image(pattern, i))) for i in (1, 3, 4))
                steps = [b - a for a, b in zip([n.ms] + times, times)]
                if max(steps) - min(steps) > 1.0:
                    broken.setdefault(
                        skin_name,
                        "the segments of a long block are unevenly spaced, its column breaks (block, end "
                        "and body pictures %s points high; end and body must be half a block high)" % heights,
                    )
                    continue
                off_grid = [
                    k for k, t in enumerate(times, 1) if abs(t - round(t / sixteenth) * sixteenth) > 1.0
                ]
                if off_grid:
                    broken.setdefault(
                        skin_name,
                        "segment %d of a long block (extra length %g) crosses the line off the beat grid "
                        "(block, end and body pictures %s points high)" % (off_grid[0], n.other, heights),
                    )
                    continue
                hold_end = max(hold_end, times[-1])
            for m in vis:
                if n.ms < m.ms <= hold_end and abs(m.x - n.x) > CLOSE_POINTS:
                    p.append(
                        "row %d at x %.0f comes while the long block of row %d (x %.0f) is still held"
                        % (m.row, m.x, n.row, n.x)
                    )
        return p

    problems = _each(check)
    return ["skin %s: %s" % kv for kv in sorted(broken.items())] + problems


def _music_seconds(song):
    for base, rel in ((RES, "cv/%d.mp3" % song["mp3"]), (CONTENT, "gequ/%d.mp3" % song["mp3"])):
        path = os.path.join(base, rel)
        if os.path.isfile(path):
            return os.path.getsize(path) * 8.0 / MP3_BITRATE
    return None


def test_music_lasts_past_the_last_note():
    def check(song, rows, notes):
        secs = _music_seconds(song)
        if secs is None:
            return ["no music file"]
        last = max(n.ms for n in notes) / 1000.0 if notes else 0.0
        p = []
        if last + 0.5 > secs:
            p.append("last row at %.1f s but the music lasts %.1f s" % (last, secs))
        if not 40.0 <= secs <= 100.0:
            p.append("music of %.1f s, expected about a minute" % secs)
        return p

    return _each(check)


def _music_path(song):
    for base, rel in ((RES, "cv/%d.mp3" % song["mp3"]), (CONTENT, "gequ/%d.mp3" % song["mp3"])):
        path = os.path.join(base, rel)
        if os.path.isfile(path):
            return path
    return None


def _energy_sums(path):
    """Running sums of the signal energy in 1 ms frames (decoded to 8 kHz mono by sox)."""
    import array
    import subprocess

    raw = subprocess.run(
        ["sox", path, "-t", "raw", "-r", "8000", "-e", "signed", "-b", "16", "-c", "1", "-"],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        check=True,
    ).stdout
    a = array.array("h")
    a.frombytes(raw[: len(raw) // 2 * 2])
    sums = [0.0]
    acc = 0.0
    for i in range(0, len(a) - 8, 8):
        acc += (
            a[i] * a[i]
            + a[i + 1] * a[i + 1]
            + a[i + 2] * a[i + 2]
            + a[i + 3] * a[i + 3]
            + a[i + 4] * a[i + 4]
            + a[i + 5] * a[i + 5]
            + a[i + 6] * a[i + 6]
            + a[i + 7] * a[i + 7]
        ) / 8.0 + 1.0
        sums.append(acc)
    return sums


ONSET_RATIO = 1.5  # energy just after a note against just before it
MAX_DECODER_DELAY_MS = 90


def test_notes_fall_on_audible_beats():
    """Every visible note starts where the music has an onset (a drum hit or a melody note): the
    energy of the 15 ms after it is at least 1.5 times that of the 20 ms before. The decoder's
    constant delay (encoder padding) is measured per song first."""
    import math
    import shutil

    if shutil.which("sox") is None:
        return ["sox is needed to decode the music (scripts/setup installs it)"]
    problems = []
    done = set()
    for song, path, (rows, notes) in CHARTS:
        music = _music_path(song)
        if music is None or (music, path) in done:
            continue
        done.add((music, path))
        cs = _energy_sums(music)
        times = [int(n.ms) for n in notes if n.visible]

        def rise(t, lag):
            a, b = t + lag, t + lag + 15
            c, d = t + lag - 25, t + lag - 5
            if c < 0 or b >= len(cs):
                return 0.0
            return math.log(((cs[b] - cs[a]) / 15.0) / ((cs[d] - cs[c]) / 20.0))

        lag = max(range(0, MAX_DECODER_DELAY_MS + 1, 2), key=lambda L: sum(rise(t, L) for t in times))
        for n in notes:
            if n.visible and max(rise(int(n.ms), L) for L in range(lag - 6, lag + 7, 2)) < math.log(
                ONSET_RATIO
            ):
                problems.append(
                    "%s: row %d at %.0f ms has no audible onset" % (label(song, path), n.row, n.ms)
                )
    return problems


def test_packaged_and_served_copies_agree():
    problems = []
    for s in [s for t in CATALOG.song_tables.values() for s in t]:
        a = os.path.join(RES, "data", "%d.csv" % s["csv"])
        b = os.path.join(CONTENT, "gequ", "%d.csv" % s["csv"])
        if (
            os.path.isfile(a)
            and os.path.isfile(b)
            and harness.read(RES, "data/%d.csv" % s["csv"]) != harness.read(CONTENT, "gequ/%d.csv" % s["csv"])
        ):
            problems.append("song %d: the packaged and the served chart differ" % s["id"])
    return problems


if __name__ == "__main__":
    harness.run(
        [
            test_every_song_has_a_chart,
            test_format_has_header_and_eight_columns,
            test_sorted_and_no_gap_of_five_seconds,
            test_rows_on_the_beat_grid_of_the_catalog_bpm,
            test_kinds_and_cues,
            test_notes_within_reach_and_close_notes_close_together,
            test_long_blocks_land_on_the_grid_and_leave_the_hand_free,
            test_music_lasts_past_the_last_note,
            test_notes_fall_on_audible_beats,
            test_packaged_and_served_copies_agree,
        ]
    )
