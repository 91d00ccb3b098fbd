"""Reading a Max patcher for the checks: its boxes by id and its patch lines,
with what does not hold together; and its layout as Max would draw it."""
import json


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


def layout_problems(path):
    """Texts for each box too short for its text wrapped at its width in an
    Arial-metric font, and for each two boxes whose rectangles overlap."""
    with open(path) as f:
        boxes = [entry["box"] for entry in json.load(f)["patcher"]["boxes"]]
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
    return found
