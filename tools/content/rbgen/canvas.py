"""A small drawing surface over Pillow: shapes in design points, drawn supersampled and reduced.

Every shape is drawn on its own layer (cropped to the shape's box) and alpha-composited, so
translucent shapes blend. Reduction uses Pillow's box filter (integer averaging), which is exact on
every machine.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import detmath

BOLD_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
REGULAR_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"

_fonts = {}


def font(size, bold=True):
    key = (size, bold)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(BOLD_FONT if bold else REGULAR_FONT, size)
    return _fonts[key]


def rgba(c, a=255):
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


class Canvas:
    def __init__(self, w, h, ss=4, background=None):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), rgba(background) if background else (0, 0, 0, 0))

    # -- coordinates -------------------------------------------------------------------------
    def px(self, v):
        return int(round(v * self.ss))

    def _box(self, box):
        x0, y0, x1, y1 = box
        return [self.px(x0), self.px(y0), self.px(x1) - 1, self.px(y1) - 1]

    def _layer_for(self, pbox, pad=2):
        x0 = max(0, int(pbox[0]) - pad)
        y0 = max(0, int(pbox[1]) - pad)
        x1 = min(self.img.width, int(pbox[2]) + pad + 1)
        y1 = min(self.img.height, int(pbox[3]) + pad + 1)
        if x1 <= x0 or y1 <= y0:
            return None, 0, 0
        return Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0)), x0, y0

    def _commit(self, layer, x0, y0):
        if layer is not None:
            self.img.alpha_composite(layer, dest=(x0, y0))

    # -- filled shapes -----------------------------------------------------------------------
    def _mask(self, pbox, draw_fn):
        layer_box = (pbox[0], pbox[1], pbox[2], pbox[3])
        x0 = max(0, int(layer_box[0]) - 2)
        y0 = max(0, int(layer_box[1]) - 2)
        x1 = min(self.img.width, int(layer_box[2]) + 3)
        y1 = min(self.img.height, int(layer_box[3]) + 3)
        if x1 <= x0 or y1 <= y0:
            return None, 0, 0
        m = Image.new("L", (x1 - x0, y1 - y0), 0)
        draw_fn(ImageDraw.Draw(m), -x0, -y0)
        return m, x0, y0

    def _fill_mask(self, mask, x0, y0, fill, fill_bottom=None, alpha=255):
        if mask is None:
            return
        w, h = mask.size
        if fill_bottom is None:
            c = rgba(fill, alpha)
            solid = Image.new("RGBA", (w, h), c)
        else:
            top = np.array(rgba(fill, alpha), dtype=np.float64)
            bot = np.array(rgba(fill_bottom, alpha), dtype=np.float64)
            # Gradient over the whole canvas height span of the mask box.
            t = (np.arange(h, dtype=np.float64) + 0.5) / h
            rows = top[None, :] + (bot - top)[None, :] * t[:, None]
            arr = np.repeat(np.rint(rows)[:, None, :], w, axis=1).astype(np.uint8)
            solid = Image.fromarray(arr, "RGBA")
        a = np.asarray(solid.getchannel("A"), dtype=np.uint16)
        mk = np.asarray(mask, dtype=np.uint16)
        solid.putalpha(Image.fromarray(((a * mk + 127) // 255).astype(np.uint8), "L"))
        self.img.alpha_composite(solid, dest=(x0, y0))

    def rect(self, box, fill, radius=0, bottom=None, alpha=255):
        pb = self._box(box)
        r = self.px(radius)

        def draw(d, ox, oy):
            b = [pb[0] + ox, pb[1] + oy, pb[2] + ox, pb[3] + oy]
            if r > 0:
                d.rounded_rectangle(b, radius=r, fill=255)
            else:
                d.rectangle(b, fill=255)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, fill, bottom, alpha)

    def ring_rect(self, box, color, width, radius=0, alpha=255):
        """Outline of a (rounded) rectangle, width in points, drawn inside the box."""
        pb = self._box(box)
        r = self.px(radius)
        wpx = max(1, self.px(width))

        def draw(d, ox, oy):
            b = [pb[0] + ox, pb[1] + oy, pb[2] + ox, pb[3] + oy]
            if r > 0:
                d.rounded_rectangle(b, radius=r, outline=255, width=wpx)
            else:
                d.rectangle(b, outline=255, width=wpx)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, color, None, alpha)

    def ellipse(self, box, fill, bottom=None, alpha=255):
        pb = self._box(box)

        def draw(d, ox, oy):
            d.ellipse([pb[0] + ox, pb[1] + oy, pb[2] + ox, pb[3] + oy], fill=255)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, fill, bottom, alpha)

    def ring(self, box, color, width, alpha=255):
        pb = self._box(box)
        wpx = max(1, self.px(width))

        def draw(d, ox, oy):
            d.ellipse([pb[0] + ox, pb[1] + oy, pb[2] + ox, pb[3] + oy], outline=255, width=wpx)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, color, None, alpha)

    def polygon(self, points, fill, bottom=None, alpha=255):
        pts = [(self.px(x), self.px(y)) for x, y in points]
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        pb = [min(xs), min(ys), max(xs), max(ys)]

        def draw(d, ox, oy):
            d.polygon([(x + ox, y + oy) for x, y in pts], fill=255)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, fill, bottom, alpha)

    def line(self, points, color, width, alpha=255, round_caps=True):
        pts = [(self.px(x), self.px(y)) for x, y in points]
        wpx = max(1, self.px(width))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        pb = [min(xs) - wpx, min(ys) - wpx, max(xs) + wpx, max(ys) + wpx]

        def draw(d, ox, oy):
            sp = [(x + ox, y + oy) for x, y in pts]
            d.line(sp, fill=255, width=wpx, joint="curve")
            if round_caps:
                rr = wpx / 2.0
                for x, y in (sp[0], sp[-1]):
                    d.ellipse([x - rr, y - rr, x + rr, y + rr], fill=255)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, color, None, alpha)

    def arc(self, box, start, end, color, width, alpha=255):
        pb = self._box(box)
        wpx = max(1, self.px(width))

        def draw(d, ox, oy):
            d.arc([pb[0] + ox, pb[1] + oy, pb[2] + ox, pb[3] + oy], start, end, fill=255, width=wpx)

        m, x0, y0 = self._mask(pb, draw)
        self._fill_mask(m, x0, y0, color, None, alpha)

    def glow(self, cx, cy, rx, ry, color, alpha=255, power=2, core=0.0):
        """Radial glow: alpha falls from the centre (flat inside `core`) to 0 at the radii."""
        x0 = max(0, self.px(cx - rx))
        y0 = max(0, self.px(cy - ry))
        x1 = min(self.img.width, self.px(cx + rx))
        y1 = min(self.img.height, self.px(cy + ry))
        if x1 <= x0 or y1 <= y0:
            return
        xs = (np.arange(x0, x1, dtype=np.float64) + 0.5) / self.ss
        ys = (np.arange(y0, y1, dtype=np.float64) + 0.5) / self.ss
        dx = (xs[None, :] - cx) / rx
        dy = (ys[:, None] - cy) / ry
        d = np.sqrt(dx * dx + dy * dy)
        t = np.clip((d - core) / max(1e-9, 1.0 - core), 0.0, 1.0)
        f = 1.0 - t
        a = np.ones_like(f)
        for _ in range(power):
            a = a * f
        arr = np.zeros((y1 - y0, x1 - x0, 4), dtype=np.uint8)
        arr[..., 0], arr[..., 1], arr[..., 2] = color[0], color[1], color[2]
        arr[..., 3] = np.rint(a * alpha).astype(np.uint8)
        self.img.alpha_composite(Image.fromarray(arr, "RGBA"), dest=(x0, y0))

    def text(self, x, y, s, size, fill, anchor="mm", stroke=0, stroke_fill=None, bold=True, alpha=255):
        f = font(self.px(size), bold)
        d = ImageDraw.Draw(Image.new("L", (1, 1)))
        sw = self.px(stroke)
        bbox = d.textbbox((self.px(x), self.px(y)), s, font=f, anchor=anchor, stroke_width=sw)
        layer, lx, ly = self._layer_for(bbox, pad=4)
        if layer is None:
            return
        ld = ImageDraw.Draw(layer)
        ld.text(
            (self.px(x) - lx, self.px(y) - ly),
            s,
            font=f,
            anchor=anchor,
            fill=rgba(fill, alpha),
            stroke_width=sw,
            stroke_fill=rgba(stroke_fill, alpha) if stroke_fill else None,
        )
        self._commit(layer, lx, ly)

    # -- whole-image helpers -----------------------------------------------------------------
    def vertical_gradient(self, stops):
        """Fill the whole canvas: stops = [(t, colour)], t from 0 (top) to 1 (bottom)."""
        h, w = self.img.height, self.img.width
        t = (np.arange(h, dtype=np.float64) + 0.5) / h
        out = np.zeros((h, 3), dtype=np.float64)
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            sel = (t >= t0) & (t <= t1)
            u = (t[sel] - t0) / max(1e-9, (t1 - t0))
            for ch in range(3):
                out[sel, ch] = c0[ch] + (c1[ch] - c0[ch]) * u
        arr = np.zeros((h, w, 4), dtype=np.uint8)
        arr[..., :3] = np.rint(out)[:, None, :].astype(np.uint8)
        arr[..., 3] = 255
        self.img = Image.fromarray(arr, "RGBA")

    def opacity(self, factor):
        a = np.asarray(self.img.getchannel("A"), dtype=np.float64) * factor
        self.img.putalpha(Image.fromarray(np.rint(a).astype(np.uint8), "L"))

    def finish(self):
        if self.ss == 1:
            return self.img
        return self.img.reduce(self.ss)


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        ang = (rotation + i * 180.0 / n) * detmath.PI / 180.0
        pts.append((cx + r * detmath.cos(ang), cy + r * detmath.sin(ang)))
    return pts


def regular_points(cx, cy, r, n, rotation=-90.0):
    pts = []
    for i in range(n):
        ang = (rotation + i * 360.0 / n) * detmath.PI / 180.0
        pts.append((cx + r * detmath.cos(ang), cy + r * detmath.sin(ang)))
    return pts


def heart_points(cx, cy, size, steps=48):
    """A heart outline from the classic parametric curve, fitted into a size x size box."""
    pts = []
    for i in range(steps):
        t = detmath.TAU * i / steps
        s = detmath.sin(t)
        x = 16.0 * s * s * s
        y = 13.0 * detmath.cos(t) - 5.0 * detmath.cos(2 * t) - 2.0 * detmath.cos(3 * t) - detmath.cos(4 * t)
        pts.append((cx + x * size / 34.0, cy - (y + 2.5) * size / 34.0))
    return pts
