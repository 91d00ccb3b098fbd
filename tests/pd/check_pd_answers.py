#!/usr/bin/env python3
"""Runs rig_check's answers through the patches' display of them in Pd:

  check_pd_answers.py --pd PD --externals DIR --hostrun HOSTRUN --out DIR [--emulator QEMU]

For each layout of LAYOUTS, a patch lays out rig_layout, rig_check and the
answers block of the help and example patches (rig_answers.py), sends the
layout and quits. What the block prints must be hostrun's answers for the
layout, in their order, but for a bare `unused` (every loudspeaker in some
region), which it leaves out.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "cross"), os.path.join(HERE, "..", "..", "package", "help")]
from compare_pd import expected_line  # noqa: E402
from outcome import report  # noqa: E402
from patch_layout import PdPatch, msg, obj  # noqa: E402
from pd_batch import batch_command  # noqa: E402
from rig_answers import answers_display  # noqa: E402

# A ring with every loudspeaker in a pair, and one whose two are in none.
LAYOUTS = ["ls-directions 2 30 -30 110 -110", "ls-directions 2 0 180"]
PRINT = "print answers"


def answers_patch(layout):
    p = PdPatch()
    start = p.row(obj("loadbang"))
    send, quit_ = p.row(msg(f"{layout}, bang"), msg("; pd quit"))
    layout_box = p.row(obj("rig_layout"))
    check = p.row(obj("rig_check"))
    p.chain(start, send, layout_box, check)
    p.connect(start, 0, quit_)
    answers_display(p, check, PRINT, "Pd's window")
    return p.text()


def check(layout, args):
    patch = os.path.join(args.out, f"answers-{LAYOUTS.index(layout)}.pd")
    with open(patch, "w") as f:
        f.write(answers_patch(layout))
    done = subprocess.run(batch_command(args.pd, args.externals, [patch], args.emulator),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    matrices = subprocess.run([args.hostrun, "-e", layout, "-e", "bang", "rig_layout"], capture_output=True,
                              text=True, stdin=subprocess.DEVNULL).stdout
    answers = subprocess.run([args.hostrun, "-e", matrices.strip(), "rig_check"], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL).stdout.splitlines()
    wanted = [expected_line(a).replace("out: ", PRINT.split()[1] + ": ", 1) for a in answers if a != "unused"]
    got = done.stderr.splitlines()
    return [] if got == wanted else [f"printed {got}, not {wanted}"]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--pd", "--externals", "--hostrun", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return report(LAYOUTS, lambda layout: check(layout, args))


if __name__ == "__main__":
    sys.exit(main())
