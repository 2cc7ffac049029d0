#!/usr/bin/env bash
# Installs what building, running and testing Scurrik needs on a Debian 12
# machine: the i386 architecture, Wine with its 32-bit part, the mingw-w64
# i686 cross compiler, CMake and Ninja, Xvfb, the GoogleTest sources, a
# Chinese font and the small X tools the tests and screenshots use.
# Does nothing when everything is present already.
set -euo pipefail

packages=(
  wine wine32:i386
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  cmake ninja-build googletest
  xvfb x11-utils x11-xserver-utils xdotool imagemagick icoutils
  fonts-wqy-microhei
  python3
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$p")
  done
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; fi
$sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${packages[@]}" >/dev/null
