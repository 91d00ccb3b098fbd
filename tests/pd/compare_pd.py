#!/usr/bin/env python3
"""Runs message scripts through the Pd externals in the real Pd and through
hostrun, and compares the two outputs:

  compare_pd.py --pd PD --externals DIR --hostrun HOSTRUN [--work DIR]
                [--valgrind VALGRIND | --emulator QEMU] [--class CLASS]
                [--by-folder] SCRIPT...

A script is a hostrun message file. Its first line may be "# hostrun: ARGS"
(hostrun's options, the class and the creation arguments; options are left
out here); without it the class is --class. For each script a patch is
written that holds, in a subpatch, a message box with the script's messages,
the object and a [print]; the main patch sends the messages, deletes the
subpatch's contents and quits Pd. With --by-folder the object box names
the class with the externals' folder (FOLDER/CLASS) and Pd's path is the
folder above, as a patch names an external of a package it does not declare.

The outputs must have the same lines in the same order. Outlet messages and
the objects' console lines match when the texts are the same, each number
compared in Pd's print format (%g of the 32-bit float): so numbers agree to
Pd's precision of six significant digits, and a NaN matches a NaN of
either sign. A message that hostrun answers with the host's own complaint
("doesn't understand", "bad arguments") must get Pd's own complaint
("no method for", "bad arguments for message").

With --emulator, PD is the arm64 Pd and runs under that emulator
(qemu-aarch64), the externals being the arm64 ones; hostrun is the
machine's own.

With --valgrind, Pd runs under valgrind memcheck: any memory error, or a
block definitely or indirectly lost, fails the script. When this script
itself already runs under valgrind (the suite's memcheck run, which follows
child processes), that valgrind checks every Pd run of the other
invocations, and a --valgrind invocation stops at once with status 77
(skipped).
"""
import argparse
import os
import re
import shlex
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import batch_command, driver_patch, under_valgrind  # noqa: E402

NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$|[+-]?(inf|nan)$")
HOST_COMPLAINT = re.compile(r"error: \S+: (doesn't understand|bad arguments for message) ")
PD_COMPLAINT = re.compile(r"error: (\S+: no method for '|bad arguments for message ')")
RECEIVER = "rigtest-go"
# A NaN that an invalid operation makes (inf - inf) has the processor's sign:
# set on x86_64, clear on arm64. Both print as a NaN; the sign carries
# nothing, so a NaN matches a NaN of either sign.
NAN_WORD = re.compile(r"(?<!\S)-nan(?!\S)")


def read_script(path, default_class):
    """(class, creation arguments, messages) of a hostrun message file."""
    with open(path) as f:
        lines = [line.rstrip("\r\n") for line in f]
    words = []
    if lines and re.match(r"#\s*hostrun:", lines[0]):
        words = shlex.split(lines[0].split(":", 1)[1])
        words = [w for w in words if not w.startswith("--")]
    if not words:
        words = [default_class]
    messages = [line.split() for line in lines if line.split() and not line.split()[0].startswith("#")]
    return words[0], words[1:], messages


def pd_word(word):
    """A word as Pd reads it in a patch file: its specials escaped."""
    return re.sub(r"([,;$\\])", r"\\\1", word)


def write_patch(path, cls, creation, messages, folder):
    if folder:
        cls = f"{folder}/{cls}"
    box = " \\, ".join(" ".join(pd_word(w) for w in m) for m in messages)
    text = driver_patch(RECEIVER, box, " ".join([cls] + [pd_word(w) for w in creation]))
    with open(path, "w") as f:
        f.write(text)


def run_pd(args, patch, log):
    path = os.path.dirname(os.path.abspath(args.externals)) if args.by_folder else args.externals
    command = batch_command(args.pd, path, [patch], args.emulator)
    if args.valgrind:
        command = [args.valgrind, "--leak-check=full", "--show-leak-kinds=definite,indirect",
                   "--errors-for-leak-kinds=definite,indirect", "--error-exitcode=99",
                   f"--log-file={log}"] + command
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return done.returncode, done.stderr.decode("utf-8", "replace").splitlines()


def pd_number(text):
    """A hostrun number as Pd prints it: %g of its 32-bit float."""
    if text.lstrip("+-") == "nan":
        return "-nan" if text.startswith("-") else "nan"
    value = struct.unpack("f", struct.pack("f", float(text)))[0]
    return "%g" % value


def expected_line(line):
    """The Pd print of a hostrun output line."""
    words = line.split(" ")
    if words[0] in ("error:", "post:"):
        return line if words[0] == "error:" else line[len("post: "):]
    atoms = [pd_number(w) if NUMBER.match(w) else w for w in words[1:]]
    # [print] leaves out the selector of a list that starts with a number.
    if words[0] == "list" and atoms and NUMBER.match(words[1]):
        return "out: " + " ".join(atoms)
    return "out: " + " ".join([words[0]] + atoms)


def compare(script, args):
    cls, creation, messages = read_script(script, args.default_class)
    name = os.path.splitext(os.path.basename(script))[0]
    patch = os.path.join(args.work, f"{name}.pd")
    log = os.path.join(args.work, f"{name}.valgrind.log")
    folder = os.path.basename(os.path.abspath(args.externals)) if args.by_folder else None
    write_patch(patch, cls, creation, messages, folder)
    host = subprocess.run([args.hostrun, "-f", script, "--", cls] + creation, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    wanted = host.stdout.decode("utf-8", "replace").splitlines()
    status, got = run_pd(args, patch, log)
    problems = []
    if status != 0:
        problems.append(f"pd exit status {status}" + (f" (valgrind log {log})" if status == 99 else ""))
    if not wanted:
        problems.append("hostrun printed nothing")
    if len(wanted) != len(got):
        problems.append(f"{len(wanted)} lines from hostrun against {len(got)} from Pd")
    for n, (a, b) in enumerate(zip(wanted, got), 1):
        if HOST_COMPLAINT.match(a):
            if not PD_COMPLAINT.match(b):
                problems.append(f"line {n}: no complaint of Pd's\n  hostrun: {a}\n  pd:      {b[:300]}")
        elif NAN_WORD.sub("nan", expected_line(a)) != NAN_WORD.sub("nan", b):
            problems.append(f"line {n}:\n  hostrun: {a[:300]}\n  pd:      {b[:300]}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pd", required=True)
    parser.add_argument("--externals", required=True)
    parser.add_argument("--hostrun", required=True)
    parser.add_argument("--work", default=".")
    parser.add_argument("--valgrind")
    parser.add_argument("--emulator")
    parser.add_argument("--class", dest="default_class", default="rig_layout")
    parser.add_argument("--by-folder", action="store_true")
    parser.add_argument("scripts", nargs="+")
    args = parser.parse_args()
    if args.valgrind and under_valgrind():
        print("skipped: valgrind already checks every Pd run")
        return 77
    os.makedirs(args.work, exist_ok=True)
    return report(args.scripts, lambda script: compare(script, args))


if __name__ == "__main__":
    sys.exit(main())
