#!/usr/bin/env python3
"""Writes the help patchers of the objects:

  make_help.py OUTDIR      -> OUTDIR/NAME.maxhelp for rig_layout, pathpointQX, rig_check

A help patcher shows every message of its object as a message box wired to
the object, a comment beside each, and a print of the object's output, so
that clicking the boxes in the host shows what the object answers. A help
with a "feeder" has a second object above (rig_layout for rig_check), with
message boxes of its own, whose output goes into the object.
"""
import json
import os
import sys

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
             "3-D: triangulate by the convex hull (no overlaps, order independent); next bang"),
            ("ls-triangulation greedy", "3-D: the greedy selection again (the default)"),
            ("enabletrace 1", "trace switch: changes no output"),
            ("enabletrace 0", "trace off"),
        ],
        "notes": "Pair record (2-D, 10 atoms): two loudspeaker numbers, the 2x2 inverse row by "
                 "row, x1 y1 x2 y2. Triplet record (3-D, 21 atoms): three loudspeaker numbers, "
                 "the 3x3 inverse row by row, the three x, the three y, the three z. "
                 "Errors go to the console.",
        "number_box": False,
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
        "notes": "Drag the number box to move along the curve. assist and dblclick are called "
                 "by the host itself and do nothing.",
        "pd_notes": "Drag the number box to move along the curve.",
        "number_box": True,
    },
}

SEVEN_ONE_FOUR = "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30"
HELPS["rig_check"] = {
    "object": "rig_check",
    "title": "rig_check: what a panner makes of a loudspeaker-matrices message",
    "intro": "Send it what rig_layout sends. It answers, one message each, in this order: "
             "regions N; unused and the loudspeakers in no region; coverage and overlap (fractions "
             "of 20000 test directions, 3600 for a ring); hole AZ EL (the uncovered direction "
             "farthest from every loudspeaker) or hole none; energy RE AZ EL (the smallest energy "
             "vector length r_E, 1 at a loudspeaker, and where) or energy none; weakest and the "
             "numbers of the region a panner uses there.",
    "messages": [
        ("loudspeaker-matrices 2 4 4 2 -0.5077133 -0.87938523 0.9541889 -0.34729636 -0.34202012 "
         "-0.9396926 0.8660254 -0.5 2 1 0.57735026 -1 0.57735026 1 0.8660254 -0.5 0.8660254 0.5 "
         "1 3 0.9541889 0.34729636 -0.5077133 0.87938523 0.8660254 0.5 -0.34202012 0.9396926 3 4 "
         "-1.4619023 0.5320889 -1.4619023 -0.5320889 -0.34202012 0.9396926 -0.34202012 -0.9396926",
         "a message as rig_layout sends it: the ring 30 -30 110 -110"),
        ("bang", "the last answer once more"),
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
    "number_box": False,
}

CHAR_WIDTH = 7
ROW = 30


class Patcher:
    def __init__(self):
        self.boxes, self.lines = [], []

    def box(self, maxclass, text, x, y, inlets, outlets, **extra):
        ident = f"obj-{len(self.boxes) + 1}"
        width = max(40, CHAR_WIDTH * len(text) + 16) if text else 50
        box = {"id": ident, "maxclass": maxclass, "numinlets": inlets, "numoutlets": outlets,
               "patching_rect": [x, y, min(width, 560), 22]}
        if outlets:
            box["outlettype"] = [""] * outlets
        if text:
            box["text"] = text
        box.update(extra)
        self.boxes.append({"box": box})
        return ident

    def comment(self, text, x, y, width=560):
        ident = self.box("comment", text, x, y, 1, 0)
        self.boxes[-1]["box"]["patching_rect"][2] = width
        if len(text) * CHAR_WIDTH > width:
            self.boxes[-1]["box"]["patching_rect"][3] = 22 * (1 + len(text) * CHAR_WIDTH // width)
            self.boxes[-1]["box"]["linecount"] = 1 + len(text) * CHAR_WIDTH // width
        return ident

    def connect(self, source, outlet, destination, inlet):
        self.lines.append({"patchline": {"source": [source, outlet], "destination": [destination, inlet]}})

    def json(self, height):
        return {"patcher": {
            "fileversion": 1,
            "appversion": {"major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1},
            "classnamespace": "box",
            "rect": [100.0, 100.0, 960.0, float(height + 60)],
            "gridsize": [15.0, 15.0],
            "boxes": self.boxes,
            "lines": self.lines,
        }}


def make(name, help_):
    p = Patcher()
    p.comment(help_["title"], 20, 10, 760)
    p.boxes[-1]["box"]["fontsize"] = 16
    p.comment(help_["intro"], 20, 40, 760)
    y = 90
    senders = []
    for text, note in help_["messages"]:
        senders.append(p.box("message", text, 20, y, 2, 1))
        p.comment(note, 540, y, 400)
        y += ROW
    if help_["number_box"]:
        senders.append(p.box("flonum", "", 20, y, 1, 2, format=6, parameter_enable=0))
        p.boxes[-1]["box"]["outlettype"] = ["", "bang"]
        p.comment("t, dragged", 540, y, 400)
        y += ROW
    feeder_senders, feeder = [], None
    if "feeder" in help_:
        y += 10
        p.comment(f"into {help_['feeder']['object']}, whose output goes into {name}:", 20, y, 760)
        y += ROW
        for text, note in help_["feeder"]["messages"]:
            feeder_senders.append(p.box("message", text, 20, y, 2, 1))
            p.comment(note, 540, y, 400)
            y += ROW
        y += 10
        feeder = p.box("newobj", help_["feeder"]["object"], 20, y, 1, 1)
        for s in feeder_senders:
            p.connect(s, 0, feeder, 0)
        y += 20
    y += 20
    obj = p.box("newobj", help_["object"], 20, y, 1, 1)
    for s in senders:
        p.connect(s, 0, obj, 0)
    if feeder:
        p.connect(feeder, 0, obj, 0)
    y += 50
    printer = p.box("newobj", f"print {name}", 20, y, 1, 0)
    p.connect(obj, 0, printer, 0)
    p.comment("the output appears in the console", 540, y, 400)
    y += 40
    p.comment(help_["notes"], 20, y, 760)
    return p.json(y + 60)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_help.py OUTDIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, help_ in HELPS.items():
        with open(os.path.join(sys.argv[1], f"{name}.maxhelp"), "w") as f:
            json.dump(make(name, help_), f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
