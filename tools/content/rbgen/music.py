"""Songs and their charts, made from one plan so that every block lands on an audible beat.

A song is a grid of bars of eight eighth-note slots at the catalog BPM. The plan fixes sections
(intro, verse, chorus, break, final chorus, outro), a chord progression and a melody; the synthesizer
plays drums, bass, pads and the melody from it, and the chart takes its notes from the same slots:
melody onsets (on-beat notes, small blocks on off-beats, long blocks over held notes), kick drums in
the intro, background cues at section changes and silent cues where the music leaves a gap.
"""

import random

import numpy as np

from . import detmath
from . import layout as L
from . import synth as S

SLOTS = 8  # eighth notes per bar
MAX_ROW_GAP_S = 4.0  # consecutive chart rows stay closer than the game's 5 s look-ahead
CLOSE_S = 0.15  # visible notes closer in time than this ...
CLOSE_X = 56  # ... lie within this many points of each other (the rule says 60;
#     the margin absorbs rounding to the chart's 1/512 grid)
MAX_AIM_SPEED = 1100.0  # points per second the crosshair is asked to travel at most
CENTRE_X = L.DESIGN_W / 2.0

SCALES = {"minor": [0, 2, 3, 5, 7, 8, 10], "major": [0, 2, 4, 5, 7, 9, 11]}
PROGRESSIONS = {
    "minor": [[0, 5, 2, 6], [0, 3, 5, 4], [0, 6, 5, 4], [0, 5, 3, 4]],
    "major": [[0, 4, 5, 3], [0, 5, 3, 4], [3, 4, 0, 5], [0, 3, 0, 4]],
}

RHYTHMS = {
    "verse": [[0, 4], [0, 2, 4], [0, 3, 6], [0, 4, 6], [0, 2, 4, 6], [0, 2, 6]],
    "chorus": [[0, 2, 4, 6], [0, 2, 3, 4, 6], [0, 2, 4, 5, 6], [0, 3, 4, 6], [0, 2, 3, 6], [0, 1, 2, 4, 6]],
    "insane": [[0, 1, 2, 4, 5, 6], [0, 2, 3, 4, 6, 7], [0, 1, 2, 3, 4, 6]],
}


class Plan:
    def __init__(self, song):
        self.song_id = song["id"]
        self.bpm = max(1, song["bpm"])
        self.difficulty = song["difficulty"]
        self.rnd = random.Random(self.song_id * 7919 + self.bpm)
        self.beat_s = 60.0 / self.bpm
        self.slot_s = self.beat_s / 2.0
        self.bar_s = self.beat_s * 4.0
        total = int(round(60.0 / self.bar_s / 4.0)) * 4
        self.total_bars = max(16, total)
        self.mode = "minor" if self.song_id % 2 == 0 else "major"
        self.root = 40 + (self.song_id // 3) % 8
        self.scale = SCALES[self.mode]
        self.progression = PROGRESSIONS[self.mode][(self.song_id // 5) % 4]
        self.sections = self._sections()
        self.melody = self._melody()

    # -- structure --------------------------------------------------------------------------
    def _sections(self):
        t = self.total_bars
        rest = t - 2 - 2 - 4
        final = 8 if rest >= 16 else 4
        pre = rest - final
        verse = max(4, int(round(pre / 2.0 / 4.0)) * 4)
        if verse >= pre:
            verse = pre // 2
        chorus = pre - verse
        out = []
        bar = 0
        for name, bars in (
            ("intro", 2),
            ("verse", verse),
            ("chorus", chorus),
            ("break", 4),
            ("final", final),
            ("outro", 2),
        ):
            if bars > 0:
                out.append((name, bar, bars))
                bar += bars
        self.total_bars = bar
        return out

    def section_of(self, bar):
        for name, start, bars in self.sections:
            if start <= bar < start + bars:
                return name, bar - start
        return "outro", 0

    def chord(self, bar):
        degree = self.progression[bar % 4]
        return [self.root + 12 * ((degree + k) // 7) + self.scale[(degree + k) % 7] for k in (0, 2, 4)]

    def scale_notes(self, lo, hi):
        out = []
        for octave in range(-1, 6):
            for s in self.scale:
                m = self.root + 12 * octave + s
                if lo <= m <= hi:
                    out.append(m)
        return out

    def time_of(self, bar, slot):
        return (bar * SLOTS + slot) * self.slot_s

    # -- melody ------------------------------------------------------------------------------
    def _rhythm(self, name, in_phrase):
        rnd = self.rnd
        if name == "break":
            return [(0, 8)] if in_phrase % 2 == 0 else []
        phrase_end = in_phrase % 4 == 3
        if phrase_end and rnd.random() < 0.6:
            return [(0, 8)] if rnd.random() < 0.5 else [(0, 2), (2, 6)]
        pool = list(RHYTHMS["verse" if name == "verse" else "chorus"])
        if name != "verse" and self.difficulty >= 2:
            pool += RHYTHMS["insane"]
        if self.difficulty == 0 and name != "verse":
            pool = pool[:4]
        onsets = rnd.choice(pool)
        return [(s, (onsets[i + 1] if i + 1 < len(onsets) else 8) - s) for i, s in enumerate(onsets)]

    def _melody(self):
        notes = []  # (bar, slot, length, midi)
        lo, hi = self.root + 19, self.root + 36
        pool = self.scale_notes(lo, hi)
        idx = len(pool) // 2
        for name, start, bars in self.sections:
            if name in ("intro", "outro"):
                continue
            for b in range(bars):
                bar = start + b
                chord_pcs = {m % 12 for m in self.chord(bar)}
                for slot, length in self._rhythm(name, b):
                    if slot in (0, 4):
                        choices = [
                            i
                            for i in range(max(0, idx - 3), min(len(pool), idx + 4))
                            if pool[i] % 12 in chord_pcs
                        ]
                        if choices:
                            idx = self.rnd.choice(choices)
                    else:
                        idx = min(len(pool) - 1, max(0, idx + self.rnd.choice([-2, -1, 1, 2])))
                    notes.append((bar, slot, length, pool[idx]))
        return notes


# --------------------------------------------------------------------------------------------
# chart


class Row:
    __slots__ = ("time_s", "x", "type", "sound", "other", "order")

    def __init__(self, time_s, x, kind, sound, other=0, order=1):
        self.time_s, self.x, self.type, self.sound, self.other, self.order = (
            time_s,
            x,
            kind,
            sound,
            other,
            order,
        )

    @property
    def visible(self):
        return self.type != 5 and self.sound != ""


def _x_of_pitch(m, lo, hi):
    return 120.0 + (m - lo) / float(max(1, hi - lo)) * 480.0


def chart_rows(plan):
    rows = []
    pitches = [m for _, _, _, m in plan.melody] or [plan.root + 24]
    lo, hi = min(pitches), max(pitches)
    # Background cues at section changes: the break goes dark, every other section shows the
    # next picture of the song's background cycle.
    for name, start, bars in plan.sections:
        if name == "intro":
            continue
        rows.append(Row(plan.time_of(start, 0), CENTRE_X, 5, "", 1 if name == "break" else 0, order=0))
    # Intro: the kick drum on beats 1 and 3, sweeping across the screen.
    # The first bar is a count-in without notes, so the first block falls in from above the screen.
    sweep = [360, 250, 360, 470]
    k = 0
    for name, start, bars in plan.sections:
        if name != "intro":
            continue
        for b in range(1, bars):
            for slot in (0, 4):
                rows.append(Row(plan.time_of(start + b, slot), sweep[k % 4], 1, "d1" if slot == 0 else "c1"))
                k += 1
    # Melody notes.
    for bar, slot, length, midi in plan.melody:
        t = plan.time_of(bar, slot)
        x = _x_of_pitch(midi, lo, hi)
        if length >= 5:
            rows.append(Row(t, x, 3, "d2", L.LONG_OTHER))
        elif slot % 2 == 1:
            rows.append(Row(t, x, 2, "c2"))
        else:
            rows.append(Row(t, x, 1, "d1" if slot == 0 else "c1"))
    # Outro: two hits and the closing downbeat in the centre.
    for name, start, bars in plan.sections:
        if name != "outro":
            continue
        rows.append(Row(plan.time_of(start, 0), 250, 1, "d1"))
        rows.append(Row(plan.time_of(start, 4), 470, 1, "c1"))
        rows.append(Row(plan.time_of(start + 1, 0), 360, 1, "d1"))
    rows.sort(key=lambda r: (r.time_s, r.order))
    rows = _fill_gaps(plan, rows)
    _playable(rows, plan)
    return rows


def _fill_gaps(plan, rows):
    """Silent cues (invisible rows) wherever the next row would be too far ahead."""
    out = []
    for r in rows:
        while out and r.time_s - out[-1].time_s > MAX_ROW_GAP_S:
            # The next bar line after the previous row.
            t_prev = out[-1].time_s
            bar = int(t_prev / plan.bar_s + 1e-9) + 1
            t = plan.time_of(bar, 0)
            if t <= t_prev + 1e-9 or t >= r.time_s or t - t_prev > MAX_ROW_GAP_S:
                t = plan.time_of(0, int((t_prev + MAX_ROW_GAP_S * 0.5) / plan.slot_s))
            out.append(Row(t, CENTRE_X, 1, "", 0, order=0))
        out.append(r)
    return out


def _playable(rows, plan):
    """Keep every jump reachable: close notes within CLOSE_X, no move faster than MAX_AIM_SPEED."""
    prev = None
    hold_until = -1.0
    for r in rows:
        if not r.visible:
            continue
        r.x = min(float(L.NOTE_MAX_X), max(float(L.NOTE_MIN_X), r.x))
        if prev is not None:
            dt = r.time_s - prev.time_s
            limit = CLOSE_X if dt < CLOSE_S else min(440.0, MAX_AIM_SPEED * dt)
            if prev.time_s < hold_until:
                limit = min(limit, MAX_AIM_SPEED * max(0.0, r.time_s - hold_until))
            dx = r.x - prev.x
            if abs(dx) > limit:
                r.x = prev.x + (limit if dx > 0 else -limit)
        if r.type == 3:
            hold_until = r.time_s + L.LONG_SEGMENTS * L.SEGMENT_BEATS * plan.beat_s
        prev = r


def to_col2(x):
    return int(round(x / L.DESIGN_W * 512.0))


def chart_csv(plan, rows):
    lines = ["id,time,posX,type,sound,other,bpm,speed"]
    for i, r in enumerate(rows):
        ms = int(round(r.time_s * 1000.0))
        lines.append(
            "%d,%d,%d,%d,%s,%d,%d,%d" % (i + 1, ms, to_col2(r.x), r.type, r.sound, r.other, plan.bpm, 1)
        )
    return "\n".join(lines) + "\n"


# --------------------------------------------------------------------------------------------
# synthesis


def _n(s):
    return int(round(s * S.SR))


def _kick(seed):
    n = _n(0.32)
    freqs = 46.0 + 110.0 * S.decay(n, 0.035)
    x = S.osc_sweep(freqs) * S.decay(n, 0.16)
    c = _n(0.004)
    x[:c] += S.noise(c, seed) * 0.3
    return x


def _snare(seed):
    n = _n(0.22)
    x = S.highpass(S.noise(n, seed), 2) * S.decay(n, 0.07) * 0.8
    x += S.osc(185.0, n, "tri", 5) * S.decay(n, 0.04) * 0.6
    return x


def _hat(seed, open_=False):
    n = _n(0.2 if open_ else 0.06)
    return S.highpass(S.noise(n, seed), 1) * S.decay(n, 0.09 if open_ else 0.018)


def _rim(seed):
    n = _n(0.05)
    x = S.highpass(S.noise(n, seed), 3) * S.decay(n, 0.01) + S.osc(820.0, n, "tri", 5) * S.decay(n, 0.012)
    return x


def _crash(seed):
    n = _n(1.6)
    return S.highpass(S.noise(n, seed), 1) * S.decay(n, 0.55) * 0.5


def _bass_note(midi, seconds):
    n = _n(seconds)
    f = detmath.midi_to_hz(midi)
    x = S.osc(f, n, "saw", 14) * 0.6 + S.osc(f / 2.0, n, "sine") * 0.7
    x = S.lowpass(x, 10, passes=1)
    return x * S.adsr(n, 0.004, 0.08, 0.7, min(0.06, seconds * 0.3))


def _pad_chord(chord, seconds):
    n = _n(seconds)
    x = np.zeros(n)
    for i, m in enumerate(chord):
        f = detmath.midi_to_hz(m + 12)
        x += S.osc(f * 1.003, n, "saw", 6, start=i * 977) + S.osc(f * 0.997, n, "saw", 6, start=i * 331)
    x = S.lowpass(x, 14, passes=2) / 6.0
    return x * S.adsr(n, min(0.3, seconds * 0.25), 0.2, 0.8, min(0.5, seconds * 0.3))


def _lead_note(midi, seconds):
    """A lead note with a plucked attack, so that every onset stands out of the mix."""
    n = _n(seconds)
    f = detmath.midi_to_hz(midi)
    x = S.osc(f, n, "square", 9) * 0.5 + S.osc(f * 2.0, n, "sine") * 0.25 + S.osc(f, n, "tri", 7) * 0.4
    x = S.lowpass(x, 3, passes=1)
    body = x * S.adsr(n, 0.004, 0.08, 0.4, min(0.1, seconds * 0.3))
    pluck = S.osc(f * 2.0, n, "saw", 12) * S.decay(n, 0.03) * 0.6
    return body + pluck


def render(plan):
    """The whole song as float samples."""
    total_s = plan.total_bars * plan.bar_s + 2.0
    n = _n(total_s)
    drums = np.zeros(n)
    bass = np.zeros(n)
    pads = np.zeros(n)
    lead = np.zeros(n)
    kick = _kick(plan.song_id)
    snare = _snare(plan.song_id + 1)
    hat = _hat(plan.song_id + 2)
    ohat = _hat(plan.song_id + 3, open_=True)
    crash = _crash(plan.song_id + 4)

    def at(bar, slot):
        return _n(plan.time_of(bar, slot))

    for name, start, bars in plan.sections:
        for b in range(bars):
            bar = start + b
            chord = plan.chord(bar)
            if b == 0 and name in ("chorus", "final", "outro", "verse"):
                S.add_at(drums, at(bar, 0), crash, 0.5)
            if name == "intro" and b == 0:
                S.add_at(drums, at(bar, 4), kick, 0.8)
                for slot in (2, 4, 6):
                    S.add_at(drums, at(bar, slot), hat, 0.25)
            elif name == "intro":
                for slot in (0, 4):
                    S.add_at(drums, at(bar, slot), kick, 1.0)
                for slot in (2, 6):
                    S.add_at(drums, at(bar, slot), hat, 0.2)
            elif name in ("verse", "chorus", "final"):
                for slot in (0, 2, 4, 6):
                    S.add_at(drums, at(bar, slot), kick, 1.0)
                for slot in (2, 6):
                    S.add_at(drums, at(bar, slot), snare, 0.55)
                for slot in range(8):
                    if slot % 2 == 1:
                        S.add_at(drums, at(bar, slot), ohat if name != "verse" else hat, 0.22)
                    else:
                        S.add_at(drums, at(bar, slot), hat, 0.12)
            elif name == "break" and b == bars - 1:
                m = _n(plan.bar_s)
                riser = S.highpass(S.noise(m, plan.song_id + 9), 2) * S.ramp(m, 0.0, 0.45)
                S.add_at(drums, at(bar, 0), riser)
            elif name == "outro" and b == 0:
                S.add_at(drums, at(bar, 0), kick, 1.0)
                S.add_at(drums, at(bar, 4), kick, 1.0)
            elif name == "outro" and b == 1:
                S.add_at(drums, at(bar, 0), kick, 1.0)
            # Bass: quarter notes in the verse, driving eighths in the choruses, long roots elsewhere.
            root = chord[0] - 12
            if name == "verse":
                for slot in (0, 2, 4, 6):
                    S.add_at(bass, at(bar, slot), _bass_note(root, plan.slot_s * 1.8))
            elif name in ("chorus", "final"):
                for slot in range(8):
                    S.add_at(
                        bass, at(bar, slot), _bass_note(root + (12 if slot % 2 else 0), plan.slot_s * 0.9)
                    )
            elif name in ("intro", "break"):
                S.add_at(bass, at(bar, 0), _bass_note(root, plan.bar_s * 0.95), 0.7)
            elif name == "outro" and b == 1:
                S.add_at(bass, at(bar, 0), _bass_note(plan.chord(0)[0] - 12, plan.bar_s * 1.5))
            if name != "intro":
                held = plan.bar_s * (1.5 if name == "outro" and b == 1 else 1.0)
                S.add_at(
                    pads,
                    at(bar, 0),
                    _pad_chord(chord if name != "outro" or b == 0 else plan.chord(0), held),
                    1.3 if name == "break" else 1.0,
                )
    rim = _rim(plan.song_id + 5)
    for bar, slot, length, midi in plan.melody:
        S.add_at(lead, at(bar, slot), _lead_note(midi, plan.slot_s * length * 0.85))
        if slot % 2 == 1:
            # Off-beat melody notes (the small blocks) get a rim click on top.
            S.add_at(drums, at(bar, slot), rim, 0.5)
    lead = S.echo(lead, plan.slot_s * 3.0 / 2.0, 0.35, 0.3, taps=3)
    mix = drums * 0.85 + bass * 0.3 + pads * 0.18 + lead * 0.36
    return S.normalize(S.soft_clip(mix * 1.2), 0.9)


def preview(plan, samples, seconds=15.0):
    """A short excerpt from the first chorus, faded in and out."""
    start_bar = next((s for name, s, b in plan.sections if name == "chorus"), plan.sections[0][1])
    a = _n(plan.time_of(start_bar, 0))
    x = samples[a : a + _n(seconds)]
    return S.fade(x, 0.3, 2.0)
