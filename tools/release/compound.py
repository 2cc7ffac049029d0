"""The parts of a compound file (an installer package's container) that the
release's tools read and patch: the sector chains, the directory, the mini
stream. Shared by fix-msi.py and check-msi.py."""
import struct
import sys

FREE_SECTORS = 0xFFFFFFFA  # from here up: free, end of chain, FAT and DIFAT sectors


class CompoundFile:
    """The parts of a compound file (the MSI's container) that are read and
    patched here: the sector chains, the directory, the mini stream."""

    def __init__(self, data):
        self.data = data
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            sys.exit("not a compound file")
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

    def stream(self, entry):
        """The bytes of the stream of a directory entry."""
        return bytes(self.data[o] for o in self.stream_offsets(entry))

    def streams(self):
        """The name and directory entry of every stream."""
        return [(self.entry_name(entry), entry) for entry in self.directory
                if self.data[entry + 0x42] == 2]
