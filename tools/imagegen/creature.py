# The creature: a small dark red insect seen from above, drawn from shapes in
# its own frame (u to its right, v toward its head, in adult pixels) and
# rendered for any of the eight headings, so that diagonal images are drawn
# as such rather than turned pixel by pixel.
import math

from raster import Canvas, Ellipse, Polygon, Blob, Lit, Nearest

# One palette for every creature image. No entry is the window key colour
# (magenta), and entry 0 is black for the transparent pixels.
PALETTE = [
    (0, 0, 0),
    (24, 6, 6),       # 1 seams, darkest
    (50, 10, 10),     # 2
    (78, 16, 14),     # 3
    (104, 20, 20),    # 4 body
    (134, 28, 28),    # 5
    (164, 42, 38),    # 6
    (206, 96, 88),    # 7 gloss
    (70, 26, 18),     # 8 legs
    (112, 56, 40),    # 9 underside
    (176, 110, 80),   # 10 belly
    (206, 212, 222),  # 11 wing membrane
    (138, 148, 164),  # 12 wing veins
    (252, 214, 58),   # 13 yellow
    (204, 156, 28),   # 14 dark yellow
    (255, 244, 172),  # 15 light yellow
]
LEG = PALETTE[8]
FEELER = PALETTE[3]
# The young's antennae are a shade lighter than their legs, so that at their
# size the head end still shows which way they face.
YOUNG_FEELER_COLOUR = PALETTE[9]
SEAM = PALETTE[1]

BODY = (120, 22, 20)
SHIELD = (108, 22, 16)
HEAD = (62, 14, 12)
BELLY = (176, 108, 78)
MEMBRANE = PALETTE[11]
VEIN = PALETTE[12]


class Pose:
    """Where the creature stands and how big it is."""

    def __init__(self, heading, cx, cy, scale, shift=0.0):
        a = heading * math.pi / 4.0
        self.fx, self.fy = math.sin(a), -math.cos(a)   # toward the head
        self.rx, self.ry = math.cos(a), math.sin(a)    # to its right
        self.angle = a
        self.cx, self.cy, self.scale = cx, cy, scale
        self.shift = shift

    def At(self, u, v):
        s = self.scale
        v += self.shift
        return (self.cx + s * (u * self.rx + v * self.fx),
                self.cy + s * (u * self.ry + v * self.fy))

    def Oval(self, u, v, au, av, colour, height=None, tilt=0.0):
        """An ellipse of half-width au and half-length av at (u, v), its
        length turned by tilt (radians, clockwise seen from above)."""
        x, y = self.At(u, v)
        s = self.scale
        h = height * s if height is not None else None
        return Ellipse(x, y, au * s, av * s, self.angle + tilt, colour, h)

    def Along(self, u, v, du, dv, half_length, half_width, colour, height=None):
        """An ellipse at (u, v) whose length runs along (du, dv)."""
        x, y = self.At(u, v)
        ex, ey = self.At(u + du, v + dv)
        a = math.atan2(ey - y, ex - x)
        s = self.scale
        h = height * s if height is not None else None
        return Ellipse(x, y, half_length * s, half_width * s, a, colour, h)

    def Poly(self, points, colour):
        return Polygon([self.At(u, v) for u, v in points], colour)


def Gloss(base, shine=0.5, ambient=0.42, diffuse=0.8):
    return lambda s, t, n: Lit(base, n, ambient, diffuse, shine, 10.0)


def Rim(base, rim, edge=0.72, shine=0.45):
    """A shield with a lighter margin."""
    def colour(s, t, n):
        c = base if s * s + t * t < edge * edge else rim
        return Lit(c, n, 0.42, 0.8, shine, 10.0)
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
# Long antennae: forward from the head in a gentle arc outward.
FEELER_PATH = [(0.6, 6.8), (1.2, 8.7), (2.4, 10.2), (4.2, 11.2), (6.4, 10.4)]

YOUNG_SCALE = 0.55


def _Young(points):
    """Points given in the young creature's own pixels, in adult units."""
    return tuple((u / YOUNG_SCALE, v / YOUNG_SCALE) for u, v in points)


# The young have fewer pixels to show the same: short legs of two strokes
# and short antennae, which stay crisp at one pixel.
YOUNG_LEGS = [
    _Young([(1.0, 1.8), (2.4, 2.6), (3.2, 4.2)]),
    _Young([(1.4, 0.4), (3.2, 0.5), (4.6, -0.8)]),
    _Young([(1.4, -0.8), (3.2, -2.0), (4.0, -4.4)]),
]
YOUNG_FEELER = list(_Young([(0.4, 3.8), (0.9, 5.1), (1.7, 6.0), (2.7, 6.6)]))
# The young stand this far behind the middle of their 16x16 image, so that
# the antennae have room in front.
YOUNG_SHIFT = -0.7 / YOUNG_SCALE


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


def FeelerPath(path, swing, curl=0.0):
    """The right antenna turned outward by swing and curled by curl."""
    base = path[0]
    out = []
    for i, (u, v) in enumerate(path):
        a = swing + curl * i / (len(path) - 1)
        out.append(Turn(u, v, base[0], base[1], -a))
    return out


class Drawing:
    """A creature image in the making."""

    def __init__(self, size, heading, cx, cy, scale, young):
        self.canvas = Canvas(size, size)
        self.pose = Pose(heading, cx, cy, scale, YOUNG_SHIFT if young else 0.0)
        self.young = young
        self.legs = YOUNG_LEGS if young else LEGS
        self.feeler = YOUNG_FEELER if young else FEELER_PATH

    def Line(self, path, colour):
        self.canvas.Line([self.pose.At(u, v) for u, v in path], colour)

    def Legs(self, swings, bends=(0.0,) * 6, colour=LEG):
        """swings and bends: right front, middle, hind, then the left ones."""
        for side in (0, 1):
            for i, leg in enumerate(self.legs):
                path = LegPath(leg, swings[3 * side + i], bends[3 * side + i])
                self.Line(Mirror(path) if side else path, colour)

    def Feelers(self, right, left, curl=0.0):
        colour = YOUNG_FEELER_COLOUR if self.young else FEELER
        self.Line(FeelerPath(self.feeler, right, curl), colour)
        self.Line(Mirror(FeelerPath(self.feeler, left, curl)), colour)

    def Cerci(self):
        if self.young:
            return
        self.Line([(0.9, -8.0), (1.9, -10.0)], FEELER)
        self.Line([(-0.9, -8.0), (-1.9, -10.0)], FEELER)

    def Body(self, wings=True):
        p = self.pose
        if self.young:
            # No wings yet: a banded abdomen, and plainer shading that keeps
            # to a few clear tones at this size.
            self.canvas.Fill([
                p.Oval(0, -2.4, 3.9, 6.0, Segments(BODY, 4, 0.75, 0.25), height=3.0),
                p.Oval(0, 2.9, 3.7, 2.4, Gloss(SHIELD, 0.25), height=2.0),
                p.Oval(0, 6.0, 1.9, 1.6, Gloss(HEAD, 0.1), height=1.2),
            ])
            return
        shapes = [
            p.Oval(0, -2.6, 3.7, 6.0, Gloss(BODY), height=2.4),
            p.Oval(0, 3.0, 3.5, 2.4, Rim(SHIELD, (146, 38, 28)), height=1.8),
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
        d.Feelers(0.22, -0.12, 0.1)


def Fly(d):
    p = d.pose
    # Hind wings: pale fans spread out behind the raised forewings.
    fan = [(1.2, 1.0), (3.0, 1.8), (6.2, 1.8), (9.2, 0.4), (10.5, -2.0),
           (10.0, -4.6), (8.0, -6.8), (5.0, -7.8), (2.4, -6.2), (1.2, -2.0)]
    for side in (1, -1):
        d.canvas.Fill([p.Poly([(u * side, v) for u, v in fan], MEMBRANE)])
        for tip in [] if d.young else [(9.6, -1.4), (8.6, -4.8), (6.0, -6.8), (3.4, -6.4)]:
            d.Line([(1.6 * side, 0.2), (tip[0] * side, tip[1])], VEIN)
    # Forewings: leathery, lifted and held out from the shoulders.
    shapes = []
    for side in (1, -1):
        shapes.append(p.Along(5.2 * side, -0.8, 0.86 * side, -0.5, 4.5, 1.35,
                              Rim((124, 26, 22), (70, 16, 14), 0.8, 0.35),
                              height=0.9))
    d.canvas.Fill(shapes)
    # Legs drawn in: the front pair forward, the hind pair trailing.
    for side in (1, -1):
        d.Line([(1.8 * side, 2.8), (3.0 * side, 4.6)], LEG)
        d.Line([(1.6 * side, -3.0), (2.2 * side, -7.0), (2.0 * side, -9.2)], LEG)
    shapes = [
        p.Oval(0, -2.6, 2.5, 5.6, Segments(BODY), height=2.0),
        p.Oval(0, 3.0, 3.3, 2.3, Rim(SHIELD, (146, 38, 28)), height=1.8),
        p.Oval(0, 5.8, 1.7, 1.4, Gloss(HEAD, 0.3), height=1.2),
    ]
    d.canvas.Fill(shapes)
    d.Feelers(-0.12, -0.12)


def Segments(base, bands=5, dark=0.7, shine=0.35):
    """An abdomen crossed by darker joints between its segments."""
    def colour(s, t, n):
        k = (t + 1.0) * bands / 2.0
        c = base if (k - math.floor(k)) > 0.22 else tuple(x * dark for x in base)
        return Lit(c, n, 0.42, 0.8, shine, 10.0)
    return colour


def Squashed(d):
    p = d.pose
    x, y = p.At(0, -0.5)
    s = p.scale
    a0 = p.angle

    def edge(a):
        a -= a0
        return s * (8.4 + 1.4 * math.sin(5 * a + 0.7) + 0.8 * math.sin(8 * a + 2.1)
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
        p.Oval(0.3, -2.2, 3.9, 5.6, Flat((96, 20, 18)), height=0.8),
        p.Oval(-0.2, 3.1, 3.5, 2.2, Flat((80, 18, 16)), height=0.8),
        p.Oval(-0.6, 5.8, 1.8, 1.4, Flat(HEAD), height=0.8),
    ]
    d.canvas.Fill(shapes)
    d.Line([(0.3, 0.4), (0.1, -7.0)], SEAM)
    d.Line([(-1.2, 6.6), (-2.4, 8.0), (-2.0, 9.4), (-3.8, 10.6)], FEELER)
    d.Line([(0.0, 6.8), (1.6, 8.2), (3.6, 8.6), (4.8, 10.2)], FEELER)


def Flat(base):
    return lambda s, t, n: Lit(base, n, 0.7, 0.45, 0.15)


# Legs of the right side of a creature on its back, in the two frames.
KICK = [
    [((1.2, 2.4), (4.4, 4.2), (3.0, 6.8)),
     ((1.4, 0.6), (5.6, 1.0), (4.4, 3.6)),
     ((1.4, -1.4), (5.6, -3.4), (5.4, -0.4))],
    [((1.2, 2.4), (4.8, 3.2), (4.2, 6.0)),
     ((1.4, 0.6), (5.4, -0.4), (5.8, 2.6)),
     ((1.4, -1.4), (5.0, -4.4), (3.8, -1.6))],
]
# The young kick beside the body rather than over it, which would hide the
# few pixels of belly they have.
YOUNG_KICK = [
    [_Young([(1.6, 1.4), (2.9, 2.6), (2.0, 3.6)]),
     _Young([(1.8, 0.2), (3.4, 0.6), (3.2, 2.0)]),
     _Young([(1.8, -1.0), (3.4, -2.0), (3.4, -0.4)])],
    [_Young([(1.6, 1.4), (3.2, 2.0), (2.8, 3.4)]),
     _Young([(1.8, 0.2), (3.4, -0.4), (3.6, 1.2)]),
     _Young([(1.8, -1.0), (3.0, -2.6), (2.4, -1.6)])],
]


def Dying(d, frame):
    p = d.pose
    d.Feelers(0.45 if frame == 0 else 0.25, 0.25 if frame == 0 else 0.5, -0.4)
    d.Cerci()
    # On its back: the rim of the wings around the pale belly.
    shapes = [] if d.young else [
        p.Oval(0, -2.4, 3.8, 6.1, Gloss((96, 20, 14), 0.3), height=1.6)]
    shapes += [
        p.Oval(0, -2.8, 2.8, 5.0, Segments(BELLY, 3 if d.young else 5, 0.8),
               height=2.4),
        p.Oval(0, 2.6, 3.0, 2.2, Gloss(PALETTE[9], 0.3), height=1.6),
        p.Oval(0, 5.6, 1.6, 1.3, Gloss(HEAD, 0.3), height=1.2),
    ]
    d.canvas.Fill(shapes)
    # Legs up, bent at the knee so the feet point back over the body; the
    # two frames kick them in turn.
    kick = YOUNG_KICK if d.young else KICK
    right, left = kick[frame], kick[1 - frame]
    for leg in right:
        d.Line(list(leg), PALETTE[2])
    for leg in left:
        d.Line(Mirror(list(leg)), PALETTE[2])


POSES = {
    'walk': lambda d, f: Walk(d, f),
    'pause': lambda d, f: Pause(d, f),
    'fly': lambda d, f: Fly(d),
    'squashed': lambda d, f: Squashed(d),
    'dying': lambda d, f: Dying(d, f),
}

ADULT_SCALE = 1.0


def _Render(pose, heading, frame, scale, centre, keep, size):
    """Draws on a canvas with room to spare and cuts out size x size pixels,
    failing if any artwork lies outside pixels keep[0] to keep[1] - 1 in
    either direction."""
    room = 8
    d = Drawing(size + 2 * room, heading, centre + room, centre + room, scale,
                scale < 1.0)
    POSES[pose](d, frame)
    full = d.Image()
    lo, hi = room + keep[0], room + keep[1]
    for y in range(full.h):
        for x in range(full.w):
            if full.px[y][x] is not None and not (lo <= x < hi and lo <= y < hi):
                raise ValueError('%s heading %d frame %d reaches pixel %d,%d'
                                 % (pose, heading, frame, x - room, y - room))
    out = Canvas(size, size)
    for y in range(size):
        out.px[y] = full.px[y + room][room:room + size]
    return out


def Adult(pose, heading, frame):
    """A 32x32 canvas with the creature in its top-left 25x25 pixels."""
    return _Render(pose, heading, frame, ADULT_SCALE, 12.5, (0, 25), 32)


def Young(pose, heading, frame):
    """A 16x16 canvas with a young creature, clear of the edges."""
    return _Render(pose, heading, frame, YOUNG_SCALE, 8.0, (1, 15), 16)


def Quantize(canvas, palette=PALETTE):
    rows = []
    for row in canvas.px:
        rows.append([None if c is None else Nearest(palette, c, skip=(0,))
                     for c in row])
    return rows
