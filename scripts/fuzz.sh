#!/bin/sh
# Builds the libFuzzer target of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on the objects, the stand-in host and the
# harness) and fuzzes rig_layout and pathpointQX for a set time, then
# rig_check, rig_pan and hostrun's two readers (layout files, message
# scripts) for a shorter one each.
#
#   scripts/fuzz.sh
#
# FUZZ_SECONDS  how long to fuzz the objects (default 600)
# FUZZ_READER_SECONDS  how long to fuzz each reader (default a third of
#               FUZZ_SECONDS)
# FUZZ_CHECK_SECONDS  how long to fuzz rig_check (default a third of
#               FUZZ_SECONDS)
# FUZZ_PAN_SECONDS  how long to fuzz rig_pan (default a third of
#               FUZZ_SECONDS)
# FUZZ_BUILD    build folder (default build-fuzz); the corpus grows in
#               FUZZ_BUILD/corpus (FUZZ_BUILD/corpus-READER for a reader)
#               from run to run, findings land in FUZZ_BUILD/findings
# FUZZ_JOBS     fuzzing processes (default 1)
# FUZZ_CLANG    the clang++ to use (default clang++-14, else clang++)
#
# Exit status 0 when nothing was found, 1 for a finding (a crash, a
# sanitizer report or a broken promise of an object), 2 when the fuzzer
# cannot be built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-600}
reader_seconds=${FUZZ_READER_SECONDS:-$((seconds / 3))}
check_seconds=${FUZZ_CHECK_SECONDS:-$((seconds / 3))}
pan_seconds=${FUZZ_PAN_SECONDS:-$((seconds / 3))}
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-1}
cxx=${FUZZ_CLANG:-}
if [ -z "$cxx" ]; then
    for candidate in clang++-14 clang++; do
        if command -v "$candidate" >/dev/null 2>&1; then cxx=$candidate; break; fi
    done
fi
if [ -z "$cxx" ]; then
    echo "fuzz: no clang++ found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
    exit 2
fi
cc=$(echo "$cxx" | sed 's/clang++/clang/')

mkdir -p "$build"
if ! { cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" &&
       cmake --build "$build" --target rig_fuzz check_fuzz pan_fuzz fuzz_tool layout_file_fuzz message_script_fuzz -j4; } >"$build/build.log" 2>&1; then
    tail -30 "$build/build.log" >&2
    echo "fuzz: the fuzzer does not build (log: $build/build.log)" >&2
    exit 2
fi

# Seeds: the built-in programs, the examples and the tests' message scripts;
# the programs kept in tests/fuzz/cases are replayed first as well (some
# faults show only under clang's checks).
rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
"$build/bin/fuzz_tool" seeds "$build/seeds" "$root"/examples/*.txt \
    $(find "$root/tests" -path '*/scripts/*.txt' | sort) || exit 2

fork=""
if [ "$jobs" -gt 1 ]; then fork="-fork=$jobs"; fi
echo "fuzz: $seconds s, $jobs process(es), corpus $build/corpus"
status=0
(cd "$build" && ./bin/rig_fuzz $fork -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/" corpus seeds \
    "$root/tests/fuzz/cases" \
    >fuzz.log 2>&1) || status=1
grep -E '^(stat::|Done)|#[0-9]+.*DONE' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
    grep -vE '^ +#[0-9]+ 0x' "$build/fuzz.log" | tail -40
    echo "fuzz: finding in $build/findings; replay it with" >&2
    echo "  $build/bin/fuzz_tool show $build/findings/<file>" >&2
    echo "and keep it as tests/fuzz/cases/<name>.bin once it is fixed" >&2
    exit 1
fi

# rig_check and rig_pan: their programs start from nothing; the corpus
# grows in corpus-NAME, and the kept findings of tests/fuzz/NAME are
# replayed.
fuzz_programs() {
    name=$1 target=$2 time=$3
    mkdir -p "$build/corpus-$name"
    echo "fuzz: $target, $time s, corpus $build/corpus-$name"
    (cd "$build" && ./bin/${name}_fuzz -max_total_time="$time" -max_len=4096 -len_control=0 -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "corpus-$name" $(ls -d "$root/tests/fuzz/$name" 2>/dev/null) >"$name.log" 2>&1) || status=1
    grep -E '^(stat::|Done)|#[0-9]+.*DONE' "$build/$name.log" || true
    if [ "$status" -ne 0 ]; then
        grep -vE '^ +#[0-9]+ 0x' "$build/$name.log" | tail -40
        echo "fuzz: finding in $build/findings ($name-*); replay it with" >&2
        echo "  $build/bin/fuzz_tool show --target $name $build/findings/$name-<file>" >&2
        echo "and, once it is fixed, keep it as tests/fuzz/$name/<the fault>.bin" >&2
        exit 1
    fi
}
fuzz_programs check rig_check "$check_seconds"
fuzz_programs pan rig_pan "$pan_seconds"

# The readers: seeds are the shipped layout files and message scripts, the
# hand-made ones of fuzz/seeds, and the kept findings of tests/fuzz/readers.
# Every symbol read stays in the host's table for good, as in the host, so
# memory grows slowly over a long run.
for reader in layout_file message_script; do
    case $reader in
        layout_file) kind=layout; examples="$root/examples/*.json" ;;
        *) kind=scripts; examples="$root/examples/*.txt $(find "$root/tests" -path '*/scripts/*.txt' | sort)" ;;
    esac
    rm -rf "$build/seeds-$reader"
    mkdir -p "$build/seeds-$reader" "$build/corpus-$reader"
    for seed in $examples "$root/fuzz/seeds/$kind"/* "$root/tests/fuzz/readers/$kind"/*; do
        # Folder and name, since two folders hold scripts of one name.
        if [ -f "$seed" ]; then
            cp "$seed" "$build/seeds-$reader/$(basename "$(dirname "$seed")")-$(basename "$seed")"
        fi
    done
    echo "fuzz: $reader reader, $reader_seconds s, corpus $build/corpus-$reader"
    (cd "$build" && ./bin/"${reader}_fuzz" -max_total_time="$reader_seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$reader-" \
        "corpus-$reader" "seeds-$reader" >"$reader.log" 2>&1) || status=1
    grep -E '^(stat::|Done)|#[0-9]+.*DONE' "$build/$reader.log" || true
    if [ "$status" -ne 0 ]; then
        grep -vE '^ +#[0-9]+ 0x' "$build/$reader.log" | tail -40
        echo "fuzz: finding in $build/findings ($reader-*); once it is fixed, keep it as" >&2
        echo "  tests/fuzz/readers/$kind/<the fault>.<json or txt>" >&2
        exit 1
    fi
done
echo "fuzz: no finding"
