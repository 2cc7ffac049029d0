#!/usr/bin/env python3
# Renders every icon and cursor that the generator wrote, enlarged, with its
# id and name, onto one PNG: each image on a checkerboard (with the region its
# artwork must keep to, and a cursor's hot spot, marked) and on a plain
# desktop colour, and at its real size on three backgrounds.
#
#   contactsheet.py IMAGEDIR OUT.png
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import icofile  # noqa: E402
import imagegen  # noqa: E402
import png  # noqa: E402

ZOOM = 4
TEAL = (0, 128, 128)
BLUE = (58, 110, 165)
GREY = (212, 208, 200)
PAPER = (255, 255, 255)
INK = (20, 20, 20)
GUIDE = (255, 120, 120)
HOT = (0, 200, 0)

# A 3x5 font: each glyph is five rows of three bits.
FONT = {
    '0': '111101101101111', '1': '010110010010111', '2': '111001111100111',
    '3': '111001111001111', '4': '101101111001001', '5': '111100111001111',
    '6': '111100111101111', '7': '111001010010010', '8': '111101111101111',
    '9': '111101111001111', 'A': '010101111101101', 'B': '110101110101110',
    'C': '011100100100011', 'D': '110101101101110', 'E': '111100110100111',
    'F': '111100110100100', 'G': '011100101101011', 'H': '101101111101101',
    'I': '111010010010111', 'J': '001001001101010', 'K': '101101110101101',
    'L': '100100100100111', 'M': '101111111101101', 'N': '110101101101101',
    'O': '010101101101010', 'P': '110101110100100', 'Q': '010101101110011',
    'R': '110101110101101', 'S': '011100010001110', 'T': '111010010010010',
    'U': '101101101101111', 'V': '101101101101010', 'W': '101101111111101',
    'X': '101101010101101', 'Y': '101101010010010', 'Z': '111001010100111',
    ' ': '000000000000000', '_': '000000000000111', '-': '000000111000000',
}


class Sheet:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(PAPER * (w * h))

    def Set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = 3 * (y * self.w + x)
            self.px[i:i + 3] = bytes(c)

    def Box(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.Set(i, j, c)

    def Text(self, x, y, text, c=INK, size=2):
        for ch in text.upper():
            bits = FONT.get(ch, FONT[' '])
            for r in range(5):
                for k in range(3):
                    if bits[3 * r + k] == '1':
                        self.Box(x + k * size, y + r * size, size, size, c)
            x += 4 * size


def Region(name):
    """The part of the icon that the artwork must keep to, if any."""
    if name.startswith('IDI_ADULT_'):
        return (25, 25)
    if name == 'IDI_EGG':
        return (16, 16)
    if name == 'IDI_BREAD':
        return (23, 22)
    return None


def Tile(sheet, x0, y0, image, zoom, background, guide=None, hotspot=None):
    h, w = len(image), len(image[0])
    for y in range(h):
        for x in range(w):
            r, g, b, a = image[y][x]
            if background is None:
                bg = (204, 204, 204) if (x // 2 + y // 2) % 2 else (255, 255, 255)
            else:
                bg = background
            if guide and (x >= guide[0] or y >= guide[1]):
                bg = tuple((p + q) // 2 for p, q in zip(bg, GUIDE))
            k = a / 255.0
            c = tuple(int(bg[i] * (1 - k) + (r, g, b)[i] * k) for i in range(3))
            sheet.Box(x0 + x * zoom, y0 + y * zoom, zoom, zoom, c)
    if hotspot:
        hx, hy = hotspot
        for i in range(zoom + 2):
            for p, q in ((i - 1, -1), (i - 1, zoom), (-1, i - 1), (zoom, i - 1)):
                sheet.Set(x0 + hx * zoom + p, y0 + hy * zoom + q, HOT)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write('usage: contactsheet.py IMAGEDIR OUT.png\n')
        return 2
    folder, out = argv[1], argv[2]
    ids = imagegen.ReadIds(imagegen.HEADER)
    plan = imagegen.Plan(ids)
    big = 32 * ZOOM
    cell_w = 4 + big + 4 + big + 8 + 36 + 4
    cell_h = 16 + big + 8
    columns = 7
    rows = (len(plan) + columns - 1) // columns
    sheet = Sheet(columns * cell_w, rows * cell_h)
    for n, (name, filename, _) in enumerate(plan):
        kind, hotspots, images = icofile.Read(os.path.join(folder, filename))
        x0 = (n % columns) * cell_w
        y0 = (n // columns) * cell_h
        label = '%d %s' % (ids[name], name[4:].replace('_', ' '))
        sheet.Text(x0 + 4, y0 + 3, label)
        first = images[0]
        Tile(sheet, x0 + 4, y0 + 16, first, ZOOM, None, Region(name), hotspots[0])
        Tile(sheet, x0 + 8 + big, y0 + 16, first, ZOOM, TEAL, None, hotspots[0])
        sx = x0 + 16 + 2 * big
        for k, background in enumerate((TEAL, BLUE, GREY)):
            Tile(sheet, sx, y0 + 16 + k * 36, first, 1, background)
        for extra in images[1:]:
            Tile(sheet, sx, y0 + 16 + 3 * 36, extra, 1, TEAL)
            Tile(sheet, sx + 18, y0 + 16 + 3 * 36, extra, 1, GREY)
    # Below the grid, every image of the files that hold several sizes at
    # its real size, as a display of that scale shows it.
    sizes = []
    for name, filename, _ in plan:
        kind, hotspots, images = icofile.Read(os.path.join(folder, filename))
        if len(images) > 1:
            sizes.append((name, hotspots, images))
    strip_h = sum(16 + max(len(im) for im in images) + 8 for _, _, images in sizes)
    grid = sheet
    sheet = Sheet(grid.w, grid.h + strip_h)
    sheet.px[:len(grid.px)] = grid.px
    y = grid.h
    for name, hotspots, images in sizes:
        sheet.Text(4, y + 3, '%d %s sizes' % (ids[name], name[4:].replace('_', ' ')))
        x = 4
        for image, hotspot in zip(images, hotspots):
            for background in (TEAL, GREY):
                Tile(sheet, x, y + 16, image, 1, background, None, hotspot)
                x += len(image[0]) + 8
            x += 8
        y += 16 + max(len(im) for im in images) + 8
    png.Write(out, sheet.w, sheet.h, sheet.px)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
