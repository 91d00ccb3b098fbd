#!/usr/bin/env python3
"""Checks how a Pd external links:

  check_pd_external.py --nm NM --readelf READELF --pd PD --machine MACHINE [--no-test-code] EXTERNAL...

Each EXTERNAL (NAME.pd_linux) must be a shared object for MACHINE (as
readelf names it: "AArch64", "Advanced Micro Devices X86-64"), export its Pd set-up entry NAME_setup and
nothing else, need no library but the C and math libraries, and leave open
only functions that Pd itself exports or that come versioned from the C
library: the objects' host operations are inside the file, Pd's functions
are taken from the Pd process. With --no-test-code, each must also contain
none of the functions only the tests use (tests/cross/test_only_code.py).

Under valgrind (the suite's memcheck run, which follows child processes)
the check is skipped with status 77: it reads files with the binary tools,
whose own memory is no concern of ours.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import under_valgrind  # noqa: E402
from platform_math import forbidden  # noqa: E402
import test_only_code  # noqa: E402


def symbols(nm, path, *flags):
    out = subprocess.run([nm, "-D", *flags, path], capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            result.append((parts[-2], parts[-1]))
    return result


def check(path, args, pd_exports):
    name = os.path.basename(path).split(".")[0]
    problems = []
    header = subprocess.run([args.readelf, "-h", path], capture_output=True, text=True, check=True).stdout
    kind = re.search(r"^\s*Type:\s*(\S+)", header, re.M)
    machine = re.search(r"^\s*Machine:\s*(.+?)\s*$", header, re.M)
    if not kind or kind.group(1) != "DYN" or not machine or machine.group(1) != args.machine:
        problems.append(f"not a shared object for {args.machine}: "
                        f"{kind and kind.group(1)}, {machine and machine.group(1)}")
    exported = [s for kind, s in symbols(args.nm, path, "--defined-only")]
    if exported != [f"{name}_setup"]:
        problems.append(f"exports {exported}, not only {name}_setup")
    undefined = symbols(args.nm, path, "--undefined-only")
    platform_math = forbidden(s for kind, s in undefined)
    if platform_math:
        problems.append(f"calls the C library's {platform_math}")
    for kind, s in undefined:
        if kind in ("w", "v") or "@" in s:
            continue
        if s not in pd_exports:
            problems.append(f"needs {s}, which Pd does not export")
    dynamic = subprocess.run([args.readelf, "-d", path], capture_output=True, text=True, check=True).stdout
    needed = sorted(line.split("[")[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line)
    if any(not lib.startswith(("libc.so", "libm.so")) for lib in needed):
        problems.append(f"needs the libraries {needed}")
    if args.no_test_code:
        problems += test_only_code.elf_failures(args.nm, path)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--readelf", required=True)
    parser.add_argument("--pd", required=True)
    parser.add_argument("--machine", required=True)
    parser.add_argument("--no-test-code", action="store_true")
    parser.add_argument("externals", nargs="+")
    args = parser.parse_args()
    if under_valgrind():
        print("skipped under valgrind")
        return 77
    pd = os.path.realpath(shutil.which(args.pd) or args.pd)
    pd_exports = {s for kind, s in symbols(args.nm, pd, "--defined-only")}
    return report(args.externals, lambda path: check(path, args, pd_exports))


if __name__ == "__main__":
    sys.exit(main())
