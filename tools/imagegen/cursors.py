# The four cursors: the spray can, the can spraying, the slipper and the
# hand. Each is 32x32 with a black border so that it shows on any desktop;
# the hot spot is where the click acts: the can's nozzle, the middle of the
# slipper's sole, the tip of the pointing finger.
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


def Metal(frame, radius, base, band=None):
    """Colour of a cylinder along w: lit by where across it a point lies."""
    def colour(x, y):
        u, w = frame.Local(x, y)
        s = max(-0.99, min(0.99, u / radius))
        n = (frame.ux * s, frame.uy * s, math.sqrt(1 - s * s))
        c = base
        if band and band[0] <= w <= band[1]:
            c = band[2]
        return Lit(c, n, 0.5, 0.7, 0.5, 10.0, (255, 255, 255))
    return colour


NOZZLE = (11, 9)
CAN = Frame(15.0, 10.6, math.radians(30))


def _Can(c):
    f = CAN
    body = Metal(f, 4.6, (236, 190, 36), (-13.0, -8.5, (200, 34, 24)))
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
    return [icofile.Indexed(32, 32, PALETTE, rows)], hotspot


def Spray():
    c = Canvas(32, 32)
    _Can(c)
    c.Plot(NOZZLE[0], NOZZLE[1], (64, 64, 64))
    return _Finish(c, NOZZLE)


def Spraying():
    c = Canvas(32, 32)
    _Can(c)
    c.Plot(NOZZLE[0], NOZZLE[1], (64, 64, 64))
    puffs = []
    for (x, y, r) in [(8.4, 7.4, 1.5), (6.0, 5.8, 2.1), (3.2, 3.8, 2.6),
                      (5.2, 2.4, 1.6), (2.0, 7.2, 1.5), (8.2, 3.2, 1.1)]:
        puffs.append(Ellipse(x, y, r, r, 0.0,
                             lambda s, t, n: Lit((210, 226, 242), n, 0.6, 0.5)))
    c.Fill(puffs)
    return _Finish(c, NOZZLE)


SOLE_CENTRE = (16.0, 16.0)
# Half the width of the sole along its length, heel (w = -12) to toe.
SOLE = [(-12.3, 0.0), (-11.8, 2.0), (-10.8, 3.1), (-9.0, 3.8), (-6.0, 3.8),
        (-3.0, 3.5), (0.0, 3.9), (3.0, 4.8), (6.0, 5.3), (8.5, 5.0),
        (10.5, 4.0), (11.7, 2.6), (12.3, 0.8), (12.4, 0.0)]


def Slipper():
    """A house slipper seen from above, toe to the top left: the sole that
    strikes, the cloth over the toes, the insole where the heel goes."""
    c = Canvas(32, 32)
    f = Frame(SOLE_CENTRE[0], SOLE_CENTRE[1], math.radians(-45))

    def outline(inset):
        right = [f.At(max(0.0, u - inset), w) for w, u in SOLE]
        left = [f.At(-max(0.0, u - inset), w) for w, u in reversed(SOLE)]
        return right + left

    def cloth(x, y):
        u, w = f.Local(x, y)
        s = max(-0.99, min(0.99, u / 5.0))
        n = (f.ux * s, f.uy * s, math.sqrt(1 - s * s))
        check = (int(math.floor((u + 20) / 2.0)) + int(math.floor((w + 20) / 2.0))) % 2
        return Lit((56, 80, 160) if check else (86, 112, 190), n, 0.55, 0.6, 0.2)

    def opening(u):
        # The edge of the cloth, curving back toward the heel at the sides.
        return -1.0 + 0.12 * u * u

    c.Fill([Polygon(outline(0.0), (120, 84, 52))])
    c.Fill([Polygon(outline(1.0), (222, 200, 160))])
    vamp = Polygon(outline(0.4), cloth)
    inner = vamp.sample

    def sample(x, y):
        u, w = f.Local(x, y)
        return inner(x, y) if w >= opening(u) else None
    vamp.sample = sample
    c.Fill([vamp])
    c.Line([f.At(-3.6, opening(3.6) - 0.2), f.At(0.0, opening(0.0) - 0.2),
            f.At(3.6, opening(3.6) - 0.2)], (128, 128, 128))
    hot = f.At(0, 5.0)
    return _Finish(c, (int(hot[0]), int(hot[1])))


def _Clip(shape, frame, w0):
    """shape, only where w >= w0."""
    inner = shape.sample

    def sample(x, y):
        if frame.Local(x, y)[1] < w0:
            return None
        return inner(x, y)
    shape.sample = sample
    return shape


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
    'PROP_HAND': Hand,
}
