#!/usr/bin/env python3
"""Writes the Pd help patches and opens each in Pd with the externals:

  check_pd_help.py --pd PD --externals DIR --make-help MAKE_PD_HELP --out DIR [--emulator QEMU]

A help patch must open with every object created and Pd silent: any line
Pd prints (an object that could not be created, a bad message) fails it.
With --emulator, PD is the arm64 Pd, run under that emulator.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import batch_command  # noqa: E402

QUIT = "#N canvas 0 0 200 100 12;\n#X obj 10 10 loadbang;\n#X msg 10 40 \\; pd quit;\n#X connect 0 0 1 0;\n"


def check(patch, args, quit_patch):
    done = subprocess.run(batch_command(args.pd, args.externals, [patch, quit_patch], args.emulator),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    problems = [f"pd: {line}" for line in done.stderr.splitlines()]
    if done.returncode != 0:
        problems.append(f"pd exit status {done.returncode}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pd", required=True)
    parser.add_argument("--externals", required=True)
    parser.add_argument("--make-help", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    subprocess.run([sys.executable, args.make_help, args.out], check=True)
    quit_patch = os.path.join(args.out, "quit.pd")
    with open(quit_patch, "w") as f:
        f.write(QUIT)
    patches = [os.path.join(args.out, f"{name}-help.pd") for name in ("rig_layout", "pathpointQX", "rig_check")]
    return report(patches, lambda patch: check(patch, args, quit_patch))


if __name__ == "__main__":
    sys.exit(main())
