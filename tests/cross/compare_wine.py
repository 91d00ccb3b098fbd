#!/usr/bin/env python3
"""Runs message scripts through the Linux hostrun and the Windows hostrun.exe
(under Wine) and compares the two outputs:

  compare_wine.py --linux HOSTRUN --windows HOSTRUN.EXE --wine WINE SCRIPT...

The first line of a script, "# hostrun: ARGS", gives hostrun's options,
class and creation arguments; the script itself is sent with -f. The
outputs must have the same lines with the same first word; console lines
match exactly; outlet atoms match exactly when they are integers or
symbols, and within a relative 1e-6 when they are floats (the two C
runtimes' sine and cosine may differ in the last bit). The Wine prefix and
its server are the caller's (WINEPREFIX in the environment).
"""
import argparse
import math
import re
import shlex
import subprocess
import sys

from outcome import report

INTEGER = re.compile(r"[+-]?\d+$")
FLOAT = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$|[+-]?(inf|nan)$")
TOLERANCE = 1e-6


def script_arguments(path):
    with open(path) as f:
        first = f.readline()
    m = re.match(r"#\s*hostrun:\s*(.*)", first)
    if not m:
        raise SystemExit(f"{path}: first line must be '# hostrun: ARGS'")
    return shlex.split(m.group(1))


def windows_path(path):
    """The Wine drive path of a Unix path (Wine maps / to Z:)."""
    return "Z:" + path.replace("/", "\\")


def run(command):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    return done.returncode, out.splitlines(), done.stderr.decode("utf-8", "replace")


def atoms_match(a, b):
    if a == b:
        return True
    if INTEGER.match(a) or INTEGER.match(b) or not (FLOAT.match(a) and FLOAT.match(b)):
        return False
    x, y = float(a), float(b)
    if math.isnan(x) or math.isnan(y) or math.isinf(x) or math.isinf(y):
        return False
    return abs(x - y) <= TOLERANCE * max(abs(x), abs(y))


def line_difference(linux, windows):
    """None when the two output lines match, else the reason."""
    if linux == windows:
        return None
    a, b = linux.split(" "), windows.split(" ")
    if a[0] != b[0]:
        return "different first word"
    if a[0] in ("error:", "post:", "report:"):
        return "different text"
    if len(a) != len(b):
        return f"{len(a) - 1} atoms against {len(b) - 1}"
    for i, (x, y) in enumerate(zip(a, b)):
        if not atoms_match(x, y):
            return f"atom {i}: {x} against {y}"
    return None


def compare(script, args):
    options = script_arguments(script)
    # Options come before the class; -f FILE is an option.
    linux = run([args.linux, "-f", script] + options)
    windows = run([args.wine, args.windows, "-f", windows_path(script)] + options)
    problems = []
    if linux[0] != windows[0]:
        problems.append(f"exit status {linux[0]} against {windows[0]}: {windows[2].strip()}")
    if not linux[1]:
        problems.append("the Linux run printed nothing")
    if len(linux[1]) != len(windows[1]):
        problems.append(f"{len(linux[1])} lines against {len(windows[1])}")
    for n, (a, b) in enumerate(zip(linux[1], windows[1]), 1):
        reason = line_difference(a, b)
        if reason:
            problems.append(f"line {n}: {reason}\n  linux:   {a[:300]}\n  windows: {b[:300]}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("scripts", nargs="+")
    args = parser.parse_args()
    return report(args.scripts, lambda script: compare(script, args))


if __name__ == "__main__":
    sys.exit(main())
