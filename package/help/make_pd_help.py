#!/usr/bin/env python3
"""Writes the Pd help patches of the objects, from the same contents as the
help patchers of make_help.py:

  make_pd_help.py OUTDIR    -> OUTDIR/NAME-help.pd for rig_layout, pathpointQX, rig_check

Every message of the object is a message box wired to the object, with a
comment beside it, and the object's output goes to a [print], so that
clicking the boxes shows in Pd's window what the object answers.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_help import HELPS  # noqa: E402

ROW = 30
COMMENT_X = 520


def escaped(text):
    """Text as a Pd patch file holds it: commas, semicolons and dollars escaped."""
    return re.sub(r"([,;$\\])", r" \\\1", text).replace("  \\", " \\")


class Patch:
    def __init__(self):
        self.lines, self.count = [], 0

    def add(self, line):
        self.lines.append(line)
        self.count += 1
        return self.count - 1

    def comment(self, text, x, y, width):
        return self.add(f"#X text {x} {y} {escaped(text)}, f {width};")


def make(name, help_):
    p = Patch()
    p.comment(help_["title"], 20, 10, 90)
    p.comment(help_["intro"], 20, 40, 90)
    y = 100
    senders = []
    for text, note in help_["messages"]:
        senders.append(p.add(f"#X msg 20 {y} {escaped(text)};"))
        p.comment(note, COMMENT_X, y, 60)
        y += ROW
    if help_["number_box"]:
        senders.append(p.add(f"#X floatatom 20 {y} 8 0 0 0 - - - 0;"))
        p.comment("t, dragged", COMMENT_X, y, 60)
        y += ROW
    feeder, feeder_senders = None, []
    if "feeder" in help_:
        p.comment(f"into {help_['feeder']['object']}, whose output goes into {name}:", 20, y, 90)
        y += ROW
        for text, note in help_["feeder"]["messages"]:
            feeder_senders.append(p.add(f"#X msg 20 {y} {escaped(text)};"))
            p.comment(note, COMMENT_X, y, 60)
            y += ROW
        feeder = p.add(f"#X obj 20 {y} {help_['feeder']['object']};")
        y += 20
    y += 20
    obj = p.add(f"#X obj 20 {y} {help_['object']};")
    y += 40
    printer = p.add(f"#X obj 20 {y} print {name};")
    p.comment("the output appears in Pd's window", COMMENT_X, y, 60)
    y += 40
    p.comment(help_.get("pd_notes", help_["notes"]), 20, y, 90)
    wires = [f"#X connect {s} 0 {obj} 0;" for s in senders] + [f"#X connect {obj} 0 {printer} 0;"]
    if feeder is not None:
        wires += [f"#X connect {s} 0 {feeder} 0;" for s in feeder_senders] + [f"#X connect {feeder} 0 {obj} 0;"]
    return "\n".join([f"#N canvas 100 100 960 {y + 120} 12;"] + p.lines + wires) + "\n"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pd_help.py OUTDIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, help_ in HELPS.items():
        with open(os.path.join(sys.argv[1], f"{name}-help.pd"), "w") as f:
            f.write(make(name, help_))


if __name__ == "__main__":
    main()
