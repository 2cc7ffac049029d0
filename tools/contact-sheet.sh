#!/usr/bin/env bash
# Draws the icons and cursors (the build's own step) and renders them all,
# enlarged and labelled with their ids, onto build/contact-sheet.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SCURRIK_BUILD:-$root/build}"
"$root/tools/build.sh" scurrik_images >/dev/null
python3 "$root/tools/imagegen/contactsheet.py" "$build/images" "$build/contact-sheet.png"
echo "$build/contact-sheet.png"
