#!/usr/bin/env python3
"""Makes an installer package from wixl depend on its contents alone: wixl
writes a fresh package code (the revision number) and the time of the build
into the package's summary information, and times into the compound file's
directory. This sets the package code to the one given and every date to
SOURCE_DATE_EPOCH, in place (the sizes stay the same). It also gives the
summary's template the product's language, where wixl always writes 1033.

    fix-msi.py PACKAGE PACKAGE-CODE LANGUAGE

PACKAGE-CODE is a GUID in braces, upper case, as Windows Installer writes it;
LANGUAGE a four-digit language id (2052: Chinese, PRC)."""
import os
import re
import struct
import sys

FREE_SECTORS = 0xFFFFFFFA  # from here up: free, end of chain, FAT and DIFAT sectors
SUMMARY = "\x05SummaryInformation"
PID_TEMPLATE, PID_REVISION, PID_CREATED, PID_SAVED = 7, 9, 12, 13
VT_LPSTR, VT_FILETIME = 0x1E, 0x40


class CompoundFile:
    """The parts of a compound file (the MSI's container) that are read and
    patched here: the sector chains, the directory, the mini stream."""

    def __init__(self, data):
        self.data = data
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            sys.exit("fix-msi: not a compound file")
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini = 1 << struct.unpack_from("<H", data, 0x20)[0]
        first_dir, = struct.unpack_from("<I", data, 0x30)
        self.cutoff, first_minifat, _, first_difat, difat_count = struct.unpack_from("<IIIII", data, 0x38)
        difat = list(struct.unpack_from("<109I", data, 0x4C))
        sector = first_difat
        for _ in range(difat_count):
            entries = struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(sector))
            difat += entries[:-1]
            sector = entries[-1]
        self.fat = []
        for sector in difat:
            if sector >= FREE_SECTORS:
                continue
            self.fat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(sector))
        self.directory = [self.offset(s) + i for s in self.chain(first_dir)
                          for i in range(0, self.sector, 128)]
        self.minifat = []
        for sector in self.chain(first_minifat):
            self.minifat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(sector))
        root_start, = struct.unpack_from("<I", data, self.directory[0] + 0x74)
        self.mini_container = [self.offset(s) for s in self.chain(root_start)]

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start < FREE_SECTORS:
            sectors.append(start)
            start = table[start]
        return sectors

    def entry_name(self, entry):
        length, = struct.unpack_from("<H", self.data, entry + 0x40)
        return self.data[entry:entry + max(length - 2, 0)].decode("utf-16-le")

    def stream_offsets(self, entry):
        """The file offset of each byte of the stream of a directory entry."""
        start, size = struct.unpack_from("<II", self.data, entry + 0x74)
        offsets = []
        if size < self.cutoff:
            per_sector = self.sector // self.mini
            for mini in self.chain(start, self.minifat):
                base = self.mini_container[mini // per_sector] + (mini % per_sector) * self.mini
                offsets += range(base, base + self.mini)
        else:
            for sector in self.chain(start):
                offsets += range(self.offset(sector), self.offset(sector) + self.sector)
        return offsets[:size]


def replace_text(stream, value, text):
    """A string property's text replaced by one of the same length."""
    length, = struct.unpack_from("<I", stream, value + 4)
    text = text.encode("ascii") + b"\0"
    if length != len(text):
        sys.exit("fix-msi: %r is not as long as wixl's text" % text)
    stream[value + 8:value + 8 + length] = text


def patch_summary(stream, package_code, language, filetime):
    """The summary information's property set with the package code, the
    template's language and the two dates replaced."""
    stream = bytearray(stream)
    section, = struct.unpack_from("<I", stream, 28 + 16)
    _, count = struct.unpack_from("<II", stream, section)
    found = set()
    for i in range(count):
        pid, where = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        value = section + where
        kind, = struct.unpack_from("<I", stream, value)
        if pid == PID_REVISION and kind == VT_LPSTR:
            replace_text(stream, value, package_code)
            found.add(pid)
        elif pid == PID_TEMPLATE and kind == VT_LPSTR:
            length, = struct.unpack_from("<I", stream, value + 4)
            platform = bytes(stream[value + 8:value + 8 + length]).split(b";")[0].decode("ascii")
            replace_text(stream, value, platform + ";" + language)
            found.add(pid)
        elif pid in (PID_CREATED, PID_SAVED) and kind == VT_FILETIME:
            struct.pack_into("<Q", stream, value + 4, filetime)
            found.add(pid)
    if found != {PID_TEMPLATE, PID_REVISION, PID_CREATED, PID_SAVED}:
        sys.exit("fix-msi: the summary information lacks the template, the package code or a date")
    return bytes(stream)


def main():
    if (len(sys.argv) != 4 or not re.fullmatch(r"\{[0-9A-F-]{36}\}", sys.argv[2]) or
            not re.fullmatch(r"[0-9]{4}", sys.argv[3])):
        sys.exit(__doc__)
    path, package_code, language = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    filetime = (epoch + 11644473600) * 10**7
    with open(path, "rb") as f:
        data = bytearray(f.read())
    cfb = CompoundFile(bytes(data))
    summary = None
    for entry in cfb.directory:
        kind = data[entry + 0x42]
        if kind == 0:
            continue
        # Storages and the root may carry times; streams have none.
        times = struct.pack("<QQ", filetime, filetime) if kind in (1, 5) else bytes(16)
        data[entry + 0x64:entry + 0x74] = times
        if kind == 2 and cfb.entry_name(entry) == SUMMARY:
            summary = entry
    if summary is None:
        sys.exit("fix-msi: no summary information")
    offsets = cfb.stream_offsets(summary)
    patched = patch_summary(bytes(data[o] for o in offsets), package_code, language, filetime)
    for offset, byte in zip(offsets, patched):
        data[offset] = byte
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
