#!/usr/bin/env python3
"""Runs message scripts through the Linux hostrun and through the hostrun of
another platform (hostrun.exe under Wine, the arm64 hostrun under qemu) and
requires the same output byte for byte: the objects promise the same bits
on every platform.

  compare_platforms.py --reference HOSTRUN --other HOSTRUN [--launcher WORD]...
                       [--wine-paths] [--random N --seed S --work DIR] [SCRIPT...]

A script whose first line reads "# hostrun: ARGS" gives hostrun's options,
class and creation arguments and is sent with -f; other scripts (examples/)
go to pathpointQX when their name starts with "bezier", else to rig_layout;
a .json layout is sent with --layout and a bang. --random N adds N seeded
random message programs (ten to a script, written to DIR), with layouts on
grids of 15 degrees (full of exact ties), free angles, angles of many turns,
given triplets, both triangulations, rings and Bezier paths, and N / 8 more
programs of rig_pan (a layout's message from the reference hostrun, then
directions, spreads, normalisations, imaginary loudspeakers, output forms).
Standard output (line ends aside) and the exit status must be equal.
"""
import argparse
import os
import random
import re
import shlex
import subprocess
import sys

from outcome import report

PROGRAMS_PER_SCRIPT = 10


def script_arguments(path):
    if path.endswith(".json"):
        return ["--layout", path, "-e", "bang", "rig_layout"], False
    with open(path) as f:
        first = f.readline()
    m = re.match(r"#\s*hostrun:\s*(.*)", first)
    if m:
        return shlex.split(m.group(1)), True
    cls = "pathpointQX" if os.path.basename(path).startswith("bezier") else "rig_layout"
    return [cls], True


def run(command):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr.decode("utf-8", "replace")


def compare(script, args):
    options, by_file = script_arguments(script)
    other_path = "Z:" + script.replace("/", "\\") if args.wine_paths else script
    if by_file:
        reference = run([args.reference, "-f", script] + options)
        other = run(args.launcher + [args.other, "-f", other_path] + options)
    else:
        reference = run([args.reference] + [script if o == script else o for o in options])
        other = run(args.launcher + [args.other] + [other_path if o == script else o for o in options])
    problems = []
    if reference[0] != other[0]:
        problems.append(f"exit status {reference[0]} against {other[0]}: {other[2].strip()[:300]}")
    if not reference[1]:
        problems.append("the Linux run printed nothing")
    a, b = reference[1].decode("utf-8", "replace").splitlines(), other[1].decode("utf-8", "replace").splitlines()
    if len(a) != len(b):
        problems.append(f"{len(a)} lines against {len(b)}")
    shown = 0
    for n, (x, y) in enumerate(zip(a, b), 1):
        if x != y and shown < 5:
            shown += 1
            problems.append(f"line {n}:\n  linux: {x[:300]}\n  other: {y[:300]}")
    return problems


def angle(r, kind):
    if kind == "grid":
        return str(r.randrange(-12, 13) * 15)
    if kind == "turns":
        return repr(round(r.uniform(-5000.0, 5000.0), 3)) if r.random() < 0.8 else f"{r.choice([1, -1]) * r.uniform(1, 9):.3f}e{r.randrange(5, 31)}"
    return repr(round(r.uniform(-180.0, 180.0), r.randrange(0, 5)))


def elevation(r, kind):
    if kind == "grid":
        return str(r.randrange(-6, 7) * 15)
    if kind == "turns":
        return repr(round(r.uniform(-2000.0, 2000.0), 2))
    return repr(round(r.uniform(-90.0, 90.0), r.randrange(0, 5)))


def layout_program(r):
    kind = r.choice(["grid", "grid", "free", "turns"])
    lines = []
    if r.random() < 0.25:
        n = r.randrange(2, 17)
        lines.append("ls-directions 2 " + " ".join(angle(r, kind) for _ in range(n)))
        lines.append("bang")
        return lines
    n = r.randrange(3, 24)
    words = []
    for _ in range(n):
        words += [angle(r, kind), elevation(r, kind)]
    lines.append("ls-directions 3 " + " ".join(words))
    if r.random() < 0.3:
        lines.append("ls-triangulation hull")
    lines.append("bang")
    if r.random() < 0.2:
        lines.append("ls-triplets " + " ".join(str(r.randrange(1, n + 1)) for _ in range(3 * r.randrange(1, 5))))
        lines.append("bang")
    if r.random() < 0.3:
        lines.append("ls-triangulation " + r.choice(["greedy", "hull"]))
        lines.append("bang")
    return lines


def bezier_program(r):
    numbers = [repr(round(r.uniform(-100, 100), r.randrange(0, 7))) for _ in range(12)]
    lines = ["list " + " ".join(numbers)]
    for _ in range(r.randrange(3, 12)):
        lines.append(repr(round(r.uniform(-3, 4), r.randrange(0, 8))))
    return lines


def pan_program(r, reference):
    """rig_pan's messages: a random layout's loudspeaker-matrices message, as
    the reference hostrun prints it, then sources and settings."""
    command = [reference]
    for line in layout_program(r):
        command += ["-e", line]
    done = subprocess.run(command + ["rig_layout"], capture_output=True, text=True, timeout=60)
    matrices = [line for line in done.stdout.splitlines() if line.startswith("loudspeaker-matrices")]
    lines = matrices[-1:]
    count = int(matrices[-1].split()[2]) if matrices else 4
    for _ in range(r.randrange(4, 16)):
        choice = r.random()
        if choice < 0.5:
            lines.append(f"list {angle(r, 'free')} {elevation(r, 'free')}")
        elif choice < 0.6:
            lines.append(f"spread {r.choice([0, 0.5, 10, 45.25, 90, 180, r.uniform(0, 180)])}")
        elif choice < 0.7:
            lines.append("normalize " + r.choice(["power", "amplitude"]))
        elif choice < 0.8:
            lines.append("imaginary " + " ".join(str(r.randrange(1, count + 1)) for _ in range(r.randrange(0, 3))))
        elif choice < 0.9:
            lines.append("output " + r.choice(["list", "pairs"]))
        else:
            lines.append(r.choice(["bang", angle(r, "turns")]))
    return lines


def random_scripts(count, seed, work, reference):
    os.makedirs(work, exist_ok=True)
    r = random.Random(seed)
    paths = []
    made = 0
    index = 0
    while made < count:
        bezier = index % 8 == 7
        cls = "pathpointQX" if bezier else "rig_layout"
        path = os.path.join(work, f"random-{seed}-{index:03d}.txt")
        with open(path, "w") as f:
            f.write(f"# hostrun: {'' if bezier else '--report '}{cls}\n")
            for _ in range(min(PROGRAMS_PER_SCRIPT, count - made)):
                f.write("\n".join(bezier_program(r) if bezier else layout_program(r)) + "\n")
                made += 1
        paths.append(path)
        index += 1
    # rig_pan's programs, from a generator of their own (the programs above
    # stay as they were).
    r = random.Random(seed + 1)
    for index in range(0, count // 8, PROGRAMS_PER_SCRIPT):
        path = os.path.join(work, f"random-pan-{seed}-{index:03d}.txt")
        with open(path, "w") as f:
            f.write("# hostrun: rig_pan\n")
            for _ in range(min(PROGRAMS_PER_SCRIPT, count // 8 - index)):
                f.write("\n".join(pan_program(r, reference)) + "\n")
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reference", required=True)
    parser.add_argument("--other", required=True)
    parser.add_argument("--launcher", action="append", default=[])
    parser.add_argument("--wine-paths", action="store_true")
    parser.add_argument("--random", type=int, default=0)
    parser.add_argument("--seed", type=int, default=24)
    parser.add_argument("--work")
    parser.add_argument("scripts", nargs="*")
    args = parser.parse_args()
    scripts = [os.path.abspath(s) for s in args.scripts]
    if args.random:
        scripts += random_scripts(args.random, args.seed, os.path.abspath(args.work), args.reference)
    return report(scripts, lambda script: compare(script, args))


if __name__ == "__main__":
    sys.exit(main())
