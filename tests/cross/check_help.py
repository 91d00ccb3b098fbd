#!/usr/bin/env python3
"""Checks the help patchers against the objects and their reference pages:

  check_help.py --make-help MAKE_HELP.py --out DIR [--hostrun HOSTRUN]
                [--refpages DOCS]

Writes the help patchers into DIR with MAKE_HELP.py, then for each
NAME.maxhelp: the JSON parses; box ids are unique; every patch line joins
an existing outlet to an existing inlet; there is one object box of class
NAME, every message box that no box feeds is wired to its inlet or to that
of one of our objects wired to it (rig_layout into rig_check), and its
output reaches a print box; the layout as Max draws it holds no two boxes
that overlap and no box too short for its text (max_patcher.layout_problems).
With --hostrun, the message boxes wired to the object are sent in patch
order to an instance made with the object box's arguments, those wired to
the object before it to an instance of that class, and none may be answered
"doesn't understand" or "bad arguments". With --refpages, DOCS/NAME.maxref.xml
parses and its methods are exactly the selectors the message boxes send
(besides those only the host calls, and those the help leaves out).
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from max_patcher import layout_problems, read_patcher
from outcome import report

HOST_ONLY = {"assist", "dblclick"}
# Accepted and documented, but changing nothing: the help leaves it out.
INERT = {"enabletrace"}
OBJECTS = {"rig_layout", "rig_check", "pathpointQX", "rig_pan"}
NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")
INTEGER = re.compile(r"[+-]?\d+$")


def selector(text):
    """The selector a message box sends, read as the host reads its words."""
    words = text.split()
    if not NUMBER.match(words[0]):
        return words[0]
    if len(words) > 1:
        return "list"
    return "int" if INTEGER.match(words[0]) else "float"


def check(path, args):
    name = os.path.basename(path).removesuffix(".maxhelp")
    boxes, wires, failures = read_patcher(path)
    objects = [b for b in boxes.values()
               if b["maxclass"] == "newobj" and b.get("text", "").split()[:1] == [name]]
    if len(objects) != 1:
        return failures + [f"{len(objects)} object boxes of class {name}, not one"]
    obj = objects[0]
    feeders = [boxes[s] for s, _, d, _ in wires if d == obj["id"] and boxes[s]["maxclass"] == "newobj"
               and boxes[s].get("text", "").split()[:1] in [[o] for o in OBJECTS]]
    # Boxes that something feeds show answers; the others are clicked.
    fed_boxes = {d for _, _, d, _ in wires}
    all_messages = [b for b in boxes.values() if b["maxclass"] == "message" and b["id"] not in fed_boxes]
    messages = [m for m in all_messages if (m["id"], 0, obj["id"], 0) in wires]
    fed = {f["id"]: [m for m in all_messages if (m["id"], 0, f["id"], 0) in wires] for f in feeders}
    for m in all_messages:
        if m not in messages and not any(m in ms for ms in fed.values()):
            failures.append(f"message box {m.get('text')!r} is not wired to {name}")
    reached, todo = set(), [obj["id"]]
    while todo:
        source = todo.pop()
        for s, _, d, _ in wires:
            if s == source and d not in reached:
                reached.add(d)
                todo.append(d)
    if not any(boxes[d].get("text", "").split()[:1] == ["print"] for d in reached):
        failures.append(f"the output of {name} goes to no print box")
    failures += layout_problems(path)

    if args.hostrun:
        command = [args.hostrun]
        for m in messages:
            command += ["-e", m["text"]]
        command += ["--", *obj["text"].split()]
        done = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            failures.append(f"hostrun exit {done.returncode}: {done.stderr.strip()}")
        for line in done.stdout.splitlines():
            if "doesn't understand" in line or "bad arguments" in line:
                failures.append(f"hostrun: {line}")
        for f in feeders:
            command = [args.hostrun]
            for m in fed[f["id"]]:
                command += ["-e", m["text"]]
            done = subprocess.run(command + ["--", *f["text"].split()], capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL)
            for line in done.stdout.splitlines():
                if "doesn't understand" in line or "bad arguments" in line:
                    failures.append(f"hostrun ({f['text']}): {line}")

    if args.refpages:
        page = ET.parse(os.path.join(args.refpages, f"{name}.maxref.xml")).getroot()
        if page.get("name") != name:
            failures.append(f"reference page names {page.get('name')!r}")
        methods = {m.get("name") for m in page.iter("method")} - HOST_ONLY - INERT
        shown = {selector(m["text"]) for m in messages}
        if methods != shown:
            failures.append(f"reference page methods {sorted(methods)}, help shows {sorted(shown)}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-help", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--hostrun")
    parser.add_argument("--refpages")
    args = parser.parse_args()
    subprocess.run([sys.executable, args.make_help, args.out], check=True)
    helps = sorted(glob.glob(os.path.join(args.out, "*.maxhelp")))
    if not helps:
        sys.exit(f"no help patchers in {args.out}")
    return report(helps, lambda path: check(path, args))


if __name__ == "__main__":
    sys.exit(main())
