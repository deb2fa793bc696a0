"""Draws the game's icon at the sizes desktops and browsers ask for, as PNG files.

The picture: the two-lane road running away from the viewer, an obstacle in one lane, an
opponent ahead and the player's runner in front, on a sky-blue tile with rounded corners. Each
shape is a signed distance function in unit coordinates (y down); a pixel's cover is its
distance to the edge in pixels, so every size is drawn sharp at its own resolution, without
scaling one bitmap. The output is byte for byte the same on every run.
"""
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons", "hicolor")
NAME = "lanerush.png"


def _rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


# The colours of the game's own materials, so the icon looks like the race.
SKY_TOP, SKY_BOTTOM = _rgb("#7FD3FA"), _rgb("#2A7BD4")
KERB, LANE, LANE_ALT = _rgb("#F4F4F4"), _rgb("#5B6573"), _rgb("#66707E")
OBSTACLE, OPPONENT, PLAYER, SHORTS = _rgb("#FF6A00"), _rgb("#E8463C"), _rgb("#FFFFFF"), _rgb("#2D3142")


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def convex(points):
    # Points run clockwise on screen (y down); the distance is the farthest edge's, which is
    # exact along the edges and close enough at the corners for an icon.
    edges = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        edges.append((x0, y0, (y1 - y0) / length, -(x1 - x0) / length))

    def d(x, y):
        return max((x - x0) * nx + (y - y0) * ny for x0, y0, nx, ny in edges)
    return d


def road_x(y, offset):
    """x of a point `offset` (-1 left edge, +1 right edge) across the road at height y."""
    t = (y - HORIZON) / (1.0 - HORIZON)
    half = 0.07 + t * (0.46 - 0.07)
    return 0.5 + offset * half


HORIZON = 0.16


def road_band(a, b):
    return convex([(road_x(HORIZON, a), HORIZON), (road_x(HORIZON, b), HORIZON),
                   (road_x(1.1, b), 1.1), (road_x(1.1, a), 1.1)])


def dash(y0, y1):
    w0, w1 = 0.004 + 0.03 * (y0 - HORIZON), 0.004 + 0.03 * (y1 - HORIZON)
    return convex([(0.5 - w0, y0), (0.5 + w0, y0), (0.5 + w1, y1), (0.5 - w1, y1)])


TILE = rounded_box(0.5, 0.5, 0.46, 0.46, 0.19)
# Painted in order, each clipped to the tile.
SHAPES = [
    (road_band(-1.12, 1.12), KERB),
    (road_band(-1.0, 0.0), LANE),
    (road_band(0.0, 1.0), LANE_ALT),
    (dash(0.30, 0.40), KERB),
    (dash(0.52, 0.68), KERB),
    (dash(0.84, 1.04), KERB),
    (rounded_box(road_x(0.47, -0.5), 0.47, 0.075, 0.05, 0.02), OBSTACLE),
    (circle(road_x(0.33, 0.5), 0.31, 0.035), OPPONENT),
    (rounded_box(road_x(0.80, 0.5), 0.82, 0.07, 0.055, 0.03), SHORTS),
    (rounded_box(road_x(0.80, 0.5), 0.74, 0.07, 0.075, 0.05), PLAYER),
    (circle(road_x(0.80, 0.5), 0.62, 0.055), PLAYER),
]


def cover(distance, size):
    return min(1.0, max(0.0, 0.5 - distance * size))


def draw(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        y = (py + 0.5) / size
        sky = tuple(SKY_TOP[i] + (SKY_BOTTOM[i] - SKY_TOP[i]) * y for i in range(3))
        for px in range(size):
            x = (px + 0.5) / size
            tile = TILE(x, y)
            alpha = cover(tile, size)
            colour = sky
            if alpha > 0.0:
                for shape, paint in SHAPES:
                    a = cover(max(shape(x, y), tile), size)
                    if a > 0.0:
                        colour = tuple(c + (p - c) * a for c, p in zip(colour, paint))
            row += bytes([round(c * 255) for c in colour] + [round(alpha * 255)])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_icons():
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(draw(size))


if __name__ == "__main__":
    write_icons()
