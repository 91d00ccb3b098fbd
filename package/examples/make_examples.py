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
and the patch that moves a tone around a ring through rig_pan
(moving_source.py):
  rig_pan-moving-source
Each patch has one message box per layout (its ls-directions message and a
bang) with its caption beside it, the triangulation switch, rig_layout,
rig_check and each of rig_check's answers in a box of its own with its
label; rig_layout's message goes to the console while its toggle is on.
Both also get the layouts as message files (layout_files.py).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "help")]
import layout_files  # noqa: E402
import moving_source  # noqa: E402
from patch_layout import MARGIN, MaxPatch, PdPatch, Stair, comment, msg, obj, toggle  # noqa: E402
from rig_answers import answers_display  # noqa: E402

GROUPS = [
    ("rig-layouts-horizontal", "Horizontal rings", lambda n, d: d == "2"),
    ("rig-layouts-bs2051", "The 3-D layouts of ITU-R BS.2051", lambda n, d: d == "3" and n.startswith("bs2051")),
    ("rig-layouts-domes", "Domes", lambda n, d: d == "3" and n.startswith("dome")),
    ("rig-layouts-solids", "The regular solids", lambda n, d: d == "3" and not n.startswith(("bs2051", "dome"))),
]
MESSAGE_WIDTH = 460                          # the layouts' message boxes
CAPTION_X = MARGIN + MESSAGE_WIDTH + 16      # their captions beside them
CAPTION_WIDTH = 400
FULL_WIDTH = CAPTION_X + CAPTION_WIDTH - MARGIN


def groups():
    every = layout_files.layouts()
    return [(file, heading, [l for l in every if keep(l[0], l[2])]) for file, heading, keep in GROUPS]


def build(p, heading, items):
    """Lays out the example patch of `items` into `p` (a PdPatch or a MaxPatch):
    the layouts on the steps of a stair above rig_layout, whose wires run
    down-left past the boxes below their own; the console's switch beside
    rig_layout and its print right of the wire down to rig_check."""
    p.row(comment(f"rig-tools: {heading}. Click a layout: rig_layout triangulates it, rig_check "
                  "shows what a panner makes of it.", width=FULL_WIDTH))
    stair = Stair()
    senders = []
    for _, title, _, text in items:
        x = stair.next()
        senders.append(p.row(p.message(f"{text}, bang", MESSAGE_WIDTH - (x - MARGIN)).at(x),
                             comment(title, x=CAPTION_X, width=CAPTION_WIDTH))[0])
    switches = [p.row(msg(f"ls-triangulation {how}, bang", x=stair.next()),
                      comment(f"triangulate by {what}", x=CAPTION_X, width=CAPTION_WIDTH))[0]
                for how, what in (("greedy", "the greedy selection (the default)"), ("hull", "the convex hull"))]
    layout, wanted, _ = p.row(obj("rig_layout", x=MARGIN), toggle(),
                              comment("on: print each loudspeaker-matrices message to the console"))
    for s in senders + switches:
        p.connect(s, 0, layout)
    # Pd's [spigot] takes the message left, the switch right; Max's [gate] the other way round.
    aside = stair.next()
    gate = p.row(obj("spigot" if p.host == "pd" else "gate", x=aside, inlets=2))
    p.connect(wanted, 0, gate, 0 if p.host == "max" else 1)
    p.connect(layout, 0, gate, 1 if p.host == "max" else 0)
    printer = p.row(obj("print rig_layout", x=aside, outlets=0))
    p.connect(gate, 0, printer)
    check = p.row(obj("rig_check", x=MARGIN))
    p.connect(layout, 0, check)
    answers_display(p, check, "print rig_check", "the console" if p.host == "max" else "Pd's window")
    return p


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("max", "pd"):
        sys.exit("usage: make_examples.py max|pd OUTDIR")
    host, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    for file, heading, items in groups():
        if host == "max":
            text = build(MaxPatch(), heading, items).text()
        else:
            # The externals sit in the folder above examples/.
            text = build(PdPatch(), heading, items).text(head=["#X declare -path ..;"])
        with open(os.path.join(out, f"{file}.{'maxpat' if host == 'max' else 'pd'}"), "w") as f:
            f.write(text)
    if host == "max":
        text = moving_source.build(MaxPatch()).text()
    else:
        text = moving_source.build(PdPatch()).text(head=["#X declare -path ..;"])
    with open(os.path.join(out, f"{moving_source.NAME}.{'maxpat' if host == 'max' else 'pd'}"), "w") as f:
        f.write(text)
    layout_files.write(out, host)


if __name__ == "__main__":
    main()
