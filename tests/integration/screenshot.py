"""The host's --screenshot writes a PNG of the design size showing the screen it reached."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HOST = sys.argv[1] if len(sys.argv) > 1 else "build-asan/rhymblast2"


def read_png(path):
    """(width, height, rows of RGB(A) byte strings) for 8-bit RGB or RGBA PNGs."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


class ScreenshotTest(unittest.TestCase):
    def test_a_headless_run_writes_the_screen_it_reached(self):
        with tempfile.TemporaryDirectory() as tmp:
            shot = os.path.join(tmp, "s.png")
            proc = subprocess.run([HOST, "--headless", "--frames", "200", "--screenshot", shot,
                                   "--data", os.path.join(tmp, "data"), "--seed", "2",
                                   "--clock", "2026-12-22T10:00:00"],
                                  capture_output=True, text=True, timeout=300, env={**os.environ, "TZ": "UTC"})
            self.assertEqual(proc.returncode, 0, proc.stderr[-2000:])
            width, height, bpp, rows = read_png(shot)
        # The design area of the default 360 x 720 frame: 720 wide, stretched to the screen's aspect.
        self.assertEqual((width, height), (720, 1440))
        colours = set()
        for y in range(0, height, 37):
            for x in range(0, width, 29):
                colours.add(rows[y][x * bpp:x * bpp + 3])
        self.assertGreater(len(colours), 50, "the picture is blank or nearly one colour")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
