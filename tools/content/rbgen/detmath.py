"""Deterministic transcendental functions.

The content must come out byte for byte the same on every x86-64 machine. The C library and numpy
pick CPU-specific variants of sin/exp/pow at run time (FMA, AVX-512), which may differ in the last
bit, so every transcendental value the generator uses is computed here with plain IEEE double
arithmetic (additions, multiplications, divisions), which is exact and the same everywhere.
"""

PI = 3.141592653589793
TAU = 2.0 * PI
LN2 = 0.6931471805599453


def _sin_reduced(x):
    # Taylor series on [-pi/4, pi/4]; 12 terms are far below double precision there.
    x2 = x * x
    term = x
    total = x
    for n in range(1, 12):
        term = -term * x2 / ((2 * n) * (2 * n + 1))
        total += term
    return total


def _cos_reduced(x):
    x2 = x * x
    term = 1.0
    total = 1.0
    for n in range(1, 12):
        term = -term * x2 / ((2 * n - 1) * (2 * n))
        total += term
    return total


def sin(x):
    """sin(x) for any real x, in deterministic arithmetic."""
    k = int(round(x / (PI / 2.0)))
    r = x - k * (PI / 2.0)
    q = k % 4
    if q == 0:
        return _sin_reduced(r)
    if q == 1:
        return _cos_reduced(r)
    if q == 2:
        return -_sin_reduced(r)
    return -_cos_reduced(r)


def cos(x):
    return sin(x + PI / 2.0)


def exp(x):
    """e**x by range reduction to [-ln2/2, ln2/2] and a Taylor series."""
    k = int(round(x / LN2))
    r = x - k * LN2
    term = 1.0
    total = 1.0
    for n in range(1, 20):
        term = term * r / n
        total += term
    if k >= 0:
        return total * float(1 << k) if k < 1000 else float("inf")
    return total / float(1 << -k) if -k < 1000 else 0.0


def exp2(x):
    return exp(x * LN2)


def midi_to_hz(note):
    return 440.0 * exp2((note - 69) / 12.0)


def quantize(value, bits=24):
    """Round to a coarse binary grid, so that tiny differences can never show up downstream."""
    scale = float(1 << bits)
    return round(value * scale) / scale
