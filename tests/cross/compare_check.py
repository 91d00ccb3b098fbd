#!/usr/bin/env python3
"""rig_check's figures against hostrun's report line, on message scripts:

  compare_check.py --hostrun HOSTRUN --work DIR
                   [--windows HOSTRUN.EXE --wine WINE]
                   [--pd PD --externals DIR [--emulator QEMU]] SCRIPT...

For every script that drives rig_layout (the class of its "# hostrun:" line,
else rig_layout), the Linux hostrun runs it with --report; the last
"loudspeaker-matrices" line it prints is then sent, followed by "bang", to
rig_check: by the Linux hostrun, by hostrun.exe under Wine (--windows), or in
the real Pd (--pd, the Pd externals in --externals; with --emulator the arm64
Pd under that emulator). Both answers must be
the report's figures, message by message: regions, unused (as many numbers
as the report counts), coverage, overlap, hole, energy and weakest, then
hole-size, hole-at, energy-below, energy-median and imaginary-power. A
script whose last message is no loudspeaker-matrices one passes as it is.
"""
import argparse
import os
import re
import shlex
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pd"))
from outcome import report  # noqa: E402
from pd_batch import batch_command, driver_patch  # noqa: E402

RECEIVER = "rigcheck-go"


def run(command):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    return done.returncode, out.splitlines(), done.stderr.decode("utf-8", "replace")


def script_class(path):
    with open(path) as f:
        first = f.readline()
    m = re.match(r"#\s*hostrun:\s*(.*)", first)
    words = [w for w in shlex.split(m.group(1)) if not w.startswith("--")] if m else []
    return words if words else ["rig_layout"]


def expected_answer(report_line):
    """The lines of rig_check's answer that the report line gives."""
    fields = dict(item.split("=", 1) for item in report_line.split()[1:])
    unused = int(fields["unused"])
    pair = lambda text: " ".join(text.split(",")) if text != "none" else "none"
    return [
        f"regions {fields['regions']}",
        ("unused", unused),
        f"coverage {fields['coverage']}",
        f"overlap {fields['overlap']}",
        f"hole {pair(fields['hole'])}",
        "energy none" if fields["energy"] == "none" else f"energy {fields['energy']} {pair(fields['energy_at'])}",
        f"weakest {pair(fields['weakest'])}",
        "hole-size none" if fields["hole_radius"] == "none"
        else f"hole-size {fields['hole_radius']} {fields['hole_share']}",
        f"hole-at {pair(fields['hole_at'])}",
        "energy-below none" if fields["energy_below_0.5"] == "none"
        else f"energy-below {fields['energy_below_0.5']} {fields['energy_below_0.7']}",
        f"energy-median {fields['energy_median']}",
        f"imaginary-power {pair(fields['imaginary_power'])}",
    ]


def same_number(a, b):
    try:
        return float(a) == float(b)
    except ValueError:
        return a == b


def line_matches(wanted, got, pd):
    if isinstance(wanted, tuple):
        words = got.split()
        return words[0] == wanted[0] and len(words) - 1 == wanted[1]
    a, b = wanted.split(), got.split()
    if len(a) != len(b) or a[0] != b[0]:
        return False
    for x, y in zip(a[1:], b[1:]):
        if pd:
            x = "%g" % struct.unpack("f", struct.pack("f", float(x)))[0] if x != "none" else x
        if not same_number(x, y):
            return False
    return True


def exact_floats(line):
    """The line with every float written out in full, so that a reader of
    doubles gets the very single-precision values the object sent."""
    words = line.split()
    out = [words[0]]
    for w in words[1:]:
        if re.match(r"[+-]?\d+$", w):
            out.append(w)
        else:
            out.append(repr(struct.unpack("f", struct.pack("f", float(w)))[0]))
    return " ".join(out)


def pd_answer(args, name, matrices):
    patch = os.path.join(args.work, f"{name}.pd")
    words = matrices.split()
    box = " ".join(words) + " \\, bang"
    text = driver_patch(RECEIVER, box, "rig_check")
    with open(patch, "w") as f:
        f.write(text)
    command = batch_command(args.pd, args.externals, [patch], args.emulator)
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    lines = done.stderr.decode("utf-8", "replace").splitlines()
    return done.returncode, [line[len("out: "):] if line.startswith("out: ") else line for line in lines]


def compare(script, args):
    words = script_class(script)
    if words[0] != "rig_layout":
        return []
    status, out, err = run([args.hostrun, "--report", "-f", script, "--"] + words)
    if status != 0:
        return [f"hostrun --report: status {status}: {err.strip()}"]
    matrices = [line for line in out if line.startswith("loudspeaker-matrices ")]
    reports = [line for line in out if line.startswith("report: ")]
    if not matrices or reports[-1] == "report: none":
        return []
    name = os.path.splitext(os.path.basename(script))[0]
    if args.pd:
        status, got = pd_answer(args, name, matrices[-1])
    else:
        check = os.path.join(args.work, f"{name}.check.txt")
        with open(check, "w") as f:
            f.write(exact_floats(matrices[-1]) + "\nbang\n")
        if args.windows:
            command = [args.wine, args.windows, "-f", "Z:" + os.path.abspath(check).replace("/", "\\"), "rig_check"]
        else:
            command = [args.hostrun, "-f", check, "rig_check"]
        status, got, _ = run(command)
    wanted = expected_answer(reports[-1]) * 2
    problems = []
    if status != 0:
        problems.append(f"rig_check run: status {status}")
    if len(got) != len(wanted):
        problems.append(f"{len(wanted)} answer lines wanted, {len(got)} given: {got[:16]}")
    for n, (a, b) in enumerate(zip(wanted, got), 1):
        if not line_matches(a, b, bool(args.pd)):
            problems.append(f"line {n}: wanted {a}, got {b}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hostrun", required=True)
    parser.add_argument("--work", default=".")
    parser.add_argument("--windows")
    parser.add_argument("--wine")
    parser.add_argument("--pd")
    parser.add_argument("--externals")
    parser.add_argument("--emulator")
    parser.add_argument("scripts", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    return report(args.scripts, lambda script: compare(script, args))


if __name__ == "__main__":
    sys.exit(main())
