"""Audio building blocks: table oscillators, noise, envelopes and box filters, WAV and MP3 output.

Everything is integer phase arithmetic, table look-ups, additions, multiplications and running sums,
so the samples are the same on every machine (see detmath). Mono, 44.1 kHz.
"""

import os
import subprocess
import tempfile
import wave

import numpy as np

from . import detmath

SR = 44100
TABLE_BITS = 13
TABLE_SIZE = 1 << TABLE_BITS
FRAC_BITS = 32 - TABLE_BITS
PHASE_MASK = (1 << 32) - 1

_SINE = np.array(
    [detmath.quantize(detmath.sin(detmath.TAU * i / TABLE_SIZE)) for i in range(TABLE_SIZE)], dtype=np.float64
)
_TABLES = {}


def _harmonic_table(kind, harmonics):
    key = (kind, harmonics)
    if key in _TABLES:
        return _TABLES[key]
    idx = np.arange(TABLE_SIZE, dtype=np.int64)
    out = np.zeros(TABLE_SIZE, dtype=np.float64)
    for k in range(1, harmonics + 1):
        if kind == "saw":
            amp = 1.0 / k
        elif kind == "square":
            if k % 2 == 0:
                continue
            amp = 1.0 / k
        elif kind == "tri":
            if k % 2 == 0:
                continue
            amp = (1.0 / (k * k)) * (1.0 if (k // 2) % 2 == 0 else -1.0)
        else:
            raise ValueError(kind)
        out += _SINE[(idx * k) % TABLE_SIZE] * amp
    peak = np.max(np.abs(out))
    out = out / peak
    _TABLES[key] = out
    return out


def table(kind="sine", harmonics=8):
    if kind == "sine":
        return _SINE
    return _harmonic_table(kind, harmonics)


def phase_inc(freq):
    return int(round(freq * 4294967296.0 / SR))


def osc(freq, n, kind="sine", harmonics=8, start=0):
    """A constant-frequency oscillator of n samples."""
    t = table(kind, harmonics)
    inc = phase_inc(freq)
    ph = (np.arange(n, dtype=np.int64) * inc + start) & PHASE_MASK
    return _lookup(t, ph)


def osc_sweep(freqs, kind="sine", harmonics=8):
    """An oscillator whose frequency follows the array `freqs` (one value per sample)."""
    t = table(kind, harmonics)
    incs = np.rint(np.asarray(freqs, dtype=np.float64) * (4294967296.0 / SR)).astype(np.int64)
    ph = np.cumsum(incs) & PHASE_MASK
    return _lookup(t, ph)


def _lookup(t, ph):
    i = ph >> FRAC_BITS
    frac = (ph & ((1 << FRAC_BITS) - 1)).astype(np.float64) * (1.0 / (1 << FRAC_BITS))
    a = t[i]
    b = t[(i + 1) & (TABLE_SIZE - 1)]
    return a + (b - a) * frac


def noise(n, seed):
    rng = np.random.Generator(np.random.PCG64(seed))
    return rng.integers(-32768, 32768, n).astype(np.float64) * (1.0 / 32768.0)


def decay(n, seconds):
    """Exponential decay to 1/e after `seconds`."""
    if n <= 0:
        return np.zeros(0)
    r = detmath.exp(-1.0 / (seconds * SR))
    env = np.full(n, r, dtype=np.float64)
    env[0] = 1.0
    return np.cumprod(env)


def adsr(n, attack, decay_s, sustain, release):
    """Linear attack/decay/release envelope over n samples (release at the end)."""
    a = int(attack * SR)
    d = int(decay_s * SR)
    r = int(release * SR)
    pts_t = [0, a, a + d, max(a + d, n - r), n]
    pts_v = [0.0, 1.0, sustain, sustain, 0.0]
    return np.interp(
        np.arange(n, dtype=np.float64), np.array(pts_t, dtype=np.float64), np.array(pts_v, dtype=np.float64)
    )


def ramp(n, v0, v1):
    if n <= 0:
        return np.zeros(0)
    return v0 + (v1 - v0) * (np.arange(n, dtype=np.float64) / n)


def smooth(x, k):
    """Box (moving average) low-pass of width k, by running sums."""
    if k <= 1:
        return x.copy()
    c = np.concatenate([np.zeros(1), np.cumsum(x)])
    out = np.empty_like(x)
    n = len(x)
    idx = np.arange(n)
    lo = np.maximum(0, idx - k + 1)
    out[:] = (c[idx + 1] - c[lo]) / (idx + 1 - lo)
    return out


def lowpass(x, k, passes=2):
    for _ in range(passes):
        x = smooth(x, k)
    return x


def highpass(x, k):
    return x - smooth(x, k)


def soft_clip(x):
    """tanh-like saturation by a rational function (no transcendental calls)."""
    x = np.clip(x, -3.0, 3.0)
    x2 = x * x
    return x * (27.0 + x2) / (27.0 + 9.0 * x2)


def add_at(buf, start, sig, gain=1.0):
    if start >= len(buf):
        return
    if start < 0:
        sig = sig[-start:]
        start = 0
    end = min(len(buf), start + len(sig))
    buf[start:end] += sig[: end - start] * gain


def echo(x, delay_s, feedback, mix, taps=4):
    out = x.copy()
    d = int(round(delay_s * SR))
    g = mix
    for k in range(1, taps + 1):
        if d * k >= len(x):
            break
        out[d * k :] += x[: len(x) - d * k] * g
        g *= feedback
    return out


def normalize(x, peak=0.89):
    m = np.max(np.abs(x))
    if m <= 0:
        return x
    return x * (peak / m)


def fade(x, fade_in_s, fade_out_s):
    x = x.copy()
    a = int(fade_in_s * SR)
    b = int(fade_out_s * SR)
    if a > 0:
        x[:a] *= np.arange(a, dtype=np.float64) / a
    if b > 0:
        x[len(x) - b :] *= (np.arange(b, 0, -1, dtype=np.float64) - 1) / b
    return x


def to_pcm16(x):
    return np.rint(np.clip(x, -1.0, 1.0) * 32767.0).astype("<i2")


def write_wav(path, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(to_pcm16(x).tobytes())


LAME_ARGS = [
    "lame",
    "--quiet",
    "-m",
    "m",
    "-b",
    "64",
    "--cbr",
    "-q",
    "3",
    "--resample",
    "44.1",
    "--noreplaygain",
]


def encode_mp3(x, out_path):
    """Mono 64 kbit/s constant-bitrate MP3 through lame (byte-identical for identical input)."""
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    fd, wav_path = tempfile.mkstemp(suffix=".wav")
    os.close(fd)
    try:
        write_wav(wav_path, x)
        tmp_out = out_path + ".part"
        subprocess.run(LAME_ARGS + [wav_path, tmp_out], check=True)
        os.replace(tmp_out, out_path)
    finally:
        os.unlink(wav_path)
