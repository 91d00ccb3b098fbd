#!/bin/sh
# Assembles the installable packages from the Windows, macOS and Linux builds:
#   scripts/package.sh [WINDOWS_BIN [MACOS_BUILD [DIST [PD_EXTERNALS]]]]
# defaults build-win/bin (preset "windows"), build-mac (preset "macos"),
# dist, build/pd (preset "default"). Result: DIST/rig-tools/ in the host's
# package layout and DIST/rig-tools.zip; DIST/rig-tools-pd/ (externals and
# help patches side by side, as Pd looks for them) and DIST/rig-tools-pd.zip.
# Needs python3, xmllint and zip.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
win=${1:-$root/build-win/bin}
mac=${2:-$root/build-mac}
dist=${3:-$root/dist}
pd=${4:-$root/build/pd}

for f in "$win/rig_layout.mxe64" "$win/pathpointQX.mxe64" \
         "$mac/rig_layout.mxo/Contents/MacOS/rig_layout" "$mac/pathpointQX.mxo/Contents/MacOS/pathpointQX"; do
  if [ ! -f "$f" ]; then
    echo "package.sh: $f is missing; build it first:" >&2
    echo "  cmake --preset windows && cmake --build --preset windows" >&2
    echo "  cmake --preset macos && cmake --build --preset macos" >&2
    exit 1
  fi
done
for f in "$pd/rig_layout.pd_linux" "$pd/pathpointQX.pd_linux"; do
  if [ ! -f "$f" ]; then
    echo "package.sh: $f is missing; build it first:" >&2
    echo "  cmake --preset default && cmake --build --preset default" >&2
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

pdpkg=$dist/rig-tools-pd
rm -rf "$pdpkg" "$dist/rig-tools-pd.zip"
mkdir -p "$pdpkg"
cp "$pd/rig_layout.pd_linux" "$pd/pathpointQX.pd_linux" "$pdpkg/"
# The build keeps debugging information; the package does not need it.
strip --strip-debug "$pdpkg/rig_layout.pd_linux" "$pdpkg/pathpointQX.pd_linux"
python3 "$root/package/help/make_pd_help.py" "$pdpkg"
cp "$root/package/pd/README.md" "$root/package/LICENSE" "$pdpkg/"
(cd "$dist" && zip -qr -X rig-tools-pd.zip rig-tools-pd)
echo "package: $pdpkg and $dist/rig-tools-pd.zip"
