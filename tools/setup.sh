#!/usr/bin/env bash
# Installs what building, running and testing Scurrik needs on a Debian 12
# machine: the i386 architecture, Wine with its 32-bit part, the mingw-w64
# i686 cross compiler, clang with lld and clang-tidy (the second build and
# the analyser), CMake and Ninja, Xvfb, Xorg's dummy driver (two
# monitors), the openbox window manager, the GoogleTest sources, a Chinese
# font, the small X tools the tests and screenshots use, the C compiler and
# Xlib headers of the native companion (tools/companion), and zip, the MSI
# tools and the Authenticode signer (with openssl for the tests' throwaway
# certificate) that the release is made with.
# Does nothing when everything is present already; a package installation
# that hangs is cut off (apt-get update after 3 minutes, the installation
# after 10 in all).
set -euo pipefail

packages=(
  wine wine32:i386
  g++-mingw-w64-i686 binutils-mingw-w64-i686 clang lld clang-tidy
  cmake ninja-build googletest
  xvfb x11-utils x11-xserver-utils xdotool imagemagick icoutils
  gcc libx11-dev
  fonts-wqy-microhei
  python3
  zip unzip msitools wixl osslsigncode openssl
)
# The test sessions' X servers and window manager, without what they
# recommend (a login manager, Qt, a configuration tool): none of it is used.
bare_packages=(xserver-xorg-core xserver-xorg-video-dummy openbox)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=("${packages[@]}" "${bare_packages[@]}")
else
  for p in "${packages[@]}" "${bare_packages[@]}"; do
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
# A stalled mirror gives up after half a minute and is tried three times; a
# package manager busy elsewhere is waited for two minutes at most.
apt=(-o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30 -o Acquire::Retries=3
  -o DPkg::Lock::Timeout=120)
# apt's own lines, thinned to one every twenty packages downloaded, unpacked
# and set up, so that a long installation is never silent for long.
progress() {
  awk '/newly installed/ || /^Fetched/ { print "setup: " $0; fflush(); next }
    /^Get:/ && ++got % 20 == 0 { print "setup: " got " packages downloaded"; fflush() }
    /^Unpacking / && ++unpacked % 20 == 0 { print "setup: " unpacked " unpacked"; fflush() }
    /^Setting up / && ++done % 20 == 0 { print "setup: " done " set up"; fflush() }' >&2
}
$sudo dpkg --add-architecture i386
echo "setup: reading the package lists (apt-get update)" >&2
if ! $sudo timeout 180 apt-get "${apt[@]}" update -qq; then
  echo "setup: apt-get update failed or took more than 3 minutes" >&2
  exit 1
fi
echo "setup: installing (one to three minutes)" >&2
if ! $sudo env DEBIAN_FRONTEND=noninteractive timeout 420 apt-get "${apt[@]}" install -y -q \
  -o Dpkg::Progress-Fancy=0 "${packages[@]}" | progress ||
  ! $sudo env DEBIAN_FRONTEND=noninteractive timeout 180 apt-get "${apt[@]}" install -y -q \
    -o Dpkg::Progress-Fancy=0 --no-install-recommends "${bare_packages[@]}" | progress; then
  echo "setup: installing the packages failed or took more than 10 minutes" >&2
  exit 1
fi
