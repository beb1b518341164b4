"""Icon glyphs: simple, readable vector shapes drawn into a box of the canvas."""

from . import palette as P
from .canvas import heart_points, regular_points, star_points


def _geom(box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    s = min(w, h)
    return x0 + w / 2.0, y0 + h / 2.0, s


def coin(c, box, color=P.GOLD, **_):
    cx, cy, s = _geom(box)
    r = s * 0.46
    c.ellipse((cx - r, cy - r, cx + r, cy + r), P.AMBER)
    r2 = r * 0.86
    c.ellipse((cx - r2, cy - r2 - s * 0.03, cx + r2, cy + r2 - s * 0.03), color)
    r3 = r * 0.55
    c.ring((cx - r3, cy - r3 - s * 0.03, cx + r3, cy + r3 - s * 0.03), P.AMBER, s * 0.06)
    c.polygon(star_points(cx, cy - s * 0.03, r3 * 0.7, r3 * 0.3), P.AMBER)


def star(c, box, color=P.GOLD, filled=True, rim=None, **_):
    cx, cy, s = _geom(box)
    pts = star_points(cx, cy + s * 0.03, s * 0.5, s * 0.21)
    if filled:
        c.polygon(star_points(cx, cy + s * 0.06, s * 0.5, s * 0.21), rim or P.AMBER)
        c.polygon(pts, color)
        c.polygon(star_points(cx - s * 0.06, cy - s * 0.04, s * 0.18, s * 0.08), P.WHITE, alpha=150)
    else:
        c.polygon(pts, rim or P.SLATE)
        c.polygon(star_points(cx, cy + s * 0.03, s * 0.36, s * 0.15), color if color != P.GOLD else P.DEEP)


def heart(c, box, color=P.RED, filled=True, rim=None, **_):
    cx, cy, s = _geom(box)
    if filled:
        c.polygon(heart_points(cx, cy + s * 0.03, s * 0.98), rim or P.CRIMSON)
        c.polygon(heart_points(cx, cy, s * 0.92), color)
        c.ellipse((cx - s * 0.3, cy - s * 0.3, cx - s * 0.12, cy - s * 0.14), P.WHITE, alpha=170)
    else:
        c.polygon(heart_points(cx, cy, s * 0.98), rim or P.SLATE)
        c.polygon(heart_points(cx, cy + s * 0.02, s * 0.7), color if color != P.RED else P.NIGHT)


def lock(c, box, color=P.PALE, **_):
    cx, cy, s = _geom(box)
    bw, bh = s * 0.7, s * 0.5
    c.arc((cx - s * 0.24, cy - s * 0.46, cx + s * 0.24, cy + s * 0.02), 180, 360, P.SLATE, s * 0.12)
    c.rect((cx - s * 0.24 - s * 0.06, cy - s * 0.22, cx - s * 0.24 + s * 0.06, cy + s * 0.02), P.SLATE)
    c.rect((cx + s * 0.24 - s * 0.06, cy - s * 0.22, cx + s * 0.24 + s * 0.06, cy + s * 0.02), P.SLATE)
    c.rect(
        (cx - bw / 2, cy - s * 0.04, cx + bw / 2, cy - s * 0.04 + bh), color, radius=s * 0.08, bottom=P.LILAC
    )
    c.ellipse((cx - s * 0.07, cy + s * 0.1, cx + s * 0.07, cy + s * 0.24), P.DEEP)
    c.rect((cx - s * 0.03, cy + s * 0.18, cx + s * 0.03, cy + s * 0.32), P.DEEP)


def play(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.polygon([(cx - s * 0.22, cy - s * 0.32), (cx + s * 0.34, cy), (cx - s * 0.22, cy + s * 0.32)], color)


def pause(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.26, cy - s * 0.3, cx - s * 0.08, cy + s * 0.3), color, radius=s * 0.04)
    c.rect((cx + s * 0.08, cy - s * 0.3, cx + s * 0.26, cy + s * 0.3), color, radius=s * 0.04)


def stop(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.24, cy - s * 0.24, cx + s * 0.24, cy + s * 0.24), color, radius=s * 0.05)


def gear(c, box, color=P.WHITE, hole=P.DEEP, **_):
    cx, cy, s = _geom(box)
    for p in regular_points(cx, cy, s * 0.38, 8, rotation=0):
        c.rect((p[0] - s * 0.08, p[1] - s * 0.08, p[0] + s * 0.08, p[1] + s * 0.08), color, radius=s * 0.02)
    c.ellipse((cx - s * 0.36, cy - s * 0.36, cx + s * 0.36, cy + s * 0.36), color)
    c.ellipse((cx - s * 0.14, cy - s * 0.14, cx + s * 0.14, cy + s * 0.14), hole)


def home(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.polygon([(cx, cy - s * 0.38), (cx + s * 0.4, cy - s * 0.02), (cx - s * 0.4, cy - s * 0.02)], color)
    c.rect((cx - s * 0.28, cy - s * 0.06, cx + s * 0.28, cy + s * 0.34), color, radius=s * 0.03)
    c.rect((cx - s * 0.08, cy + s * 0.1, cx + s * 0.08, cy + s * 0.34), P.DEEP)


def replay(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.arc((cx - s * 0.3, cy - s * 0.3, cx + s * 0.3, cy + s * 0.3), 60, 350, color, s * 0.11)
    c.polygon(
        [(cx + s * 0.18, cy - s * 0.38), (cx + s * 0.4, cy - s * 0.1), (cx + s * 0.08, cy - s * 0.06)], color
    )


def next_(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.polygon([(cx - s * 0.34, cy - s * 0.3), (cx + s * 0.06, cy), (cx - s * 0.34, cy + s * 0.3)], color)
    c.polygon([(cx - s * 0.04, cy - s * 0.3), (cx + s * 0.36, cy), (cx - s * 0.04, cy + s * 0.3)], color)


def video(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.42, cy - s * 0.26, cx + s * 0.16, cy + s * 0.26), color, radius=s * 0.08)
    c.polygon([(cx + s * 0.12, cy), (cx + s * 0.44, cy - s * 0.24), (cx + s * 0.44, cy + s * 0.24)], color)
    c.polygon([(cx - s * 0.2, cy - s * 0.13), (cx + s * 0.02, cy), (cx - s * 0.2, cy + s * 0.13)], P.MAGENTA)


def check(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.line(
        [(cx - s * 0.32, cy + s * 0.02), (cx - s * 0.08, cy + s * 0.26), (cx + s * 0.34, cy - s * 0.24)],
        color,
        s * 0.14,
    )


def cross(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    k = s * 0.26
    c.line([(cx - k, cy - k), (cx + k, cy + k)], color, s * 0.13)
    c.line([(cx - k, cy + k), (cx + k, cy - k)], color, s * 0.13)


def chevron(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    x0, y0, x1, y1 = box
    h = y1 - y0
    w = x1 - x0
    c.line(
        [(cx - w * 0.2, cy - h * 0.32), (cx + w * 0.22, cy), (cx - w * 0.2, cy + h * 0.32)],
        color,
        min(w, h) * 0.22,
    )


def chevron_down(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.line(
        [(cx - s * 0.3, cy - s * 0.12), (cx, cy + s * 0.18), (cx + s * 0.3, cy - s * 0.12)], color, s * 0.12
    )


def arrow(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.34, cy - s * 0.1, cx + s * 0.06, cy + s * 0.1), color)
    c.polygon([(cx + s * 0.02, cy - s * 0.3), (cx + s * 0.38, cy), (cx + s * 0.02, cy + s * 0.3)], color)


def globe(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    r = s * 0.4
    c.ring((cx - r, cy - r, cx + r, cy + r), color, s * 0.07)
    c.ring((cx - r * 0.45, cy - r, cx + r * 0.45, cy + r), color, s * 0.06)
    c.line([(cx - r, cy), (cx + r, cy)], color, s * 0.06, round_caps=False)
    c.line([(cx, cy - r), (cx, cy + r)], color, s * 0.06, round_caps=False)


def note(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.ellipse((cx - s * 0.34, cy + s * 0.1, cx - s * 0.06, cy + s * 0.34), color)
    c.ellipse((cx + s * 0.1, cy + s * 0.02, cx + s * 0.38, cy + s * 0.26), color)
    c.rect((cx - s * 0.12, cy - s * 0.34, cx - s * 0.05, cy + s * 0.24), color)
    c.rect((cx + s * 0.31, cy - s * 0.42, cx + s * 0.38, cy + s * 0.16), color)
    c.polygon(
        [
            (cx - s * 0.12, cy - s * 0.34),
            (cx + s * 0.38, cy - s * 0.42),
            (cx + s * 0.38, cy - s * 0.26),
            (cx - s * 0.12, cy - s * 0.18),
        ],
        color,
    )


def speaker(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.38, cy - s * 0.12, cx - s * 0.18, cy + s * 0.12), color)
    c.polygon(
        [
            (cx - s * 0.2, cy - s * 0.12),
            (cx + s * 0.04, cy - s * 0.34),
            (cx + s * 0.04, cy + s * 0.34),
            (cx - s * 0.2, cy + s * 0.12),
        ],
        color,
    )
    c.arc((cx - s * 0.1, cy - s * 0.2, cx + s * 0.3, cy + s * 0.2), -55, 55, color, s * 0.07)
    c.arc((cx - s * 0.16, cy - s * 0.36, cx + s * 0.44, cy + s * 0.36), -55, 55, color, s * 0.07)


def vibrate(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.16, cy - s * 0.34, cx + s * 0.16, cy + s * 0.34), color, radius=s * 0.06)
    c.rect((cx - s * 0.1, cy - s * 0.26, cx + s * 0.1, cy + s * 0.2), P.DEEP)
    for sgn in (-1, 1):
        x = cx + sgn * s * 0.28
        c.line(
            [
                (x, cy - s * 0.2),
                (x + sgn * s * 0.06, cy - s * 0.1),
                (x, cy),
                (x + sgn * s * 0.06, cy + s * 0.1),
                (x, cy + s * 0.2),
            ],
            color,
            s * 0.05,
        )


def crosshair(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    r = s * 0.32
    c.ring((cx - r, cy - r, cx + r, cy + r), color, s * 0.07)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        c.line(
            [(cx + dx * s * 0.16, cy + dy * s * 0.16), (cx + dx * s * 0.42, cy + dy * s * 0.42)],
            color,
            s * 0.07,
        )
    c.ellipse((cx - s * 0.05, cy - s * 0.05, cx + s * 0.05, cy + s * 0.05), color)


def clock(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    r = s * 0.4
    c.ring((cx - r, cy - r, cx + r, cy + r), color, s * 0.08)
    c.line([(cx, cy), (cx, cy - s * 0.24)], color, s * 0.07)
    c.line([(cx, cy), (cx + s * 0.18, cy + s * 0.06)], color, s * 0.07)


def wave(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    hs = [0.16, 0.3, 0.42, 0.26, 0.36, 0.18]
    for i, h in enumerate(hs):
        x = cx - s * 0.36 + i * s * 0.145
        c.rect((x - s * 0.04, cy - s * h, x + s * 0.04, cy + s * h), color, radius=s * 0.03)


def shield(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.polygon(
        [
            (cx, cy - s * 0.42),
            (cx + s * 0.34, cy - s * 0.28),
            (cx + s * 0.3, cy + s * 0.1),
            (cx, cy + s * 0.42),
            (cx - s * 0.3, cy + s * 0.1),
            (cx - s * 0.34, cy - s * 0.28),
        ],
        color,
    )
    check(c, (cx - s * 0.3, cy - s * 0.3, cx + s * 0.3, cy + s * 0.3), P.DEEP)


def document(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.polygon(
        [
            (cx - s * 0.3, cy - s * 0.4),
            (cx + s * 0.14, cy - s * 0.4),
            (cx + s * 0.3, cy - s * 0.24),
            (cx + s * 0.3, cy + s * 0.4),
            (cx - s * 0.3, cy + s * 0.4),
        ],
        color,
    )
    for i in range(3):
        y = cy - s * 0.12 + i * s * 0.16
        c.rect((cx - s * 0.18, y - s * 0.03, cx + s * 0.18, y + s * 0.03), P.DEEP)


def block(c, box, color=P.CYAN, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.4, cy - s * 0.2, cx + s * 0.4, cy + s * 0.2), color, radius=s * 0.08, bottom=P.TEAL)
    c.rect((cx - s * 0.3, cy - s * 0.14, cx + s * 0.3, cy - s * 0.06), P.WHITE, radius=s * 0.03, alpha=150)


def blocks(c, box, color=P.CYAN, **_):
    """Two falling blocks, one above and left of the other, filling the box."""
    cx, cy, s = _geom(box)
    bw, bh = s * 0.68, s * 0.36
    for (fx, fy), col, low in (((-0.16, -0.2), P.PINK, P.MAGENTA), ((0.16, 0.2), color, P.TEAL)):
        x, y = cx + fx * s, cy + fy * s
        c.rect((x - bw / 2, y - bh / 2, x + bw / 2, y + bh / 2), col, radius=s * 0.07, bottom=low)
        shine = (x - bw * 0.36, y - bh * 0.3, x + bw * 0.36, y - bh * 0.08)
        c.rect(shine, P.WHITE, radius=s * 0.03, alpha=150)


def trophy(c, box, color=P.GOLD, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.26, cy - s * 0.38, cx + s * 0.26, cy - s * 0.02), color, radius=s * 0.12)
    c.ring((cx - s * 0.42, cy - s * 0.32, cx - s * 0.12, cy - s * 0.02), color, s * 0.06)
    c.ring((cx + s * 0.12, cy - s * 0.32, cx + s * 0.42, cy - s * 0.02), color, s * 0.06)
    c.rect((cx - s * 0.06, cy - s * 0.04, cx + s * 0.06, cy + s * 0.22), color)
    c.rect((cx - s * 0.22, cy + s * 0.22, cx + s * 0.22, cy + s * 0.36), color, radius=s * 0.04)


def plus(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.rect((cx - s * 0.3, cy - s * 0.08, cx + s * 0.3, cy + s * 0.08), color, radius=s * 0.04)
    c.rect((cx - s * 0.08, cy - s * 0.3, cx + s * 0.08, cy + s * 0.3), color, radius=s * 0.04)


def hand(c, box, color=P.PALE, **_):
    """A hand pointing up with its index finger (the swipe guide)."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0

    def shapes(col, grow, bottom=None):
        g = grow
        c.rect(
            (x0 + w * 0.2 - g, y0 + h * 0.04 - g, x0 + w * 0.4 + g, y0 + h * 0.62 + g),
            col,
            radius=w * 0.1 + g,
        )
        for i in range(3):
            fx = 0.4 + 0.155 * i
            c.rect(
                (x0 + w * fx - g, y0 + h * (0.4 + 0.02 * i) - g, x0 + w * (fx + 0.16) + g, y0 + h * 0.66 + g),
                col,
                radius=w * 0.08 + g,
            )
        c.rect(
            (x0 + w * 0.04 - g, y0 + h * 0.5 - g, x0 + w * 0.3 + g, y0 + h * 0.72 + g),
            col,
            radius=w * 0.1 + g,
        )
        c.rect(
            (x0 + w * 0.14 - g, y0 + h * 0.54 - g, x0 + w * 0.9 + g, y0 + h * 0.96 + g),
            col,
            radius=w * 0.18 + g,
            bottom=bottom,
        )

    shapes(P.DEEP, max(2.0, w * 0.03))
    shapes(color, 0.0, bottom=P.LILAC)
    c.rect((x0 + w * 0.24, y0 + h * 0.07, x0 + w * 0.36, y0 + h * 0.14), P.WHITE, radius=w * 0.05, alpha=200)


def pointer(c, box, color=P.GOLD, **_):
    """An arrow pointing up and to the left, at the button it sits on."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    pts = [(0.08, 0.08), (0.62, 0.12), (0.45, 0.3), (0.92, 0.77), (0.77, 0.92), (0.3, 0.45), (0.12, 0.62)]
    c.polygon([(x0 + (a + 0.02) * w, y0 + (b + 0.03) * h) for a, b in pts], P.DEEP)
    c.polygon([(x0 + a * w, y0 + b * h) for a, b in pts], color, bottom=P.AMBER)


def headphones(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.arc((cx - s * 0.38, cy - s * 0.38, cx + s * 0.38, cy + s * 0.38), 180, 360, color, s * 0.09)
    c.rect((cx - s * 0.44, cy - s * 0.02, cx - s * 0.22, cy + s * 0.36), color, radius=s * 0.08)
    c.rect((cx + s * 0.22, cy - s * 0.02, cx + s * 0.44, cy + s * 0.36), color, radius=s * 0.08)


def bag(c, box, color=P.WHITE, **_):
    """A shopping cart (the shop tab)."""
    cx, cy, s = _geom(box)
    c.line(
        [
            (cx - s * 0.42, cy - s * 0.3),
            (cx - s * 0.32, cy - s * 0.3),
            (cx - s * 0.2, cy + s * 0.16),
            (cx + s * 0.3, cy + s * 0.16),
        ],
        color,
        s * 0.08,
    )
    c.polygon(
        [
            (cx - s * 0.28, cy - s * 0.2),
            (cx + s * 0.44, cy - s * 0.2),
            (cx + s * 0.34, cy + s * 0.08),
            (cx - s * 0.18, cy + s * 0.08),
        ],
        color,
    )
    for x in (cx - s * 0.12, cx + s * 0.24):
        c.ellipse((x - s * 0.08, cy + s * 0.24, x + s * 0.08, cy + s * 0.4), color)


def sparkle(c, box, color=P.CYAN, **_):
    cx, cy, s = _geom(box)
    c.polygon(star_points(cx, cy, s * 0.48, s * 0.1, n=4, rotation=-90), color)
    c.polygon(star_points(cx + s * 0.28, cy - s * 0.28, s * 0.16, s * 0.04, n=4, rotation=-90), P.WHITE)


def burst(c, box, color=P.PINK, **_):
    cx, cy, s = _geom(box)
    c.polygon(star_points(cx, cy, s * 0.47, s * 0.28, n=10, rotation=-90), color)
    c.polygon(star_points(cx, cy, s * 0.3, s * 0.13, n=5, rotation=-90), P.WHITE)


def exit_(c, box, color=P.WHITE, **_):
    cx, cy, s = _geom(box)
    c.ring_rect(
        (cx - s * 0.36, cy - s * 0.36, cx + s * 0.06, cy + s * 0.36), color, s * 0.08, radius=s * 0.06
    )
    arrow(c, (cx - s * 0.2, cy - s * 0.3, cx + s * 0.46, cy + s * 0.3), color)


def spinner(c, box, color=P.CYAN, **_):
    cx, cy, s = _geom(box)
    for i, p in enumerate(regular_points(cx, cy, s * 0.36, 12)):
        r = s * (0.035 + 0.045 * (i / 11.0))
        c.ellipse((p[0] - r, p[1] - r, p[0] + r, p[1] + r), color, alpha=int(60 + 195 * i / 11.0))


def gun(c, box, color=P.PALE, **_):
    cx, cy, s = _geom(box)
    x0, y0, x1, y1 = box
    w = x1 - x0
    h = y1 - y0
    c.rect((x0 + w * 0.08, cy - h * 0.16, x1 - w * 0.06, cy + h * 0.06), color, radius=h * 0.05)
    c.polygon(
        [
            (x0 + w * 0.2, cy + h * 0.04),
            (x0 + w * 0.42, cy + h * 0.04),
            (x0 + w * 0.36, cy + h * 0.4),
            (x0 + w * 0.16, cy + h * 0.4),
        ],
        color,
    )
    c.rect((x0 + w * 0.5, cy + h * 0.04, x0 + w * 0.6, cy + h * 0.3), color)


def swirl(c, box, color=P.PINK, **_):
    cx, cy, s = _geom(box)
    c.ellipse((cx - s * 0.44, cy - s * 0.44, cx + s * 0.44, cy + s * 0.44), color)
    c.arc((cx - s * 0.3, cy - s * 0.3, cx + s * 0.3, cy + s * 0.3), 0, 270, P.WHITE, s * 0.08)
    c.arc((cx - s * 0.14, cy - s * 0.14, cx + s * 0.14, cy + s * 0.14), 90, 360, P.WHITE, s * 0.07)


def coins(c, box, color=P.GOLD, **_):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    s = min(w, h) * 0.5
    # A pile: every coin whole inside the box (centres at least half a coin from each edge).
    spots = [(0.5, 0.3), (0.3, 0.5), (0.7, 0.5), (0.5, 0.6), (0.18, 0.7), (0.82, 0.7), (0.5, 0.45)]
    for fx, fy in spots:
        cx = min(max(x0 + fx * w, x0 + s / 2), x1 - s / 2)
        cy = min(max(y0 + fy * h, y0 + s / 2), y1 - s / 2)
        coin(c, (cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2), color)


def ring(c, box, color=P.LINE, **_):
    cx, cy, s = _geom(box)
    r = s * 0.38
    c.ring((cx - r, cy - r, cx + r, cy + r), color, s * 0.08)


GLYPHS = {
    "coin": coin,
    "star": star,
    "heart": heart,
    "lock": lock,
    "play": play,
    "pause": pause,
    "stop": stop,
    "gear": gear,
    "home": home,
    "replay": replay,
    "next": next_,
    "video": video,
    "check": check,
    "cross": cross,
    "chevron": chevron,
    "chevron_down": chevron_down,
    "arrow": arrow,
    "globe": globe,
    "note": note,
    "speaker": speaker,
    "vibrate": vibrate,
    "crosshair": crosshair,
    "clock": clock,
    "wave": wave,
    "shield": shield,
    "document": document,
    "block": block,
    "blocks": blocks,
    "trophy": trophy,
    "plus": plus,
    "hand": hand,
    "headphones": headphones,
    "bag": bag,
    "sparkle": sparkle,
    "burst": burst,
    "exit": exit_,
    "spinner": spinner,
    "gun": gun,
    "swirl": swirl,
    "coins": coins,
    "ring": ring,
    "pointer": pointer,
}


def draw(c, name, box, **kw):
    if name not in GLYPHS:
        raise KeyError("unknown glyph %r" % name)
    GLYPHS[name](c, box, **kw)
