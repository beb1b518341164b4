"""Fonts of the pack: bitmap fonts rendered from Liberation Sans Bold (a .fnt descriptor and its page
picture), and the TrueType fonts of the labels with their licences (copied, or cut to a fallback)."""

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


# --------------------------------------------------------------------------------------------
# TrueType fonts


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def language_text(resources):
    """Every character the language tables and the language names can put on screen: the keys and
    values of language/*/strMap.xml (a key with no entry is shown as itself), every column of
    data/language.json and the names of data/language_support.json."""
    import glob
    import json
    import xml.etree.ElementTree as ET

    chars = set()
    for path in sorted(glob.glob(os.path.join(resources, "language", "*", "strMap.xml"))):
        for item in ET.parse(path).getroot().iter("item"):
            chars.update(item.get("key", ""))
            chars.update(item.get("value", ""))
    with open(os.path.join(resources, "data", "language.json"), encoding="utf-8") as f:
        for row in json.load(f):
            for value in row.values():
                chars.update(value)
    with open(os.path.join(resources, "data", "language_support.json"), encoding="utf-8") as f:
        for row in json.load(f):
            chars.update(row.get("name", ""))
    return {ord(c) for c in chars if ord(c) >= 0x20}


def common_hangul():
    """The 2350 Hangul syllables of KS X 1001 (EUC-KR rows 0xB0-0xC8), the common ones in use."""
    rows, cells = range(0xB0, 0xC9), range(0xA1, 0xFF)
    return {ord(bytes([row, cell]).decode("euc_kr")) for row in rows for cell in cells}


# Kana, CJK punctuation and the full-width forms, which any CJK text may use.
CJK_BLOCKS = ((0x3000, 0x30FF), (0xFF01, 0xFF5E))


def fallback_code_points(resources, primary_path, source_cmap):
    """The code points the fallback face keeps: those of the language tables, the common Hangul
    syllables and the CJK blocks above that the primary face lacks and the source face has."""
    from fontTools.ttLib import TTFont

    wanted = language_text(resources) | common_hangul()
    for lo, hi in CJK_BLOCKS:
        wanted.update(range(lo, hi + 1))
    primary = TTFont(primary_path, lazy=True).getBestCmap()
    return sorted(c for c in wanted if c not in primary and c in source_cmap)


def subset_font(source, code_points):
    """The bytes of `source` cut to `code_points`, with every name record (copyright, licence) kept.
    The subsetter keeps the head table's time stamp, so the same input gives the same bytes."""
    import io

    from fontTools import subset

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points)
    subsetter.subset(font)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue(), font["name"].getDebugName(5) or "unknown version"


def truetype_font(spec, root, primary_source=None):
    """Returns {path below Resources/: bytes} for a TrueType font of the manifest and its licence.

    Without "subset" the source face is copied unchanged. With "subset": {"primary": NAME}, the face
    is a fallback for the font NAME of the pack, whose source file is `primary_source`: it is cut to
    what `fallback_code_points` keeps. "licence_source" is a file or a list of files, joined."""
    import textwrap

    sources = spec["licence_source"]
    if isinstance(sources, str):
        sources = [sources]
    licence = b"\n".join(_read(p) for p in sources)
    cut = spec.get("subset")
    if cut is None:
        data = _read(spec["source"])
        note = (
            "%s is %s from the Debian package %s,\ncopied unchanged under the name the game uses."
            " Its licence and copyright follow." % (spec["name"], spec["face"], spec["package"])
        )
    else:
        from fontTools.ttLib import TTFont

        source_cmap = TTFont(spec["source"], lazy=True).getBestCmap()
        points = fallback_code_points(os.path.join(root, "Resources"), primary_source, source_cmap)
        data, version = subset_font(spec["source"], points)
        note = textwrap.fill(
            "%s is a subset of %s (%s) from the Debian package %s, cut by tools/content to the %d"
            " characters that %s lacks among those of the language tables, the 2350 common Hangul"
            " syllables, kana, CJK punctuation and full-width forms. Its licence and copyright follow."
            % (spec["name"], spec["face"], version, spec["package"], len(points), cut["primary"]),
            width=100,
            break_on_hyphens=False,
        )
    return {spec["name"]: data, spec["licence"]: (note + "\n\n").encode("utf-8") + licence}
