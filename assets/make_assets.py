#!/usr/bin/env python3
"""Generates the program's built-in pictures from code: the program icon (64 x 64 and
every size Windows asks for at 100 % to 200 % display scaling, each drawn at its size)
and the check mark, drawn at 16 x 16 at 100 %, from a 64 x 64 master so that it stays
sharp when drawn larger. Usage: make_assets.py OUTPUT_DIR"""
import math
import os
import struct
import sys
import zlib


def lerp(a, b, t):
    return a + (b - a) * t


def icon_pixels(size=64):
    """A rounded square with a blue-violet gradient and a white play-wave mark."""
    px = []
    r = size * 0.22
    for y in range(size):
        row = []
        for x in range(size):
            cx = min(max(x + 0.5, r), size - r)
            cy = min(max(y + 0.5, r), size - r)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            cover = max(0.0, min(1.0, r - d + 0.5)) if d > r - 1 else 1.0
            t = (x + y) / (2 * size)
            red, green, blue = lerp(40, 120, t), lerp(120, 60, t), lerp(230, 200, t)
            # a wave across the middle
            wave = size * 0.5 + math.sin((x / size) * math.pi * 2) * size * 0.14
            dist = abs(y + 0.5 - wave)
            w = max(0.0, min(1.0, size * 0.07 - dist))
            red, green, blue = lerp(red, 255, w), lerp(green, 255, w), lerp(blue, 255, w)
            row.append((int(red), int(green), int(blue), int(255 * cover)))
        px.append(row)
    return px


# 64 x 64 first: a reader that takes one picture of the file takes that one.
ICON_SIZES = (64, 16, 20, 24, 32, 40, 48, 128)


def icon_image(px):
    size = len(px)
    xor = b"".join(struct.pack("BBBB", b, g, r, a) for row in reversed(px) for (r, g, b, a) in row)
    and_row = ((size + 31) // 32) * 4
    mask = b"\0" * (and_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def write_ico(path, pictures):
    images = [icon_image(px) for px in pictures]
    offset = 6 + 16 * len(images)
    entries = b""
    for px, image in zip(pictures, images):
        size = len(px) % 256
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + b"".join(images))


def write_png(path, px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def checkmark_pixels(size=64):
    """A grey-blue tick on a transparent ground, designed on a 16 x 16 grid."""
    px = []
    k = size / 16
    for y in range(size):
        row = []
        for x in range(size):
            p = ((x + 0.5) / k, (y + 0.5) / k)
            d = min(segment_distance(*p, 3, 8.5, 6.5, 12), segment_distance(*p, 6.5, 12, 13, 4))
            a = max(0.0, min(1.0, (1.6 - d) * k + 0.5))
            row.append((88, 110, 140, int(255 * a)))
        px.append(row)
    return px


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "program.ico"), [icon_pixels(size) for size in ICON_SIZES])
    write_png(os.path.join(out, "checkmark.png"), checkmark_pixels())


if __name__ == "__main__":
    main()
