#!/usr/bin/env python3
"""Writes the Pd help patches and opens each in Pd with the externals:

  check_pd_help.py --pd PD --externals DIR --make-help MAKE_PD_HELP --out DIR
                   [--make-examples MAKE_EXAMPLES] [--emulator QEMU]

A help patch must open with every object created and Pd silent: any line
Pd prints (an object that could not be created, a bad message) fails it.
With --make-examples, the examples (and the layouts' message file the help
of rig_layout reads) are written into DIR/examples first, as the package
holds them. With --emulator, PD is the arm64 Pd, run under that emulator.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import open_problems, write_quit_patch  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pd", required=True)
    parser.add_argument("--externals", required=True)
    parser.add_argument("--make-help", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--make-examples")
    parser.add_argument("--emulator")
    args = parser.parse_args()
    subprocess.run([sys.executable, args.make_help, args.out], check=True)
    if args.make_examples:
        subprocess.run([sys.executable, args.make_examples, "pd", os.path.join(args.out, "examples")], check=True)
    quit_patch = write_quit_patch(args.out)
    patches = [os.path.join(args.out, f"{name}-help.pd") for name in ("rig_layout", "pathpointQX", "rig_check", "rig_pan")]
    return report(patches, lambda patch: open_problems(args.pd, args.externals, patch, quit_patch, args.emulator))


if __name__ == "__main__":
    sys.exit(main())
