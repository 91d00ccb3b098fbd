#!/usr/bin/env python3
"""Writes the help patchers of the objects:

  make_help.py OUTDIR      -> OUTDIR/NAME.maxhelp for rig_layout, pathpointQX, rig_check, rig_pan

A help shows every message of its object as a message box wired to the
object, a comment beside each, and a print of the object's output, so that
clicking the boxes in the host shows what the object answers. A help with a
"feeder" has a second object above (rig_layout for rig_check), with message
boxes of its own, whose output goes into the object. The same contents make
the Pd help patches (make_pd_help.py): build() lays one out for either host.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "examples")]
from patch_layout import COLUMN_GAP, MARGIN, MaxPatch, Stair, comment, msg, number, obj  # noqa: E402
from rig_answers import LABEL_INDENT, answers_display, as_set  # noqa: E402
import layout_files  # noqa: E402

# Each help: the object box text, the title, and (message box text, comment)
# in the order a user would click them.
HELPS = {
    "rig_layout": {
        "object": "rig_layout 2 0 90 180 270",
        "title": "rig_layout: loudspeaker pairs or triplets and their inverse matrices",
        "intro": "Creation arguments: a direction list, as for ls-directions. "
                 "Output: one loudspeaker-matrices message per bang.",
        "messages": [
            ("bang", "compute and send loudspeaker-matrices for the current layout"),
            ("ls-directions 2 30 -30 110 -110",
             "horizontal ring: dimension 2, then one azimuth per loudspeaker (degrees)"),
            ("ls-directions 2 0 45 90 135 180 -135 -90 -45", "a ring of eight"),
            ("ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90",
             "3-D: dimension 3, then azimuth and elevation per loudspeaker (octahedron)"),
            ("ls-directions 3 30 0 -30 0 110 0 -110 0 45 45 -45 45 135 45 -135 45",
             "3-D: four at ear height, four above"),
            ("ls-triplets 1 2 5 1 2 6 1 4 5 1 4 6 2 3 5 2 3 6 3 4 5 3 4 6",
             "3-D only: give the triplets by hand (1-based numbers, three per triplet)"),
            ("ls-triangulation hull",
             "3-D: triangulate by the convex hull (no overlaps, order independent) from the next bang"),
            ("ls-triangulation greedy", "3-D: the greedy selection again (the default)"),
        ],
        "notes": "Pair record (2-D, 10 atoms): two loudspeaker numbers, the 2x2 inverse row by "
                 "row, x1 y1 x2 y2. Triplet record (3-D, 21 atoms): three loudspeaker numbers, "
                 "the 3x3 inverse row by row, the three x, the three y, the three z. "
                 "Errors go to the console.",
        "layout_file": True,
    },
    "pathpointQX": {
        "object": "pathpointQX",
        "title": "pathpointQX: the point of a cubic Bezier curve in 3-D",
        "intro": "A list sets the four control points (x y z of point 0, then of points 1, 2, 3); "
                 "an int or float t sends the point of the curve at t as a list x y z.",
        "messages": [
            ("0 0 0 1 2 0 3 2 1 4 0 0", "list: the twelve coordinates of the four control points"),
            ("list 1 2 3 4 5 6 7 8 9 10 11 12", "the same as a list message"),
            ("7 8", "a shorter list sets only the first coordinates"),
            ("0.5", "float: the curve parameter t; sends x y z"),
            ("0", "int: t = 0 sends control point 0"),
            ("1", "int: t = 1 sends control point 3"),
            ("float 0.25", "float, as a message"),
            ("int 2", "int, as a message: beyond 1 the curve extrapolates"),
            ("bang", "does nothing"),
        ],
        "notes": "assist and dblclick are called by the host itself and do nothing.",
        "pd_notes": "",
        "scrub": True,
    },
}

SEVEN_ONE_FOUR = "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30"
# What rig_layout sends for the ring 30 -30 110 -110.
RING_MATRICES = ("loudspeaker-matrices 2 4 4 2 -0.5077133 -0.87938523 0.9541889 -0.34729636 -0.34202012 "
                 "-0.9396926 0.8660254 -0.5 2 1 0.57735026 -1 0.57735026 1 0.8660254 -0.5 0.8660254 0.5 "
                 "1 3 0.9541889 0.34729636 -0.5077133 0.87938523 0.8660254 0.5 -0.34202012 0.9396926 3 4 "
                 "-1.4619023 0.5320889 -1.4619023 -0.5320889 -0.34202012 0.9396926 -0.34202012 -0.9396926")
HELPS["rig_check"] = {
    "object": "rig_check",
    "title": "rig_check: what a panner makes of a loudspeaker-matrices message",
    "intro": "Send it what rig_layout sends. It answers, one message each, in this order: regions, "
             "unused, coverage, overlap, hole, energy, weakest, hole-size, hole-at, energy-below, "
             "energy-median, imaginary-power. Below, each answer shows in a box of its own under what "
             "it means, and goes to the console.",
    "messages": [
        (RING_MATRICES, "a message as rig_layout sends it: the ring 30 -30 110 -110"),
        ("bang", "the last answer once more"),
        ("imaginary 12", "loudspeaker 12 is not there (the nadir added below): the next message's "
                         "imaginary-power says how much of a source's power would go to it"),
        ("imaginary", "no loudspeaker marked imaginary (the default)"),
    ],
    "feeder": {
        "object": "rig_layout",
        "messages": [
            (f"ls-directions {SEVEN_ONE_FOUR}", "7.1.4: nothing below ear level, coverage 0.5, hole below"),
            (f"ls-directions {SEVEN_ONE_FOUR} 0 -90",
             "the usual remedy: a loudspeaker added where the hole is (here 12, below)"),
            ("ls-triangulation hull", "triangulate by the convex hull"),
            ("ls-triangulation greedy", "the greedy selection (the default)"),
            ("bang", "send the layout's message to rig_check"),
        ],
    },
    "notes": "A hole is a direction that no region covers: a panner has no gains there, and a "
             "source moved into it falls silent or jumps. The usual remedy is a loudspeaker added "
             "where the hole is, whose output is left unconnected (or mixed to its neighbours), so "
             "that the panner fades into it. A low r_E says a direction is rendered from "
             "loudspeakers far apart: the sound smears there. A message that is not a well-formed "
             "loudspeaker-matrices one gets one console line naming the atom and what is wrong; "
             "nothing is sent and the last answer stays.",
    "pd_notes": "A hole is a direction that no region covers: a panner has no gains there. The "
                "usual remedy is a loudspeaker added where the hole is, its output left "
                "unconnected or mixed to its neighbours. A low r_E says the sound smears there.",
    "answers": True,
}


HELPS["rig_pan"] = {
    "object": "rig_pan",
    "title": "rig_pan: the gains of a source, one per loudspeaker",
    "intro": "Send it what rig_layout sends, then directions: for each it sends one gain per "
             "loudspeaker, loudspeaker 1 first, ready for unpack and a ramp to each loudspeaker's "
             "level. Directions as for ls-directions: degrees, azimuth positive to the left.",
    "messages": [
        (RING_MATRICES, "a layout as rig_layout sends it: the ring 30 -30 110 -110"),
        ("30 10", "list: the source's azimuth and elevation (a 2-D layout leaves the elevation out)"),
        ("-45", "int: an azimuth, at elevation 0"),
        ("22.5", "float: the same"),
        ("spread 40", "the source's width in degrees, 0 (a point) to 180"),
        ("spread 0", "a point source again (the default)"),
        ("normalize amplitude", "the gains sum to 1"),
        ("normalize power", "the squares of the gains sum to 1 (the default)"),
        ("imaginary 12", "loudspeaker 12 is not there (the nadir added below): its power goes to the "
                         "loudspeakers around it"),
        ("imaginary", "every loudspeaker real again"),
        ("output pairs", "one list 'number gain' per real loudspeaker, for matrix-style mixers"),
        ("output list", "one list of every gain (the default)"),
        ("bang", "the last gains again"),
    ],
    "direction": True,
    "feeder": {
        "object": "rig_layout",
        "messages": [
            ("ls-directions 2 30 -30 0 110 -110", "5.0: five loudspeakers at ear level"),
            (f"ls-directions {SEVEN_ONE_FOUR} 0 -90", "7.1.4 closed below by a loudspeaker 12 at the nadir"),
            ("bang", "send the layout's message to rig_pan"),
        ],
    },
    "gains": 5,
    "notes": "Every message that changes the gains (a layout, a direction, spread, normalize, "
             "imaginary) sends them. A source in a hole of the layout takes the gains of the hole's "
             "nearest edge, and a source at a loudspeaker plays on it alone. A refused message gets one "
             "console line beginning rig_pan: and changes nothing.",
}


MESSAGE_WIDTH = 420                           # the message boxes' column
NOTE_X = MARGIN + MESSAGE_WIDTH + 16          # the comments beside them
NOTE_WIDTH = 400
FULL_WIDTH = NOTE_X + NOTE_WIDTH - MARGIN     # a comment across both columns
SCRUB_STEPS = 100                             # the number box's steps from t = 0 to t = 1


def rows_of_messages(p, messages, stair):
    """One row per (message, comment), each a step of `stair`; returns the
    message boxes."""
    rows = []
    for text, note in messages:
        x = stair.next()
        rows.append(p.row(p.message(text, MESSAGE_WIDTH - (x - MARGIN)).at(x),
                          comment(note, x=NOTE_X, width=NOTE_WIDTH))[0])
    return rows


def scrub_rows(p, stair):
    """A number box of hundredths, scaled to t in [0, 1]: a drag moves along the curve."""
    box, _ = p.row(number(x=stair.next(), low=0, high=SCRUB_STEPS),
                   comment(f"drag: t from 0 to 1 in steps of 1/{SCRUB_STEPS}, the curve's points",
                           x=NOTE_X, width=NOTE_WIDTH))
    # Max divides ints as ints unless the argument is a float.
    scale = p.row(obj(f"/ {SCRUB_STEPS}" + ("." if p.host == "max" else ""), x=stair.next(), inlets=2))
    p.connect(box, 0, scale)
    return scale


def direction_rows(p, stair):
    """Two number boxes, azimuth and elevation, either one sending the
    direction. The box that pairs them takes a step of `stair`; the number
    boxes stand on a stair of their own above it."""
    x = stair.next()
    own = Stair(x)
    azimuth, _ = p.row(number(x=own.next(), low=-180, high=180),
                       comment("azimuth, degrees: drag it and the source moves", x=NOTE_X, width=NOTE_WIDTH))
    elevation, _ = p.row(number(x=own.next(), low=-90, high=90),
                         comment("elevation, degrees: sends the direction too", x=NOTE_X, width=NOTE_WIDTH))
    if p.host == "pd":
        # The elevation goes in cold, then a bang sends the pair.
        order = p.row(obj("t b f", x=own.next(), outlets=2))
        pair = p.row(obj("pack f f", x=x, inlets=2))
        p.connect(elevation, 0, order)
        p.connect(order, 1, pair, 1)
        p.connect(order, 0, pair, 0)
    else:
        pair = p.row(obj("pak 0 0", x=x, inlets=2))
        p.connect(elevation, 0, pair, 1)
    p.connect(azimuth, 0, pair, 0)
    return pair


def gains_rows(p, target, count, print_text, console):
    """Below `target` (a rig_pan box), side by side: the print of its output,
    [unpack] with an outlet per loudspeaker, and the column of the steps to
    the box that shows the gains (its label above it), each fed straight
    across the gap under `target`."""
    printer = obj(print_text, outlets=0, x=MARGIN)
    item = "f" if p.host == "pd" else "0."
    split_x = MARGIN + p.width_of(printer) + 2 * COLUMN_GAP
    split = obj("unpack " + " ".join([item] * count), x=split_x, outlets=count)
    steps = as_set(p)
    printer, split, first = p.row(printer, split, steps[0].at(NOTE_X))
    notes = [comment(f"the output appears in {console}", x=MARGIN, width=split_x - MARGIN - COLUMN_GAP),
             comment(f"the gains of loudspeakers 1 to {count}, each to a ramp and a gain on its loudspeaker's "
                     "signal", x=split_x, width=NOTE_X - split_x - COLUMN_GAP)]
    ids = [first]
    for step in steps[1:]:
        row = p.row(*notes, step.at(NOTE_X))
        notes, ids = [], ids + [row[-1] if isinstance(row, list) else row]
    p.row(*notes, comment("the gains, loudspeaker 1 first", x=NOTE_X + LABEL_INDENT, width=NOTE_WIDTH - LABEL_INDENT))
    # Room for the gains of the 12 loudspeakers of the 3-D layout.
    shown = p.row(msg("", x=NOTE_X, width=NOTE_WIDTH), reserve=" ".join(["0.7071068"] * 12))
    for box in (printer, split, first):
        p.connect(target, 0, box)
    p.chain(*ids, shown)


def layout_file_rows(p, stair):
    """The standard layouts read from their message file, one picked by its number."""
    names = layout_files.names()
    listing = ", ".join(f"{k} {name}" for k, name in enumerate(names))
    if p.host == "pd":
        where = (f"examples/{layout_files.TEXT} holds the standard layouts, one message a line, "
                 "read by [text define] (here) or [qlist]:")
    else:
        where = (f"examples/{layout_files.COLL} holds the standard layouts by number, read by "
                 f"[coll] (here); {layout_files.TEXT} holds them one a line, for [text]:")
    for text in (where, listing):
        x = stair.next()
        p.row(comment(text, x=x, width=FULL_WIDTH - (x - MARGIN)))
    if p.host == "pd":
        load = p.row(obj("loadbang", x=stair.next()))
        read = p.row(msg(f"read examples/{layout_files.TEXT}", x=stair.next()))
        store = p.row(obj("text define $0-layouts", x=stair.next()))
        p.chain(load, read, store)
    pick, _ = p.row(number(x=stair.next(), low=0, high=len(names) - 1),
                    comment("the layout's number: drag it, or click and type; rig_layout then sends its message",
                            x=NOTE_X, width=NOTE_WIDTH))
    if p.host == "pd":
        steps = [p.row(obj("text get $0-layouts", x=stair.next(), inlets=2)), p.row(obj("list trim", x=stair.next())),
                 p.row(obj("route rig_layout", x=stair.next(), inlets=2, outlets=2))]
    else:
        steps = [p.row(obj(f"coll {layout_files.COLL}", x=stair.next(), inlets=1, outlets=4))]
    order = p.row(obj("t b a" if p.host == "pd" else "t b l", x=stair.next(), outlets=2))
    p.chain(pick, *steps, order)
    return order


def build(p, name, help_):
    """Lays out the help of `name` into patch `p` (a PdPatch or a MaxPatch).
    Everything wired into the object stands on the steps of one stair above
    it, so that each wire runs down-left past the boxes below its own."""
    p.row(comment(help_["title"], width=FULL_WIDTH))
    p.row(comment(help_["intro"], width=FULL_WIDTH))
    stair = Stair()
    senders = rows_of_messages(p, help_["messages"], stair)
    if help_.get("scrub"):
        senders.append(scrub_rows(p, stair))
    if help_.get("direction"):
        senders.append(direction_rows(p, stair))
    into_object = []
    if help_.get("layout_file"):
        order = layout_file_rows(p, stair)
        into_object = [(order, 1), (order, 0)]
    feeder = None
    if "feeder" in help_:
        x = stair.next()
        p.row(comment(f"into {help_['feeder']['object']}, whose output goes into {name}:", x=x,
                      width=FULL_WIDTH - (x - MARGIN)))
        # The feeder stands left of its own messages, on a step of its own.
        feeder_x = stair.next()
        fed = rows_of_messages(p, help_["feeder"]["messages"], Stair(feeder_x))
        feeder = p.row(obj(help_["feeder"]["object"], x=feeder_x))
        for s in fed:
            p.connect(s, 0, feeder)
    target = p.row(obj(help_["object"], x=MARGIN))
    for s in senders:
        p.connect(s, 0, target)
    for source, outlet in into_object:
        p.connect(source, outlet, target)
    if feeder is not None:
        p.connect(feeder, 0, target)
    console = "the console" if p.host == "max" else "Pd's window"
    if help_.get("answers"):
        answers_display(p, target, f"print {name}", console)
    elif help_.get("gains"):
        gains_rows(p, target, help_["gains"], f"print {name}", console)
    else:
        printer, _ = p.row(obj(f"print {name}", outlets=0),
                           comment(f"the output appears in {console}", x=NOTE_X, width=NOTE_WIDTH))
        p.connect(target, 0, printer)
    notes = help_.get("pd_notes", help_["notes"]) if p.host == "pd" else help_["notes"]
    if notes:
        p.row(comment(notes, width=FULL_WIDTH))
    return p


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_help.py OUTDIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, help_ in HELPS.items():
        with open(os.path.join(sys.argv[1], f"{name}.maxhelp"), "w") as f:
            f.write(build(MaxPatch(), name, help_).text())


if __name__ == "__main__":
    main()
