#!/usr/bin/env python3
"""Checks the example patches of the packages:

  check_examples.py --make MAKE_EXAMPLES.py --out DIR --hostrun HOSTRUN
                    [--pd PD --externals DIR [--emulator QEMU]]

Writes the Max patches (and with --pd the Pd patches) into DIR. A Max patch:
the JSON parses, box ids are unique, every patch line joins an existing
outlet to an existing inlet, every object box names a class it may
(rig_layout, rig_check, print, route, prepend, gate, and rig_pan's chain
to dac~) with that class's inlets and outlets, no two boxes overlap and none is too short for its text, and every message box wired to rig_layout, sent to it by hostrun
message by message (after the patch's first layout when it holds none),
gives a loudspeaker-matrices message and no console line. A Pd patch opens in Pd with every object created and Pd silent.
"""
import argparse
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pd"))
from max_patcher import layout_problems, read_patcher  # noqa: E402
from outcome import report  # noqa: E402
from pd_batch import open_problems, write_quit_patch  # noqa: E402

# Inlets and outlets of the classes a patch may hold (route: one outlet per
# selector and one for the rest; unpack one per argument; dac~ one inlet per
# channel).
CLASSES = {"rig_layout": (1, 1), "rig_check": (1, 1), "print": (1, 0), "prepend": (2, 1), "gate": (2, 1),
           "rig_pan": (1, 1), "loadbang": (1, 1), "metro": (2, 1), "line": (3, 2), "cycle~": (2, 1),
           "*~": (2, 1), "line~": (2, 2)}


def check_max(path, args):
    boxes, wires, failures = read_patcher(path)
    for box in boxes.values():
        if box["maxclass"] == "newobj":
            words = box.get("text", "").split()
            shape = CLASSES.get(words[0]) if words else None
            if words and words[0] == "route":
                shape = (2, len(words))
            elif words and words[0] == "unpack":
                shape = (1, len(words) - 1)
            elif words and words[0] == "dac~":
                shape = (len(words) - 1, 0)
            if shape is None:
                failures.append(f"object box {box.get('text')!r}: no such class here")
            elif (box["numinlets"], box["numoutlets"]) != shape:
                failures.append(f"object box {box.get('text')!r}: {box['numinlets']} inlets and "
                                f"{box['numoutlets']} outlets, not {shape[0]} and {shape[1]}")
    failures += layout_problems(path)
    wires = [(src, dst) for src, _, dst, _ in wires]
    layouts = [b["id"] for b in boxes.values() if b.get("text", "").split()[:1] == ["rig_layout"]]
    into = [m for m in boxes.values() if m["maxclass"] == "message" and any((m["id"], l) in wires for l in layouts)]
    # A box without directions (the triangulation switch) is sent after the
    # patch's first layout.
    first = next((m["text"] for m in into if "ls-directions" in m["text"]), "")
    for m in into:
        command = [args.hostrun]
        text = m["text"] if "ls-directions" in m["text"] else first + ", " + m["text"]
        for message in text.split(", "):
            command += ["-e", message]
        done = subprocess.run(command + ["rig_layout"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        lines = done.stdout.splitlines()
        if done.returncode != 0 or any(line.startswith(("error:", "post:")) for line in lines):
            failures.append(f"message box {m['text'][:60]!r}: {done.stdout.strip()[:200]} {done.stderr.strip()}")
        elif "ls-directions" in m["text"] and not any(line.startswith("loudspeaker-matrices ") for line in lines):
            failures.append(f"message box {m['text'][:60]!r}: no loudspeaker-matrices message")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--hostrun", required=True)
    parser.add_argument("--pd")
    parser.add_argument("--externals")
    parser.add_argument("--emulator")
    args = parser.parse_args()
    subprocess.run([sys.executable, args.make, "max", args.out], check=True)
    patches = sorted(glob.glob(os.path.join(args.out, "*.maxpat")))
    checks = [(p, lambda p=p: check_max(p, args)) for p in patches]
    if args.pd:
        subprocess.run([sys.executable, args.make, "pd", args.out], check=True)
        quit_patch = write_quit_patch(args.out)
        checks += [(p, lambda p=p: open_problems(args.pd, args.externals, p, quit_patch, args.emulator))
                   for p in sorted(glob.glob(os.path.join(args.out, "rig-layouts-*.pd")))]
    if not checks:
        sys.exit(f"no example patches in {args.out}")
    table = dict(checks)
    return report(list(table), lambda p: table[p]())


if __name__ == "__main__":
    sys.exit(main())
