#!/usr/bin/env python3
"""Checks an installer package against its source before it goes out:

- the database's code page is the one given, and the string pool is whole:
  every string that a table cell (or a table's or column's name) refers to
  is there, and each string's reference count is the number of cells that
  refer to it (a tool that edits the package later trusts those counts and
  frees a string whose count reaches 0);
- each text of the source that goes into the Shortcut, LaunchCondition,
  Property and Registry tables is in them as written, as the MSI tools
  export them (`msiinfo export`);
- each program's File row carries a version.

    check-msi.py PACKAGE SOURCE.wxs CODEPAGE [NAME=VALUE...]

NAME=VALUE are the preprocessor variables that wixl was given, for the
source's $(var.NAME). Prints what is wrong and exits 1; prints nothing when
all is well."""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
from compound import CompoundFile  # noqa: E402
from database import Database  # noqa: E402

WIX = "{http://schemas.microsoft.com/wix/2006/wi}"


def exported(package, table):
    """A table's rows as `msiinfo export` gives them (UTF-8, CR LF), each a
    list of its cells; the three header lines left out."""
    out = subprocess.run(["msiinfo", "export", package, table], check=True,
                         stdout=subprocess.PIPE).stdout.decode("utf-8")
    return [line.split("\t") for line in out.replace("\r\n", "\n").split("\n")[3:] if line]


def source_texts(source, variables):
    """The texts of the source that land in the four tables: (table, key
    column's value, the column's index, the text)."""
    def value(element, attribute):
        text = element.get(attribute)
        if text is None:
            return None
        return re.sub(r"\$\(var\.(\w+)\)", lambda m: variables[m.group(1)], text)

    tree = ElementTree.parse(source)
    texts = []
    for e in tree.iter(WIX + "Shortcut"):
        if e.get("Description") is not None:
            texts.append(("Shortcut", value(e, "Id"), 6, value(e, "Description")))
    for e in tree.iter(WIX + "MajorUpgrade"):
        if e.get("DowngradeErrorMessage") is not None:
            texts.append(("LaunchCondition", "NOT WIX_DOWNGRADE_DETECTED", 1,
                          value(e, "DowngradeErrorMessage")))
    for e in tree.iter(WIX + "Condition"):
        if e.get("Message") is not None:
            texts.append(("LaunchCondition", (e.text or "").strip(), 1, value(e, "Message")))
    for e in tree.iter(WIX + "Property"):
        if e.get("Value") is not None:
            texts.append(("Property", value(e, "Id"), 1, value(e, "Value")))
    for e in tree.iter(WIX + "RegistryValue"):
        text = value(e, "Value")
        if e.get("Type") == "integer":
            text = "#" + text
        # A value's row is found by its name; the key column is wixl's own.
        texts.append(("Registry", None, 4, text, value(e, "Name")))
    return texts


def text_faults(package, source, variables):
    faults = []
    rows = {}
    for entry in source_texts(source, variables):
        table, key, column, text = entry[:4]
        if table not in rows:
            rows[table] = exported(package, table)
        if table == "Registry":
            found = [r for r in rows[table] if len(r) > 4 and r[3] == entry[4]]
        else:
            found = [r for r in rows[table] if r and r[0] == key]
        if not found:
            faults.append("%s has no row for %s" % (table, key or entry[4]))
        elif not any(len(r) > column and r[column] == text for r in found):
            faults.append("%s of %s reads %r, the source gives %r" %
                          (table, key or entry[4], found[0][column] if len(found[0]) > column else "",
                           text))
    return faults


def main():
    if len(sys.argv) < 4 or not sys.argv[3].isdigit():
        sys.exit(__doc__)
    package, source, codepage = sys.argv[1], sys.argv[2], int(sys.argv[3])
    variables = dict(v.split("=", 1) for v in sys.argv[4:])
    with open(package, "rb") as f:
        db = Database(CompoundFile(f.read()))
    faults = []
    if db.codepage != codepage:
        faults.append("the database's code page is %d, not %d" % (db.codepage, codepage))
    faults += db.pool_faults()
    faults += text_faults(package, source, variables)
    # A program is a versioned file (its File row's Version); the read-me
    # is not.
    programs = [r for r in exported(package, "File") if len(r) > 4 and r[2].lower().endswith(".exe")]
    if not programs or not all(re.fullmatch(r"\d+(\.\d+){3}", r[4]) for r in programs):
        faults.append("a program's File row has no version: %r" % programs)
    for fault in faults:
        print("check-msi: " + fault, file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
