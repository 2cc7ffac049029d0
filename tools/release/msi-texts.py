#!/usr/bin/env python3
"""The installer's texts as Scurrik.wxs writes them, past wixl: wixl 0.101
writes the database's code page as 0 and every text that is not ASCII as
an empty string. So wixl is given a copy of the source with an ASCII
stand-in for each such text, and the texts are written afterwards with the
MSI tools, after the code page is set (a database's code page is set before
any text that needs it goes in).

    msi-texts.py ascii SOURCE.wxs OUT.wxs
        writes the copy with the stand-ins
    msi-texts.py apply PACKAGE SOURCE.wxs
        sets the package's code page to the source's Product/@Codepage and
        puts each text in place of its stand-in
    msi-texts.py codepage SOURCE.wxs
        prints that code page

The texts that go into tables (the summary information's are wixl's own,
written as UTF-8 under its SummaryCodepage)."""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

WIX = "{http://schemas.microsoft.com/wix/2006/wi}"
# Where an attribute's text lands: table and column.
CELLS = {
    ("Shortcut", "Description"): ("Shortcut", "Description"),
    ("MajorUpgrade", "DowngradeErrorMessage"): ("LaunchCondition", "Description"),
    ("Condition", "Message"): ("LaunchCondition", "Description"),
    ("Property", "Value"): ("Property", "Value"),
    ("RegistryValue", "Value"): ("Registry", "Value"),
}
# The summary information's: wixl writes them right.
SUMMARY = {"Package"}


def stand_in(n):
    return "SCURRIK-TEXT-%d" % n


def texts(source):
    """Each text that is not ASCII, in the file's order: (element, attribute,
    text)."""
    found = []
    for element in ElementTree.parse(source).iter():
        tag = element.tag.replace(WIX, "")
        for attribute, text in element.attrib.items():
            if text.isascii() or tag in SUMMARY:
                continue
            if (tag, attribute) not in CELLS:
                sys.exit("msi-texts: %s/@%s is not ASCII, and has no place known here" % (tag, attribute))
            if "'" in text:
                sys.exit("msi-texts: %s/@%s has a quote, which a query cannot hold" % (tag, attribute))
            found.append((tag, attribute, text))
    return found


def codepage(source):
    product = ElementTree.parse(source).getroot().find(WIX + "Product")
    return int(product.get("Codepage", "0"))


def write_ascii(source, out):
    """The source's text with each non-ASCII attribute value of a table
    replaced where it stands, so that the rest of the file stays as
    written."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    at = 0
    for n, (tag, attribute, value) in enumerate(texts(source)):
        # The elements in the file's order, as texts() finds them.
        found = re.compile(r'<(?:\w+:)?%s\b[^>]*?\b%s="(%s)"' %
                           (tag, attribute, re.escape(value))).search(text, at)
        if not found:
            sys.exit("msi-texts: %s/@%s=%r is not written plainly in quotes" % (tag, attribute, value))
        text = text[:found.start(1)] + stand_in(n) + text[found.end(1):]
        at = found.start(1)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def apply(package, source):
    page = codepage(source)
    with tempfile.TemporaryDirectory() as folder:
        idt = os.path.join(folder, "_ForceCodepage.idt")
        with open(idt, "w", newline="") as f:
            f.write("\r\n\r\n%d\t_ForceCodepage\r\n" % page)
        subprocess.run(["msibuild", package, "-i", idt], check=True)
    queries = []
    for n, (tag, attribute, value) in enumerate(texts(source)):
        table, column = CELLS[(tag, attribute)]
        queries += ["-q", "UPDATE `%s` SET `%s` = '%s' WHERE `%s` = '%s'" %
                    (table, column, value, column, stand_in(n))]
    if queries:
        subprocess.run(["msibuild", package] + queries, check=True)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "ascii":
        write_ascii(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "apply":
        apply(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "codepage":
        print(codepage(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
