"""Bitmap fonts rendered from Liberation Sans Bold: a .fnt descriptor and its page picture."""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import formats
from .canvas import BOLD_FONT

CHARS = [chr(c) for c in range(32, 127)]
SPACING = 2


def _gradient_fill(glyph_mask, top, bottom):
    h, w = glyph_mask.shape
    t = (np.arange(h, dtype=np.float64) + 0.5) / max(1, h)
    rows = (
        np.array(top, dtype=np.float64)[None, :] * (1 - t[:, None])
        + np.array(bottom, dtype=np.float64)[None, :] * t[:, None]
    )
    rgb = np.repeat(np.rint(rows)[:, None, :], w, axis=1)
    return rgb


def bitmap_font(name, size, color, rim):
    """Returns {relative path: bytes} for the .fnt and its page."""
    font = ImageFont.truetype(BOLD_FONT, size)
    stroke = max(2, size // 14)
    ascent, descent = font.getmetrics()
    base = ascent + stroke
    line_height = ascent + descent + 2 * stroke
    bottom = tuple(int(round(c * 0.78)) for c in color)
    glyphs = []
    for ch in CHARS:
        l, t, r, b = font.getbbox(ch, anchor="ls", stroke_width=stroke)
        adv = int(round(font.getlength(ch))) + stroke
        w, h = max(0, r - l), max(0, b - t)
        if ch == " ":
            l, t, w, h = 0, 0, 0, 0
        img = None
        if ch != " " and w > 0 and h > 0:
            rim_img = Image.new("L", (w, h), 0)
            ImageDraw.Draw(rim_img).text(
                (-l, -t), ch, font=font, anchor="ls", fill=255, stroke_width=stroke, stroke_fill=255
            )
            core_img = Image.new("L", (w, h), 0)
            ImageDraw.Draw(core_img).text((-l, -t), ch, font=font, anchor="ls", fill=255)
            rim_a = np.asarray(rim_img, dtype=np.float64) / 255.0
            core_a = np.asarray(core_img, dtype=np.float64) / 255.0
            fill = _gradient_fill(core_a, color, bottom)
            rimc = np.array(rim, dtype=np.float64)[None, None, :]
            rgb = fill * core_a[..., None] + rimc * (1.0 - core_a[..., None])
            arr = np.zeros((h, w, 4), dtype=np.uint8)
            arr[..., :3] = np.rint(rgb).astype(np.uint8)
            arr[..., 3] = np.rint(np.maximum(rim_a, core_a) * 255.0).astype(np.uint8)
            img = Image.fromarray(arr, "RGBA")
        glyphs.append((ch, l, t, w, h, adv, img))
    # Pack in rows on a page of a power-of-two width.
    page_w = 256
    while True:
        x = y = row_h = 0
        places = []
        for ch, l, t, w, h, adv, img in glyphs:
            if x + w + SPACING > page_w:
                x = 0
                y += row_h + SPACING
                row_h = 0
            places.append((x, y))
            x += w + SPACING
            row_h = max(row_h, h)
        total_h = y + row_h
        if total_h <= page_w:
            break
        page_w *= 2
    page_h = 1
    while page_h < total_h:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h), (0, 0, 0, 0))
    chars = []
    for (ch, l, t, w, h, adv, img), (x, y) in zip(glyphs, places):
        if img is not None:
            page.alpha_composite(img, dest=(x, y))
        chars.append(
            {
                "id": ord(ch),
                "x": x,
                "y": y,
                "width": w,
                "height": h,
                "xoffset": l,
                "yoffset": base + t,
                "xadvance": adv,
            }
        )
    page_name = os.path.splitext(os.path.basename(name))[0] + ".png"
    text = formats.fnt("Liberation Sans Bold", size, line_height, base, page_w, page_h, page_name, chars)
    folder = os.path.dirname(name)
    page_path = (folder + "/" if folder else "") + page_name
    return {name: text.encode("utf-8"), page_path: page}
