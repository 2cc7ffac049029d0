# A small raster for icon-sized images: shapes are sampled several times per
# pixel and a pixel is opaque when enough of it is covered, so that outlines
# at any angle come out as clean as straight ones; thin strokes are drawn as
# exact one-pixel lines instead, because sampled they would break up.
import math


class Shape:
    """A filled region in pixel coordinates: sample(x, y) answers the RGB
    colour of the region at that point, or None outside it."""

    def __init__(self, bbox, sample):
        self.bbox = bbox  # (x0, y0, x1, y1)
        self.sample = sample


# The light of every image: from the top left, toward the viewer. It stays
# fixed whatever way a creature faces, as a lamp over a desk would.
LIGHT = (-0.45, -0.55, 0.70)
_n = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _n for c in LIGHT)
_h = (LIGHT[0], LIGHT[1], LIGHT[2] + 1.0)
_n = math.sqrt(sum(c * c for c in _h))
HALFWAY = tuple(c / _n for c in _h)


def Mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def Lit(base, normal, ambient=0.45, diffuse=0.75, shine=0.0, gloss=24.0,
        sheen=(255, 235, 220)):
    """Colour of a surface of colour base whose normal faces normal."""
    d = max(0.0, sum(normal[i] * LIGHT[i] for i in range(3)))
    c = tuple(min(255.0, base[i] * (ambient + diffuse * d)) for i in range(3))
    if shine > 0.0:
        s = max(0.0, sum(normal[i] * HALFWAY[i] for i in range(3))) ** gloss
        c = Mix(c, sheen, min(1.0, shine * s))
    return c


def Ellipse(cx, cy, ra, rb, angle, colour, height=None):
    """An ellipse of semi-axes ra (along angle) and rb. colour is an RGB
    tuple, or a function (s, t, normal) -> RGB where s, t run from -1 to 1
    along the two axes and normal is the surface normal of the ellipsoid of
    the given height (default: the smaller semi-axis)."""
    ax, ay = math.cos(angle), math.sin(angle)
    bx, by = -ay, ax
    rc = height if height is not None else min(ra, rb)
    ex = math.sqrt((ra * ax) ** 2 + (rb * bx) ** 2)
    ey = math.sqrt((ra * ay) ** 2 + (rb * by) ** 2)

    def sample(x, y):
        dx, dy = x - cx, y - cy
        s = (dx * ax + dy * ay) / ra
        t = (dx * bx + dy * by) / rb
        q = s * s + t * t
        if q > 1.0:
            return None
        if not callable(colour):
            return colour
        z = math.sqrt(1.0 - q)
        nx = ax * s / ra + bx * t / rb
        ny = ay * s / ra + by * t / rb
        nz = z / rc
        n = math.sqrt(nx * nx + ny * ny + nz * nz)
        return colour(s, t, (nx / n, ny / n, nz / n))

    return Shape((cx - ex, cy - ey, cx + ex, cy + ey), sample)


def Polygon(points, colour):
    """A polygon (even-odd rule) of one colour, or of colour(x, y)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def sample(x, y):
        inside = False
        for (x0, y0), (x1, y1) in edges:
            if (y0 > y) != (y1 > y):
                xi = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if xi > x:
                    inside = not inside
        if not inside:
            return None
        return colour(x, y) if callable(colour) else colour

    return Shape((min(xs), min(ys), max(xs), max(ys)), sample)


def Capsule(p0, p1, r0, r1, colour):
    """A stroke from p0 to p1 with round ends, radius r0 tapering to r1."""
    (x0, y0), (x1, y1) = p0, p1
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy or 1e-9
    r = max(r0, r1)

    def sample(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        px, py = x0 + t * dx, y0 + t * dy
        rr = r0 + (r1 - r0) * t
        if (x - px) ** 2 + (y - py) ** 2 > rr * rr:
            return None
        return colour(t) if callable(colour) else colour

    return Shape((min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r,
                  max(y0, y1) + r), sample)


def Blob(cx, cy, radius, colour):
    """A star-shaped region: radius(angle) gives the edge in each direction;
    colour is RGB or colour(r / edge, angle)."""
    rmax = max(radius(2.0 * math.pi * i / 256) for i in range(256))

    def sample(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        e = radius(a)
        if d > e:
            return None
        return colour(d / e, a) if callable(colour) else colour

    return Shape((cx - rmax, cy - rmax, cx + rmax, cy + rmax), sample)


class Canvas:
    """An image of w x h pixels, each None (transparent) or an RGB tuple."""

    def __init__(self, w, h, samples=6, soft=False):
        self.w, self.h = w, h
        self.samples = samples
        self.px = [[None] * w for _ in range(h)]
        # A soft canvas keeps how much of each pixel is covered, for images
        # with an alpha channel; a hard one only knows opaque or not.
        self.soft = soft
        self.alpha = [[0.0] * w for _ in range(h)]

    def Fill(self, shapes, threshold=0.5):
        """Draws shapes (bottom first) as one piece: each sample takes the
        colour of the topmost shape there, and a pixel becomes opaque when
        at least threshold of its samples are covered; its colour is the mean
        of the covered samples."""
        if not shapes:
            return
        n = self.samples
        x0 = max(0, int(math.floor(min(s.bbox[0] for s in shapes))))
        y0 = max(0, int(math.floor(min(s.bbox[1] for s in shapes))))
        x1 = min(self.w, int(math.ceil(max(s.bbox[2] for s in shapes))) + 1)
        y1 = min(self.h, int(math.ceil(max(s.bbox[3] for s in shapes))) + 1)
        offsets = [(i + 0.5) / n for i in range(n)]
        top = list(reversed(shapes))
        for py in range(y0, y1):
            for px in range(x0, x1):
                near = [s for s in top
                        if s.bbox[0] <= px + 1 and s.bbox[2] >= px
                        and s.bbox[1] <= py + 1 and s.bbox[3] >= py]
                if not near:
                    continue
                acc = [0.0, 0.0, 0.0]
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        for s in near:
                            c = s.sample(px + ox, py + oy)
                            if c is not None:
                                acc[0] += c[0]
                                acc[1] += c[1]
                                acc[2] += c[2]
                                hits += 1
                                break
                if not hits:
                    continue
                c = (acc[0] / hits, acc[1] / hits, acc[2] / hits)
                if self.soft:
                    self._Over(px, py, c, hits / float(n * n))
                elif hits >= threshold * n * n:
                    self.px[py][px] = c

    def _Over(self, x, y, c, a):
        old, oa = self.px[y][x], self.alpha[y][x]
        na = a + oa * (1.0 - a)
        if old is None or na <= 0.0:
            self.px[y][x] = c
        else:
            k = a / na
            self.px[y][x] = tuple(old[i] + (c[i] - old[i]) * k for i in range(3))
        self.alpha[y][x] = na

    def Plot(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour
            self.alpha[y][x] = 1.0

    def Outline(self, colour):
        """Gives the shape a one-pixel border: every clear pixel next to an
        opaque one (left, right, above or below) takes colour."""
        edge = [(x, y) for y in range(self.h) for x in range(self.w)
                if self.px[y][x] is None and any(
                    self.Opaque(x + dx, y + dy)
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
        for x, y in edge:
            self.Plot(x, y, colour)

    def Line(self, points, colour):
        """A one-pixel polyline through points (pixel coordinates, where the
        centre of pixel (i, j) is (i + 0.5, j + 0.5)): one pixel per step
        along the longer axis, so it never doubles up or breaks."""
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            xa, ya, xb, yb = xa - 0.5, ya - 0.5, xb - 0.5, yb - 0.5
            dx, dy = xb - xa, yb - ya
            if abs(dx) >= abs(dy):
                i0, i1 = Round(xa), Round(xb)
                step = 1 if i1 >= i0 else -1
                for i in range(i0, i1 + step, step):
                    t = 0.0 if dx == 0 else (i - xa) / dx
                    self.Plot(i, Round(ya + t * dy), colour)
            else:
                j0, j1 = Round(ya), Round(yb)
                step = 1 if j1 >= j0 else -1
                for j in range(j0, j1 + step, step):
                    t = (j - ya) / dy
                    self.Plot(Round(xa + t * dx), j, colour)

    def Paste(self, other, x, y):
        for j in range(other.h):
            for i in range(other.w):
                c = other.px[j][i]
                if c is not None:
                    self.Plot(x + i, y + j, c)
                    if other.soft:
                        self.alpha[y + j][x + i] = other.alpha[j][i]

    def Opaque(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.px[y][x] is not None


def Round(v):
    return int(math.floor(v + 0.5))


def Nearest(palette, colour, skip=()):
    """Index of the palette colour nearest to colour (weighted RGB)."""
    best, bi = None, 0
    r, g, b = colour
    for i, (pr, pg, pb) in enumerate(palette):
        if i in skip:
            continue
        rm = (r + pr) / 2.0
        d = ((2.0 + rm / 256.0) * (r - pr) ** 2 + 4.0 * (g - pg) ** 2
             + (2.0 + (255.0 - rm) / 256.0) * (b - pb) ** 2)
        if best is None or d < best:
            best, bi = d, i
    return bi
