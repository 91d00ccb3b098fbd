#!/bin/sh
# Assembles the installable package from the Windows and macOS builds:
#   scripts/package.sh [WINDOWS_BIN [MACOS_BUILD [DIST]]]
# defaults build-win/bin (preset "windows"), build-mac (preset "macos"),
# dist. Result: DIST/rig-tools/ in the host's package layout and
# DIST/rig-tools.zip. Needs python3, xmllint and zip.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
win=${1:-$root/build-win/bin}
mac=${2:-$root/build-mac}
dist=${3:-$root/dist}

for f in "$win/rig_layout.mxe64" "$win/pathpointQX.mxe64" \
         "$mac/rig_layout.mxo/Contents/MacOS/rig_layout" "$mac/pathpointQX.mxo/Contents/MacOS/pathpointQX"; do
  if [ ! -f "$f" ]; then
    echo "package.sh: $f is missing; build it first:" >&2
    echo "  cmake --preset windows && cmake --build --preset windows" >&2
    echo "  cmake --preset macos && cmake --build --preset macos" >&2
    exit 1
  fi
done

pkg=$dist/rig-tools
rm -rf "$pkg" "$dist/rig-tools.zip"
mkdir -p "$pkg/externals" "$pkg/help" "$pkg/docs"
cp "$win/rig_layout.mxe64" "$win/pathpointQX.mxe64" "$pkg/externals/"
cp -R "$mac/rig_layout.mxo" "$mac/pathpointQX.mxo" "$pkg/externals/"
python3 "$root/package/help/make_help.py" "$pkg/help"
cp "$root/package/docs/"*.maxref.xml "$pkg/docs/"
version=$(cat "$root/package/VERSION")
sed "s/@VERSION@/$version/" "$root/package/package-info.json.in" > "$pkg/package-info.json"
cp "$root/package/README.md" "$root/package/LICENSE" "$pkg/"

# The package must read back as it was written.
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$pkg/package-info.json"
xmllint --noout "$pkg/docs/"*.maxref.xml

(cd "$dist" && zip -qr -X rig-tools.zip rig-tools)
echo "package: $pkg and $dist/rig-tools.zip"
