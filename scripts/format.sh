#!/bin/sh
# The repository's C++ files against its .clang-format.
#   format.sh check   lists every file that differs and fails (make test)
#   format.sh fix     rewrites them in place (make format)
set -eu
cd "$(dirname "$0")/.."
mode=${1:-check}
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "format: $clang_format not found (scripts/install-deps.sh linux installs it)" >&2
  exit 1
fi
files=$(git ls-files '*.cpp' '*.h')
case "$mode" in
  fix)
    # shellcheck disable=SC2086
    "$clang_format" --style=file -i $files ;;
  check)
    bad=0
    for f in $files; do
      if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
        echo "format: $f differs from .clang-format (run 'make format' to mend it)" >&2
        bad=1
      fi
    done
    exit $bad ;;
  *)
    echo "usage: format.sh check|fix" >&2
    exit 2 ;;
esac
