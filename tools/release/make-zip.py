#!/usr/bin/env python3
"""Writes a zip archive that depends on nothing but the files' contents: the
members in the order given, each with the same date (SOURCE_DATE_EPOCH, in
UTC), the same attributes and the same compression, and no extra fields.

    make-zip.py ARCHIVE FOLDER NAME=FILE...

Each member is FOLDER/NAME in the archive, read from FILE."""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    archive, folder, members = sys.argv[1], sys.argv[2], sys.argv[3:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # A zip's dates are DOS dates: local time without a zone, two-second
    # steps, nothing before 1980.
    date = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(archive + ".tmp", "w") as out:
        for member in members:
            name, _, path = member.partition("=")
            info = zipfile.ZipInfo(folder + "/" + name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix permissions in the entry
            info.external_attr = 0x20  # the archive attribute, as Windows writes it
            with open(path, "rb") as source:
                out.writestr(info, source.read(), compresslevel=9)
    os.replace(archive + ".tmp", archive)


if __name__ == "__main__":
    main()
