"""The UI's binary content: the TTF the fonts name, copied from the system's DejaVu package.

Imported by gen_content.py; everything written is committed, and writing again changes nothing
(files are only replaced when their bytes differ).
"""
import os

DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = ["DejaVuSans-Bold.ttf"]


def write_bytes(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def copy_fonts(root):
    for name in FONT_FILES:
        source = os.path.join(DEJAVU_DIR, name)
        if not os.path.exists(source):
            # A machine without fonts-dejavu-core keeps the committed copy.
            if os.path.exists(os.path.join(root, "Fonts", name)):
                continue
            raise FileNotFoundError(source + " (install fonts-dejavu-core)")
        with open(source, "rb") as f:
            write_bytes(root, os.path.join("Fonts", name), f.read())


# ---- sprites -------------------------------------------------------------------------------
# Drawn from signed distances (negative inside), so every edge is anti-aliased by its distance
# to the pixel centre. Colours are sRGB bytes; each sprite is white-on-navy or a fixed colour.

import math  # noqa: E402
import struct  # noqa: E402
import zlib  # noqa: E402

NAVY = (27, 33, 64)
WHITE = (255, 255, 255)
GOLD = (255, 210, 63)
ORANGE = (255, 140, 26)


def png_bytes(width, height, pixels):
    """pixels: a flat list of (r, g, b, a) tuples, rows top down."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no row filter
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_capsule(x, y, ax, ay, bx, by, r):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    h = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * h, py - dy * h) - r


def sd_box(x, y, cx, cy, hw, hh, r=0.0):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def sd_polygon(x, y, pts):
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = 1.0
    j = len(pts) - 1
    for i in range(len(pts)):
        (vix, viy), (vjx, vjy) = pts[i], pts[j]
        ex, ey = vjx - vix, vjy - viy
        wx, wy = x - vix, y - viy
        h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        bx, by = wx - ex * h, wy - ey * h
        d = min(d, bx * bx + by * by)
        c1, c2, c3 = y >= viy, y < vjy, ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def star_points(cx, cy, outer, inner, n, turn=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        a = turn + k * math.pi / n
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


def render(size, layers):
    """layers: (distance function, colour) painted in order; `size` is (w, h)."""
    w, h = size
    pixels = []
    for j in range(h):
        for i in range(w):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for fn, colour in layers:
                c = cover(fn(x, y))
                if c <= 0.0:
                    continue
                # "over" compositing in straight alpha
                na = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / na
                g = (colour[1] * c + g * a * (1 - c)) / na
                b = (colour[2] * c + b * a * (1 - c)) / na
                a = na
            pixels.append((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
    return png_bytes(w, h, pixels)


def outlined(shape, fill, width=7.0, line=NAVY):
    """A shape with an outline of `width` pixels drawn around its edge."""
    return [(lambda x, y: shape(x, y) - width, line), (shape, fill)]


def hand(x, y):
    # A pointing hand seen from the back: index finger up, knuckles of the folded fingers,
    # thumb to the left; a cuff closes the wrist.
    finger = sd_capsule(x, y, 104, 52, 104, 150, 23)
    palm = sd_box(x, y, 126, 186, 54, 48, 28)
    knuckles = min(sd_circle(x, y, 146, 142, 21), sd_circle(x, y, 170, 150, 19), sd_circle(x, y, 190, 162, 17))
    thumb = sd_capsule(x, y, 80, 196, 58, 150, 19)
    return min(finger, palm, knuckles, thumb)


def hand_sprite():
    cuff = lambda x, y: sd_box(x, y, 128, 236, 50, 14, 8)
    return render((256, 256), outlined(hand, WHITE, 9) + outlined(cuff, ORANGE, 7))


def ring_sprite():
    return render((128, 128), [(lambda x, y: abs(sd_circle(x, y, 64, 64, 52)) - 6, WHITE)])


def arrow_sprite(direction):
    def shape(x, y):
        if direction < 0:
            x = 128 - x
        shaft = sd_box(x, y, 50, 64, 30, 14, 6)
        head = sd_polygon(x, y, [(70, 26), (114, 64), (70, 102)])
        return min(shaft, head - 4)

    return render((128, 128), outlined(shape, WHITE, 7))


def gear_sprite():
    def shape(x, y):
        d = sd_circle(x, y, 64, 64, 40)
        for k in range(8):
            a = k * math.pi / 4
            # The point in the frame of tooth k, which stands along the +x axis.
            dx, dy = x - 64, y - 64
            tx, ty = dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)
            d = min(d, sd_box(tx, ty, 46, 0, 12, 9, 3))
        return max(d, -sd_circle(x, y, 64, 64, 16))

    return render((128, 128), outlined(shape, WHITE, 6))


def crown_sprite():
    pts = [(28, 140), (228, 140), (240, 52), (180, 100), (128, 34), (76, 100), (16, 52)]
    base = lambda x, y: min(sd_polygon(x, y, pts) - 4, sd_box(x, y, 128, 146, 100, 12, 6))
    jewels = lambda x, y: min(sd_circle(x, y, 16, 46, 13), sd_circle(x, y, 128, 28, 14), sd_circle(x, y, 240, 46, 13))
    gems = lambda x, y: min(sd_circle(x, y, 88, 122, 9), sd_circle(x, y, 128, 118, 10), sd_circle(x, y, 168, 122, 9))
    return render((256, 176), outlined(lambda x, y: min(base(x, y), jewels(x, y)), GOLD, 8)
                  + [(gems, (232, 70, 60))])


def retry_sprite():
    def arc(x, y):
        ring = abs(sd_circle(x, y, 64, 68, 36)) - 10
        # Open at the top right; the head sits at the top end and points clockwise.
        ang = math.atan2(y - 68, x - 64)
        return max(ring, -(abs(ang + 0.87) - 0.72) * 36)

    head = lambda x, y: sd_polygon(x, y, [(56, 6), (94, 32), (56, 58)]) - 2
    return render((128, 128), outlined(lambda x, y: min(arc(x, y), head(x, y)), WHITE, 6))


def cone_sprite():
    body = lambda x, y: sd_polygon(x, y, [(64, 12), (96, 104), (32, 104)]) - 3
    base = lambda x, y: sd_box(x, y, 64, 108, 50, 10, 5)
    stripe = lambda x, y: max(body(x, y) + 6, sd_box(x, y, 64, 66, 60, 9))
    return render((128, 128), outlined(lambda x, y: min(body(x, y), base(x, y)), ORANGE, 6) + [(stripe, WHITE)])


def burst_sprite():
    pts = star_points(64, 64, 58, 30, 9)
    return render((128, 128), outlined(lambda x, y: sd_polygon(x, y, pts), GOLD, 6))


def star_sprite():
    pts = star_points(64, 68, 58, 25, 5)
    return render((128, 128), outlined(lambda x, y: sd_polygon(x, y, pts) - 2, GOLD, 7))


def glow_sprite():
    w = 128
    pixels = []
    for j in range(w):
        for i in range(w):
            r = math.hypot(i + 0.5 - 64, j + 0.5 - 64) / 64
            a = max(0.0, 1.0 - r) ** 2
            pixels.append((255, 255, 255, int(round(a * 255))))
    return png_bytes(w, w, pixels)


def fade_sprite(upwards=False):
    # Opaque at the top (or bottom), clear at the other end: a band that darkens behind text.
    h = 128
    pixels = []
    for j in range(h):
        t = (j + 0.5) / h
        if upwards:
            t = 1.0 - t
        a = (1.0 - t) ** 1.6
        pixels.append((255, 255, 255, int(round(a * 255))))
    return png_bytes(1, h, pixels)


def edge_sprite():
    # Clear in the middle, brightening towards every edge: stretched over the whole screen it
    # lights the border and leaves the runner and the road in the middle untouched.
    w = 128
    band = 0.16
    pixels = []
    for j in range(w):
        for i in range(w):
            u, v = (i + 0.5) / w, (j + 0.5) / w
            inside = min(u, 1.0 - u, v, 1.0 - v) / band
            a = max(0.0, 1.0 - inside) ** 2
            pixels.append((255, 255, 255, int(round(a * 255))))
    return png_bytes(w, w, pixels)


SPRITES = {
    "hand": hand_sprite,
    "ring": ring_sprite,
    "arrow_right": lambda: arrow_sprite(1),
    "arrow_left": lambda: arrow_sprite(-1),
    "gear": gear_sprite,
    "crown": crown_sprite,
    "retry": retry_sprite,
    "cone": cone_sprite,
    "burst": burst_sprite,
    "star": star_sprite,
    "glow": glow_sprite,
    "fade": fade_sprite,
    "fade_up": lambda: fade_sprite(True),
    "edge": edge_sprite,
}


def write_sprites(root):
    for name, draw in SPRITES.items():
        write_bytes(root, os.path.join("Sprites", name + ".png"), draw())
