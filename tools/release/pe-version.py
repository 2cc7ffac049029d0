#!/usr/bin/env python3
"""Prints the file version and the languages of a program's version
information, as an installer package's File row takes them:

    pe-version.py EXE      e.g. "1.0.0.0 2052,1033"

The version is VS_FIXEDFILEINFO's file version; the languages are those of
the Translation entry, in its order."""
import struct
import sys

FIXED_SIGNATURE = struct.pack("<I", 0xFEEF04BD)
TRANSLATION = "Translation\0".encode("utf-16-le")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    fixed = data.find(FIXED_SIGNATURE)
    key = data.find(TRANSLATION)
    if fixed < 0 or key < 0:
        sys.exit("pe-version: %s has no version information" % sys.argv[1])
    ms, ls = struct.unpack_from("<II", data, fixed + 8)
    version = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    # The Var structure: its length, its value's length, its type, then the
    # key and the value, each on a 32-bit boundary of the structure.
    start = key - 6
    value_length, = struct.unpack_from("<H", data, start + 2)
    value = start + ((6 + len(TRANSLATION) + 3) & ~3)
    pairs = struct.unpack_from("<%dH" % (value_length // 2), data, value)
    print(version, ",".join(str(language) for language in pairs[0::2]))


if __name__ == "__main__":
    main()
