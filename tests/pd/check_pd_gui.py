#!/usr/bin/env python3
"""Opens every shipped Pd patch in the real Pd GUI and checks what it draws:

  check_pd_gui.py --pd PD --externals DIR --make-help MAKE_PD_HELP
                  --make-examples MAKE_EXAMPLES --out DIR [--screenshots DIR]

Writes the help patches into DIR and the example patches into DIR/examples
(where the help of rig_layout finds its message file, as in the package),
starts a virtual X display, and opens all of them in one Pd with its GUI.
The GUI plug-in gui/patch_geometry-plugin.tcl writes every item of every
canvas as Tk drew it and a screenshot of each (into --screenshots, else
DIR/screenshots). A patch fails on two boxes or comments that overlap, on a
text that runs past its box's outline, on a wire (a connection's line) that
runs through a box or comment (its own two boxes but at the edges it leaves
and reaches), and on a box outside the window it opens in. Exit status 77 (skipped) without Xvfb or ImageMagick's import,
and inside the suite's valgrind run.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cross"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "package", "help"))
from outcome import report  # noqa: E402
from patch_layout import enters  # noqa: E402
from pd_batch import under_valgrind  # noqa: E402

PLUGIN_DIR = os.path.join(HERE, "gui")
# Tk's bounding box of an outline reaches a pixel past the line drawn.
OUTLINE_BLEED = 1
# A box's own items: its outline (R), inlets and outlets, text; an IEM GUI's
# are tagged with its id and OBJ.
BOX_TAG = re.compile(r"^(.*\.t[0-9a-f]+)(R|[io]\d+)?$")
DRAW_TIMEOUT = 60


def boxes_of(items):
    """The boxes of one canvas from its items: {id: {kind, outline, text,
    words}} with each rectangle as (x0, y0, x1, y1)."""
    boxes = {}
    for kind, rect, tags, text, _ in items:
        if "cord" in tags or not rect:
            continue
        obj_tag = next((t for t in tags if t.endswith("OBJ")), None)
        match = BOX_TAG.match(tags[0])
        if obj_tag:
            key, part = obj_tag, "outline" if any(t.endswith("BASE") for t in tags) else None
            box_kind = "gui"
        elif match:
            key, suffix = match.group(1), match.group(2)
            part = "outline" if suffix == "R" else None if suffix else "text"
            box_kind = tags[1] if len(tags) > 1 and not suffix else None
        else:
            continue
        box = boxes.setdefault(key, {"kind": None, "outline": None, "text": None, "words": ""})
        if box_kind:
            box["kind"] = box["kind"] or box_kind
        if part == "outline":
            box["outline"] = rect
        elif part == "text" and kind == "text":
            box["text"], box["words"] = rect, text
    return boxes


def union(a, b):
    if a is None or b is None:
        return a or b
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def inset(r, by):
    return (r[0] + by, r[1] + by, r[2] - by, r[3] - by)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def problems(window, items):
    """What is wrong with one patch's canvas, as texts."""
    width, height, left, top = window
    view = (left, top, left + width, top + height)
    found = []
    shapes = []
    for box in boxes_of(items).values():
        if box["kind"] == "text" and not box["words"].strip():
            continue
        label = f"{box['kind']} {box['words'][:40]!r}"
        outline = inset(box["outline"], OUTLINE_BLEED) if box["outline"] else None
        whole = union(outline, box["text"])
        if outline and box["text"] and not inside(box["text"], box["outline"]):
            found.append(f"{label}: text {box['text']} runs past its box {box['outline']}")
        if not inside(whole, view):
            found.append(f"{label} at {whole}: outside the window {view}")
        shapes.append((label, whole))
    for k, (a, ra) in enumerate(shapes):
        for b, rb in shapes[k + 1:]:
            if overlap(ra, rb):
                found.append(f"{a} {ra} overlaps {b} {rb}")
    for kind, _, tags, _, coords in items:
        if "cord" not in tags or len(coords) != 4:
            continue
        start, end = coords[:2], coords[2:]
        found += [f"the wire {tuple(start)} -> {tuple(end)} runs through {label} {rect}"
                  for label, rect in shapes if enters(start, end, rect)]
    return found


def read_geometry(path):
    """{patch file name: (window, items)} from the plug-in's file."""
    patches = {}
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "window":
                patches[fields[1]] = (tuple(float(v) for v in fields[2:6]), [])
            elif fields[0] == "error":
                patches.setdefault("errors", []).append(f"GUI plug-in ({fields[1]}): {fields[2]}")
            elif fields[0] == "item":
                rect = tuple(float(v) for v in fields[3].split()) or None
                text = fields[5].replace("\\n", "\n").replace("\\\\", "\\")
                coords = [float(v) for v in fields[6].split()] if len(fields) > 6 else []
                patches[fields[1]][1].append((fields[2], rect, fields[4].split(), text, coords))
    return patches


def draw(args, patches, shots):
    """Opens `patches` in Pd's GUI on a display of their own; returns the
    geometry file's contents by patch, or a failure text."""
    work = tempfile.mkdtemp(prefix="pd-gui-")
    geometry = os.path.join(work, "geometry.txt")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2400x2400x24",
                             "-nolisten", "tcp"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            return "Xvfb started no display"
        env = dict(os.environ, DISPLAY=f":{display}", PATCH_GEOMETRY_OUT=geometry,
                   PATCH_GEOMETRY_SHOTS=shots, PATCH_GEOMETRY_WINDOWS=str(len(patches)))
        command = [args.pd, "-noprefs", "-noaudio", "-nomidi", "-path", PLUGIN_DIR, "-path", args.externals]
        for patch in patches:
            command += ["-open", patch]
        try:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=DRAW_TIMEOUT)
        except subprocess.TimeoutExpired:
            return f"Pd's GUI drew nothing within {DRAW_TIMEOUT} s"
        if not os.path.exists(geometry):
            return f"no geometry from the GUI plug-in (pd exit {done.returncode}): {done.stderr.strip()[:400]}"
        return read_geometry(geometry)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--pd", "--externals", "--make-help", "--make-examples", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if under_valgrind():
        # The drawing is the GUI's, not the objects': memcheck looks at them elsewhere.
        print("skipped: under valgrind")
        return 77
    missing = [tool for tool in ("Xvfb", "import") if not shutil.which(tool)]
    if missing:
        print(f"skipped: no {', '.join(missing)} (scripts/install-deps.sh installs them)")
        return 77
    subprocess.run([sys.executable, args.make_help, args.out], check=True)
    subprocess.run([sys.executable, args.make_examples, "pd", os.path.join(args.out, "examples")], check=True)
    shots = os.path.abspath(args.screenshots or os.path.join(args.out, "screenshots"))
    os.makedirs(shots, exist_ok=True)
    patches = sorted(glob.glob(os.path.join(args.out, "*.pd"))) + \
        sorted(glob.glob(os.path.join(args.out, "examples", "*.pd")))
    drawn = draw(args, patches, shots)
    if isinstance(drawn, str):
        print(drawn)
        return 1

    if drawn.get("errors"):
        print("\n".join(drawn["errors"]))
        return 1

    def check(patch):
        name = os.path.basename(patch)
        if name not in drawn:
            return ["no window drawn"]
        found = problems(*drawn[name])
        if not os.path.exists(os.path.join(shots, name.removesuffix(".pd") + ".png")):
            found.append("no screenshot")
        return found
    return report(patches, check)


if __name__ == "__main__":
    sys.exit(main())
