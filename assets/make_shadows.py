#!/usr/bin/env python3
"""Generates the two built-in drop-shadow pictures, 100 x 100 RGBA PNGs: black with
alpha, transparent inside, a band along every edge whose alpha rises inwards, and
rounded corners. Usage: make_shadows.py OUTPUT_DIR (writes shadow5.png, shadow10.png)"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_assets import write_png  # noqa: E402

SIDE = 100

# Alpha of each band pixel, outermost first.
BAND5 = [15, 31, 53, 79, 111]
BAND10_TOP_LEFT = [11, 19, 28, 40, 53, 68, 85, 105, 122, 137]
BAND10_BOTTOM_RIGHT = [11, 19, 28, 40, 53, 68, 85, 105, 122, 124]

# Along the first row from a corner of the 5-pixel picture; it also gives the shape of
# every corner's fall towards the corner point.
CORNER_ROW5 = [0, 0, 0, 0, 3, 6, 9, 12, 13, 14, 15]
# Alpha on the diagonal from each corner point inwards.
DIAGONAL5 = [0, 0, 8, 23, 50]
DIAGONAL10 = [0, 0, 1, 5, 11, 19, 31, 49, 69, 91]


def corner_shape(t):
    """0 at the diagonal, 1 where the corner meets the straight edge: the first row of
    the 5-pixel picture, normalised and interpolated."""
    points = [v / CORNER_ROW5[-1] for v in CORNER_ROW5]
    x = t * (len(points) - 1)
    i = min(int(x), len(points) - 2)
    return points[i] + (points[i + 1] - points[i]) * (x - i)


def corner_alpha(along, depth, band, diagonal, reach):
    """A pixel of a corner piece: depth pixels in from one edge (inside the band) and
    along pixels from the corner point on that edge, with along >= depth."""
    if along >= reach - 1:
        return band[depth]
    t = (along - depth) / (reach - 1 - depth)
    if depth == 0:
        t = along / (reach - 1)
    # Cut down, so only the pixel where the corner ends reaches the band's full alpha.
    return int(diagonal[depth] + (band[depth] - diagonal[depth]) * corner_shape(t) + 1e-6)


def shadow_alpha(x, y, top, left, bottom, right, diagonal, reach):
    width = len(top)
    # Distance in from each edge; the nearer horizontal and vertical edges decide.
    dy, vband = (y, top) if y < SIDE // 2 else (SIDE - 1 - y, bottom)
    dx, hband = (x, left) if x < SIDE // 2 else (SIDE - 1 - x, right)
    if dx >= width and dy >= width:
        return 0
    if dx < reach and dy < reach:
        if dy < width and dx >= dy:
            return corner_alpha(dx, dy, vband, diagonal, reach)
        if dx < width and dy > dx:
            return corner_alpha(dy, dx, hband, diagonal, reach)
        return 0
    return vband[dy] if dy < width else hband[dx]


def make_picture(top, left, bottom, right, diagonal, reach):
    """Rows of black RGBA pixels."""
    return [[(0, 0, 0, shadow_alpha(x, y, top, left, bottom, right, diagonal, reach)) for x in range(SIDE)]
            for y in range(SIDE)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "shadow5.png"), make_picture(BAND5, BAND5, BAND5, BAND5, DIAGONAL5, 11))
    write_png(os.path.join(out, "shadow10.png"),
              make_picture(BAND10_TOP_LEFT, BAND10_TOP_LEFT, BAND10_BOTTOM_RIGHT, BAND10_BOTTOM_RIGHT, DIAGONAL10, 19))


if __name__ == "__main__":
    main()
