#!/usr/bin/env python3
"""Draws the program icon and writes it as a Windows .ico file.

Usage: make_icon.py OUTPUT.ico
       make_icon.py OUTPUT.png   (the 256-pixel image alone, the window icon on Linux)

The icon is a blue rounded square with two white chevrons pointing at each other (a picture is
squeezed). Every size is drawn on its own from the same shapes, with one-pixel anti-aliased
edges, as 32-bit BGRA: the 256-pixel image as PNG, the others as bitmaps, as Windows expects.
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

TOP_COLOUR = (0x4C, 0x8D, 0xF6)
BOTTOM_COLOUR = (0x1D, 0x4E, 0xD8)
GLYPH_COLOUR = (0xFF, 0xFF, 0xFF)

# Shapes in unit coordinates (0..1, y downwards).
CORNER_RADIUS = 0.22
STROKE_HALF_WIDTH = 0.055
CHEVRONS = (
    ((0.28, 0.20), (0.50, 0.40), (0.72, 0.20)),
    ((0.28, 0.80), (0.50, 0.60), (0.72, 0.80)),
)


def rounded_square_distance(x, y):
    """Signed distance to the rounded square filling the unit square (negative inside)."""
    qx = abs(x - 0.5) - (0.5 - CORNER_RADIUS)
    qy = abs(y - 0.5) - (0.5 - CORNER_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER_RADIUS


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def glyph_distance(x, y):
    best = math.inf
    for points in CHEVRONS:
        for a, b in zip(points, points[1:]):
            best = min(best, segment_distance(x, y, a, b))
    return best - STROKE_HALF_WIDTH


def coverage(distance, size):
    """Area of the pixel inside a shape, from the signed distance at its centre."""
    return min(max(0.5 - distance * size, 0.0), 1.0)


def draw(size):
    """Returns the image as rows of (r, g, b, a) tuples, top row first."""
    rows = []
    for py in range(size):
        y = (py + 0.5) / size
        row = []
        for px in range(size):
            x = (px + 0.5) / size
            body = coverage(rounded_square_distance(x, y), size)
            glyph = coverage(glyph_distance(x, y), size)
            colour = [
                round(top + (bottom - top) * y) for top, bottom in zip(TOP_COLOUR, BOTTOM_COLOUR)
            ]
            colour = [round(c + (g - c) * glyph) for c, g in zip(colour, GLYPH_COLOUR)]
            row.append((*colour, round(255 * body)))
        rows.append(row)
    return rows


def bitmap_entry(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # transparency comes from the alpha channel
    return header + bytes(pixels) + mask


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_entry(size, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter type: none
        for pixel in row:
            raw += bytes(pixel)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
        + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico|OUTPUT.png")
    if sys.argv[1].endswith(".png"):
        with open(sys.argv[1], "wb") as out:
            out.write(png_entry(256, draw(256)))
        return
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append(png_entry(size, rows) if size >= 256 else bitmap_entry(size, rows))
    offset = 6 + 16 * len(SIZES)
    directory = struct.pack("<HHH", 0, 1, len(SIZES))
    for size, data in zip(SIZES, images):
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + b"".join(images))


if __name__ == "__main__":
    main()
