# Writes and reads .ico and .cur files: 16-colour images with a one-bit AND
# mask, and 32-bit images with alpha (and a mask for systems without alpha).
# A transparent pixel has mask bit 1 and colour 0, which is black, so that
# drawing it leaves the screen as it was.
import struct


class Indexed:
    """w x h pixels, each an index into a palette of up to 16 RGB colours or
    None for transparent. Palette entry 0 must be black."""

    def __init__(self, w, h, palette, pixels):
        assert len(palette) <= 16 and tuple(palette[0]) == (0, 0, 0)
        self.w, self.h, self.palette, self.pixels = w, h, palette, pixels


class Rgba:
    """w x h pixels, each (r, g, b, a) with a from 0 (clear) to 255."""

    def __init__(self, w, h, pixels):
        self.w, self.h, self.pixels = w, h, pixels


def Enlarged(image, n):
    """The image at n times its size, each pixel an n x n block of its own
    colour: nearest neighbour, never filtered, so pixel art stays crisp."""
    rows = [[p for p in row for _ in range(n)] for row in image.pixels for _ in range(n)]
    if isinstance(image, Indexed):
        return Indexed(image.w * n, image.h * n, image.palette, rows)
    return Rgba(image.w * n, image.h * n, rows)


def _Mask(w, h, clear):
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(h)):
        row = bytearray(stride)
        for x in range(w):
            if clear(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def _Dib(image):
    w, h = image.w, image.h
    if isinstance(image, Indexed):
        stride = ((w * 4 + 31) // 32) * 4
        bits = bytearray()
        for y in reversed(range(h)):
            row = bytearray(stride)
            for x in range(w):
                i = image.pixels[y][x] or 0
                row[x // 2] |= i << (4 if x % 2 == 0 else 0)
            bits += row
        palette = b''.join(struct.pack('<BBBB', b, g, r, 0)
                           for r, g, b in image.palette)
        palette += b'\0' * (64 - len(palette))
        mask = _Mask(w, h, lambda x, y: image.pixels[y][x] is None)
        depth = 4
    else:
        bits = bytearray()
        for y in reversed(range(h)):
            for x in range(w):
                r, g, b, a = image.pixels[y][x]
                bits += bytes((b, g, r, a)) if a else b'\0\0\0\0'
        palette = b''
        mask = _Mask(w, h, lambda x, y: image.pixels[y][x][3] < 128)
        depth = 32
    header = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, depth, 0,
                         len(bits) + len(mask), 0, 0, 0, 0)
    return header + palette + bytes(bits) + mask, depth


def Write(path, images, hotspots=None):
    """Writes an icon, or a cursor when hotspots, an (x, y) for each image,
    are given."""
    kind = 1 if hotspots is None else 2
    assert hotspots is None or len(hotspots) == len(images)
    dibs = [_Dib(im) for im in images]
    out = bytearray(struct.pack('<HHH', 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for k, (im, (dib, depth)) in enumerate(zip(images, dibs)):
        colours = 16 if depth == 4 else 0
        if hotspots is None:
            a, b = 1, depth
        else:
            a, b = hotspots[k]
        out += struct.pack('<BBBBHHII', im.w % 256, im.h % 256, colours, 0,
                           a, b, len(dib), offset)
        offset += len(dib)
    for dib, _ in dibs:
        out += dib
    with open(path, 'wb') as f:
        f.write(bytes(out))


def Read(path):
    """Reads an .ico or .cur file: returns (kind, hotspots, images) where
    kind is 1 (icon) or 2 (cursor) and each image is a list of rows of
    (r, g, b, a) with a 0 or 255 (mask), or graded for 32-bit images."""
    with open(path, 'rb') as f:
        data = f.read()
    _, kind, count = struct.unpack_from('<HHH', data, 0)
    hotspots, images = [], []
    for k in range(count):
        w, h, _, _, a, b, size, offset = struct.unpack_from(
            '<BBBBHHII', data, 6 + 16 * k)
        hotspots.append((a, b) if kind == 2 else None)
        images.append(_ReadDib(data, offset))
    return kind, hotspots, images


def _ReadDib(data, offset):
    (_, w, h2, _, depth, _, _, _, _, used, _) = struct.unpack_from(
        '<IiiHHIIiiII', data, offset)
    h = h2 // 2
    p = offset + 40
    palette = []
    if depth <= 8:
        n = used or (1 << depth)
        for i in range(n):
            b, g, r, _ = struct.unpack_from('<BBBB', data, p + 4 * i)
            palette.append((r, g, b))
        p += 4 * n
    stride = ((w * depth + 31) // 32) * 4
    mstride = ((w + 31) // 32) * 4
    mp = p + stride * h
    rows = []
    for y in range(h):
        row = []
        src = p + stride * (h - 1 - y)
        msrc = mp + mstride * (h - 1 - y)
        for x in range(w):
            clear = data[msrc + x // 8] & (0x80 >> (x % 8))
            if depth == 32:
                b, g, r, a = data[src + 4 * x:src + 4 * x + 4]
            else:
                if depth == 4:
                    v = data[src + x // 2]
                    i = v >> 4 if x % 2 == 0 else v & 15
                elif depth == 8:
                    i = data[src + x]
                else:
                    i = (data[src + x // 8] >> (7 - x % 8)) & 1
                r, g, b = palette[i]
                a = 0 if clear else 255
            row.append((r, g, b, a))
        rows.append(row)
    return rows
