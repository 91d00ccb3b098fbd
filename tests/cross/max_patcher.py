"""Reading a Max patcher for the structural checks: its boxes by id and its
patch lines, with what does not hold together."""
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
