"""Picture kinds: each turns a manifest entry (kind, size and a few look parameters) into an image.

Flat placeholder art in one palette. Pictures that the game labels itself (buttons, plates, panels,
bars) carry no text; only pictures that are their own message (the HOT/NEW tags, the judgement words,
the logo) have letters.
"""

import random

import numpy as np
from PIL import Image

from . import detmath
from . import glyphs
from . import palette as P
from .canvas import Canvas, regular_points, star_points


def _ss_for(w, h):
    area = w * h
    if area > 600000:
        return 1
    if area > 150000:
        return 2
    return 4


def _face(name):
    return P.FACES[name]


def _rng(seed):
    return random.Random(seed)


# --------------------------------------------------------------------------------------------
# backgrounds


def _stars(c, rnd, count, y_max, alpha=200):
    for _ in range(count):
        x = rnd.uniform(0, c.w)
        y = rnd.uniform(0, y_max)
        r = rnd.choice([1.0, 1.2, 1.6, 2.2])
        c.ellipse((x - r, y - r, x + r, y + r), P.WHITE, alpha=rnd.randint(alpha // 3, alpha))


STAGE_THEMES = [
    # (sky top, sky mid, horizon glow, floor, grid colour, silhouette)
    ((12, 8, 40), (58, 26, 110), (242, 84, 244), (20, 12, 52), (242, 84, 244), (30, 16, 70)),
    ((6, 14, 44), (20, 60, 120), (113, 247, 255), (8, 20, 50), (113, 247, 255), (14, 30, 70)),
    ((30, 8, 36), (120, 36, 80), (255, 170, 80), (34, 10, 40), (255, 120, 200), (50, 14, 56)),
    ((8, 24, 30), (22, 90, 100), (92, 226, 140), (6, 26, 32), (92, 226, 140), (12, 44, 52)),
    ((20, 10, 60), (70, 50, 150), (161, 185, 245), (18, 12, 50), (208, 170, 254), (34, 24, 86)),
    ((40, 6, 20), (130, 30, 50), (255, 206, 70), (36, 8, 22), (255, 72, 96), (60, 12, 30)),
]


def background_stage(w, h, group, index):
    theme = STAGE_THEMES[(group - 1) % len(STAGE_THEMES)]
    top, mid, glow, floor, grid, sil = theme
    # Each further picture of a group shifts the light a little, so a change is visible.
    shift = (index - 1) * 0.18
    mid = P.mix(mid, glow, min(0.5, shift))
    c = Canvas(w, h, ss=1)
    horizon = h * 0.56
    c.vertical_gradient([(0.0, top), (0.56, mid), (0.5601, floor), (1.0, P.mix(floor, P.BLACK, 0.4))])
    rnd = _rng(group * 100 + index)
    _stars(c, rnd, 140, horizon * 0.8)
    # The sun / moon, one per picture, at a different place.
    sx = w * (0.3 + 0.2 * ((index * 37) % 3))
    c.glow(sx, horizon - h * 0.02, w * 0.5, h * 0.22, glow, alpha=110, power=2)
    r = w * 0.14
    sy = horizon - r * 0.45
    c.ellipse((sx - r, sy - r, sx + r, sy + r), P.mix(glow, P.WHITE, 0.35), bottom=glow, alpha=235)
    for i in range(4):
        y = sy + r * (0.05 + 0.2 * i)
        c.rect((sx - r - 2, y, sx + r + 2, y + 3 + i * 2), mid, alpha=255)
    # The ground hides the lower part of the sun.
    c.rect((0, horizon, w, h), floor, bottom=P.mix(floor, P.BLACK, 0.4))
    # Skyline: blocky buildings for odd groups, mountains for even ones.
    if group % 2 == 1:
        x = -10.0
        while x < w:
            bw = rnd.uniform(40, 110)
            bh = rnd.uniform(60, 220) * (1.0 + 0.3 * ((index + int(x)) % 2))
            c.rect((x, horizon - bh, x + bw, horizon + 1), sil)
            for wy in range(int(horizon - bh + 12), int(horizon - 8), 18):
                for wx in range(int(x + 8), int(x + bw - 8), 16):
                    if rnd.random() < 0.35:
                        c.rect((wx, wy, wx + 6, wy + 8), glow, alpha=150)
            x += bw + rnd.uniform(2, 14)
    else:
        pts = [(0, horizon + 1)]
        x = 0.0
        while x <= w + 60:
            pts.append((x, horizon - rnd.uniform(40, 200)))
            x += rnd.uniform(60, 140)
        pts.append((w, horizon + 1))
        c.polygon(pts, sil)
    # Perspective grid on the floor.
    vx = w / 2.0
    for k in range(-14, 15):
        x_bottom = vx + k * w * 0.16
        c.line([(vx + k * 6.0, horizon + 2), (x_bottom, h + 40)], grid, 2.0, alpha=120, round_caps=False)
    y = horizon + 6.0
    step = 8.0
    while y < h:
        c.line([(0, y), (w, y)], grid, 2.0, alpha=110, round_caps=False)
        step *= 1.28
        y += step
    c.glow(w / 2.0, horizon + 2, w * 0.7, 28, glow, alpha=160, power=1)
    return c.finish()


def background_menu(w, h, variant):
    base = [(0.0, (40, 24, 96)), (0.45, (26, 18, 70)), (1.0, (12, 8, 34))]
    if variant == "settings":
        base = [(0.0, (30, 30, 90)), (0.5, (20, 18, 64)), (1.0, (10, 10, 30))]
    c = Canvas(w, h, ss=1)
    c.vertical_gradient(base)
    rnd = _rng(hash_str(variant))
    for _ in range(14):
        x = rnd.uniform(0, w)
        y = rnd.uniform(0, h)
        r = rnd.uniform(60, 220)
        col = rnd.choice([P.PINK, P.CYAN, P.LILAC, P.BLUE])
        c.glow(x, y, r, r, col, alpha=rnd.randint(30, 70), power=2)
    for i in range(-8, 12):
        x = i * 120.0
        c.line([(x, h), (x + h * 0.5, 0)], P.LINE, 10.0, alpha=14, round_caps=False)
    if variant == "settings":
        for yy in range(40, h, 60):
            for xx in range(40, w, 60):
                c.ellipse((xx - 1.5, yy - 1.5, xx + 1.5, yy + 1.5), P.LINE, alpha=60)
    _stars(c, rnd, 80, h, alpha=150)
    return c.finish()


def background_loading(w, h, variant):
    c = Canvas(w, h, ss=1)
    c.vertical_gradient([(0.0, (50, 20, 110)), (0.5, (28, 16, 78)), (1.0, (10, 8, 30))])
    cx, cy = w / 2.0, h * 0.42
    for i in range(24):
        ang = i * 15.0 * detmath.PI / 180.0
        x2 = cx + detmath.cos(ang) * h
        y2 = cy + detmath.sin(ang) * h
        c.polygon(
            [(cx, cy), (x2, y2), (cx + detmath.cos(ang + 0.08) * h, cy + detmath.sin(ang + 0.08) * h)],
            P.LILAC if i % 2 == 0 else P.CYAN,
            alpha=18,
        )
    if variant == "download":
        for r in range(80, int(h), 90):
            c.ring((cx - r, cy - r, cx + r, cy + r), P.LINE, 3.0, alpha=40)
    c.glow(cx, cy, w * 0.6, w * 0.6, P.PINK, alpha=90, power=2)
    _stars(c, _rng(hash_str(variant)), 120, h, alpha=180)
    return c.finish()


def hash_str(s):
    h = 2166136261
    for ch in s.encode("utf-8"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


# --------------------------------------------------------------------------------------------
# panels, plates, buttons


def panel(w, h, face="violet", radius=28, border=True, header=False, light=False, alpha=255, clear_top=0):
    """A rounded panel. `clear_top` leaves that many points at the top transparent: the picture keeps
    its size (and centre) while the visible panel starts lower, for a panel whose children hang off
    its top edge."""
    ss = _ss_for(w, h)
    c = Canvas(w, h, ss=ss)
    top, bottom, rim = _face(face)
    if light:
        top, bottom, rim = (250, 248, 255), (214, 206, 236), (255, 255, 255)
    y0 = clear_top
    c.rect((0, y0 + 3, w, h), P.mix(bottom, P.BLACK, 0.45), radius=radius, alpha=alpha)
    c.rect((0, y0, w, h - 3), top, radius=radius, bottom=bottom, alpha=alpha)
    if border:
        c.ring_rect((1, y0 + 1, w - 1, h - 4), rim, 3.0, radius=radius - 1, alpha=min(255, alpha))
    if header:
        c.rect((radius * 0.6, y0 + 8, w - radius * 0.6, y0 + 14), P.WHITE, radius=3, alpha=60)
    c.rect((radius, y0 + 10, w - radius, y0 + 16), P.WHITE, radius=3, alpha=40)
    return c.finish()


def revive(w, h):
    """The revive dialog's panel: one heart, lit again, in a ring of light on a violet panel."""
    c = Canvas(w, h, ss=_ss_for(w, h))
    top, bottom, rim = _face("violet")
    radius = 36
    c.rect((0, 3, w, h), P.mix(bottom, P.BLACK, 0.45), radius=radius)
    c.rect((0, 0, w, h - 3), top, radius=radius, bottom=bottom)
    c.ring_rect((1, 1, w - 1, h - 4), rim, 3.0, radius=radius - 1)
    c.rect((radius, 10, w - radius, 16), P.WHITE, radius=3, alpha=40)
    cx, cy = w / 2.0, (h - 3) / 2.0
    s = min(w, h) * 0.62
    c.glow(cx, cy, s * 1.05, s * 0.8, P.ROSE, alpha=150, power=2)
    r = s * 0.58
    c.ring((cx - r, cy - r, cx + r, cy + r), P.mix(P.CYAN, P.WHITE, 0.3), max(3.0, s * 0.035), alpha=170)
    # The ring turns into an arrow: the heart comes back.
    c.polygon(
        [(cx + r * 0.62, cy - r * 0.95), (cx + r * 1.05, cy - r * 0.62), (cx + r * 0.55, cy - r * 0.5)],
        P.mix(P.CYAN, P.WHITE, 0.3),
        alpha=200,
    )
    glyphs.draw(c, "heart", (cx - s * 0.42, cy - s * 0.4, cx + s * 0.42, cy + s * 0.44), color=P.RED)
    # "+1" on a small badge at the heart's lower right.
    b = s * 0.34
    bx, by = cx + s * 0.36, cy + s * 0.26
    c.ellipse((bx - b / 2, by - b / 2, bx + b / 2, by + b / 2), P.GREEN, bottom=P.LEAF)
    c.ring((bx - b / 2, by - b / 2, bx + b / 2, by + b / 2), P.WHITE, 2.5)
    c.text(bx, by, "+1", b * 0.55, P.WHITE)
    rnd = _rng(w * 31 + h)
    for _ in range(14):
        x, y = rnd.uniform(w * 0.08, w * 0.92), rnd.uniform(h * 0.12, h * 0.88)
        if abs(x - cx) < r * 1.2 and abs(y - cy) < r * 1.2:
            continue
        k = rnd.uniform(3.0, 7.0)
        shade = int(rnd.uniform(120, 220))
        c.polygon(star_points(x, y, k, k * 0.4), P.mix(P.GOLD, P.WHITE, 0.3), alpha=shade)
    return c.finish()


def plate(w, h, face="dark", alpha=220, radius=None):
    c = Canvas(w, h, ss=_ss_for(w, h))
    top, bottom, rim = _face(face)
    r = h / 2.0 if radius is None else radius
    c.rect((0, 0, w, h), top, radius=r, bottom=bottom, alpha=alpha)
    c.ring_rect((1, 1, w - 1, h - 1), rim, 2.0, radius=max(1, r - 1), alpha=min(255, alpha + 20))
    return c.finish()


def button(w, h, face="pink", shape="pill", glyph=None, glyph_color=None, glyph_scale=0.55, **kw):
    c = Canvas(w, h, ss=_ss_for(w, h))
    top, bottom, rim = _face(face)
    lip = max(3.0, h * 0.07)
    if shape == "round":
        c.ellipse((0, lip, w, h), P.mix(bottom, P.BLACK, 0.45))
        c.ellipse((0, 0, w, h - lip), top, bottom=bottom)
        c.ring((2, 2, w - 2, h - lip - 2), rim, 3.0)
        c.ellipse((w * 0.22, h * 0.08, w * 0.78, h * 0.3), P.WHITE, alpha=70)
    else:
        r = (h - lip) / 2.0 if shape == "pill" else min(22.0, h * 0.3)
        c.rect((0, lip, w, h), P.mix(bottom, P.BLACK, 0.45), radius=r)
        c.rect((0, 0, w, h - lip), top, radius=r, bottom=bottom)
        c.ring_rect((2, 2, w - 2, h - lip - 2), rim, 2.5, radius=max(1.0, r - 2))
        c.rect(
            (r * 0.8, (h - lip) * 0.12, w - r * 0.8, (h - lip) * 0.36),
            P.WHITE,
            radius=(h - lip) * 0.12,
            alpha=55,
        )
    if glyph:
        gs = min(w, h - lip) * glyph_scale
        cx, cy = w / 2.0, (h - lip) / 2.0
        glyphs.draw(
            c,
            glyph,
            (cx - gs / 2, cy - gs / 2, cx + gs / 2, cy + gs / 2),
            color=tuple(glyph_color) if glyph_color else P.WHITE,
            **kw
        )
    return c.finish()


def icon(w, h, glyph, color=None, halo=None, pad=0, **kw):
    """A glyph filling the picture, or the picture less `pad` points on every side."""
    c = Canvas(w, h, ss=_ss_for(w, h))
    if halo:
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, tuple(halo), alpha=120, power=2)
    args = dict(kw)
    if color is not None:
        args["color"] = tuple(color)
    glyphs.draw(c, glyph, (pad, pad, w - pad, h - pad), **args)
    return c.finish()


def badge(w, h, glyph=None, face="pink", color=None):
    """A small round badge, optionally with a glyph on it."""
    c = Canvas(w, h, ss=4)
    top, bottom, rim = _face(face)
    c.ellipse((0, 0, w, h), top, bottom=bottom)
    c.ring((1, 1, w - 1, h - 1), rim, 2.0)
    if glyph:
        s = min(w, h) * 0.6
        glyphs.draw(
            c,
            glyph,
            (w / 2 - s / 2, h / 2 - s / 2, w / 2 + s / 2, h / 2 + s / 2),
            color=tuple(color) if color else P.WHITE,
        )
    return c.finish()


def bar(w, h, part="track", color=None):
    c = Canvas(w, h, ss=2 if part == "level" else 4)
    r = min(w, h) / 2.0
    if part == "level":
        # A rising fill seen through a window: a flat, bright surface line on top, the body darker
        # further down, so any part of it shows as a level.
        col = tuple(color) if color else P.CYAN
        c.rect((0, 0, w, h), P.mix(col, P.WHITE, 0.2), bottom=P.mix(col, P.BLACK, 0.35))
        c.rect((0, 0, w, 5), P.WHITE, alpha=200)
        c.rect((0, 5, w, 12), P.mix(col, P.WHITE, 0.55), alpha=200)
        return c.finish()
    if part == "track":
        c.rect((0, 0, w, h), P.INK, radius=r, alpha=220)
        c.ring_rect((0.5, 0.5, w - 0.5, h - 0.5), P.LINE, 2.0, radius=r, alpha=200)
    else:
        col = tuple(color) if color else P.CYAN
        inset = max(2.0, h * 0.14)
        c.rect(
            (inset, inset, w - inset, h - inset),
            P.mix(col, P.WHITE, 0.35),
            radius=r - inset,
            bottom=P.mix(col, P.BLACK, 0.25),
        )
        c.rect(
            (inset + r * 0.5, inset + 1, w - inset - r * 0.5, inset + (h - 2 * inset) * 0.35),
            P.WHITE,
            radius=(h - 2 * inset) * 0.18,
            alpha=120,
        )
    return c.finish()


def tag(w, h, text, face="red"):
    c = Canvas(w, h, ss=4)
    top, bottom, rim = _face(face)
    c.polygon([(0, 0), (w, 0), (w, h), (h * 0.35, h), (0, h * 0.5)], top, bottom=bottom)
    c.text(w * 0.56, h * 0.52, text, h * 0.62, P.WHITE, stroke=1, stroke_fill=P.mix(bottom, P.BLACK, 0.4))
    return c.finish()


def glow(w, h, color, shape="radial", alpha=255, core=0.0, width=None):
    c = Canvas(w, h, ss=_ss_for(w, h))
    col = tuple(color)
    if shape == "radial":
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha, power=2, core=core)
    elif shape == "soft":
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha, power=1, core=core)
    elif shape == "frame":
        bw = width or 14.0
        for i in range(int(bw)):
            a = int(alpha * (1.0 - i / bw) ** 2)
            c.ring_rect((i, i, w - i, h - i), col, 1.2, radius=26 - min(20, i), alpha=a)
    elif shape == "ring":
        bw = width or 10.0
        c.ring((bw, bw, w - bw, h - bw), col, bw, alpha=alpha)
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha // 3, power=2, core=0.7)
    elif shape == "ellipse":
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha, power=2, core=core)
        c.ring((w * 0.1, h * 0.2, w * 0.9, h * 0.8), col, 3.0, alpha=alpha)
    return c.finish()


def line(w, h, color, style="solid", alpha=255):
    c = Canvas(w, h, ss=4 if w * h < 200000 else 2)
    col = tuple(color)
    if style == "solid":
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha // 2, power=2, core=0.0)
        core = max(2.0, h * 0.22)
        c.rect((0, h / 2.0 - core / 2, w, h / 2.0 + core / 2), P.mix(col, P.WHITE, 0.6), alpha=alpha)
    elif style == "dashed":
        dash = h * 3.0
        x = 0.0
        while x < w:
            c.rect((x, h * 0.3, min(w, x + dash), h * 0.7), col, radius=h * 0.2, alpha=alpha)
            x += dash * 1.8
    elif style == "sweep":
        # A bright band that fades upwards (drawn above the judgement line).
        arr = np.zeros((h, w, 4), dtype=np.uint8)
        t = np.arange(h, dtype=np.float64) / max(1, h - 1)
        a = np.rint(alpha * t * t).astype(np.uint8)
        edge = np.arange(w, dtype=np.float64) / max(1, w - 1)
        fade = 1.0 - np.abs(edge - 0.5) * 2.0
        fade = np.sqrt(np.clip(fade, 0.0, 1.0))
        arr[..., 0], arr[..., 1], arr[..., 2] = col
        arr[..., 3] = np.rint(a[:, None] * fade[None, :]).astype(np.uint8)
        return Image.fromarray(arr, "RGBA")
    elif style == "streak":
        c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=alpha, power=1, core=0.2)
        c.rect((w * 0.25, h * 0.4, w, h * 0.6), P.WHITE, radius=h * 0.1, alpha=alpha)
    elif style == "underline":
        c.rect((0, 0, w, h), col, radius=h / 2.0, alpha=alpha)
    return c.finish()


def mask(w, h, color=(0, 0, 0), alpha=255):
    return Image.new("RGBA", (w, h), (color[0], color[1], color[2], alpha))


def flash(w, h, color):
    """A full-screen flash: clear centre, coloured edges (stretched to the window by the game)."""
    arr = np.zeros((h, w, 4), dtype=np.uint8)
    ys = (np.arange(h, dtype=np.float64) + 0.5) / h * 2.0 - 1.0
    xs = (np.arange(w, dtype=np.float64) + 0.5) / w * 2.0 - 1.0
    d = np.sqrt(xs[None, :] ** 2 * 1.0 + ys[:, None] ** 2 * 1.0) / 1.41421356
    a = np.clip((d - 0.35) / 0.65, 0.0, 1.0)
    arr[..., 0], arr[..., 1], arr[..., 2] = color
    arr[..., 3] = np.rint(255 * a * a).astype(np.uint8)
    return Image.fromarray(arr, "RGBA")


def crack(w, h, level=1):
    c = Canvas(w, h, ss=2)
    rnd = _rng(1000 + level)
    cx, cy = w / 2.0, h / 2.0
    arms = 5 + level * 3
    for i in range(arms):
        ang = (i * 360.0 / arms + rnd.uniform(-12, 12)) * detmath.PI / 180.0
        pts = [(cx, cy)]
        r = 0.0
        x, y = cx, cy
        while r < w * (0.22 + 0.09 * level):
            r += rnd.uniform(18, 40)
            a2 = ang + rnd.uniform(-0.25, 0.25)
            x, y = cx + detmath.cos(a2) * r, cy + detmath.sin(a2) * r
            pts.append((x, y))
        c.line(pts, P.WHITE, 2.4, alpha=210)
        c.line(pts, P.PALE, 5.0, alpha=50)
    for k in range(level):
        r = 26 + k * 34
        c.ring((cx - r, cy - r, cx + r, cy + r), P.WHITE, 1.6, alpha=150)
    c.glow(cx, cy, 40, 40, P.WHITE, alpha=160)
    return c.finish()


def logo(w, h, title, subtitle):
    c = Canvas(w, h, ss=2)
    cx = w / 2.0
    c.glow(cx, h * 0.5, w * 0.5, h * 0.5, P.PINK, alpha=90)
    # Crosshair emblem behind the title.
    r = h * 0.3
    cy = h * 0.44
    c.ring((cx - r, cy - r, cx + r, cy + r), P.CYAN, 8.0, alpha=200)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        c.line(
            [(cx + dx * r * 0.6, cy + dy * r * 0.6), (cx + dx * r * 1.3, cy + dy * r * 1.3)],
            P.CYAN,
            8.0,
            alpha=200,
        )
    c.text(cx, h * 0.44 + 5, title, h * 0.2, P.mix(P.MAGENTA, P.BLACK, 0.3), stroke=0)
    c.text(cx, h * 0.44, title, h * 0.2, P.WHITE, stroke=6, stroke_fill=P.MAGENTA)
    c.rect((cx - w * 0.18, h * 0.66, cx + w * 0.18, h * 0.8), P.GOLD, radius=h * 0.07, bottom=P.AMBER)
    c.text(cx, h * 0.73, subtitle, h * 0.1, P.INK)
    return c.finish()


def word(w, h, text, color, rim):
    """The judgement words of the play layer, drawn as art."""
    c = Canvas(w, h, ss=2)
    size = h * 0.62
    c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, tuple(color), alpha=110, power=2, core=0.2)
    c.text(
        w / 2.0 + 3,
        h / 2.0 + 5,
        text,
        size,
        P.mix(tuple(rim), P.BLACK, 0.5),
        stroke=6,
        stroke_fill=P.mix(tuple(rim), P.BLACK, 0.5),
    )
    c.text(w / 2.0, h / 2.0, text, size, tuple(color), stroke=6, stroke_fill=tuple(rim))
    return c.finish()


def ribbon(w, h, face="pink", name_drop=50, band=100, pill=(50, 120, 34, 232, 52)):
    """The song-name banner of the ready page, laid out around the points the game puts on it (from
    the picture's centre, y up): the song name `name_drop` below the centre on a band `band` high, and
    the best-score pill (a picture at x, y, then the score) whose left end is `pill[0] - pill[2]` right
    of the centre, `pill[1]` below it, `pill[3]` wide and `pill[4]` high. Above the band the picture is
    clear."""
    c = Canvas(w, h, ss=2)
    top, bottom, rim = _face(face)
    cy = h / 2.0 + name_drop  # picture rows grow downwards
    b0, b1 = cy - band / 2.0, cy + band / 2.0
    c.glow(w / 2.0, cy, w / 2.0, band * 0.9, P.PINK, alpha=70)
    tail = band * 0.8
    t0, t1 = cy - tail / 2.0 + band * 0.12, cy + tail / 2.0 + band * 0.12
    c.polygon([(0, t0), (w * 0.08, t0), (w * 0.08, t1), (0, t1), (w * 0.04, (t0 + t1) / 2)], bottom)
    c.polygon([(w, t0), (w * 0.92, t0), (w * 0.92, t1), (w, t1), (w * 0.96, (t0 + t1) / 2)], bottom)
    box = (w * 0.04, b0, w * 0.96, b1)
    c.rect(box, top, radius=16, bottom=bottom)
    c.ring_rect(box, rim, 3.0, radius=16)
    px, py, pad, pw, ph = pill
    x0 = w / 2.0 + px - pad
    y_mid = h / 2.0 + py
    pbox = (x0, y_mid - ph / 2.0, x0 + pw, y_mid + ph / 2.0)
    c.rect(pbox, P.NIGHT, radius=ph / 2.0, alpha=225)
    c.ring_rect(pbox, P.LINE, 2.0, radius=ph / 2.0)
    for p in (w * 0.1, w * 0.9):
        c.polygon(star_points(p, b0 - 2, 14, 6), P.GOLD)
    return c.finish()


def card(w, h, light=False):
    """A song card of the song list (686 x 150 cell content)."""
    c = Canvas(w, h, ss=2)
    if light:
        top, bottom, rim = (222, 236, 255), (168, 190, 250), P.WHITE
    else:
        top, bottom, rim = P.PANEL, P.DEEP, P.LINE
    c.rect((0, 4, w, h), P.mix(bottom, P.BLACK, 0.5), radius=22)
    c.rect((0, 0, w, h - 4), top, radius=22, bottom=bottom)
    c.ring_rect((1, 1, w - 1, h - 5), rim, 2.5, radius=21)
    c.rect((160, 14, w - 24, 17), P.WHITE, radius=2, alpha=45)
    if light:
        c.polygon(star_points(w - 40, 30, 16, 7), P.GOLD)
    return c.finish()


def stencil(w, h, shape="gunbox", radius=None):
    c = Canvas(w, h, ss=4)
    if shape == "gunbox":
        c.rect((0, 0, w, h), P.WHITE, radius=min(w, h) * 0.22 if radius is None else radius)
    return c.finish()


def slash(w, h):
    c = Canvas(w, h, ss=4)
    c.polygon([(w * 0.35, 0), (w, 0), (w * 0.65, h), (0, h)], P.WHITE, alpha=150)
    c.polygon([(w * 0.55, 0), (w * 0.8, 0), (w * 0.45, h), (w * 0.2, h)], P.WHITE, alpha=120)
    return c.finish()


def strip(w, h, face="dark"):
    """The clipped strip of the gun/skin carousels (also its stencil)."""
    c = Canvas(w, h, ss=2)
    top, bottom, rim = _face(face)
    c.rect((0, 0, w, h), top, radius=h * 0.3, bottom=bottom, alpha=235)
    c.ring_rect((1, 1, w - 1, h - 1), rim, 3.0, radius=h * 0.3 - 1)
    c.glow(w / 2.0, h / 2.0, h * 0.9, h * 0.5, P.CYAN, alpha=70)
    return c.finish()


def frame(w, h, color, width=4.0, radius=18.0):
    c = Canvas(w, h, ss=4)
    c.ring_rect((width / 2, width / 2, w - width / 2, h - width / 2), tuple(color), width, radius=radius)
    return c.finish()


def stage(w, h, color):
    """A spotlight stage behind a showcased item (gun model, skin, pedestal)."""
    c = Canvas(w, h, ss=1 if w * h > 300000 else 2)
    col = tuple(color)
    c.glow(w / 2.0, h * 0.55, w * 0.55, h * 0.5, col, alpha=120, power=2)
    c.polygon([(w * 0.38, 0), (w * 0.62, 0), (w * 0.8, h * 0.85), (w * 0.2, h * 0.85)], P.WHITE, alpha=22)
    c.ellipse((w * 0.18, h * 0.76, w * 0.82, h * 0.96), P.mix(col, P.BLACK, 0.3), alpha=170)
    c.ring((w * 0.18, h * 0.76, w * 0.82, h * 0.96), P.mix(col, P.WHITE, 0.4), 3.0, alpha=200)
    _stars(c, _rng(w * 7 + h), 30, h * 0.7, alpha=160)
    return c.finish()


def stand(w, h):
    """The gun stand in the lower right corner of the play screen."""
    c = Canvas(w, h, ss=2)
    c.glow(w * 0.6, h * 0.8, w * 0.6, h * 0.5, P.CYAN, alpha=60)
    c.polygon([(w * 0.12, h), (w * 0.3, h * 0.52), (w, h * 0.42), (w, h)], P.NIGHT, alpha=235)
    c.line([(w * 0.3, h * 0.52), (w, h * 0.42)], P.CYAN, 4.0, alpha=220, round_caps=False)
    c.line([(w * 0.12, h), (w * 0.3, h * 0.52)], P.LINE, 3.0, alpha=200, round_caps=False)
    for i in range(4):
        x = w * (0.42 + 0.14 * i)
        c.rect((x, h * 0.6, x + w * 0.08, h * 0.64), P.CYAN, radius=3, alpha=160)
    return c.finish()


def tick(w, h, color):
    c = Canvas(w, h, ss=4)
    col = tuple(color)
    c.glow(w / 2.0, h / 2.0, w / 2.0, h / 2.0, col, alpha=110)
    r = min(w, h) * 0.3
    c.ellipse((w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), col, bottom=P.mix(col, P.BLACK, 0.3))
    c.ring((w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), P.WHITE, 3.0)
    return c.finish()


def checkbox(w, h, ticked):
    c = Canvas(w, h, ss=4)
    c.rect((2, 2, w - 2, h - 2), P.PALE if ticked else P.NIGHT, radius=8)
    c.ring_rect((2, 2, w - 2, h - 2), P.PINK if ticked else P.LINE, 3.0, radius=8)
    if ticked:
        glyphs.draw(c, "check", (4, 4, w - 4, h - 4), color=P.MAGENTA)
    return c.finish()


def switch(w, h, on):
    c = Canvas(w, h, ss=4)
    r = h / 2.0
    c.rect((0, 0, w, h), P.GREEN if on else P.STEEL, radius=r, bottom=P.LEAF if on else P.GUNMETAL)
    c.ring_rect((1, 1, w - 1, h - 1), P.WHITE if on else P.SLATE, 2.0, radius=r - 1)
    k = h - 8
    x = w - 4 - k if on else 4
    c.ellipse((x, 5, x + k, 5 + k), P.mix(P.BLACK, P.GREEN, 0.3), alpha=120)
    c.ellipse((x, 4, x + k, 4 + k - 2), P.WHITE, bottom=P.PALE)
    return c.finish()


def knob(w, h):
    c = Canvas(w, h, ss=4)
    c.glow(w / 2, h / 2, w / 2, h / 2, P.CYAN, alpha=120)
    c.ellipse((w * 0.15, h * 0.15, w * 0.85, h * 0.85), P.WHITE, bottom=P.PALE)
    c.ring((w * 0.15, h * 0.15, w * 0.85, h * 0.85), P.TEAL, 3.0)
    return c.finish()


def cursor(w, h):
    """The draggable cursor of the sensitivity bar: a pin standing on the track."""
    c = Canvas(w, h, ss=4)
    c.polygon([(w * 0.5, h), (w * 0.15, h * 0.62), (w * 0.85, h * 0.62)], P.CYAN)
    c.rect((w * 0.08, 0, w * 0.92, h * 0.66), P.WHITE, radius=w * 0.3, bottom=P.PALE)
    c.ring_rect((w * 0.08, 0, w * 0.92, h * 0.66), P.TEAL, 3.0, radius=w * 0.3)
    c.rect((w * 0.42, h * 0.14, w * 0.58, h * 0.5), P.TEAL, radius=w * 0.08)
    return c.finish()


def pedestal(w, h, color):
    c = Canvas(w, h, ss=2)
    col = tuple(color)
    c.glow(w / 2, h / 2, w / 2, h / 2, col, alpha=120)
    c.ring((w * 0.06, h * 0.14, w * 0.94, h * 0.86), col, 6.0, alpha=230)
    c.ring((w * 0.2, h * 0.3, w * 0.8, h * 0.7), P.WHITE, 3.0, alpha=180)
    for p in regular_points(w / 2, h / 2, w * 0.44, 8, rotation=0):
        c.ellipse(
            (p[0] - 5, p[1] * 0.5 + h * 0.25 - 5, p[0] + 5, p[1] * 0.5 + h * 0.25 + 5), P.WHITE, alpha=200
        )
    return c.finish()


def muzzle(w, h):
    c = Canvas(w, h, ss=2)
    c.glow(w / 2, h / 2, w / 2, h / 2, P.GOLD, alpha=220, power=2)
    c.polygon(star_points(w / 2, h / 2, w * 0.48, w * 0.16, n=8, rotation=-90), P.GOLD, alpha=230)
    c.polygon(star_points(w / 2, h / 2, w * 0.28, w * 0.1, n=8, rotation=-67.5), P.WHITE, alpha=240)
    return c.finish()


def rays(w, h, color):
    c = Canvas(w, h, ss=2)
    col = tuple(color)
    c.glow(w / 2, h / 2, w / 2, h / 2, col, alpha=150, power=2)
    for i in range(12):
        ang = i * 30.0 * detmath.PI / 180.0
        x = w / 2 + detmath.cos(ang) * w * 0.48
        y = h / 2 + detmath.sin(ang) * h * 0.48
        c.line(
            [(w / 2 + detmath.cos(ang) * w * 0.18, h / 2 + detmath.sin(ang) * h * 0.18), (x, y)],
            P.mix(col, P.WHITE, 0.5),
            5.0,
            alpha=210,
        )
    return c.finish()


def particle(w, h, shape="dot", color=(255, 255, 255)):
    """Particle textures are white (or lightly tinted) so that the system's colours tint them."""
    c = Canvas(w, h, ss=4)
    col = tuple(color)
    if shape == "dot":
        c.glow(w / 2, h / 2, w / 2, h / 2, col, alpha=255, power=2, core=0.15)
    elif shape == "star":
        c.glow(w / 2, h / 2, w / 2, h / 2, col, alpha=120, power=2)
        c.polygon(star_points(w / 2, h / 2, w * 0.48, w * 0.18), col)
    elif shape == "spark":
        c.glow(w / 2, h / 2, w / 2, h / 2, col, alpha=140, power=2)
        c.polygon(star_points(w / 2, h / 2, w * 0.5, w * 0.08, n=4, rotation=-90), col)
    elif shape == "triangle":
        c.polygon(regular_points(w / 2, h * 0.56, w * 0.46, 3), col)
    elif shape == "square":
        c.rect((w * 0.15, h * 0.15, w * 0.85, h * 0.85), col, radius=w * 0.12)
    elif shape == "ring":
        c.ring((w * 0.1, h * 0.1, w * 0.9, h * 0.9), col, w * 0.12)
    elif shape == "heart":
        glyphs.draw(c, "heart", (0, 0, w, h), color=col, rim=col)
    elif shape == "coin":
        glyphs.draw(c, "coin", (0, 0, w, h))
    return c.finish()


# --------------------------------------------------------------------------------------------
# catalog art: guns, blocks, song covers, crosshairs

GUN_SHAPES = {
    # folder name -> silhouette
    "gun-pistol": "pistol",
    "gun-uzi": "smg",
    "gun-ak": "ak",
    "gun-m4": "m4",
    "gun-scar": "scar",
    "gun-sniper1": "sniper",
    "gun-sweet": "candy",
}


def gun_shape(folder, name):
    key = folder.strip("/").split("/")[-1] if folder else ""
    shape = GUN_SHAPES.get(key, "m4")
    if "rail" in name.lower():
        shape = "rail"
    return shape


def _draw_gun(c, x0, y0, w, h, shape, accent, metal=P.GUNMETAL):
    """A side view of a gun fitted into the box (x0, y0, w, h), muzzle to the right."""

    def R(a, b, cc, d, col, rad=0.0, bottom=None):
        c.rect((x0 + a * w, y0 + b * h, x0 + cc * w, y0 + d * h), col, radius=rad * min(w, h), bottom=bottom)

    def Poly(pts, col, bottom=None):
        c.polygon([(x0 + a * w, y0 + b * h) for a, b in pts], col, bottom=bottom)

    hi = P.mix(metal, P.WHITE, 0.35)
    acc = tuple(accent)
    if shape == "pistol":
        R(0.18, 0.22, 0.9, 0.44, hi, 0.05, metal)
        R(0.86, 0.28, 0.96, 0.38, metal)
        Poly([(0.22, 0.42), (0.46, 0.42), (0.4, 0.92), (0.16, 0.92)], metal, P.INK)
        R(0.44, 0.44, 0.58, 0.56, metal)
        R(0.2, 0.27, 0.84, 0.31, acc, 0.02)
        R(0.2, 0.6, 0.36, 0.86, acc, 0.03)
    elif shape == "smg":
        R(0.2, 0.26, 0.82, 0.5, hi, 0.04, metal)
        R(0.8, 0.32, 0.98, 0.42, metal)
        R(0.44, 0.5, 0.56, 0.98, metal, 0.02)
        Poly([(0.26, 0.48), (0.4, 0.48), (0.36, 0.8), (0.24, 0.8)], metal, P.INK)
        c.line(
            [(x0 + 0.2 * w, y0 + 0.32 * h), (x0 + 0.02 * w, y0 + 0.34 * h), (x0 + 0.02 * w, y0 + 0.56 * h)],
            metal,
            h * 0.05,
        )
        R(0.24, 0.3, 0.78, 0.34, acc, 0.02)
    elif shape == "ak":
        R(0.26, 0.3, 0.74, 0.48, hi, 0.03, metal)
        R(0.72, 0.34, 0.99, 0.4, metal)
        R(0.6, 0.3, 0.74, 0.46, P.AMBER)
        Poly([(0.46, 0.46), (0.56, 0.46), (0.62, 0.86), (0.52, 0.9)], metal, P.INK)
        Poly([(0.3, 0.46), (0.4, 0.46), (0.36, 0.74), (0.28, 0.74)], metal)
        Poly([(0.02, 0.4), (0.28, 0.32), (0.28, 0.48), (0.04, 0.62)], (150, 84, 40), (100, 50, 24))
        R(0.28, 0.33, 0.6, 0.36, acc, 0.02)
    elif shape == "m4":
        R(0.26, 0.3, 0.7, 0.5, hi, 0.03, metal)
        R(0.68, 0.33, 0.9, 0.47, metal, 0.02)
        R(0.88, 0.37, 0.99, 0.43, metal)
        R(0.36, 0.2, 0.6, 0.3, metal, 0.02)
        R(0.46, 0.5, 0.56, 0.84, metal, 0.02)
        Poly([(0.3, 0.48), (0.4, 0.48), (0.36, 0.76), (0.28, 0.76)], metal)
        R(0.04, 0.34, 0.26, 0.52, metal, 0.04, P.INK)
        R(0.7, 0.36, 0.88, 0.39, acc, 0.02)
        R(0.28, 0.36, 0.66, 0.38, acc, 0.01)
    elif shape == "scar":
        R(0.24, 0.28, 0.74, 0.52, (120, 104, 76), 0.04, (86, 72, 52))
        R(0.72, 0.34, 0.99, 0.42, metal)
        R(0.44, 0.52, 0.56, 0.86, metal, 0.02)
        Poly([(0.28, 0.5), (0.38, 0.5), (0.34, 0.8), (0.26, 0.8)], metal)
        R(0.04, 0.3, 0.26, 0.54, (120, 104, 76), 0.05, (86, 72, 52))
        R(0.3, 0.22, 0.6, 0.28, metal, 0.02)
        R(0.26, 0.32, 0.7, 0.35, acc, 0.02)
    elif shape == "sniper":
        R(0.2, 0.38, 0.6, 0.54, hi, 0.03, metal)
        R(0.58, 0.42, 0.99, 0.48, metal)
        R(0.3, 0.2, 0.58, 0.32, P.INK, 0.06)
        R(0.26, 0.22, 0.32, 0.3, acc, 0.02)
        R(0.56, 0.22, 0.62, 0.3, acc, 0.02)
        R(0.4, 0.32, 0.44, 0.38, metal)
        Poly([(0.02, 0.42), (0.22, 0.4), (0.22, 0.56), (0.06, 0.72)], metal, P.INK)
        Poly([(0.3, 0.52), (0.38, 0.52), (0.34, 0.8), (0.27, 0.8)], metal)
    elif shape == "candy":
        c.ellipse((x0 + 0.22 * w, y0 + 0.18 * h, x0 + 0.7 * w, y0 + 0.7 * h), P.PINK, bottom=P.MAGENTA)
        c.arc((x0 + 0.3 * w, y0 + 0.26 * h, x0 + 0.62 * w, y0 + 0.62 * h), 0, 300, P.WHITE, h * 0.05)
        Poly(
            [(0.66, 0.34), (0.88, 0.28), (0.98, 0.2), (0.98, 0.64), (0.88, 0.56), (0.66, 0.54)],
            P.CYAN,
            P.TEAL,
        )
        Poly([(0.3, 0.62), (0.44, 0.62), (0.38, 0.94), (0.26, 0.94)], P.GOLD, P.AMBER)
        for i in range(4):
            c.ellipse(
                (
                    x0 + (0.04 + 0.05 * i) * w,
                    y0 + (0.36 + 0.04 * (i % 2)) * h,
                    x0 + (0.08 + 0.05 * i) * w,
                    y0 + (0.44 + 0.04 * (i % 2)) * h,
                ),
                P.ACCENTS[i],
            )
    elif shape == "rail":
        R(0.14, 0.32, 0.7, 0.56, hi, 0.04, metal)
        R(0.66, 0.36, 0.99, 0.5, metal, 0.02)
        for i in range(5):
            R(0.7 + i * 0.055, 0.32, 0.73 + i * 0.055, 0.54, acc, 0.01)
        Poly([(0.3, 0.54), (0.4, 0.54), (0.36, 0.84), (0.28, 0.84)], metal)
        R(0.02, 0.36, 0.16, 0.54, metal, 0.04, P.INK)
        R(0.2, 0.4, 0.62, 0.44, P.CYAN, 0.02)


def gun_picture(w, h, shape, accent, variant="icon"):
    """Gun art: 'icon' (carousel), 'top' (shop cell), 'choose' (big), 'level' (badge)."""
    c = Canvas(w, h, ss=2 if w * h > 60000 else 4)
    acc = tuple(accent)
    if variant == "level":
        c.rect((0, 0, w, h), P.NIGHT, radius=h / 2, alpha=230)
        c.ring_rect((1, 1, w - 1, h - 1), acc, 2.5, radius=h / 2 - 1)
        _draw_gun(c, w * 0.08, h * 0.05, w * 0.84, h * 0.9, shape, acc)
        return c.finish()
    c.glow(w / 2, h * 0.55, w * 0.5, h * 0.5, acc, alpha=60)
    _draw_gun(c, w * 0.04, h * 0.06, w * 0.92, h * 0.88, shape, acc)
    return c.finish()


def gun_texture(w, h, shape, accent):
    """The texture of a gun's 3D card: the gun over a dark panel (JPEG, no alpha)."""
    c = Canvas(w, h, ss=2)
    acc = tuple(accent)
    c.vertical_gradient([(0.0, P.mix(acc, P.INK, 0.75)), (1.0, P.INK)])
    c.glow(w / 2, h / 2, w * 0.6, h * 0.6, acc, alpha=70)
    # The card is a holographic display: faint scan lines and a neon frame with brighter corners.
    for y in range(6, h - 6, 8):
        c.rect((6, y, w - 6, y + 1.5), acc, alpha=22)
    edge = P.mix(acc, P.WHITE, 0.35)
    c.ring_rect((3, 3, w - 3, h - 3), edge, 4.0, alpha=200)
    k = min(w, h) * 0.16
    for x0, y0, dx, dy in ((3, 3, 1, 1), (w - 3, 3, -1, 1), (3, h - 3, 1, -1), (w - 3, h - 3, -1, -1)):
        c.line([(x0, y0 + dy * k), (x0, y0), (x0 + dx * k, y0)], P.WHITE, 5.0, alpha=230)
    _draw_gun(c, w * 0.06, h * 0.12, w * 0.88, h * 0.76, shape, acc)
    return c.finish().convert("RGB")


SKIN_STYLES = [
    # (top colour, bottom colour, rim, highlight style)
    (P.CYAN, P.TEAL, P.WHITE, "gloss"),
    (P.ROSE, P.MAGENTA, (255, 220, 245), "candy"),
    ((140, 255, 120), (20, 160, 90), (220, 255, 200), "neon"),
    ((200, 230, 255), (120, 140, 255), P.WHITE, "crystal"),
    (P.GOLD, (220, 60, 30), (255, 236, 170), "lava"),
    ((150, 110, 255), (40, 20, 120), P.LILAC, "galaxy"),
]


def skin_style(skin_id, name=""):
    """The look of a skin: by the word in its name when it has one, else by its id."""
    key = name.lower()
    for i, (_, _, _, kind) in enumerate(SKIN_STYLES):
        if kind in key:
            return SKIN_STYLES[i]
    if "classic" in key:
        return SKIN_STYLES[0]
    return SKIN_STYLES[skin_id % len(SKIN_STYLES)]


def block_picture(w, h, style, part):
    """A block of a skin: variant 1 normal, 2 small, 3 end piece and 4 body piece of a long block.

    The long-block pieces are stretched vertically by the game (nine-slice, 1-pixel caps), so they are
    uniform from top to bottom; the end piece keeps a bright 1-pixel top edge.
    """
    top, bottom, rim, kind = style
    if part in (3, 4):
        arr = np.zeros((h, w, 4), dtype=np.uint8)
        xs = (np.arange(w, dtype=np.float64) + 0.5) / w
        body = 1.0 - np.abs(xs - 0.5) * 2.0
        a = np.clip(body * 3.0, 0.0, 1.0)
        col = np.array(P.mix(top, bottom, 0.35), dtype=np.float64)
        light = np.array(P.mix(top, P.WHITE, 0.5), dtype=np.float64)
        core = np.clip(1.0 - np.abs(xs - 0.5) * 5.0, 0.0, 1.0)
        for ch in range(3):
            arr[..., ch] = np.rint(col[ch] + (light[ch] - col[ch]) * core)[None, :].astype(np.uint8)
        arr[..., 3] = np.rint(170 * a)[None, :].astype(np.uint8)
        if part == 3:
            arr[0, :, 0:3] = 255
            arr[0, :, 3] = np.rint(255 * a).astype(np.uint8)
        return Image.fromarray(arr, "RGBA")
    c = Canvas(w, h, ss=4)
    r = h * 0.3
    c.rect((0, h * 0.08, w, h), P.mix(bottom, P.BLACK, 0.45), radius=r)
    c.rect((0, 0, w, h * 0.92), top, radius=r, bottom=bottom)
    c.ring_rect((1.5, 1.5, w - 1.5, h * 0.92 - 1.5), rim, 2.5, radius=r - 1)
    if kind == "gloss":
        c.rect((w * 0.12, h * 0.12, w * 0.88, h * 0.34), P.WHITE, radius=h * 0.1, alpha=130)
    elif kind == "candy":
        for i in range(5):
            x = w * (0.1 + 0.2 * i)
            c.polygon(
                [(x, h * 0.1), (x + w * 0.08, h * 0.1), (x - w * 0.04, h * 0.82), (x - w * 0.12, h * 0.82)],
                P.WHITE,
                alpha=90,
            )
    elif kind == "neon":
        c.ring_rect((w * 0.1, h * 0.2, w * 0.9, h * 0.72), P.WHITE, 2.0, radius=r * 0.6, alpha=200)
    elif kind == "crystal":
        c.polygon(
            [(w * 0.1, h * 0.1), (w * 0.45, h * 0.1), (w * 0.3, h * 0.8), (w * 0.08, h * 0.8)],
            P.WHITE,
            alpha=110,
        )
        c.polygon(
            [(w * 0.55, h * 0.1), (w * 0.7, h * 0.1), (w * 0.6, h * 0.8), (w * 0.45, h * 0.8)],
            P.WHITE,
            alpha=70,
        )
    elif kind == "lava":
        rnd = _rng(int(w * 31 + h))
        for _ in range(6):
            x = rnd.uniform(w * 0.1, w * 0.9)
            y = rnd.uniform(h * 0.25, h * 0.7)
            rr = rnd.uniform(h * 0.06, h * 0.14)
            c.ellipse((x - rr, y - rr, x + rr, y + rr), P.GOLD, alpha=200)
    elif kind == "galaxy":
        rnd = _rng(int(w * 17 + h))
        for _ in range(10):
            x = rnd.uniform(w * 0.08, w * 0.92)
            y = rnd.uniform(h * 0.12, h * 0.76)
            rr = rnd.choice([1.0, 1.5, 2.2])
            c.ellipse((x - rr, y - rr, x + rr, y + rr), P.WHITE, alpha=230)
    return c.finish()


def cover(w, h, seed, accent):
    """A song's cover picture: a colour field with a shape motif, no text."""
    c = Canvas(w, h, ss=2)
    rnd = _rng(seed)
    acc = tuple(accent)
    other = P.ACCENTS[(seed // 7) % len(P.ACCENTS)]
    c.rect((0, 0, w, h), P.mix(acc, P.INK, 0.55), radius=18, bottom=P.mix(other, P.INK, 0.7))
    motif = seed % 4
    if motif == 0:
        for i in range(6):
            r = w * (0.08 + 0.07 * i)
            c.ring((w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), acc if i % 2 else other, 3.0, alpha=200)
    elif motif == 1:
        for i in range(7):
            x = w * (0.1 + 0.12 * i)
            hh = h * rnd.uniform(0.2, 0.7)
            c.rect((x, h * 0.85 - hh, x + w * 0.08, h * 0.85), acc if i % 2 else other, radius=4)
    elif motif == 2:
        c.polygon(star_points(w / 2, h / 2, w * 0.42, w * 0.17, n=6), acc)
        c.polygon(star_points(w / 2, h / 2, w * 0.2, w * 0.08, n=6), other)
    else:
        for i in range(5):
            y = h * (0.2 + 0.15 * i)
            c.line(
                [
                    (w * 0.08, y),
                    (w * 0.3, y - h * 0.08),
                    (w * 0.5, y + h * 0.06),
                    (w * 0.7, y - h * 0.06),
                    (w * 0.92, y),
                ],
                acc if i % 2 else other,
                5.0,
            )
    glyphs.draw(c, "note", (w * 0.3, h * 0.3, w * 0.7, h * 0.7), color=P.WHITE)
    c.ring_rect((1, 1, w - 1, h - 1), P.mix(acc, P.WHITE, 0.5), 3.0, radius=17)
    return c.finish()


def crosshair_picture(w, h, style, color):
    c = Canvas(w, h, ss=4)
    col = tuple(color)
    cx, cy = w / 2, h / 2
    r = min(w, h) * 0.36
    if style % 3 == 0:
        c.ring((cx - r, cy - r, cx + r, cy + r), col, 5.0)
        for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            c.line(
                [(cx + dx * r * 0.45, cy + dy * r * 0.45), (cx + dx * r * 1.3, cy + dy * r * 1.3)], col, 5.0
            )
    elif style % 3 == 1:
        for a0 in (20, 110, 200, 290):
            c.arc((cx - r, cy - r, cx + r, cy + r), a0, a0 + 50, col, 6.0)
        c.ring((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), col, 3.0)
    else:
        c.polygon([(cx, cy - r * 1.2), (cx + r * 0.18, cy - r * 0.7), (cx - r * 0.18, cy - r * 0.7)], col)
        c.polygon([(cx, cy + r * 1.2), (cx + r * 0.18, cy + r * 0.7), (cx - r * 0.18, cy + r * 0.7)], col)
        c.polygon([(cx - r * 1.2, cy), (cx - r * 0.7, cy + r * 0.18), (cx - r * 0.7, cy - r * 0.18)], col)
        c.polygon([(cx + r * 1.2, cy), (cx + r * 0.7, cy + r * 0.18), (cx + r * 0.7, cy - r * 0.18)], col)
        c.ring((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), col, 3.0, alpha=200)
    c.ellipse((cx - 4, cy - 4, cx + 4, cy + 4), P.WHITE)
    return c.finish()
