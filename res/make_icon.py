#!/usr/bin/env python3
"""Draws the viewer's icon: as viewer.ico, or as a PNG of any size.

The picture is the solid the viewer shows, as an edge drawing: the compound
of a cuboctahedron (gold) and an icosidodecahedron (blue), both of
circumradius 1, turned a little so that both frames read, on a dark disc.
Only the near half of the edges is drawn, the nearest brightest.

viewer.ico holds icon group 105's two images, both 32 x 32: one with 16
colours at 4 bits per pixel, one with 256 colours at 8 bits per pixel. The
build embeds the checked-in file; run this again after changing the
picture:

    python3 res/make_icon.py res/viewer.ico

The desktop's icons are drawn by the build, each at its own size, the
picture scaled before it is drawn (never a drawn image resized), with
antialiased edges and disc, in 32-bit RGBA:

    python3 res/make_icon.py --png SIZE OUT.png

Standard library only.
"""

import math
import struct
import sys
import zlib

SIZE = 32
SUBSAMPLES = 8          # per pixel side, for the 256-colour image's coverage
LINE_HALF_WIDTH = 0.55  # pixels
DISC_RADIUS = 15.6      # pixels; outside it the icon is transparent
SOLID_RADIUS = 13.4     # pixels; the circumradius on screen

GOLD = (255, 200, 40)
BLUE = (70, 160, 255)
DISC = (16, 20, 44)


def cuboctahedronVertices():
    s = 1 / math.sqrt(2)
    points = []
    for a in (-s, s):
        for b in (-s, s):
            points += [(a, b, 0.0), (a, 0.0, b), (0.0, a, b)]
    return points


def icosidodecahedronVertices():
    phi = (1 + math.sqrt(5)) / 2
    points = []
    for a in (-phi, phi):
        points += [(a, 0.0, 0.0), (0.0, a, 0.0), (0.0, 0.0, a)]
    for a in (-0.5, 0.5):
        for b in (-phi / 2, phi / 2):
            for c in (-phi * phi / 2, phi * phi / 2):
                points += [(a, b, c), (c, a, b), (b, c, a)]
    return [(x / phi, y / phi, z / phi) for x, y, z in points]


def edges(points):
    """Pairs of vertices at the shortest distance: the edges of a uniform solid."""
    def dist(p, q):
        return math.dist(p, q)
    shortest = min(dist(p, q) for i, p in enumerate(points) for q in points[i + 1:])
    return [(p, q) for i, p in enumerate(points) for q in points[i + 1:]
            if dist(p, q) < shortest * 1.001]


def turn(point):
    """The view: a turn about y, then one about x, so no edge lies end-on."""
    x, y, z = point
    a, b = math.radians(24), math.radians(-18)
    x, z = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
    y, z = y * math.cos(b) - z * math.sin(b), y * math.sin(b) + z * math.cos(b)
    return x, y, z


def screenSegments(size=SIZE):
    """Edges as (x0, y0, x1, y1, depth, colour) on a picture size pixels wide, far ones first;
    depth in [0, 1], 1 nearest."""
    radius = SOLID_RADIUS * (size / SIZE)
    segments = []
    for colour, points in ((GOLD, cuboctahedronVertices()), (BLUE, icosidodecahedronVertices())):
        for p, q in edges(points):
            p, q = turn(p), turn(q)
            if p[2] + q[2] < 0:
                continue    # the far half only clutters so small a picture
            centre = size / 2
            segments.append((centre + p[0] * radius, centre - p[1] * radius,
                             centre + q[0] * radius, centre - q[1] * radius,
                             ((p[2] + q[2]) / 2 + 1) / 2, colour))
    segments.sort(key=lambda s: s[4])
    return segments


def shade(colour, depth):
    k = 0.5 + 0.5 * (2 * depth - 1)
    return tuple(c * k for c in colour)


def distanceToSegment(px, py, s):
    x0, y0, x1, y1 = s[:4]
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)


def render(samples):
    """RGB rows (top row first) and the inside-the-disc mask, samples x samples per pixel."""
    segments = screenSegments()
    rows, inside = [], []
    for row in range(SIZE):
        pixels, mask = [], []
        for col in range(SIZE):
            mask.append(math.hypot(col + 0.5 - SIZE / 2, row + 0.5 - SIZE / 2) <= DISC_RADIUS)
            total = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px = col + (sx + 0.5) / samples
                    py = row + (sy + 0.5) / samples
                    colour = DISC
                    for s in segments:      # far to near: the nearest edge wins
                        if distanceToSegment(px, py, s) <= LINE_HALF_WIDTH:
                            colour = shade(s[5], s[4])
                    total = [t + c for t, c in zip(total, colour)]
            pixels.append(tuple(t / (samples * samples) for t in total))
        rows.append(pixels)
        inside.append(mask)
    return rows, inside


def renderRgba(size, samples=SUBSAMPLES):
    """The picture drawn size x size: rows of RGBA bytes, top row first. Each
    pixel is the mean of samples x samples points, its alpha the share of them
    on the disc. The lines keep their share of the picture at every size."""
    scale = size / SIZE
    half = LINE_HALF_WIDTH * scale
    radius = DISC_RADIUS * scale
    centre = size / 2
    segments = [s + (min(s[0], s[2]) - half, max(s[0], s[2]) + half,
                     min(s[1], s[3]) - half, max(s[1], s[3]) + half) for s in screenSegments(size)]
    step = 1 / samples
    rows = []
    for row in range(size):
        # Only the edges whose box reaches the pixel can touch it.
        rowSegments = [s for s in segments if s[8] <= row + 1 and s[9] >= row]
        dy = max(abs(row - centre), abs(row + 1 - centre))
        line = bytearray()
        for col in range(size):
            near = [s for s in rowSegments if s[6] <= col + 1 and s[7] >= col]
            dx = max(abs(col - centre), abs(col + 1 - centre))
            if not near and math.hypot(dx, dy) <= radius:
                line += bytes(DISC) + b"\xff"
                continue
            total = [0.0, 0.0, 0.0]
            inside = 0
            for sy in range(samples):
                py = row + (sy + 0.5) * step
                for sx in range(samples):
                    px = col + (sx + 0.5) * step
                    if math.hypot(px - centre, py - centre) > radius:
                        continue
                    inside += 1
                    colour = DISC
                    for s in near:      # far to near: the nearest edge wins
                        if distanceToSegment(px, py, s) <= half:
                            colour = shade(s[5], s[4])
                    total[0] += colour[0]
                    total[1] += colour[1]
                    total[2] += colour[2]
            if inside == 0:
                line += b"\0\0\0\0"
            else:
                line += bytes(round(t / inside) for t in total)
                line.append(round(255 * inside / (samples * samples)))
        rows.append(bytes(line))
    return rows


def pngFile(size, rows):
    """A PNG of RGBA rows, with no chunk beyond the image's own: the same picture gives the same bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\0" + line for line in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# The 16 colours of the classic 4-bit display, in their usual order.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette256():
    """A 6 x 6 x 6 colour cube, then 40 greys between its steps."""
    steps = [0, 51, 102, 153, 204, 255]
    cube = [(r, g, b) for r in steps for g in steps for b in steps]
    greys = [(v, v, v) for v in (round(i * 255 / 41) for i in range(1, 41))]
    return cube + greys


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((p - c) ** 2 for p, c in zip(palette[i], colour)))


def iconImage(bits, palette, rows, inside):
    """One image of the file: BITMAPINFOHEADER, colour table, XOR rows, AND mask, bottom row first."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, bits, 0, 0, 0, 0, 0, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    rowBytes = (SIZE * bits + 31) // 32 * 4
    maskBytes = (SIZE + 31) // 32 * 4
    xor, andMask = b"", b""
    for row in reversed(range(SIZE)):
        indices = [nearest(palette, rows[row][col]) if inside[row][col] else 0 for col in range(SIZE)]
        if bits == 4:
            line = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))
        else:
            line = bytes(indices)
        xor += line.ljust(rowBytes, b"\0")
        maskLine = bytearray(maskBytes)
        for col in range(SIZE):
            if not inside[row][col]:
                maskLine[col // 8] |= 0x80 >> (col % 8)
        andMask += bytes(maskLine)
    return header + table + xor + andMask


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--png":
        size = int(sys.argv[2])
        with open(sys.argv[3], "wb") as f:
            f.write(pngFile(size, renderRgba(size)))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else "viewer.ico"
    smooth, inside = render(SUBSAMPLES)
    sharp, _ = render(1)       # 16 colours: no blending, only whole edge pixels
    images = [(4, PALETTE_16, iconImage(4, PALETTE_16, sharp, inside)),
              (8, palette256(), iconImage(8, palette256(), smooth, inside))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for bits, palette, data in images:
        colourCount = len(palette) if len(palette) < 256 else 0   # 0 stands for 256
        entries += struct.pack("<BBBBHHII", SIZE, SIZE, colourCount, 0, 1, bits, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + entries + b"".join(data for _, _, data in images))


if __name__ == "__main__":
    main()
