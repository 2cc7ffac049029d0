# The four cursors: the spray can, the can spraying, the slipper and the
# hand. Each is drawn at 32x32 with a black border so that it shows on any
# desktop, and enlarged by whole pixels for the cursor sizes of larger
# display scales; the hot spot is where the click acts: the can's nozzle,
# the slipper's sole under the toes, the tip of the pointing finger.
import math

import icofile
from raster import Canvas, Polygon, Ellipse, Capsule, Lit, Nearest

PALETTE = [
    (0, 0, 0),
    (255, 255, 255),  # 1 white
    (192, 192, 192),  # 2 light grey
    (128, 128, 128),  # 3 grey
    (64, 64, 64),     # 4 dark grey
    (236, 196, 40),   # 5 can yellow
    (188, 140, 20),   # 6 can yellow, shaded
    (255, 232, 130),  # 7 can yellow, lit
    (200, 32, 24),    # 8 red band
    (120, 16, 12),    # 9 red, shaded
    (206, 224, 240),  # 10 spray
    (140, 170, 200),  # 11 spray, shaded
    (56, 76, 150),    # 12 blue slipper
    (100, 124, 200),  # 13 blue, lit
    (222, 200, 160),  # 14 insole
    (120, 84, 52),    # 15 sole brown
]


class Frame:
    """Local coordinates (u across, w along) turned so that w points along
    the angle (radians, 0 up, clockwise) about origin (x, y)."""

    def __init__(self, x, y, angle):
        self.x, self.y = x, y
        self.wx, self.wy = math.sin(angle), -math.cos(angle)
        self.ux, self.uy = math.cos(angle), math.sin(angle)

    def At(self, u, w):
        return (self.x + u * self.ux + w * self.wx, self.y + u * self.uy + w * self.wy)

    def Local(self, x, y):
        dx, dy = x - self.x, y - self.y
        return dx * self.ux + dy * self.uy, dx * self.wx + dy * self.wy

    def Rect(self, u0, w0, u1, w1, colour):
        return Polygon([self.At(u0, w0), self.At(u1, w0), self.At(u1, w1),
                        self.At(u0, w1)], colour)


def Metal(frame, radius, base, band=None, shine=0.5):
    """Colour of a cylinder along w: lit by where across it a point lies."""
    def colour(x, y):
        u, w = frame.Local(x, y)
        s = max(-0.99, min(0.99, u / radius))
        n = (frame.ux * s, frame.uy * s, math.sqrt(1 - s * s))
        c = base
        if band and band[0] <= w <= band[1]:
            c = band[2]
        return Lit(c, n, 0.5, 0.7, shine, 10.0, (255, 255, 255))
    return colour


NOZZLE = (11, 9)
CAN = Frame(15.0, 10.6, math.radians(30))


def _Can(c):
    f = CAN
    body = Metal(f, 4.6, (236, 190, 36), (-13.5, -8.5, (200, 34, 24)), 0.3)
    c.Fill([
        f.Rect(-4.6, -20.0, 4.6, -4.0, body),
        Ellipse(*f.At(0, -4.0), 4.6, 2.0, math.radians(30), (200, 200, 200)),
        f.Rect(-1.8, -3.6, 1.8, -1.0, Metal(f, 1.8, (190, 190, 190))),
        f.Rect(-2.4, -1.2, 2.4, 1.8, Metal(f, 2.4, (240, 240, 240))),
        f.Rect(-4.6, -0.4, -2.0, 1.2, (150, 150, 150)),
    ])


def _Finish(c, hotspot, outline=True):
    if outline:
        c.Outline((0, 0, 0))
    rows = [[None if p is None else Nearest(PALETTE, p, skip=(0,)) for p in row]
            for row in c.px]
    # Black is colour 0, as transparent pixels are; the mask tells them apart.
    for y, row in enumerate(c.px):
        for x, p in enumerate(row):
            if p == (0, 0, 0):
                rows[y][x] = 0
    return Enlargements(icofile.Indexed(32, 32, PALETTE, rows), hotspot)


# The whole-pixel factors of a cursor: 32x32 at 100 % and 125 %, then 64,
# 96 and 128 for the cursor sizes of 150 % and up, each pixel an N x N block.
FACTORS = (1, 2, 3, 4)


def Enlargements(image, hotspot):
    """The cursor at every factor, its hot spot in the middle of the block
    that its pixel became, so that it stays on the artwork."""
    x, y = hotspot
    return ([icofile.Enlarged(image, n) for n in FACTORS],
            [(n * x + n // 2, n * y + n // 2) for n in FACTORS])


def Spray():
    c = Canvas(32, 32)
    _Can(c)
    c.Plot(NOZZLE[0], NOZZLE[1], (64, 64, 64))
    return _Finish(c, NOZZLE)


def Spraying():
    c = Canvas(32, 32)
    _Can(c)
    c.Plot(NOZZLE[0], NOZZLE[1], (64, 64, 64))
    c.Outline((0, 0, 0))
    # The mist widens away from the nozzle; a grey border, not a black one,
    # keeps it light.
    mist = Canvas(32, 32)
    puffs = [Ellipse(x, y, r, r, 0.0, lambda s, t, n: Lit((214, 230, 246), n, 0.62, 0.45))
             for x, y, r in [(8.6, 7.6, 1.3), (6.6, 6.2, 1.8), (4.0, 4.6, 2.4),
                             (6.4, 3.0, 1.6), (2.6, 7.6, 1.4)]]
    mist.Fill(puffs)
    for x, y in [(9, 4), (2, 11), (11, 2)]:
        mist.Plot(x, y, (214, 230, 246))
    mist.Outline((128, 128, 128))
    for y in range(32):
        for x in range(32):
            if c.px[y][x] is None and mist.px[y][x] is not None:
                c.px[y][x] = mist.px[y][x]
    return _Finish(c, NOZZLE, outline=False)


def Slipper():
    """A house slipper seen from the side, toe first and tipped down as in
    mid-swing: the sole that strikes underneath, the cloth over the toes,
    the open heel."""
    c = Canvas(32, 32)
    tilt = math.radians(-16)
    cx, cy = 17.0, 19.0

    def at(x, y):
        # Side-view coordinates (x from the toe, y down) turned by tilt.
        dx, dy = x - cx, y - cy
        return (cx + dx * math.cos(tilt) - dy * math.sin(tilt),
                cy + dx * math.sin(tilt) + dy * math.cos(tilt))

    def poly(points, colour):
        return Polygon([at(x, y) for x, y in points], colour)

    def curve(x0, x1, y, steps=16):
        return [(x0 + (x1 - x0) * i / steps, y(x0 + (x1 - x0) * i / steps))
                for i in range(steps + 1)]

    # The sole: a thick rubber strip, its toe turned up a little.
    top = lambda x: 21.0 - (1.6 * ((8.0 - x) / 6.0) ** 2 if x < 8.0 else 0.0)
    sole = curve(2.0, 28.0, top) + [(28.6, 22.4), (28.0, 24.2)] + \
        list(reversed(curve(2.6, 27.0, lambda x: top(x) + 3.2))) + [(1.6, 21.6)]
    # The upper over the front: a dome from the toe to the instep.
    def dome(x):
        # A round toe rising to a full top, sloping down to the opening.
        t = max(0.0, min(1.0, (x - 2.5) / 17.0))
        if t < 0.5:
            h = math.sin(math.pi * t) ** 0.45
        else:
            h = 1.0 - ((t - 0.5) / 0.5) ** 1.8
        return 20.0 - 8.5 * h
    upper = curve(2.5, 19.5, dome, 24) + [(19.5, 20.5), (2.5, 20.5)]

    def cloth(x, y):
        # Lit from the top left, as everything here is.
        lx, ly = x - 8.0, y - 13.0
        d = max(0.0, min(1.0, 0.75 - 0.07 * (lx + ly)))
        return (40 + 60 * d, 60 + 70 * d, 130 + 90 * d)

    c.Fill([poly(sole, (120, 84, 52)), poly(upper, cloth)])
    # The soft rim of the opening, and the footbed behind it.
    c.Line([at(x, dome(x) + 0.9) for x in (14.5, 16.5, 18.0, 19.0)], (230, 230, 230))
    c.Line([at(20.4, 20.4), at(27.4, 20.4)], (222, 200, 160))
    hot = at(10.0, 23.4)
    return _Finish(c, (int(hot[0]), int(hot[1])))


FINGERTIP = (9, 1)


def Hand():
    c = Canvas(32, 32)
    white = (255, 255, 255)
    c.Fill([
        Capsule((9.5, 3.2), (9.5, 16.0), 2.3, 2.3, white),
        Capsule((14.0, 13.2), (14.0, 17.0), 2.2, 2.2, white),
        Capsule((18.4, 14.0), (18.4, 17.5), 2.2, 2.2, white),
        Capsule((22.4, 15.4), (22.4, 18.5), 2.0, 2.0, white),
        Polygon([(7.2, 15.0), (24.4, 16.4), (24.0, 24.0), (20.5, 29.0),
                 (11.5, 29.0), (7.5, 24.5)], white),
        Capsule((3.6, 16.4), (8.6, 23.0), 2.0, 2.4, white),
    ])
    c.Outline((0, 0, 0))
    grey = (128, 128, 128)
    for x, y0, y1 in [(11.8, 15.2, 19.0), (16.2, 16.0, 19.0), (20.5, 16.6, 19.0)]:
        c.Line([(x, y0), (x, y1)], grey)
    c.Line([(7.8, 22.0), (9.0, 20.0)], grey)
    return _Finish(c, FINGERTIP, outline=False)


CURSORS = {
    'SPRAY': Spray,
    'SPRAYING': Spraying,
    'SLIPPER': Slipper,
    'HAND': Hand,
}
