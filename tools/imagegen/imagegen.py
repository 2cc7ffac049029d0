#!/usr/bin/env python3
# Draws every icon and cursor of the program and writes them as .ico and .cur
# files into the folder given on the command line. Which image an id gets
# follows from its name in res/resource.h; res/images.rc must name exactly
# the files written here, and the run fails when it does not.
#
#   imagegen.py OUTDIR
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import creature  # noqa: E402
import icofile  # noqa: E402
import props  # noqa: E402
import cursors  # noqa: E402
from raster import Canvas  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
HEADER = os.path.join(ROOT, 'res', 'resource.h')
SCRIPT = os.path.join(ROOT, 'res', 'images.rc')

HEADINGS = ['UP', 'UPRIGHT', 'RIGHT', 'DOWNRIGHT', 'DOWN', 'DOWNLEFT', 'LEFT',
            'UPLEFT']
POSES = {'WALK': 'walk', 'PAUSE': 'pause', 'FLY': 'fly',
         'SQUASHED': 'squashed', 'DYING': 'dying'}
# Where quadrant q of a young icon lies: clockwise from the top left.
QUADRANTS = [(0, 0), (16, 0), (16, 16), (0, 16)]


def ReadIds(path):
    ids = {}
    with open(path) as f:
        for line in f:
            m = re.match(r'#define\s+(ID[IC]_\w+)\s+(\d+)', line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


def Indexed(canvas, palette=creature.PALETTE):
    return icofile.Indexed(canvas.w, canvas.h, palette,
                           creature.Quantize(canvas, palette))


def AdultIcon(pose, heading, frame):
    return [Indexed(creature.Adult(pose, heading, frame))]


def YoungIcon(pose, diagonal, frame):
    sheet = Canvas(32, 32)
    for q, (x, y) in enumerate(QUADRANTS):
        sheet.Paste(creature.Young(pose, 2 * q + diagonal, frame), x, y)
    return [Indexed(sheet)]


def Plan(ids):
    """(name, file name, builder) for every id; a builder returns the list
    of images and a hot spot for each (None for icons)."""
    plan = []
    for name in sorted(ids, key=lambda n: ids[n]):
        m = re.match(r'IDI_ADULT_([A-Z]+)_([A-Z]+)(?:_(\d))?$', name)
        y = re.match(r'IDI_YOUNG_([A-Z]+)_(STRAIGHT|DIAGONAL)(?:_(\d))?$', name)
        if m:
            pose, heading = POSES[m.group(1)], HEADINGS.index(m.group(2))
            frame = int(m.group(3) or 0)
            build = (lambda p=pose, h=heading, f=frame:
                     (AdultIcon(p, h, f), None))
        elif y:
            pose, diagonal = POSES[y.group(1)], int(y.group(2) == 'DIAGONAL')
            frame = int(y.group(3) or 0)
            build = (lambda p=pose, d=diagonal, f=frame:
                     (YoungIcon(p, d, f), None))
        elif name == 'IDI_APP':
            build = lambda: (props.AppIcon(), None)
        elif name == 'IDI_EGG':
            build = lambda: (props.EggIcon(), None)
        elif name == 'IDI_BREAD':
            build = lambda: (props.BreadIcon(), None)
        elif name.startswith('IDC_') and CursorKey(name) in cursors.CURSORS:
            build = cursors.CURSORS[CursorKey(name)]
        else:
            continue
        if name.startswith('IDC_'):
            plan.append((name, CursorKey(name).lower() + '.cur', build))
        else:
            plan.append((name, name[4:].lower() + '.ico', build))
    return plan


def CursorKey(name):
    """IDC_SPRAY_CURSOR -> SPRAY."""
    key = name[4:]
    return key[:-len('_CURSOR')] if key.endswith('_CURSOR') else key


def ReadScript(path):
    entries = set()
    with open(path) as f:
        for line in f:
            m = re.match(r'\s*(ID[IC]_\w+)\s+(ICON|CURSOR)\s+"([^"]+)"', line)
            if m:
                entries.add((m.group(1), m.group(2), m.group(3)))
    return entries


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: imagegen.py OUTDIR\n')
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    plan = Plan(ReadIds(HEADER))
    wanted = {(n, 'CURSOR' if f.endswith('.cur') else 'ICON', f)
              for n, f, _ in plan}
    listed = ReadScript(SCRIPT)
    if wanted != listed:
        for e in sorted(wanted - listed):
            sys.stderr.write('imagegen: res/images.rc lacks %s %s "%s"\n' % e)
        for e in sorted(listed - wanted):
            sys.stderr.write('imagegen: res/images.rc names %s %s "%s", '
                             'which is not drawn here\n' % e)
        return 1
    for name, filename, build in plan:
        images, hotspots = build()
        icofile.Write(os.path.join(out, filename), images, hotspots)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
