"""Reading a Max patcher for the checks: its boxes by id and its patch lines,
with what does not hold together; and its layout as Max would draw it."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "package", "help"))
from patch_layout import MaxPatch, port_x, wire_crossings  # noqa: E402


def read_patcher(path):
    """(boxes, wires, failures): the boxes by id, each patch line that joins
    an existing outlet to an existing inlet as (source, outlet, destination,
    inlet), and a text for each box id given twice and each line that does
    not."""
    with open(path) as f:
        patcher = json.load(f)["patcher"]
    failures = []
    boxes = {}
    for entry in patcher["boxes"]:
        box = entry["box"]
        if box["id"] in boxes:
            failures.append(f"box id {box['id']} twice")
        boxes[box["id"]] = box
    wires = []
    for entry in patcher["lines"]:
        (src, outlet), (dst, inlet) = entry["patchline"]["source"], entry["patchline"]["destination"]
        if src not in boxes or dst not in boxes:
            failures.append(f"line {src} -> {dst}: no such box")
        elif not 0 <= outlet < boxes[src]["numoutlets"] or not 0 <= inlet < boxes[dst]["numinlets"]:
            failures.append(f"line {src}:{outlet} -> {dst}:{inlet}: no such outlet or inlet")
        else:
            wires.append((src, outlet, dst, inlet))
    return boxes, wires, failures


# What a Max box of text draws around it: the inset of its text from the
# box's edges, each side. Its lines are as tall as the font's ascent and
# descent.
TEXT_INSET_X = 5
TEXT_INSET_Y = 4
TEXT_CLASSES = ("comment", "message", "newobj")
# Liberation Sans has Arial's metrics: the font Max draws boxes in.
ARIAL_METRIC_FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def arial_metric(size):
    """Liberation Sans at `size` px, laid out without shaping (as the sum
    of the characters' advances)."""
    from PIL import ImageFont
    return ImageFont.truetype(ARIAL_METRIC_FONT, size, layout_engine=ImageFont.Layout.BASIC)


def wrapped_lines(text, font, room):
    """How many lines `text` takes broken at spaces into lines `room` px wide."""
    count, line = 1, ""
    for word in text.split():
        trial = f"{line} {word}" if line else word
        if line and font.getlength(trial) > room:
            count, line = count + 1, word
        else:
            line = trial
    return count


def wire_problems(patcher):
    """Texts for each patch line that runs through a box's rectangle (its own
    two boxes but at the edges it leaves and reaches), drawn straight from
    its outlet to its inlet, the ports spread along the boxes' edges."""
    boxes = {entry["box"]["id"]: entry["box"] for entry in patcher["boxes"]}

    def port(ident, index, outlet):
        x, y, width, height = boxes[ident]["patching_rect"]
        count = boxes[ident]["numoutlets" if outlet else "numinlets"]
        return (port_x(x, width, index, count, MaxPatch.PORT_WIDTH, MaxPatch.PORT_MIDDLE), y + height if outlet else y)
    rects = {i: (f"{b['maxclass']} {b.get('text', '')[:30]}",
                 (b["patching_rect"][0], b["patching_rect"][1], b["patching_rect"][0] + b["patching_rect"][2],
                  b["patching_rect"][1] + b["patching_rect"][3])) for i, b in boxes.items()}
    lines = [(line["patchline"]["source"], line["patchline"]["destination"]) for line in patcher["lines"]]
    return wire_crossings(rects, [(a, port(a, outlet, True), b, port(b, inlet, False))
                                  for (a, outlet), (b, inlet) in lines if a in boxes and b in boxes])


def layout_problems(path):
    """Texts for each box too short for its text wrapped at its width in an
    Arial-metric font, for each two boxes whose rectangles overlap and for
    each patch line through a box."""
    with open(path) as f:
        patcher = json.load(f)["patcher"]
    boxes = [entry["box"] for entry in patcher["boxes"]]
    fonts, found = {}, []
    for box in boxes:
        if box["maxclass"] not in TEXT_CLASSES or not box.get("text"):
            continue
        size = int(box.get("fontsize", 12))
        font = fonts.setdefault(size, arial_metric(size))
        x, y, width, height = box["patching_rect"]
        lines = wrapped_lines(box["text"], font, width - 2 * TEXT_INSET_X)
        need = lines * sum(font.getmetrics()) + 2 * TEXT_INSET_Y
        if need > height:
            found.append(f"{box['maxclass']} {box['text'][:40]!r}: {lines} lines need {need} px, "
                         f"the box is {height:g} px tall")
    for k, a in enumerate(boxes):
        ax, ay, aw, ah = a["patching_rect"]
        for b in boxes[k + 1:]:
            bx, by, bw, bh = b["patching_rect"]
            if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                found.append(f"{a['maxclass']} {a.get('text', '')[:30]!r} {a['patching_rect']} overlaps "
                             f"{b['maxclass']} {b.get('text', '')[:30]!r} {b['patching_rect']}")
    return found + wire_problems(patcher)
