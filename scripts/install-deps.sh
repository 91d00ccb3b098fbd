#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
# Run as root it installs them with apt-get; otherwise it lists what is
# missing and stops, so that nothing half-works later.
#   install-deps.sh [linux|all]   linux: the Linux build and its tests only
set -eu
scope=${1:-all}

packages="cmake make g++ libgtest-dev libbenchmark-dev libqhull-dev nlohmann-json3-dev libxml2-utils python3 zip file"
if [ "$scope" = all ]; then
  packages="$packages clang lld llvm libclang-rt-14-dev g++-mingw-w64-x86-64 wine64 wine valgrind"
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$missing (run as root, or: sudo apt-get install$missing)" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
