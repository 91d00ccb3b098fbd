#!/bin/sh
# Assembles the installable packages from the build trees:
#   scripts/package.sh [all|pd]
# all (the default): DIST/rig-tools/ in the host's package layout and
# DIST/rig-tools.zip, from build-win/bin (preset "windows") and build-mac
# (preset "macos"); then, for both: the Pd package DIST/rig-tools-pd/ and its
# deken archive DIST/rig-tools-pd[vVERSION](...).dek, from the Pd externals
# of build/pd (Linux x86_64), build-arm64/pd (Linux arm64), build-mac/pd
# (macOS) and build-win/pd (Windows x64). DIST is dist/ unless the
# environment names another. Needs python3, xmllint and zip.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
scope=${1:-all}
dist=${DIST:-$root/dist}
version=$(cat "$root/package/VERSION")

need() {
  hint=$1
  shift
  for f in "$@"; do
    if [ ! -f "$f" ]; then
      echo "package.sh: $f is missing; build it first: $hint" >&2
      exit 1
    fi
  done
}

if [ "$scope" = all ]; then
  win=$root/build-win/bin
  mac=$root/build-mac
  need "make build-windows build-macos" "$win/rig_layout.mxe64" "$win/pathpointQX.mxe64" "$win/rig_check.mxe64" \
    "$win/rig_pan.mxe64" "$mac/rig_layout.mxo/Contents/MacOS/rig_layout" \
    "$mac/pathpointQX.mxo/Contents/MacOS/pathpointQX" "$mac/rig_check.mxo/Contents/MacOS/rig_check" \
    "$mac/rig_pan.mxo/Contents/MacOS/rig_pan"

  pkg=$dist/rig-tools
  rm -rf "$pkg" "$dist/rig-tools.zip"
  mkdir -p "$pkg/externals" "$pkg/help" "$pkg/docs"
  cp "$win/rig_layout.mxe64" "$win/pathpointQX.mxe64" "$win/rig_check.mxe64" "$win/rig_pan.mxe64" "$pkg/externals/"
  cp -R "$mac/rig_layout.mxo" "$mac/pathpointQX.mxo" "$mac/rig_check.mxo" "$mac/rig_pan.mxo" "$pkg/externals/"
  python3 "$root/package/help/make_help.py" "$pkg/help"
  python3 "$root/package/examples/make_examples.py" max "$pkg/examples"
  python3 "$root/package/make_icon.py" "$pkg/icon.png"
  cp "$root/package/docs/"*.maxref.xml "$pkg/docs/"
  sed "s/@VERSION@/$version/" "$root/package/package-info.json.in" > "$pkg/package-info.json"
  cp "$root/package/README.md" "$root/package/LICENSE" "$pkg/"

  # The package must read back as it was written.
  for f in "$pkg/package-info.json" "$pkg/examples/"*.maxpat "$pkg/help/"*.maxhelp; do
    python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$f"
  done
  xmllint --noout "$pkg/docs/"*.maxref.xml

  (cd "$dist" && zip -qr -X rig-tools.zip rig-tools)
  echo "package: $pkg and $dist/rig-tools.zip"
elif [ "$scope" != pd ]; then
  echo "usage: package.sh [all|pd]" >&2
  exit 2
fi

# The Pd package: every platform's externals side by side, each under the
# name that only its platform's Pd loads (.l_amd64, .l_arm64, .d_fat,
# .m_amd64), the help patches beside them, and the meta file deken reads.
pd_names="rig_layout pathpointQX rig_check rig_pan"
pdpkg=$dist/rig-tools-pd
rm -rf "$pdpkg" "$dist"/rig-tools-pd*.dek "$dist/rig-tools-pd.zip"
mkdir -p "$pdpkg"
for name in $pd_names; do
  need "make package-pd" "$root/build/pd/$name.pd_linux" "$root/build-arm64/pd/$name.pd_linux" \
    "$root/build-mac/pd/$name.d_fat" "$root/build-win/pd/$name.m_amd64"
  cp "$root/build/pd/$name.pd_linux" "$pdpkg/$name.l_amd64"
  cp "$root/build-arm64/pd/$name.pd_linux" "$pdpkg/$name.l_arm64"
  cp "$root/build-mac/pd/$name.d_fat" "$pdpkg/$name.d_fat"
  cp "$root/build-win/pd/$name.m_amd64" "$pdpkg/$name.m_amd64"
  # The Linux builds keep debugging information; the package does not need it.
  strip --strip-debug "$pdpkg/$name.l_amd64"
  aarch64-linux-gnu-strip --strip-debug "$pdpkg/$name.l_arm64"
done
python3 "$root/package/help/make_pd_help.py" "$pdpkg"
python3 "$root/package/examples/make_examples.py" pd "$pdpkg/examples"
sed "s/@VERSION@/$version/" "$root/package/pd/meta.pd.in" > "$pdpkg/rig-tools-pd-meta.pd"
cp "$root/package/pd/README.md" "$root/package/LICENSE" "$pdpkg/"
# deken's name: NAME[vVERSION] and one (OS-ARCH-FLOATSIZE) per platform.
dek="rig-tools-pd[v$version](Linux-amd64-32)(Linux-arm64-32)(Darwin-amd64-32)(Darwin-arm64-32)(Windows-amd64-32).dek"
(cd "$dist" && zip -qr -X "$dek" rig-tools-pd)
echo "package: $pdpkg and $dist/$dek"
