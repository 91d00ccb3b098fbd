#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
# Run as root it installs them with apt-get; otherwise it lists what is
# missing and stops, so that nothing half-works later.
#   install-deps.sh [linux|pd|all]
# linux: the Linux build and its tests only; pd: what `make package-pd`
# builds with (the Linux build and the cross compilers, no Wine); all:
# everything `make test` runs.
set -eu
scope=${1:-all}

packages="cmake make g++ libgtest-dev libbenchmark-dev nlohmann-json3-dev libqhull-dev libxml2-utils python3 zip file"
# Pd and its headers: the Pd externals and their tests in the real Pd.
packages="$packages puredata-core puredata-dev"
# The GUI test of the Pd patches: Pd's GUI on a virtual display, its font,
# screenshots; the Max patches' text measured in an Arial-metric font.
packages="$packages puredata-gui xvfb imagemagick fonts-dejavu-core fonts-liberation python3-pil"
# The C++ files' format, checked by make test (scripts/format.sh).
packages="$packages clang-format"
# GNU MPFR: the tests' reference for the objects' sine, cosine and arc cosine.
packages="$packages libmpfr-dev"
# Two SVG renderers that share no code, whose pictures of every layout
# picture the tests compare: rsvg-convert, and ImageMagick's own SVG coder
# (in the extra coders, which apt-get leaves out without recommends), with
# the picture's font.
packages="$packages librsvg2-bin imagemagick libmagickcore-6.q16-6-extra fonts-dejavu-core"
# The arm64 Pd (puredata-core:arm64), unpacked here beside the machine's own
# and run under qemu-aarch64 with the arm64 libraries it loads.
pd_arm64=/opt/puredata-arm64
need_pd_arm64=no
if [ "$scope" = pd ] || [ "$scope" = all ]; then
  packages="$packages clang lld llvm g++-mingw-w64-x86-64 g++-aarch64-linux-gnu"
fi
if [ "$scope" = all ]; then
  packages="$packages libclang-rt-14-dev wine64 wine valgrind qemu-user"
  packages="$packages libc6:arm64 libasound2:arm64 libjack-jackd2-0:arm64 libportaudio2:arm64 libportmidi0:arm64"
  [ -x "$pd_arm64/usr/bin/puredata" ] || need_pd_arm64=yes
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && [ "$need_pd_arm64" = no ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  [ "$need_pd_arm64" = yes ] && missing="$missing puredata-core:arm64 (unpacked into $pd_arm64)"
  echo "missing packages:$missing (run as root: scripts/install-deps.sh $scope)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
case "$missing $need_pd_arm64" in
  *:arm64*|*yes)
    dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64 ;;
esac
apt-get update -qq || true
if [ -n "$missing" ]; then
  echo "installing:$missing"
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
fi
if [ "$need_pd_arm64" = yes ]; then
  echo "unpacking puredata-core:arm64 into $pd_arm64"
  download=$(mktemp -d)
  chown _apt "$download" 2>/dev/null || true
  (cd "$download" && apt-get download -qq puredata-core:arm64)
  rm -rf "$pd_arm64"
  dpkg -x "$download"/puredata-core_*_arm64.deb "$pd_arm64"
  rm -rf "$download"
fi
