# The egg the creatures hatch from, the slice of bread they eat, and the
# program's own icon.
import math

import creature
import icofile
from raster import Canvas, Ellipse, Polygon, Lit, Nearest

EGG = (104, 34, 20)


def EggIcon():
    """A dark red egg capsule lying diagonally in the top-left 16x16, its
    keel up and the chambers showing as grooves across it."""
    c = Canvas(32, 32)
    a = -math.pi / 4.0   # lies from bottom-left to top-right
    cx, cy = 8.0, 8.0
    length, width = 7.0, 3.4

    def shell(s, t, n):
        return Lit(EGG, n, 0.40, 0.85, 0.6)
    c.Fill([Ellipse(cx, cy, length, width, a, shell, height=2.6)])
    ax, ay = math.cos(a), math.sin(a)
    bx, by = -ay, ax
    # The keel along the upper edge, and the grooves between the chambers.
    k = -2.0
    c.Line([(cx - 4.6 * ax + k * bx, cy - 4.6 * ay + k * by),
            (cx + 4.6 * ax + k * bx, cy + 4.6 * ay + k * by)], creature.PALETTE[7])
    for i in range(-2, 3):
        s = 1.9 * i
        c.Line([(cx + s * ax - 1.2 * bx, cy + s * ay - 1.2 * by),
                (cx + s * ax + 1.9 * bx, cy + s * ay + 1.9 * by)], creature.PALETTE[2])
    return [_Indexed(c, creature.PALETTE)]


BREAD_PALETTE = [
    (0, 0, 0),
    (74, 38, 14),     # 1 crust edge
    (112, 62, 24),    # 2 crust shadow
    (150, 88, 34),    # 3 crust
    (186, 118, 50),   # 4 crust light
    (218, 152, 74),   # 5 crust highlight
    (196, 160, 84),   # 6 crumb pore
    (222, 190, 104),  # 7 crumb shadow
    (240, 212, 124),  # 8 crumb
    (250, 228, 152),  # 9 crumb light
    (255, 242, 190),  # 10 crumb highlight
    (130, 100, 50),   # 11 deep pore
]


def BreadIcon():
    """A square slice of bread, yellow crumb in a brown crust, filling the
    top-left 23x22 pixels (23 wide, 22 high)."""
    c = Canvas(32, 32)

    def slice_shapes(inset, colour):
        # A square slice whose top swells into two gentle lobes.
        pts = []
        w, h = 23.0, 22.0
        top = 5.6
        r = 2.6 - inset * 0.5
        x0, y0, x1, y1 = inset, inset, w - inset, h - inset
        # Bottom edge with round corners, up the right side, over the top
        # lobes, down the left side.
        for i in range(9):
            a = math.pi / 2 * i / 8
            pts.append((x1 - r + r * math.sin(a), y1 - r + r * math.cos(a)))
        for i in range(33):
            t = i / 32.0
            x = x1 - (x1 - x0) * t
            lobe = math.sin(math.pi * t)
            dip = 0.7 * math.sin(2 * math.pi * t) ** 2 * (1 if 0.3 < t < 0.7 else 0)
            y = y0 + top * (1 - lobe ** 0.6) + dip
            pts.append((x, y))
        for i in range(9):
            a = math.pi / 2 * i / 8
            pts.append((x0 + r - r * math.cos(a), y1 - r + r * math.sin(a)))
        return Polygon(pts, colour)

    def crust(x, y):
        # Lit from the top left: lighter there, darker toward the bottom right.
        k = ((x / 23.0) + (y / 22.0)) / 2.0
        if k < 0.3:
            return BREAD_PALETTE[5]
        if k < 0.55:
            return BREAD_PALETTE[4]
        if k < 0.8:
            return BREAD_PALETTE[3]
        return BREAD_PALETTE[2]

    pores = set()
    seed = 7
    for _ in range(24):
        seed = (seed * 1103515245 + 12345) & 0x7fffffff
        px = 4 + (seed >> 8) % 15
        seed = (seed * 1103515245 + 12345) & 0x7fffffff
        py = 5 + (seed >> 8) % 13
        pores.add((px, py))

    def crumb(x, y):
        ix, iy = int(x), int(y)
        if (ix, iy) in pores:
            return BREAD_PALETTE[6]
        if (ix - 1, iy) in pores:
            return BREAD_PALETTE[9]
        k = ((x - 2) / 19.0 + (y - 2) / 18.0) / 2.0
        if k < 0.25:
            return BREAD_PALETTE[10]
        if k < 0.5:
            return BREAD_PALETTE[9]
        if k < 0.85:
            return BREAD_PALETTE[8]
        return BREAD_PALETTE[7]

    c.Fill([slice_shapes(0.0, crust)])
    c.Fill([slice_shapes(2.2, crumb)])
    return [_Indexed(c, BREAD_PALETTE)]


# The program icon's enlargements for larger display scales, (drawn size,
# factor): the large icon of 150 % and the small one of 300 % (48) from the
# 24x24, the large icons of 200 % and 300 % (64, 96) from the 32x32. Larger
# scales take the 96x96 scaled by the system: at 32 bits a pixel, a 128x128
# image would add 66 KB to the program.
APP_ENLARGED = ((24, 2), (32, 2), (32, 3))


def AppIcon():
    """The program icon: a creature walking up and to the right, drawn at
    32x32, 16x16 and 24x24 (the small icon of 150 %, which no whole factor
    makes of the others), smoothed with an alpha channel, and those enlarged
    by whole pixels."""
    drawn = _AppIconDrawn()
    return drawn + [icofile.Enlarged(next(im for im in drawn if im.w == size), n)
                    for size, n in APP_ENLARGED]


def _AppIconDrawn():
    images = []
    for size, scale in ((32, 1.25), (16, creature.YOUNG_SCALE), (24, 0.9375)):
        d = creature.Drawing(size, 1, size / 2.0, size / 2.0, scale, size < 32)
        d.canvas = Canvas(size, size, soft=True)
        creature.Walk(d, 0)
        rows = []
        for y in range(size):
            row = []
            for x in range(size):
                p = d.canvas.px[y][x]
                a = d.canvas.alpha[y][x]
                if p is None or a <= 0.0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(int(round(v)) for v in p) +
                               (int(round(255 * min(1.0, a))),))
            rows.append(row)
        images.append(icofile.Rgba(size, size, rows))
    return images


def _Indexed(canvas, palette):
    rows = [[None if p is None else Nearest(palette, p, skip=(0,)) for p in row]
            for row in canvas.px]
    return icofile.Indexed(canvas.w, canvas.h, palette, rows)
