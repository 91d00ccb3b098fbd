#!/usr/bin/env python3
"""Checks that ELF plug-ins (Linux .so, Pd externals, either architecture)
leave none of the C library's sine, cosine, arc cosine or pow undefined for
the loader to bind; with --no-test-code, also that they contain none of the
functions only the tests use (test_only_code.py):

  check_elf_math.py --nm NM [--no-test-code] FILE...
"""
import argparse
import os
import subprocess
import sys

from outcome import report
from platform_math import forbidden
import test_only_code


def check(path, nm, no_test_code):
    out = subprocess.run([nm, "-D", "--undefined-only", path], capture_output=True, text=True,
                         check=True).stdout
    names = [line.split()[-1] for line in out.splitlines() if line.split()]
    found = forbidden(names)
    failures = [f"calls the C library's {found}"] if found else []
    if no_test_code:
        failures += test_only_code.elf_failures(nm, path)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--no-test-code", action="store_true",
                        help="contain none of the functions only the tests use")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if "vgpreload" in os.environ.get("LD_PRELOAD", ""):
        # Inside the suite's memcheck run, which would check nm itself.
        print("skipped under valgrind")
        return 77
    return report(args.files, lambda path: check(path, args.nm, args.no_test_code))


if __name__ == "__main__":
    sys.exit(main())
