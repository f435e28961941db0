#!/usr/bin/env python3
"""Generates the splash animation: a GIF89a of 800 x 800 pixels, 114 frames of 40 ms,
looping forever. On black: a white cross, then a ring that fills while a percentage
counts up, ending on a blue tick inside a circle. Every frame after the first holds only
the rectangle that changed, over a 32-colour palette, so the file stays small.
Usage: make_splash.py OUTPUT_FILE [EVERY]"""
import math
import struct
import sys

SIZE = 800
FRAMES = 114
DELAY_CS = 4
CENTRE = SIZE / 2

CROSS_FRAMES = range(0, 24)       # the cross grows, then shrinks away
FILL_FRAMES = range(24, 100)      # the ring fills, 0 % to 100 %
TICK_FRAMES = range(100, FRAMES)  # the ring turns blue and the tick draws itself

RING_OUTER = 230.0
RING_INNER = 200.0

# Palette: 0 black, 1-15 greys up to white, 16-31 black to blue.
GREY = 0
BLUE = 16
LEVELS = 16
BLUE_RGB = (30, 144, 255)


def palette():
    colours = []
    for i in range(LEVELS):
        v = round(255 * i / (LEVELS - 1))
        colours.append((v, v, v))
    for i in range(LEVELS):
        colours.append(tuple(round(c * i / (LEVELS - 1)) for c in BLUE_RGB))
    return b"".join(struct.pack("BBB", *c) for c in colours)


class Canvas:
    def __init__(self):
        self.pixels = bytearray(SIZE * SIZE)
        self.dirty = None

    def touch(self, x0, y0, x1, y1):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(SIZE, int(math.ceil(x1))), min(SIZE, int(math.ceil(y1)))
        if x0 >= x1 or y0 >= y1:
            return None
        if self.dirty is None:
            self.dirty = [x0, y0, x1, y1]
        else:
            d = self.dirty
            self.dirty = [min(d[0], x0), min(d[1], y0), max(d[2], x1), max(d[3], y1)]
        return x0, y0, x1, y1

    def fill(self, x0, y0, x1, y1, index):
        box = self.touch(x0, y0, x1, y1)
        if not box:
            return
        x0, y0, x1, y1 = box
        row = bytes([index]) * (x1 - x0)
        for y in range(y0, y1):
            self.pixels[y * SIZE + x0:y * SIZE + x1] = row

    def shade(self, box, coverage, ramp):
        """Paints ramp colours by coverage(x + 0.5, y + 0.5) in 0..1 over the box; pixels
        with no coverage are left alone."""
        box = self.touch(*box)
        if not box:
            return
        x0, y0, x1, y1 = box
        top = LEVELS - 1
        for y in range(y0, y1):
            base = y * SIZE
            for x in range(x0, x1):
                c = coverage(x + 0.5, y + 0.5)
                if c > 0:
                    self.pixels[base + x] = ramp + min(top, int(c * top + 0.5))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw_stroke(canvas, ax, ay, bx, by, half_width, ramp):
    pad = half_width + 1
    box = (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad)
    canvas.shade(box, lambda x, y: clamp01(half_width + 0.5 - segment_distance(x, y, ax, ay, bx, by)), ramp)


def draw_cross(canvas, frame):
    # Clear the cross's square, then draw both bars at this frame's length.
    reach = 180
    canvas.fill(CENTRE - reach - 20, CENTRE - reach - 20, CENTRE + reach + 20, CENTRE + reach + 20, 0)
    grow = (frame + 1) / 14 if frame < 14 else (len(CROSS_FRAMES) - frame) / 10
    arm = reach * clamp01(grow)
    if arm < 2:
        return
    draw_stroke(canvas, CENTRE - arm, CENTRE, CENTRE + arm, CENTRE, 12, GREY)
    draw_stroke(canvas, CENTRE, CENTRE - arm, CENTRE, CENTRE + arm, 12, GREY)


def ring_angle(x, y):
    """Clockwise from the top, 0 to 2 pi."""
    return (math.atan2(x - CENTRE, CENTRE - y)) % (2 * math.pi)


def ring_coverage(x, y):
    d = math.hypot(x - CENTRE, y - CENTRE)
    return min(clamp01(RING_OUTER + 0.5 - d), clamp01(d - RING_INNER + 0.5))


def draw_ring(canvas, level, ramp, start=0.0, end=2 * math.pi):
    """The part of the ring from angle start to end."""
    points = [(CENTRE + r * math.sin(a), CENTRE - r * math.cos(a))
              for r in (RING_INNER - 1, RING_OUTER + 1)
              for a in [start + (end - start) * k / 16 for k in range(17)]]
    box = (min(p[0] for p in points) - 1, min(p[1] for p in points) - 1,
           max(p[0] for p in points) + 1, max(p[1] for p in points) + 1)
    whole = end - start >= 2 * math.pi - 1e-9

    def coverage(x, y):
        c = ring_coverage(x, y)
        if c <= 0 or whole:
            return c * level
        a = ring_angle(x, y)
        return c * level if start <= a < end else 0

    canvas.shade(box, coverage, ramp)


# Seven-segment digits: segments a b c d e f g.
DIGIT_SEGMENTS = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]
DIGIT_W, DIGIT_H, STROKE = 44, 80, 9


def draw_digit(canvas, left, top, digit):
    w, h, s = DIGIT_W, DIGIT_H, STROKE
    mid = top + h // 2
    bars = {
        "a": (left, top, left + w, top + s), "d": (left, top + h - s, left + w, top + h),
        "g": (left, mid - s // 2, left + w, mid + s - s // 2),
        "f": (left, top, left + s, mid), "b": (left + w - s, top, left + w, mid),
        "e": (left, mid, left + s, top + h), "c": (left + w - s, mid, left + w, top + h),
    }
    for segment in DIGIT_SEGMENTS[digit]:
        canvas.fill(*bars[segment], GREY + LEVELS - 1)


def draw_percent_sign(canvas, left, top):
    w, h = DIGIT_W, DIGIT_H
    canvas.fill(left, top, left + 14, top + 14, GREY + LEVELS - 1)
    canvas.fill(left + w - 14, top + h - 14, left + w, top + h, GREY + LEVELS - 1)
    draw_stroke(canvas, left + w - 4, top + 4, left + 4, top + h - 4, 4, GREY)


TEXT_BOX = (CENTRE - 130, CENTRE - DIGIT_H / 2, CENTRE + 130, CENTRE + DIGIT_H / 2)


def draw_percentage(canvas, percent):
    canvas.fill(*TEXT_BOX, 0)
    text = str(percent)
    gap = 12
    width = len(text) * (DIGIT_W + gap) + DIGIT_W
    left = int(CENTRE - width / 2)
    top = int(TEXT_BOX[1])
    for ch in text:
        draw_digit(canvas, left, top, int(ch))
        left += DIGIT_W + gap
    draw_percent_sign(canvas, left, top)


TICK = [(CENTRE - 95, CENTRE + 5), (CENTRE - 25, CENTRE + 75), (CENTRE + 105, CENTRE - 70)]


def draw_tick(canvas, amount):
    """The tick drawn up to amount (0..1) of its length."""
    (ax, ay), (bx, by), (cx, cy) = TICK
    first = math.hypot(bx - ax, by - ay)
    second = math.hypot(cx - bx, cy - by)
    length = (first + second) * amount
    if length <= 0:
        return
    t = min(1.0, length / first)
    draw_stroke(canvas, ax, ay, ax + (bx - ax) * t, ay + (by - ay) * t, 14, BLUE)
    if length > first:
        t = (length - first) / second
        draw_stroke(canvas, bx, by, bx + (cx - bx) * t, by + (cy - by) * t, 14, BLUE)


def draw_frame(canvas, frame):
    if frame in CROSS_FRAMES:
        draw_cross(canvas, frame)
        return
    if frame in FILL_FRAMES:
        step = frame - FILL_FRAMES.start
        if step == 0:
            draw_cross(canvas, len(CROSS_FRAMES))  # clears the cross
            draw_ring(canvas, 0.25, GREY)           # the empty track
        total = len(FILL_FRAMES) - 1
        start = 2 * math.pi * (step - 1) / total if step else 0.0
        end = 2 * math.pi * step / total
        if end > start:
            draw_ring(canvas, 1.0, GREY, start, end)
        draw_percentage(canvas, round(100 * step / total))
        return
    step = frame - TICK_FRAMES.start
    if step == 0:
        canvas.fill(*TEXT_BOX, 0)
        draw_ring(canvas, 1.0, BLUE)
    draw_tick(canvas, (step + 1) / len(TICK_FRAMES))


def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = indices[0]
    for value in indices[1:]:
        key = (prefix << 8) | value
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            if next_code == (1 << width) and width < 12:
                width += 1
            next_code += 1
        else:
            emit(clear, width)
            table.clear()
            width = min_code_size + 1
            next_code = end + 1
        prefix = value
    emit(prefix, width)
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def frame_block(canvas, box):
    x0, y0, x1, y1 = box
    rows = bytearray()
    for y in range(y0, y1):
        rows += canvas.pixels[y * SIZE + x0:y * SIZE + x1]
    control = b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, DELAY_CS, 0, 0)  # keep the frame in place
    descriptor = b"\x2C" + struct.pack("<HHHHB", x0, y0, x1 - x0, y1 - y0, 0)
    return control + descriptor + b"\x05" + sub_blocks(lzw_encode(bytes(rows), 5))


def main():
    canvas = Canvas()
    header = b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0xF4, 0, 0) + palette()
    loop = b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\0"
    # A test build's splash keeps only every EVERY-th frame and the last one.
    every = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    blocks = []
    canvas.dirty = None
    for frame in range(FRAMES):
        draw_frame(canvas, frame)
        if frame % every and frame != FRAMES - 1:
            continue  # what changed goes into the next frame written
        box = (0, 0, SIZE, SIZE) if frame == 0 else tuple(canvas.dirty or (0, 0, 1, 1))
        blocks.append(frame_block(canvas, box))
        canvas.dirty = None
    with open(sys.argv[1], "wb") as f:
        f.write(header + loop + b"".join(blocks) + b"\x3B")


if __name__ == "__main__":
    main()
