# The creature: a small dark red insect seen from above, drawn from shapes in
# its own frame (u to its right, v toward its head, in adult pixels) and
# rendered for any of the eight headings, so that diagonal images are drawn
# as such rather than turned pixel by pixel.
import math

from raster import Canvas, Ellipse, Polygon, Blob, Lit, Mix, Nearest

# One palette for every creature image. No entry is the window key colour
# (magenta), and entry 0 is black for the transparent pixels.
PALETTE = [
    (0, 0, 0),
    (26, 8, 6),       # 1 outline, darkest
    (56, 14, 10),     # 2
    (84, 20, 14),     # 3
    (114, 30, 20),    # 4 body
    (146, 44, 28),    # 5
    (180, 66, 42),    # 6
    (218, 118, 86),   # 7 gloss
    (92, 46, 30),     # 8 legs
    (150, 98, 64),    # 9 antennae, light brown
    (206, 156, 112),  # 10 belly
    (206, 212, 222),  # 11 wing membrane
    (138, 148, 164),  # 12 wing veins
    (252, 214, 58),   # 13 yellow
    (204, 156, 28),   # 14 dark yellow
    (255, 244, 172),  # 15 light yellow
]
LEG = PALETTE[8]
FEELER = PALETTE[3]
SEAM = PALETTE[1]
DARK = PALETTE[1]

BODY = (128, 30, 20)
SHIELD = (116, 26, 18)
HEAD = (70, 16, 12)
BELLY = (196, 128, 88)
MEMBRANE = PALETTE[11]
VEIN = PALETTE[12]


class Pose:
    """Where the creature stands and how big it is."""

    def __init__(self, heading, cx, cy, scale):
        a = heading * math.pi / 4.0
        self.fx, self.fy = math.sin(a), -math.cos(a)   # toward the head
        self.rx, self.ry = math.cos(a), math.sin(a)    # to its right
        self.angle = a
        self.cx, self.cy, self.scale = cx, cy, scale

    def At(self, u, v):
        s = self.scale
        return (self.cx + s * (u * self.rx + v * self.fx),
                self.cy + s * (u * self.ry + v * self.fy))

    def Oval(self, u, v, au, av, colour, height=None, tilt=0.0):
        """An ellipse of half-width au and half-length av at (u, v), its
        length turned by tilt (radians, clockwise seen from above)."""
        x, y = self.At(u, v)
        s = self.scale
        h = height * s if height is not None else None
        return Ellipse(x, y, au * s, av * s, self.angle + tilt, colour, h)

    def Poly(self, points, colour):
        return Polygon([self.At(u, v) for u, v in points], colour)


def Gloss(base, shine=0.55, ambient=0.42, diffuse=0.8):
    return lambda s, t, n: Lit(base, n, ambient, diffuse, shine)


def Rim(base, rim, edge=0.72, shine=0.45):
    """A shield with a lighter margin."""
    def colour(s, t, n):
        c = base if s * s + t * t < edge * edge else rim
        return Lit(c, n, 0.42, 0.8, shine)
    return colour


def Turn(u, v, pu, pv, angle):
    """(u, v) turned about (pu, pv) by angle toward the head (for u > 0)."""
    du, dv = u - pu, v - pv
    c, s = math.cos(angle), math.sin(angle)
    return pu + du * c - dv * s, pv + du * s + dv * c


# Legs of the right side in the resting stance: hip, knee, foot.
LEGS = [
    ((1.8, 2.6), (4.3, 4.0), (5.7, 7.0)),     # front
    ((2.6, 0.4), (5.7, 0.8), (8.2, -1.8)),    # middle
    ((2.8, -1.6), (5.9, -3.6), (7.4, -8.4)),  # hind
]
FEELER_PATH = [(0.7, 6.9), (1.5, 8.5), (2.7, 9.9), (4.1, 10.9), (5.6, 11.3)]


def LegPath(leg, swing, bend=0.0):
    """One right leg swung forward by swing radians about its hip, the foot
    bent by bend about the knee."""
    hip, knee, foot = leg
    k = Turn(knee[0], knee[1], hip[0], hip[1], swing)
    f = Turn(foot[0], foot[1], hip[0], hip[1], swing)
    f = Turn(f[0], f[1], k[0], k[1], bend)
    return [hip, k, f]


def Mirror(path):
    return [(-u, v) for u, v in path]


def FeelerPath(swing, curl=0.0):
    """The right antenna turned outward by swing and curled by curl."""
    base = FEELER_PATH[0]
    out = []
    for i, (u, v) in enumerate(FEELER_PATH):
        a = swing + curl * i / (len(FEELER_PATH) - 1)
        out.append(Turn(u, v, base[0], base[1], -a))
    return out


class Drawing:
    """A creature image in the making."""

    def __init__(self, size, heading, cx, cy, scale, young):
        self.canvas = Canvas(size, size)
        self.pose = Pose(heading, cx, cy, scale)
        self.young = young

    def Line(self, path, colour):
        self.canvas.Line([self.pose.At(u, v) for u, v in path], colour)

    def Legs(self, swings, bends=(0.0,) * 6, colour=LEG):
        """swings and bends: right front, middle, hind, then the left ones."""
        for side in (0, 1):
            for i, leg in enumerate(LEGS):
                path = LegPath(leg, swings[3 * side + i], bends[3 * side + i])
                self.Line(Mirror(path) if side else path, colour)

    def Feelers(self, right, left, curl=0.0):
        self.Line(FeelerPath(right, curl), FEELER)
        self.Line(Mirror(FeelerPath(left, curl)), FEELER)

    def Cerci(self):
        self.Line([(0.9, -8.0), (1.9, -10.0)], FEELER)
        self.Line([(-0.9, -8.0), (-1.9, -10.0)], FEELER)

    def Body(self, wings=True):
        p = self.pose
        shapes = [
            p.Oval(0, -2.6, 3.7, 6.0, Gloss(BODY), height=2.4),
            p.Oval(0, 3.0, 3.5, 2.4, Rim(SHIELD, (150, 46, 30)), height=1.8),
            p.Oval(0, 5.8, 1.7, 1.4, Gloss(HEAD, 0.3), height=1.2),
        ]
        self.canvas.Fill(shapes)
        if wings:
            self.Line([(0, 0.4), (0, -7.6)], SEAM)

    def Image(self):
        return self.canvas


def Walk(d, frame):
    p = 0.30 if frame == 0 else -0.30
    # Two tripods: right front, left middle and right hind swing together.
    d.Legs((p, -p, p, -p, p, -p))
    d.Cerci()
    d.Body()
    d.Feelers(0.06 * (1 if frame else -1), -0.06 * (1 if frame else -1))


def Pause(d, frame):
    if frame == 0:
        d.Legs((0.0, 0.0, 0.0, 0.0, 0.0, 0.0))
        d.Cerci()
        d.Body()
        d.Feelers(0.0, 0.0)
    else:
        d.Legs((0.12, -0.05, 0.0, -0.08, 0.05, 0.0))
        d.Cerci()
        d.Body()
        d.Feelers(-0.22, 0.25, 0.15)


def Fly(d):
    p = d.pose
    for side in (1, -1):
        root = (1.4 * side, 1.2)
        fan = [(1.4, 1.6), (5.0, 3.2), (8.6, 3.0), (10.4, 1.2), (10.6, -1.6),
               (9.6, -4.4), (7.2, -6.4), (4.4, -7.0), (2.0, -5.0), (1.2, -1.0)]
        pts = [(u * side, v) for u, v in fan]
        d.canvas.Fill([p.Poly(pts, MEMBRANE)])
        for tip in [(10.0, 0.0), (8.8, -3.6), (6.0, -6.2), (3.2, -5.8)]:
            d.Line([root, (tip[0] * side, tip[1])], VEIN)
    # Forewings, raised and spread forward of the hind wings.
    shapes = []
    for side in (1, -1):
        shapes.append(p.Oval(4.6 * side, 2.6, 1.5, 4.6, Gloss((150, 44, 28), 0.4),
                             height=0.8, tilt=side * 1.2))
    d.canvas.Fill(shapes)
    d.Line([(1.0, 1.0), (1.6, 0.0)], LEG)
    d.Line([(-1.0, 1.0), (-1.6, 0.0)], LEG)
    shapes = [
        p.Oval(0, -2.6, 2.6, 5.6, Segments(BODY), height=2.0),
        p.Oval(0, 3.0, 3.3, 2.3, Rim(SHIELD, (150, 46, 30)), height=1.8),
        p.Oval(0, 5.8, 1.7, 1.4, Gloss(HEAD, 0.3), height=1.2),
    ]
    d.canvas.Fill(shapes)
    d.Feelers(-0.05, -0.05)


def Segments(base, bands=5, dark=0.7):
    """An abdomen crossed by darker joints between its segments."""
    def colour(s, t, n):
        k = (t + 1.0) * bands / 2.0
        c = base if (k - math.floor(k)) > 0.22 else tuple(x * dark for x in base)
        return Lit(c, n, 0.42, 0.8, 0.35)
    return colour


def Squashed(d):
    p = d.pose
    x, y = p.At(0, -0.5)
    s = p.scale
    a0 = p.angle

    def edge(a):
        a -= a0
        return s * (7.4 + 1.3 * math.sin(5 * a + 0.7) + 0.8 * math.sin(8 * a + 2.1)
                    + 0.5 * math.sin(13 * a + 0.4))

    def splash(r, a):
        if r > 0.82:
            return PALETTE[14]
        if r < 0.45:
            return PALETTE[15]
        return PALETTE[13]
    drops = [Blob(x, y, edge, splash)]
    for u, v, r in [(9.6, 3.4, 1.1), (-8.0, -7.0, 1.0), (-9.8, 4.6, 0.8),
                    (4.2, -10.2, 0.9)]:
        drops.append(p.Oval(u, v, r, r, PALETTE[13]))
    d.canvas.Fill(drops)
    # Legs thrown out flat, some broken at the knee.
    d.Legs((0.5, 0.1, -0.25, 0.2, -0.35, 0.15), (0.6, -0.5, 0.3, -0.4, 0.7, -0.2),
           colour=PALETTE[2])
    shapes = [
        p.Oval(0.3, -2.4, 4.3, 6.0, Flat((100, 24, 16)), height=0.8),
        p.Oval(-0.2, 3.2, 3.8, 2.3, Flat((84, 20, 14)), height=0.8),
        p.Oval(-0.6, 5.8, 1.8, 1.4, Flat(HEAD), height=0.8),
    ]
    d.canvas.Fill(shapes)
    d.Line([(0.3, 0.4), (0.1, -7.0)], SEAM)
    d.Line([(-1.2, 6.6), (-2.4, 8.0), (-2.0, 9.4), (-3.8, 10.6)], FEELER)
    d.Line([(0.0, 6.8), (1.6, 8.2), (3.6, 8.6), (4.8, 10.2)], FEELER)


def Flat(base):
    return lambda s, t, n: Lit(base, n, 0.7, 0.45, 0.15)


def Dying(d, frame):
    p = d.pose
    d.Feelers(0.5 if frame == 0 else 0.3, 0.3 if frame == 0 else 0.55, -0.5)
    d.Cerci()
    shapes = [
        p.Oval(0, -2.4, 3.9, 6.2, Gloss((96, 22, 14), 0.3), height=1.6),
        p.Oval(0, -2.6, 2.9, 5.2, Segments(BELLY, 5, 0.78), height=2.4),
        p.Oval(0, 2.8, 3.0, 2.2, Gloss((150, 74, 48), 0.3), height=1.6),
        p.Oval(0, 5.6, 1.6, 1.3, Gloss(HEAD, 0.3), height=1.2),
    ]
    d.canvas.Fill(shapes)
    # Legs up and folded over the belly, kicking between the two frames.
    if frame == 0:
        legs = [
            [(1.0, 2.6), (4.6, 4.2), (2.6, 7.4)],
            [(1.2, 0.8), (5.6, 1.6), (4.4, 5.0)],
            [(1.2, -1.2), (5.6, -2.2), (5.4, 1.6)],
        ]
        other = [
            [(1.0, 2.6), (3.8, 5.4), (1.2, 7.6)],
            [(1.2, 0.8), (5.8, -0.2), (6.4, 3.8)],
            [(1.2, -1.2), (4.8, -4.0), (3.4, -0.2)],
        ]
    else:
        legs = [
            [(1.0, 2.6), (4.0, 5.2), (1.4, 7.8)],
            [(1.2, 0.8), (5.8, 0.0), (6.2, 4.0)],
            [(1.2, -1.2), (5.0, -3.8), (3.8, 0.0)],
        ]
        other = [
            [(1.0, 2.6), (4.8, 4.0), (2.8, 7.2)],
            [(1.2, 0.8), (5.4, 1.8), (4.0, 5.0)],
            [(1.2, -1.2), (5.6, -2.0), (5.6, 1.8)],
        ]
    for leg in legs:
        d.Line(leg, PALETTE[2])
    for leg in other:
        d.Line(Mirror(leg), PALETTE[2])


POSES = {
    'walk': lambda d, f: Walk(d, f),
    'pause': lambda d, f: Pause(d, f),
    'fly': lambda d, f: Fly(d),
    'squashed': lambda d, f: Squashed(d),
    'dying': lambda d, f: Dying(d, f),
}

ADULT_SCALE = 1.0
YOUNG_SCALE = 0.6


def Adult(pose, heading, frame):
    """A 32x32 canvas with the creature in its top-left 25x25 pixels."""
    d = Drawing(32, heading, 12.5, 12.5, ADULT_SCALE, False)
    POSES[pose](d, frame)
    return d.Image()


def Young(pose, heading, frame):
    """A 16x16 canvas with a young creature."""
    d = Drawing(16, heading, 8.0, 8.0, YOUNG_SCALE, True)
    POSES[pose](d, frame)
    return d.Image()


def Quantize(canvas, palette=PALETTE):
    rows = []
    for row in canvas.px:
        rows.append([None if c is None else Nearest(palette, c, skip=(0,))
                     for c in row])
    return rows
