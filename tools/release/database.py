"""An installer package's database as its streams hold it: the string pool
(the code page, each string and its reference count) and every reference to
a string from a table's cells or from the names of the tables and columns.
Shared by fix-msi.py (which sets the counts to the references) and
check-msi.py (which checks them)."""
import struct
import sys


# Column types (the _Columns table's Type): a string column, and a binary
# one (its cells name streams, not strings).
TYPE_STRING, TYPE_VALID, TYPE_NULLABLE = 0x0800, 0x0100, 0x1000
LONG_REFS = 0x8000  # in the pool header's second word: string ids take 3 bytes


def decode_stream_name(name):
    """A stream's name as the database names it: pairs of characters of a
    64-letter alphabet are packed into one character from 0x3800 up."""
    alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._"
    out = []
    for c in name:
        code = ord(c)
        if 0x3800 <= code < 0x4800:
            code -= 0x3800
            out.append(alphabet[code & 0x3F])
            out.append(alphabet[(code >> 6) & 0x3F])
        elif 0x4800 <= code < 0x4840:
            out.append(alphabet[code - 0x4800])
        else:
            out.append(c)
    return "".join(out)


class Database:
    """The string pool and the tables of a package, read from its streams."""

    def __init__(self, cfb):
        self.entries = {decode_stream_name(name): entry for name, entry in cfb.streams()}
        self.streams = {name: cfb.stream(entry) for name, entry in self.entries.items()}
        pool = self.streams.get("\u4840_StringPool", b"")
        data = self.streams.get("\u4840_StringData", b"")
        if len(pool) < 4 or len(pool) % 4:
            sys.exit("no string pool")
        low, high = struct.unpack_from("<HH", pool, 0)
        self.codepage = low | ((high & ~LONG_REFS) << 16)
        self.ref_bytes = 3 if high & LONG_REFS else 2
        self.raw = [b""]  # string 0 is the empty cell
        self.counts = [0]
        offset = 0
        i = 1
        while i < len(pool) // 4:
            length, count = struct.unpack_from("<HH", pool, 4 * i)
            if length == 0 and count:
                # A string longer than 64 KiB: this entry holds the high
                # word of its length, the next one the rest.
                i += 1
                low_length, count = struct.unpack_from("<HH", pool, 4 * i)
                length = (length << 16) | low_length
                self.raw.append(b"")
                self.counts.append(0)
            self.raw.append(data[offset:offset + length])
            self.counts.append(count)
            offset += length
            i += 1
        if offset != len(data):
            sys.exit("the string pool's lengths do not add up to its data")
        self.refs = [0] * len(self.raw)
        self.bad_refs = []
        names = self.strings_of(self.streams.get("\u4840_Tables", b""))
        self.tables = [self.text(n) for n in names]
        self.count(names, "_Tables")
        columns = self.read_columns()
        for table in self.tables:
            self.read_table(table, columns.get(table, []))

    def text(self, sid):
        return self.raw[sid].decode("cp%d" % self.codepage if self.codepage else "ascii", "replace")

    def strings_of(self, stream):
        n = self.ref_bytes
        return [int.from_bytes(stream[i:i + n], "little") for i in range(0, len(stream) - n + 1, n)]

    def count(self, ids, where):
        for sid in ids:
            if sid == 0:
                continue
            if sid >= len(self.raw):
                self.bad_refs.append("%s refers to string %d, past the pool" % (where, sid))
                continue
            self.refs[sid] += 1

    def read_columns(self):
        """Each table's columns (name, type) in order, from _Columns:
        Table (string), Number (short), Name (string), Type (short), stored
        column by column."""
        stream = self.streams.get("\u4840_Columns", b"")
        row = 2 * self.ref_bytes + 4
        rows = len(stream) // row
        n = self.ref_bytes
        tables = self.strings_of(stream[:rows * n])
        numbers = struct.unpack_from("<%dH" % rows, stream, rows * n)
        names = self.strings_of(stream[rows * (n + 2):rows * (2 * n + 2)])
        types = struct.unpack_from("<%dH" % rows, stream, rows * (2 * n + 2))
        self.count(tables, "_Columns")
        self.count(names, "_Columns")
        columns = {}
        for table, number, name, kind in sorted(zip(tables, numbers, names, types),
                                                key=lambda c: (c[0], c[1])):
            columns.setdefault(self.text(table), []).append((self.text(name), kind))
        return columns

    def width(self, kind):
        if kind & ~TYPE_NULLABLE == TYPE_STRING | TYPE_VALID:
            return 2, False  # a stream's cell
        if kind & TYPE_STRING:
            return self.ref_bytes, True
        return (2 if kind & 0xFF <= 2 else 4), False

    def read_table(self, table, columns):
        stream = self.streams.get("\u4840" + table, b"")
        row = sum(self.width(kind)[0] for _, kind in columns)
        if not row:
            return
        rows = len(stream) // row
        offset = 0
        for name, kind in columns:
            width, is_string = self.width(kind)
            if is_string:
                self.count(self.strings_of(stream[offset:offset + rows * width]), table + "." + name)
            offset += rows * width

    def counted_pool(self):
        """The _StringPool stream with each string's count set to its
        references (same length: the header and the lengths stay)."""
        pool = bytearray(self.streams["\u4840_StringPool"])
        i = 1
        sid = 1
        while i < len(pool) // 4:
            length, count = struct.unpack_from("<HH", pool, 4 * i)
            if length == 0 and count:
                i += 1
                sid += 1
            struct.pack_into("<H", pool, 4 * i + 2, min(self.refs[sid], 0xFFFF))
            i += 1
            sid += 1
        return bytes(pool)

    def pool_faults(self):
        faults = list(self.bad_refs)
        for sid in range(1, len(self.raw)):
            if self.refs[sid] != self.counts[sid]:
                faults.append("string %d (%r) is counted %d times, referred to %d times" %
                              (sid, self.text(sid), self.counts[sid], self.refs[sid]))
            elif self.refs[sid] and not self.raw[sid]:
                faults.append("string %d is referred to %d times and empty" % (sid, self.refs[sid]))
        return faults
