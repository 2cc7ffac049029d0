#!/usr/bin/env python3
"""Makes an installer package from wixl depend on its contents alone: wixl
writes a fresh package code (the revision number) and the time of the build
into the package's summary information, and times into the compound file's
directory. This sets the package code to the one given and every date to
SOURCE_DATE_EPOCH, in place (the sizes stay the same). It also gives the
summary's template the product's language, where wixl always writes 1033,
and sets each string's reference count in the string pool to the number of
references that the tables make to it: wixl and msibuild write counts that
are short (a string in two cells counted once), and a tool that edits the
package later frees a string whose count reaches 0 while cells still refer
to it.

    fix-msi.py PACKAGE PACKAGE-CODE LANGUAGE

PACKAGE-CODE is a GUID in braces, upper case, as Windows Installer writes it;
LANGUAGE a four-digit language id (2052: Chinese, PRC)."""
import os
import re
import struct
import sys

sys.dont_write_bytecode = True
from compound import CompoundFile  # noqa: E402
from database import Database  # noqa: E402

SUMMARY = "\x05SummaryInformation"
PID_TEMPLATE, PID_REVISION, PID_CREATED, PID_SAVED = 7, 9, 12, 13
VT_LPSTR, VT_FILETIME = 0x1E, 0x40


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
        # Storages carry both times, the root only the time it was changed
        # (its creation time must be zero: the compound file format's rule,
        # which osslsigncode enforces); streams have none.
        times = {1: struct.pack("<QQ", filetime, filetime),
                 5: struct.pack("<QQ", 0, filetime)}.get(kind, bytes(16))
        data[entry + 0x64:entry + 0x74] = times
        if kind == 2 and cfb.entry_name(entry) == SUMMARY:
            summary = entry
    if summary is None:
        sys.exit("fix-msi: no summary information")
    offsets = cfb.stream_offsets(summary)
    patched = patch_summary(bytes(data[o] for o in offsets), package_code, language, filetime)
    for offset, byte in zip(offsets, patched):
        data[offset] = byte
    cfb = CompoundFile(bytes(data))
    database = Database(cfb)
    offsets = cfb.stream_offsets(database.entries["\u4840_StringPool"])
    for offset, byte in zip(offsets, database.counted_pool()):
        data[offset] = byte
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
