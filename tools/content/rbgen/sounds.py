"""Short sound effects (all under half a second) and the gun shot sounds."""

import numpy as np

from . import detmath
from . import synth as S

SR = S.SR


def _n(seconds):
    return int(round(seconds * SR))


def _bell(freq, seconds, seed=0, bright=1.0):
    n = _n(seconds)
    x = (
        S.osc(freq, n)
        + 0.5 * bright * S.osc(freq * 2.76, n) * S.decay(n, seconds * 0.25)
        + 0.25 * bright * S.osc(freq * 5.4, n) * S.decay(n, seconds * 0.12)
    )
    return x * S.decay(n, seconds * 0.35) * S.adsr(n, 0.002, 0.0, 1.0, 0.02)


def _blip(f0, f1, seconds, kind="sine", harmonics=6):
    n = _n(seconds)
    x = S.osc_sweep(np.linspace(f0, f1, n), kind, harmonics)
    return x * S.adsr(n, 0.003, seconds * 0.3, 0.6, seconds * 0.5)


def _seq(parts, gap):
    total = sum(len(p) for p in parts) + _n(gap) * len(parts)
    out = np.zeros(total + _n(0.3))
    pos = 0
    for p in parts:
        S.add_at(out, pos, p)
        pos += _n(gap)
    end = max(pos + _n(0.3), 1)
    return out[:end]


def _trim(x, seconds):
    n = min(len(x), _n(seconds))
    x = x[:n].copy()
    k = min(n, _n(0.02))
    x[n - k :] *= np.linspace(1.0, 0.0, k)
    return x


def btn():
    n = _n(0.09)
    x = S.osc_sweep(np.linspace(900.0, 1500.0, n), "tri", 5) * S.decay(n, 0.03)
    x[: _n(0.004)] += S.noise(_n(0.004), 11) * 0.4
    return x


def combo(level):
    base = {10: 72, 25: 74, 50: 76}[level]
    steps = {10: [0, 4, 7], 25: [0, 4, 7, 12], 50: [0, 4, 7, 12, 16]}[level]
    gap = {10: 0.08, 25: 0.065, 50: 0.055}[level]
    parts = [
        _bell(detmath.midi_to_hz(base + s), 0.22, bright=0.7) * (0.8 + 0.05 * i) for i, s in enumerate(steps)
    ]
    x = _seq(parts, gap)
    if level == 50:
        m = len(x)
        x += S.highpass(S.noise(m, 50), 4) * S.decay(m, 0.12) * 0.15
    return _trim(x, 0.48)


def lost_combo():
    parts = [_blip(detmath.midi_to_hz(m), detmath.midi_to_hz(m) * 0.97, 0.16, "tri", 7) for m in (67, 63, 60)]
    return _trim(_seq(parts, 0.1), 0.45)


def error():
    parts = []
    for i in range(2):
        n = _n(0.13)
        parts.append(S.osc(110.0 - 8 * i, n, "saw", 24) * S.adsr(n, 0.004, 0.02, 0.7, 0.04))
    return _trim(_seq(parts, 0.16), 0.4)


def gold():
    x = _seq([_bell(1320.0, 0.2, bright=1.3), _bell(1760.0, 0.24, bright=1.3)], 0.07)
    return _trim(x, 0.36)


def get_star():
    n = _n(0.25)
    sweep = S.osc_sweep(np.linspace(700.0, 2300.0, n), "sine") * S.adsr(n, 0.01, 0.1, 0.5, 0.1) * 0.5
    x = np.zeros(_n(0.45))
    S.add_at(x, 0, sweep)
    S.add_at(x, _n(0.12), _bell(2093.0, 0.3, bright=0.8))
    return _trim(x, 0.45)


def star_pop(k):
    f = detmath.midi_to_hz({1: 76, 2: 79, 3: 83}[k])
    x = _bell(f, 0.3, bright=0.9)
    n = _n(0.03)
    x[:n] += S.highpass(S.noise(n, 70 + k), 3) * 0.3
    return _trim(x, 0.35)


def three_stars():
    x = np.zeros(_n(0.5))
    for i, m in enumerate((72, 76, 79, 84)):
        S.add_at(x, _n(0.03 * i), _bell(detmath.midi_to_hz(m), 0.45, bright=0.8) * 0.6)
    m = len(x)
    x += S.highpass(S.noise(m, 90), 3) * S.decay(m, 0.15) * 0.2
    return _trim(x, 0.5)


def chest():
    n = _n(0.3)
    whoosh = S.lowpass(S.noise(n, 31), 6) * S.adsr(n, 0.15, 0.05, 0.5, 0.1) * 1.2
    x = np.zeros(_n(0.45))
    S.add_at(x, 0, whoosh)
    S.add_at(x, _n(0.18), _bell(1568.0, 0.25))
    return _trim(x, 0.45)


def tick(high=False):
    if not high:
        n = _n(0.06)
        x = S.osc(900.0, n, "tri", 5) * S.decay(n, 0.012)
        x[: _n(0.003)] += S.noise(_n(0.003), 5) * 0.5
        return x
    x = _seq([_blip(1400.0, 1400.0, 0.08, "square", 7), _blip(1865.0, 1865.0, 0.1, "square", 7)], 0.1)
    return _trim(x, 0.25)


def gun_switch():
    parts = []
    for i, f in enumerate((2600, 1800)):
        n = _n(0.05)
        parts.append(
            S.highpass(S.noise(n, 40 + i), 3) * S.decay(n, 0.01)
            + S.osc(float(f) / 4, n, "square", 5) * S.decay(n, 0.008) * 0.4
        )
    return _trim(_seq(parts, 0.09), 0.25)


def popup():
    n = _n(0.22)
    x = S.osc_sweep(np.linspace(320.0, 960.0, n), "tri", 5) * S.adsr(n, 0.03, 0.05, 0.6, 0.08)
    return x


EFFECTS = {
    "btn": btn,
    "10combo": lambda: combo(10),
    "25combo": lambda: combo(25),
    "50combo": lambda: combo(50),
    "lost_combo": lost_combo,
    "error": error,
    "gold": gold,
    "get_star": get_star,
    "gsxx_1": lambda: star_pop(1),
    "gsxx_2": lambda: star_pop(2),
    "gsxx_3": lambda: star_pop(3),
    "gssh": three_stars,
    "baoxiang": chest,
    "daojishi1": lambda: tick(False),
    "daojishi5": lambda: tick(True),
    "huanqiang": gun_switch,
    "tanchuang": popup,
}


# The encoder adds about 75 ms (its delay, padding and header frame), so effects are cut at 0.42 s
# to stay below half a second as files.
MAX_EFFECT_S = 0.42


def effect(preset):
    return S.normalize(_trim(EFFECTS[preset](), MAX_EFFECT_S), 0.7)


# --------------------------------------------------------------------------------------------
# Gun shots. Each gun folder has its own timbre; each sound key its own weight:
#   c1 a beat, d1 a downbeat (heavier), c2 an off-beat (short, bright), d2 a long-block tick.

GUN_TIMBRES = {
    # folder key: (body Hz, crack highpass width, body decay s, noise decay s, extra)
    "gun-pistol": (190.0, 3, 0.05, 0.05, None),
    "gun-uzi": (300.0, 2, 0.03, 0.03, None),
    "gun-ak": (95.0, 5, 0.09, 0.08, None),
    "gun-m4": (140.0, 3, 0.06, 0.06, None),
    "gun-scar": (75.0, 6, 0.11, 0.09, None),
    "gun-sniper1": (60.0, 8, 0.16, 0.12, "echo"),
    "gun-sweet": (1800.0, 2, 0.1, 0.02, "laser"),
}

KEY_SHAPES = {
    # key: (pitch factor, length factor, gain)
    "c1": (1.0, 1.0, 0.85),
    "d1": (0.75, 1.35, 1.0),
    "c2": (1.45, 0.6, 0.7),
    "d2": (1.2, 0.45, 0.55),
}


def gun_shot(folder_key, key, seed):
    body_hz, hp, body_s, noise_s, extra = GUN_TIMBRES.get(folder_key, GUN_TIMBRES["gun-m4"])
    pitch, length, gain = KEY_SHAPES.get(key, KEY_SHAPES["c1"])
    total = _n(min(MAX_EFFECT_S, 0.12 + body_s * 2.5 * length + (0.2 if extra == "echo" else 0.0)))
    x = np.zeros(total)
    n = total
    if extra == "laser":
        f0 = body_hz * pitch
        sweep = S.osc_sweep(np.linspace(f0, f0 * 0.18, _n(0.16 * length + 0.04)), "square", 9)
        S.add_at(x, 0, sweep * S.decay(len(sweep), 0.06 * length + 0.02))
        sp = _n(0.02)
        S.add_at(x, 0, S.highpass(S.noise(sp, seed), 2) * 0.3)
    else:
        crack = S.highpass(S.noise(n, seed), hp) * S.decay(n, noise_s * length)
        thump = S.osc_sweep(np.linspace(body_hz * pitch * 2.0, body_hz * pitch, n), "sine") * S.decay(
            n, body_s * length
        )
        x += crack * 0.9 + thump * 0.9
        x += S.lowpass(S.noise(n, seed + 1), 8) * S.decay(n, body_s * length * 1.6) * 0.8
        if extra == "echo":
            x = S.echo(x, 0.11, 0.4, 0.35, taps=2)
    x[: _n(0.0015)] *= np.linspace(0.0, 1.0, _n(0.0015))
    return S.normalize(_trim(x, total / SR), 0.8 * gain)


def glock():
    return gun_shot("gun-pistol", "c1", 4242)
