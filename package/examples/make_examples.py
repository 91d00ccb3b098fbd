#!/usr/bin/env python3
"""Writes the example patches of the standard layouts, for Max and for Pd:

  make_examples.py max OUTDIR  -> OUTDIR/NAME.maxpat
  make_examples.py pd OUTDIR   -> OUTDIR/NAME.pd

from the message scripts of examples/ (every one that sends ls-directions):
  rig-layouts-horizontal  the rings of BS.2051 (0+2+0, 0+5+0, 0+7+0), the
                          5-loudspeaker ring and the octagon
  rig-layouts-bs2051      the 3-D layouts of BS.2051
  rig-layouts-domes       the domes
  rig-layouts-solids      the regular solids
Each patch has one message box per layout (its ls-directions message and a
bang), the triangulation switch, rig_layout, rig_check and a display: each
of rig_check's seven answers shown in a message box of its own, and
rig_layout's message printed to the console.
"""
import glob
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ANSWERS = ["regions", "unused", "coverage", "overlap", "hole", "energy", "weakest"]
GROUPS = [
    ("rig-layouts-horizontal", "Horizontal rings", lambda n, d: d == "2"),
    ("rig-layouts-bs2051", "The 3-D layouts of ITU-R BS.2051", lambda n, d: d == "3" and n.startswith("bs2051")),
    ("rig-layouts-domes", "Domes", lambda n, d: d == "3" and n.startswith("dome")),
    ("rig-layouts-solids", "The regular solids", lambda n, d: d == "3" and not n.startswith(("bs2051", "dome"))),
]


def layouts():
    """(name, title, dimension, ls-directions text) of every example script."""
    out = []
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.txt"))):
        with open(path) as f:
            lines = [line.strip() for line in f]
        directions = [line for line in lines if line.startswith("ls-directions ")]
        if not directions:
            continue
        comments = [line.lstrip("# ") for line in lines if line.startswith("#")]
        name = os.path.splitext(os.path.basename(path))[0]
        title = comments[0] if comments else name
        out.append((name, title, directions[-1].split()[1], directions[-1]))
    return out


def groups():
    every = layouts()
    return [(file, heading, [l for l in every if keep(l[0], l[2])]) for file, heading, keep in GROUPS]


# ---------------------------------------------------------------- Max

class Patcher:
    def __init__(self):
        self.boxes, self.lines = [], []

    def box(self, maxclass, text, x, y, inlets, outlets, width=None):
        ident = f"obj-{len(self.boxes) + 1}"
        box = {"id": ident, "maxclass": maxclass, "numinlets": inlets, "numoutlets": outlets,
               "patching_rect": [x, y, width or min(max(60, 7 * len(text) + 16), 700), 22]}
        if outlets:
            box["outlettype"] = [""] * outlets
        if text:
            box["text"] = text
        self.boxes.append({"box": box})
        return ident

    def connect(self, source, outlet, destination, inlet):
        self.lines.append({"patchline": {"source": [source, outlet], "destination": [destination, inlet]}})


def max_patch(heading, items):
    p = Patcher()
    p.box("comment", f"rig-tools: {heading}. Click a layout: rig_layout triangulates it, rig_check "
          "shows what a panner makes of it.", 20, 10, 1, 0, width=900)
    y = 50
    senders = []
    for name, title, _, text in items:
        senders.append(p.box("message", f"{text}, bang", 20, y, 2, 1))
        p.box("comment", title, 20, y + 22, 1, 0, width=900)
        y += 52
    switches = [p.box("message", "ls-triangulation greedy, bang", 20, y, 2, 1),
                p.box("message", "ls-triangulation hull, bang", 260, y, 2, 1)]
    y += 40
    layout = p.box("newobj", "rig_layout", 20, y, 1, 1)
    for s in senders + switches:
        p.connect(s, 0, layout, 0)
    check = p.box("newobj", "rig_check", 20, y + 40, 1, 1)
    printer = p.box("newobj", "print rig_layout", 200, y + 40, 1, 0)
    p.connect(layout, 0, check, 0)
    p.connect(layout, 0, printer, 0)
    route = p.box("newobj", "route " + " ".join(ANSWERS), 20, y + 80, 2, len(ANSWERS) + 1)
    p.connect(check, 0, route, 0)
    y += 120
    for k, answer in enumerate(ANSWERS):
        prepend = p.box("newobj", "prepend set", 20, y, 2, 1)
        shown = p.box("message", "", 120, y, 2, 1, width=300)
        p.box("comment", answer, 430, y, 1, 0, width=300)
        p.connect(route, k, prepend, 0)
        p.connect(prepend, 0, shown, 0)
        y += 30
    return {"patcher": {
        "fileversion": 1,
        "appversion": {"major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1},
        "classnamespace": "box",
        "rect": [80.0, 80.0, 960.0, float(y + 40)],
        "gridsize": [15.0, 15.0],
        "boxes": p.boxes,
        "lines": p.lines,
    }}


# ---------------------------------------------------------------- Pd

def pd_escaped(text):
    return re.sub(r"([,;$\\])", r" \\\1", text).replace("  \\", " \\")


def pd_patch(heading, items):
    lines, wires = [], []

    def add(line):
        lines.append(line)
        return len(lines) - 1

    add(f"#X text 20 10 rig-tools: {pd_escaped(heading)}. Click a layout: rig_layout triangulates it "
        "\\, rig_check shows what a panner makes of it., f 100;")
    y = 50
    senders = []
    for name, title, _, text in items:
        senders.append(add(f"#X msg 20 {y} {text} \\, bang;"))
        add(f"#X text 20 {y + 22} {pd_escaped(title)}, f 100;")
        y += 52
    senders.append(add(f"#X msg 20 {y} ls-triangulation greedy \\, bang;"))
    senders.append(add(f"#X msg 260 {y} ls-triangulation hull \\, bang;"))
    y += 40
    layout = add(f"#X obj 20 {y} rig_layout;")
    wires += [(s, 0, layout, 0) for s in senders]
    check = add(f"#X obj 20 {y + 40} rig_check;")
    printer = add(f"#X obj 200 {y + 40} print rig_layout;")
    wires += [(layout, 0, check, 0), (layout, 0, printer, 0)]
    route = add(f"#X obj 20 {y + 80} route {' '.join(ANSWERS)};")
    wires.append((check, 0, route, 0))
    y += 120
    for k, answer in enumerate(ANSWERS):
        # Pd's route passes the atoms after the selector; a message box
        # shows them after "set" (and shows nothing for none).
        prepend = add(f"#X obj 20 {y} list prepend set;")
        trim = add(f"#X obj 150 {y} list trim;")
        shown = add(f"#X msg 250 {y};")
        add(f"#X text 520 {y} {answer};")
        wires += [(route, k, prepend, 0), (prepend, 0, trim, 0), (trim, 0, shown, 0)]
        y += 30
    # The externals sit in the folder above examples/.
    add(f"#X obj 520 {y} declare -path ..;")
    head = [f"#N canvas 80 80 960 {y + 40} 12;", "#X declare -path ..;"]
    return "\n".join(head + lines + [f"#X connect {a} {b} {c} {d};" for a, b, c, d in wires]) + "\n"


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("max", "pd"):
        sys.exit("usage: make_examples.py max|pd OUTDIR")
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for file, heading, items in groups():
        if sys.argv[1] == "max":
            with open(os.path.join(out, f"{file}.maxpat"), "w") as f:
                json.dump(max_patch(heading, items), f, indent=2)
                f.write("\n")
        else:
            with open(os.path.join(out, f"{file}.pd"), "w") as f:
                f.write(pd_patch(heading, items))


if __name__ == "__main__":
    main()
