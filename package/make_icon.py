#!/usr/bin/env python3
"""Writes the package icon, a 256 x 256 PNG: a ring of loudspeakers (dots)
around a listener, the triangles of a layout between them, on a dark
ground.

  make_icon.py FILE.png
"""
import math
import struct
import sys
import zlib

SIZE = 256


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(row) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def segment_distance(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def main():
    c = SIZE / 2
    ring = [(c + 92 * math.sin(2 * math.pi * k / 8), c - 92 * math.cos(2 * math.pi * k / 8)) for k in range(8)]
    inner = [(c + 44 * math.sin(2 * math.pi * (k + 0.5) / 4), c - 44 * math.cos(2 * math.pi * (k + 0.5) / 4))
             for k in range(4)]
    edges = [(ring[k], ring[(k + 1) % 8]) for k in range(8)]
    edges += [(inner[k // 2], ring[k]) for k in range(8)] + [(inner[k // 2], ring[(k + 1) % 8]) for k in range(8)]
    edges += [(inner[k], inner[(k + 1) % 4]) for k in range(4)]
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            colour = (27, 58, 102)
            if any(segment_distance(px, py, a, b) < 1.6 for a, b in edges):
                colour = (123, 159, 249)
            if any(math.hypot(px - sx, py - sy) < 11 for sx, sy in ring + inner):
                colour = (251, 238, 230)
            if math.hypot(px - c, py - c) < 7:
                colour = (242, 203, 183)
            row += colour
        pixels.append(row)
    with open(sys.argv[1], "wb") as f:
        f.write(png(pixels))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py FILE.png")
    main()
