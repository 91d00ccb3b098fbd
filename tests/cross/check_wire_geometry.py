#!/usr/bin/env python3
"""Checks the wire geometry every patch check shares (patch_layout.enters,
used by the generators, the Max patch check and the Pd GUI check) and that a
generator refuses a patch whose wire runs through a box:

  check_wire_geometry.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "package", "help"))
from outcome import report  # noqa: E402
from patch_layout import WIRE_CLEARANCE, MaxPatch, PdPatch, enters, obj  # noqa: E402

BOX = (100, 100, 200, 120)
C = WIRE_CLEARANCE
# (what, start, end, runs through BOX)
CASES = [
    ("leaves the bottom edge, down", (110, 120), (110, 200), False),
    ("reaches the top edge, from above", (50, 0), (110, 100), False),
    ("up through the box it leaves (a chain on one row)", (103, 120), (230, 100), True),
    ("straight down the middle", (150, 0), (150, 300), True),
    ("down the left edge, within the clearance", (100 + C, 0), (100 + C, 300), False),
    ("down just inside the clearance", (100 + C + 0.5, 0), (100 + C + 0.5, 300), True),
    ("diagonal past the corner", (0, 0), (199, 99), False),
    ("diagonal across the corner", (0, 0), (220, 120), True),
    ("beside the box", (90, 0), (90, 300), False),
]


def case(entry):
    what, start, end, through = entry
    return [] if enters(start, end, BOX) == through else [f"{what}: enters is {not through}"]


def refusal(host):
    """A chain laid left to right on one row: the generator must refuse it."""
    p = host()
    a, b = p.row(obj("route regions", outlets=2), obj("list trim"))
    p.chain(a, b)
    try:
        p.text()
    except ValueError as error:
        return [] if "runs through" in str(error) else [f"refused for another reason: {error}"]
    return ["a wire up through its own box was not refused"]


def main():
    checks = {entry[0]: (lambda e=entry: case(e)) for entry in CASES}
    checks.update({f"{host.host} refuses a chain on one row": (lambda h=host: refusal(h)) for host in (PdPatch, MaxPatch)})
    return report(list(checks), lambda name: checks[name]())


if __name__ == "__main__":
    sys.exit(main())
