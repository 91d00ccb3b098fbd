#!/usr/bin/env python3
"""Checks that ELF plug-ins (Linux .so, Pd externals, either architecture)
leave none of the C library's sine, cosine, arc cosine or pow undefined for
the loader to bind:

  check_elf_math.py --nm NM FILE...
"""
import argparse
import os
import subprocess
import sys

from outcome import report
from platform_math import forbidden


def check(path, nm):
    out = subprocess.run([nm, "-D", "--undefined-only", path], capture_output=True, text=True,
                         check=True).stdout
    names = [line.split()[-1] for line in out.splitlines() if line.split()]
    found = forbidden(names)
    return [f"calls the C library's {found}"] if found else []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if "vgpreload" in os.environ.get("LD_PRELOAD", ""):
        # Inside the suite's memcheck run, which would check nm itself.
        print("skipped under valgrind")
        return 77
    return report(args.files, lambda path: check(path, args.nm))


if __name__ == "__main__":
    sys.exit(main())
