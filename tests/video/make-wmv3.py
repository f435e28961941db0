#!/usr/bin/env python3
"""Writes a WMV3 (VC-1 Simple Profile) clip of colour bars as a VC-1 test bitstream (.rcv).

No encoder for WMV3 exists in Debian, so the bitstream is written here: every frame is an
intra frame whose blocks carry only their DC value, which is enough for flat vertical bars
(each 16-pixel column of macroblocks takes the colour of the bar under its centre).
Usage: make-wmv3.py out.rcv [frames]
"""
import struct
import sys

WIDTH, HEIGHT, FPS = 320, 240, 25
PQINDEX = 9  # implicit quantizer: PQUANT 6, DC scale 9 for luma and chroma
DC_SCALE = 9
DC_DEFAULT = 114  # the predictor outside the picture: 1024 / DC_SCALE, rounded
# SMPTE bars at 75 %, as the other clips show them.
BARS = [(191, 191, 191), (191, 191, 0), (0, 191, 191), (0, 191, 0), (191, 0, 191), (191, 0, 0), (0, 0, 191)]

# (code, length) of the few variable-length codes used.
CBPCY_NONE = (0x1, 1)
DC_LUMA_ZERO, DC_LUMA_ESCAPE = (0x1, 1), (0x6078F, 24)
DC_CHROMA_ZERO, DC_CHROMA_ESCAPE = (0x0, 2), (0x60888F, 23)


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, length):
        self.bits += [(value >> (length - 1 - i)) & 1 for i in range(length)]

    def code(self, pair):
        self.put(*pair)

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 32)  # the decoder reads 32 bits at a time
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def yuv(rgb):
    r, g, b = rgb  # BT.601, limited range
    y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255
    u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255
    v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255
    return y, u, v


def dc_level(sample):
    # A DC-only intra block of quantized DC d shows d * DC_SCALE * 9 / 64 in every pixel
    # (the gain of the fast transform's DC path).
    return max(1, min(255, round(sample * 64 / (DC_SCALE * 9))))


def sequence_header():
    bits = Bits()
    for value, length in [(0, 2),  # Simple Profile
                          (0, 1), (0, 1),  # no old interlace, no sprite
                          (0, 3), (0, 5),  # frame rate and bit rate post-processing hints
                          (0, 1),  # no loop filter
                          (0, 1), (0, 1),  # reserved, no multiple resolutions
                          (1, 1),  # fast transform
                          (1, 1),  # fast chroma motion (required in Simple Profile)
                          (0, 1), (0, 2), (0, 1),  # no extended motion, no DQUANT, no variable transform
                          (0, 1), (0, 1), (0, 1), (0, 1),  # reserved, no overlap, no sync markers, no range
                          (0, 3),  # no B frames
                          (0, 2),  # implicit quantizer
                          (0, 1),  # no frame interpolation flag
                          (1, 1)]:  # reserved, set in current streams
        bits.put(value, length)
    return bits.bytes()[:4]


def intra_frame():
    columns = WIDTH // 16
    rows = HEIGHT // 16
    bar_of_column = [min(len(BARS) - 1, (c * 16 + 8) * len(BARS) // WIDTH) for c in range(columns)]
    levels = [[dc_level(s) for s in yuv(BARS[b])] for b in bar_of_column]
    # DC values per plane on its block grid, with a border of the outside predictor.
    luma = [[None] * (columns * 2) for _ in range(rows * 2)]
    chroma = [[[None] * columns for _ in range(rows)] for _ in range(2)]

    def predict(grid, row, col):
        def at(r, c):
            return DC_DEFAULT if r < 0 or c < 0 else grid[r][c]
        a, b, c = at(row - 1, col), at(row - 1, col - 1), at(row, col - 1)
        return c if abs(a - b) <= abs(b - c) else a

    bits = Bits()
    bits.put(0, 2)  # frame count
    bits.put(0, 1)  # intra
    bits.put(0, 7)  # buffer fullness
    bits.put(PQINDEX, 5)
    bits.put(0, 1)  # AC table for chroma
    bits.put(0, 1)  # AC table for luma
    bits.put(0, 1)  # DC tables 0

    def dc(difference, zero, escape):
        if difference == 0:
            bits.code(zero)
            return
        bits.code(escape)
        bits.put(abs(difference), 8)
        bits.put(1 if difference < 0 else 0, 1)

    for row in range(rows):
        for col in range(columns):
            bits.code(CBPCY_NONE)
            bits.put(0, 1)  # no AC prediction
            y, u, v = levels[col]
            for r, c in [(2 * row, 2 * col), (2 * row, 2 * col + 1), (2 * row + 1, 2 * col), (2 * row + 1, 2 * col + 1)]:
                dc(y - predict(luma, r, c), DC_LUMA_ZERO, DC_LUMA_ESCAPE)
                luma[r][c] = y
            for plane, value in zip(chroma, (u, v)):
                dc(value - predict(plane, row, col), DC_CHROMA_ZERO, DC_CHROMA_ESCAPE)
                plane[row][col] = value
    return bits.bytes()


def main():
    path = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 75
    frame = intra_frame()
    with open(path, "wb") as out:
        out.write(struct.pack("<I", frames | 0xC5 << 24))
        out.write(struct.pack("<I", 4) + sequence_header())
        out.write(struct.pack("<III", HEIGHT, WIDTH, 0xC))
        out.write(bytes(8))  # level, buffer size and rate: unused
        out.write(struct.pack("<I", FPS))
        for _ in range(frames):
            out.write(struct.pack("<I", len(frame) | 0x80 << 24) + struct.pack("<I", 0) + frame)


if __name__ == "__main__":
    main()
