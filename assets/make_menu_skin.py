#!/usr/bin/env python3
"""Generates the toolkit's menu skin (6560 bytes) that both popup menus of the panel use.
Usage: make_menu_skin.py OUTPUT_FILE

Layout (little-endian):
  0     magic b"LVMSKIN\\0"
  8     u32 version = 1
  12    u32 total size = 6560
  16    8 x u32 ARGB: text, hover fill, hover text, border, separator, shadow, icon tint, spare
  48    64 x u8: shadow alpha by distance outside the menu body (0 = at the edge)
  112   40 x 40 premultiplied BGRA, rows top-down: the hover highlight, drawn nine-sliced
        with an inset of 10 pixels
  6512  48 bytes: the skin's name in ASCII, zero-padded
"""
import math
import struct
import sys

SIZE = 6560
SIDE = 40


def argb(a, r, g, b):
    return (a << 24) | (r << 16) | (g << 8) | b


def highlight():
    """A rounded pill, soft blue, a shade lighter at the top."""
    radius = 7.0
    out = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            cx = min(max(x + 0.5, radius), SIDE - radius)
            cy = min(max(y + 0.5, radius), SIDE - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            cover = max(0.0, min(1.0, radius - d + 0.5))
            t = y / (SIDE - 1)
            r, g, b = 234 - 6 * t, 241 - 5 * t, 255
            a = int(round(255 * cover))
            out += bytes((int(b * a / 255), int(g * a / 255), int(r * a / 255), a))
    return bytes(out)


def main():
    colours = [
        argb(255, 31, 35, 40),     # text
        argb(255, 234, 241, 255),  # hover fill (used when the highlight cannot be drawn)
        argb(255, 29, 78, 216),    # hover text
        argb(255, 218, 222, 228),  # border
        argb(255, 229, 231, 235),  # separator
        argb(255, 15, 23, 42),     # shadow
        argb(255, 100, 116, 139),  # icon tint
        0,
    ]
    ramp = bytes(int(round(44 * math.exp(-3.2 * i / 63))) if i < 63 else 0 for i in range(64))
    data = b"LVMSKIN\0" + struct.pack("<II", 1, SIZE) + struct.pack("<8I", *colours) + ramp + highlight()
    data += b"Lumivane flat menu".ljust(48, b"\0")
    assert len(data) == SIZE, len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
