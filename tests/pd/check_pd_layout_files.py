#!/usr/bin/env python3
"""Reads the layouts' message files as a patch does and checks what comes out:

  check_pd_layout_files.py --pd PD --externals DIR --hostrun HOSTRUN
                           --make-examples MAKE_EXAMPLES --out DIR [--emulator QEMU]

Writes the message files (with the Max examples) into DIR. In Pd, [text define]
reads rig-layouts.txt and every line goes, as the help of rig_layout sends
it ([text get], [list trim], [route rig_layout], [t b a]), into rig_layout;
the output must be hostrun's for the same layout (each example script's
ls-directions line and a bang), line by line. The [coll] file must number
the same messages from 0, in [coll]'s `N, message;` form.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "cross"), os.path.join(HERE, "..", "..", "package", "examples")]
import layout_files  # noqa: E402
from compare_pd import expected_line  # noqa: E402
from outcome import report  # noqa: E402
from pd_batch import batch_command  # noqa: E402


def reader_patch(text_file, count):
    """A patch that reads `text_file`, sends its `count` lines to rig_layout
    (each with a bang) and quits."""
    picks = " \\, ".join(str(k) for k in range(count))
    return "\n".join([
        "#N canvas 0 0 600 400 12;",
        "#X obj 10 10 loadbang;",
        "#X obj 10 40 t b b b;",
        f"#X msg 200 70 read {text_file};",
        "#X obj 200 100 text define layouts;",
        f"#X msg 10 70 {picks};",
        "#X obj 10 130 text get layouts;",
        "#X obj 10 160 list trim;",
        "#X obj 10 190 route rig_layout;",
        "#X obj 10 220 t b a;",
        "#X obj 10 250 rig_layout;",
        "#X obj 10 280 print out;",
        "#X msg 300 40 \\; pd quit;",
        "#X connect 0 0 1 0;", "#X connect 1 2 2 0;", "#X connect 2 0 3 0;", "#X connect 1 1 4 0;",
        "#X connect 4 0 5 0;", "#X connect 5 0 6 0;", "#X connect 6 0 7 0;", "#X connect 7 0 8 0;",
        "#X connect 8 1 9 0;", "#X connect 8 0 9 0;", "#X connect 9 0 10 0;", "#X connect 1 0 11 0;",
    ]) + "\n"


def check_text(args, every):
    patch = os.path.join(args.out, "read-layouts.pd")
    with open(patch, "w") as f:
        f.write(reader_patch(os.path.abspath(os.path.join(args.out, layout_files.TEXT)), len(every)))
    done = subprocess.run(batch_command(args.pd, args.externals, [patch], args.emulator),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    got = done.stderr.splitlines()
    wanted = []
    for _, _, _, text in every:
        host = subprocess.run([args.hostrun, "-e", text, "-e", "bang", "rig_layout"], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)
        wanted += [expected_line(line) for line in host.stdout.splitlines()]
    problems = [] if done.returncode == 0 else [f"pd exit status {done.returncode}"]
    if len(got) != len(wanted):
        problems.append(f"{len(wanted)} lines from hostrun against {len(got)} from Pd: {got[:3]}")
    problems += [f"line {n}:\n  hostrun: {a[:200]}\n  pd:      {b[:200]}"
                 for n, (a, b) in enumerate(zip(wanted, got), 1) if a != b]
    return problems


def check_coll(args, every):
    with open(os.path.join(args.out, layout_files.COLL)) as f:
        lines = f.read().splitlines()
    wanted = [f"{k}, {text};" for k, (_, _, _, text) in enumerate(every)]
    return [f"line {n}: {a!r}, not {b!r}" for n, (a, b) in enumerate(zip(lines, wanted), 1) if a != b] + \
        ([f"{len(lines)} lines, not {len(wanted)}"] if len(lines) != len(wanted) else [])


def main():
    parser = argparse.ArgumentParser()
    for option in ("--pd", "--externals", "--hostrun", "--make-examples", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--emulator")
    args = parser.parse_args()
    subprocess.run([sys.executable, args.make_examples, "max", args.out], check=True)
    every = layout_files.layouts()
    checks = {layout_files.TEXT: check_text, layout_files.COLL: check_coll}
    return report(list(checks), lambda name: checks[name](args, every))


if __name__ == "__main__":
    sys.exit(main())
