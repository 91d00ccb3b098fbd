"""Lays out patches by measure, for Pd and for Max.

A patch is built row by row: each row holds boxes side by side, each box
as tall as its text takes at its width in the host's font, and the next
row starts below the tallest box of the row. Nothing is placed by hand but
the columns (x and width); heights come from the text. The two hosts differ
in their font and box insets (PdPatch, MaxPatch) and in how they write
files; the contents (make_help.py, make_examples.py) are written once.
"""
import json
import re
import struct

MARGIN = 20       # from the window's edge to the first row and column
ROW_GAP = 8       # between a row's tallest box and the next row
COLUMN_GAP = 12   # between the boxes of a row, where x is left to follow
# Each row of a column of boxes that feed one box below them stands this
# much right of the row above: the wires of the rows above run down-left,
# past the left edges of the rows below, to the box they feed (Stair).
STAIR_STEP = 10
# A wire may touch the outline of a box at its ends; nearer than this to the
# inside of any box it runs through it.
WIRE_CLEARANCE = 1

# Advance widths (px) of the printable ASCII characters, space to tilde, in
# an Arial-metric font at 12 px as Liberation Sans hints them: what a Max
# box of font size 12 takes per character.
ARIAL_12 = [3, 3, 4, 7, 7, 11, 8, 2, 4, 4, 5, 7, 3, 4, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 7,
            7, 7, 7, 12, 8, 8, 9, 9, 8, 7, 9, 9, 3, 6, 8, 7, 10, 9, 9, 8, 9, 9, 8, 7, 9, 8, 11, 8, 8,
            7, 3, 3, 3, 6, 7, 4, 7, 7, 6, 7, 7, 3, 7, 7, 3, 3, 6, 3, 10, 7, 7, 7, 7, 4, 6, 3, 7, 6,
            9, 6, 6, 6, 4, 3, 4, 7]
ARIAL_12_WIDEST = max(ARIAL_12)


def wrap(text, fits):
    """The lines of `text` broken at spaces, greedily, each line as long as
    `fits(line)` allows (a single word too long stays on its line)."""
    lines, line = [], ""
    for word in text.split():
        trial = f"{line} {word}" if line else word
        if line and not fits(trial):
            lines.append(line)
            line = word
        else:
            line = trial
    return lines + [line] if line or not lines else lines


NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")


def enters(start, end, rect, clearance=WIRE_CLEARANCE):
    """Whether the straight wire from `start` to `end` (x, y) runs through
    the inside of `rect` (x0, y0, x1, y1) shrunk by `clearance` each side."""
    low, high = [rect[0] + clearance, rect[1] + clearance], [rect[2] - clearance, rect[3] - clearance]
    if low[0] >= high[0] or low[1] >= high[1]:
        return False
    t0, t1 = 0.0, 1.0
    for axis in (0, 1):
        d = end[axis] - start[axis]
        if d == 0:
            if not low[axis] < start[axis] < high[axis]:
                return False
            continue
        a, b = sorted(((low[axis] - start[axis]) / d, (high[axis] - start[axis]) / d))
        t0, t1 = max(t0, a), min(t1, b)
        if t0 >= t1:
            return False
    return True


def wire_crossings(boxes, wires):
    """Texts for each wire that runs through a box: `boxes` maps an id to
    (label, rect), `wires` holds (source id, start, destination id, end).
    A wire's own two boxes count too: it may only leave the bottom of one
    and reach the top of the other."""
    return [f"the wire {boxes[a][0]!r} -> {boxes[b][0]!r} runs through {label!r}"
            for a, start, b, end in wires for label, rect in boxes.values() if enters(start, end, rect)]


def port_x(left, width, index, count, port_width, port_middle):
    """Where a wire meets inlet or outlet `index` of `count`, spread evenly
    along a box's edge from its left end to its right."""
    return left + (width - port_width) * index / max(1, count - 1) + port_middle


class Stair:
    """The left edges of a column of rows whose boxes feed a box below them
    at `base`: each row STAIR_STEP right of the one before."""

    def __init__(self, base=MARGIN):
        self.base, self.x = base, base + STAIR_STEP

    def next(self):
        self.x += STAIR_STEP
        return self.x - STAIR_STEP


class Cell:
    """One box of a row: its kind (msg, comment, obj, number, toggle), text,
    left edge (None: after the previous box) and width (None: its text's)."""

    def __init__(self, kind, text="", x=None, width=None, **extra):
        self.kind, self.text, self.x, self.width, self.extra = kind, text, x, width, extra

    def at(self, x):
        self.x = x
        return self


def msg(text, x=None, width=None, **extra):
    return Cell("msg", text, x, width, **extra)


def comment(text, x=None, width=None):
    return Cell("comment", text, x, width)


def obj(text, x=None, inlets=1, outlets=1):
    return Cell("obj", text, x, None, inlets=inlets, outlets=outlets)


def number(x=None, low=0, high=0):
    return Cell("number", "", x, None, low=low, high=high)


def toggle(x=None):
    return Cell("toggle", "", x)


class Patch:
    """What both hosts share: rows, wires and the patch's extent."""

    def __init__(self):
        self.y, self.right, self.wires, self.count = MARGIN, 0, [], 0
        self.shapes = {}

    def row(self, *cells, reserve=None, gap=0):
        """Places `cells` side by side at the current row and moves below the
        tallest, and `gap` further; `reserve` is a text whose height the row
        keeps free for a box that fills at run time. Returns the boxes' ids."""
        x, ids, tallest = MARGIN, [], 0
        for cell in cells:
            if cell.x is not None and cell.x < x - COLUMN_GAP:
                raise ValueError(f"{cell.kind} {cell.text[:30]!r} at x {cell.x} would overlap the box before it")
            x = cell.x if cell.x is not None else x
            width = cell.width or self.natural_width(cell)
            height = self.height(cell, width)
            if reserve is not None and cell.kind == "msg" and not cell.text:
                height = max(height, self.height(Cell("msg", reserve), width))
            ids.append(self.place(cell, x, self.y, width))
            inlets, outlets = self.SHAPE.get(cell.kind) or (cell.extra["inlets"], cell.extra["outlets"])
            self.shapes[ids[-1]] = (cell.text or cell.kind, x, self.y, width, height, inlets, outlets)
            tallest = max(tallest, height)
            x += width + COLUMN_GAP
            self.right = max(self.right, x)
        self.y += tallest + ROW_GAP + gap
        return ids if len(ids) > 1 else ids[0]

    def message(self, text, width):
        """A message box at most `width` wide: a long one gets that width and
        wraps in it, a short one keeps its own."""
        natural = self.natural_width(msg(text))
        one_line = len(self.lines(msg(text), natural)) == 1
        return msg(text, width=None if natural <= width and one_line else width)

    def connect(self, source, outlet, destination, inlet=0):
        self.wires.append((source, outlet, destination, inlet))

    def chain(self, *ids):
        """Wires each box's first outlet to the next box's first inlet."""
        for a, b in zip(ids, ids[1:]):
            self.connect(a, 0, b, 0)

    def width_of(self, cell):
        return cell.width or self.natural_width(cell)

    def port_of(self, cell, index, count):
        """How far right of `cell`'s left edge a wire meets its port `index` of `count`."""
        return port_x(0, self.width_of(cell), index, count, self.PORT_WIDTH, self.PORT_MIDDLE)

    def port(self, ident, index, outlet):
        """Where a wire leaves outlet `index` of box `ident` (outlet) or meets
        its inlet `index`."""
        _, x, y, width, height, inlets, outlets = self.shapes[ident]
        count = outlets if outlet else inlets
        return (port_x(x, width, index, count, self.PORT_WIDTH, self.PORT_MIDDLE), y + height if outlet else y)

    def crossings(self):
        """Texts for each wire that would run through a box."""
        boxes = {i: (label, (x, y, x + w, y + h)) for i, (label, x, y, w, h, _, _) in self.shapes.items()}
        return wire_crossings(boxes, [(a, self.port(a, b, True), c, self.port(c, d, False))
                                      for a, b, c, d in self.wires])

    def refuse_crossings(self):
        found = self.crossings()
        if found:
            raise ValueError("; ".join(found))

    def lines(self, cell, width):
        return wrap(cell.text, lambda line: self.text_width(line) <= width - 2 * self.PAD_X) if cell.text else [""]

    def height(self, cell, width):
        if cell.kind in self.FIXED:
            return self.FIXED[cell.kind][1]
        return len(self.lines(cell, width)) * self.LINE + 2 * self.PAD_Y

    def natural_width(self, cell):
        if cell.kind in self.FIXED:
            return self.FIXED[cell.kind][0]
        return self.text_width(cell.text) + 2 * self.PAD_X + self.OBJECT_SLACK


def pd_escaped(text):
    """Text as a Pd patch file holds it: commas, semicolons and dollars escaped."""
    return re.sub(r"([,;$\\])", r" \\\1", text).replace("  \\", " \\")


class PdPatch(Patch):
    """A Pd patch in font size 12: DejaVu Sans Mono, 7 px a character; a box
    wraps its text at its width in characters."""
    host = "pd"
    CHAR = 7
    LINE = 16            # a text line, with a pixel to spare over the 15 Pd draws
    PAD_X = 2            # between a box's edge and its text, each side
    PAD_Y = 3
    OBJECT_SLACK = 6     # an object or message box's border and flag past its text
    AUTO_WRAP = 60       # where a box without a width wraps, in characters
    FIXED = {"number": (50, 22), "toggle": (17, 17)}
    SHAPE = {"msg": (1, 1), "comment": (0, 0), "number": (1, 1), "toggle": (1, 1)}
    PORT_WIDTH = 7       # an inlet's or outlet's width; a wire meets it 3 px in
    PORT_MIDDLE = 3

    def __init__(self):
        super().__init__()
        self.out = []

    def text_width(self, text):
        return self.CHAR * len(text)

    def chars(self, width):
        """The characters a line of a box `width` px wide holds in Pd."""
        return max(1, (width - 2 * self.PAD_X - self.OBJECT_SLACK) // self.CHAR)

    def shown(self, text):
        """The text as Pd shows it: each number as its 32-bit float in %g."""
        return " ".join("%g" % struct.unpack("f", struct.pack("f", float(word)))[0] if NUMBER.match(word) else word
                        for word in text.split())

    def lines(self, cell, width):
        """Pd also ends a line after each semicolon."""
        room = self.chars(width) if cell.width else min(self.chars(width), self.AUTO_WRAP)
        parts = re.split(r"(?<=;) ", self.shown(cell.text)) if cell.text else [""]
        return [line for part in parts for line in wrap(part, lambda line: len(line) <= room)]

    def place(self, cell, x, y, width):
        chars = self.chars(width)
        text = pd_escaped(cell.text)
        if cell.kind == "msg":
            line = f"#X msg {x} {y} {text}" + (f", f {chars};" if cell.width else ";")
        elif cell.kind == "comment":
            line = f"#X text {x} {y} {text}, f {chars};"
        elif cell.kind == "obj":
            line = f"#X obj {x} {y} {text};"
        elif cell.kind == "number":
            line = f"#X floatatom {x} {y} 5 {cell.extra['low']} {cell.extra['high']} 0 - - - 0;"
        else:
            line = f"#X obj {x} {y} tgl 15 0 empty empty empty 17 7 0 10 #fcfcfc #000000 #000000 0 1;"
        self.out.append(line)
        self.count += 1
        return self.count - 1

    def text(self, head=()):
        """The patch file: a window that shows every box."""
        self.refuse_crossings()
        canvas = f"#N canvas 80 60 {self.right + MARGIN} {self.y + MARGIN} 12;"
        wires = [f"#X connect {a} {b} {c} {d};" for a, b, c, d in self.wires]
        return "\n".join([canvas, *head, *self.out, *wires]) + "\n"


class MaxPatch(Patch):
    """A Max patcher in Arial 12; a box wraps its text at its width less its
    insets."""
    host = "max"
    LINE = 14            # Arial 12's ascent and descent
    PAD_X = 5
    PAD_Y = 4
    OBJECT_SLACK = 8
    FIXED = {"number": (50, 22), "toggle": (20, 20)}
    CLASS = {"msg": "message", "comment": "comment", "obj": "newobj", "number": "number", "toggle": "toggle"}
    SHAPE = {"msg": (2, 1), "comment": (1, 0), "number": (1, 2), "toggle": (1, 1)}
    PORT_WIDTH = 8
    PORT_MIDDLE = 4

    def __init__(self):
        super().__init__()
        self.boxes = []

    def text_width(self, text):
        return sum(ARIAL_12[ord(c) - 32] if 32 <= ord(c) < 127 else ARIAL_12_WIDEST for c in text)

    def place(self, cell, x, y, width):
        ident = f"obj-{len(self.boxes) + 1}"
        inlets, outlets = self.SHAPE.get(cell.kind) or (cell.extra["inlets"], cell.extra["outlets"])
        box = {"id": ident, "maxclass": self.CLASS[cell.kind], "numinlets": inlets, "numoutlets": outlets,
               "fontname": "Arial", "fontsize": 12.0,
               "patching_rect": [float(x), float(y), float(width), float(self.height(cell, width))]}
        if outlets:
            box["outlettype"] = ["", "bang"] if cell.kind == "number" else [""] * outlets
        if cell.text:
            box["text"] = cell.text
        if cell.kind == "number":
            box.update({"minimum": cell.extra["low"], "maximum": cell.extra["high"], "parameter_enable": 0})
        self.boxes.append({"box": box})
        return ident

    def text(self):
        self.refuse_crossings()
        patcher = {"patcher": {
            "fileversion": 1,
            "appversion": {"major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1},
            "classnamespace": "box",
            "rect": [80.0, 80.0, float(self.right + MARGIN), float(self.y + MARGIN)],
            "gridsize": [15.0, 15.0],
            "boxes": self.boxes,
            "lines": [{"patchline": {"source": [a, b], "destination": [c, d]}} for a, b, c, d in self.wires],
        }}
        return json.dumps(patcher, indent=2) + "\n"
