#!/usr/bin/env python3
"""The sound test of rig_pan in the real Pd: a patch, run by Pd in batch mode
without a sound card, pans a test tone with rig_pan (its gains through
[unpack] and [line~] into one [*~] per loudspeaker) and records every
loudspeaker's channel with [writesf~] into one multichannel WAV file. The
level of each channel, measured from the file, must equal the gain hostrun
gives for the same messages.

  check_pd_sound.py --pd PD --externals DIR --hostrun HOSTRUN --work DIR
                    [--emulator QEMU] [--make-examples MAKE_EXAMPLES]

With --make-examples, the example patch that moves a tone around a layout
through [dac~], written by MAKE_EXAMPLES into WORK/examples, must also open
in Pd with every object created and Pd silent. Exit status 77 (skipped)
inside the suite's valgrind run.
"""
import argparse
import math
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import batch_command, open_problems, under_valgrind, write_quit_patch  # noqa: E402

# The tone: 441 Hz, 100 samples a period at Pd's 44.1 kHz; its RMS is
# 1/sqrt(2). The first SETTLE samples (the gains arrive at a block's start)
# are left out, then MEASURED samples (whole periods) are measured. In batch
# mode Pd runs ahead of its file writer (it waits while the writer's buffer
# is full, and says so) and may quit before the writer has written all: the
# recording runs far longer than the part measured, and Pd goes on for
# FLUSH_MS of its time after the recording stops.
TONE = 441
SETTLE = 1000
MEASURED = 10000
RECORD_MS = 3000
FLUSH_MS = 5000
# Pd's notices that it waited for its file writer.
WRITER_WAITS = re.compile(r"writesf waiting for disk write|\.\.\. done waiting|\(head \d+, tail \d+, room \d+, want \d+\)")
# Pd's [osc~] reads a cosine table: its RMS is within this of the exact one.
LEVEL_TOLERANCE = 2e-3

CASES = [
    ("5.0 between two loudspeakers", ["ls-directions 2 30 -30 0 110 -110", "bang"], ["list 15 0"]),
    ("4+5+0 spread source, amplitude", ["ls-directions 3 30 0 -30 0 0 0 110 0 -110 0 30 30 -30 30 110 30 -110 30",
                                        "bang"], ["spread 60", "normalize amplitude", "list 70 20"]),
    ("dome with an imaginary nadir, in the hole",
     ["ls-triangulation hull", "ls-directions 3 0 0 45 0 90 0 135 0 180 0 -135 0 -90 0 -45 0 45 45 135 45 -135 45 "
      "-45 45 0 90 0 -90", "bang"], ["imaginary 14", "list 100 -50"]),
]


def full(word):
    """A float word written as the exact value of its single-precision float,
    so that Pd and hostrun read the same number."""
    if re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", word) and re.search(r"[.eE]", word):
        return repr(struct.unpack("f", struct.pack("f", float(word)))[0])
    return word


def hostrun(args, cls, messages):
    command = [args.hostrun]
    for m in messages:
        command += ["-e", m]
    done = subprocess.run(command + [cls], capture_output=True, text=True, timeout=60)
    return done.stdout.strip().splitlines()


def write_patch(path, wav, matrices, settings, channels):
    """The patch of one case; object numbers in the order written."""
    sends = " \\; ".join(["pd dsp 1", f"rec open -bytes 4 {wav}", "rec start", "pan " + matrices]
                         + [f"pan {m}" for m in settings])
    lines = ["#N canvas 0 0 900 600 12;",
             "#X obj 10 10 loadbang;",                       # 0
             f"#X msg 10 40 \\; {sends};",                   # 1
             "#X obj 10 70 r pan;",                          # 2
             "#X obj 10 100 rig_pan;",                       # 3
             "#X obj 10 130 unpack" + " f" * channels + ";",  # 4
             f"#X obj 10 160 osc~ {TONE};",                  # 5
             f"#X obj 10 250 writesf~ {channels};",          # 6
             "#X obj 200 220 r rec;",                        # 7
             f"#X obj 200 10 delay {RECORD_MS};",            # 8
             "#X msg 200 40 \\; rec stop;",                   # 9
             f"#X obj 200 70 delay {FLUSH_MS};",             # 10
             "#X msg 200 100 \\; pd quit;"]                 # 11
    first = 12
    for k in range(channels):
        lines.append(f"#X obj {10 + 60 * k} 190 line~;")
        lines.append(f"#X obj {10 + 60 * k} 220 *~;")
    lines += ["#X connect 0 0 1 0;", "#X connect 0 0 8 0;", "#X connect 8 0 9 0;", "#X connect 8 0 10 0;",
              "#X connect 10 0 11 0;", "#X connect 2 0 3 0;",
              "#X connect 3 0 4 0;", "#X connect 7 0 6 0;"]
    for k in range(channels):
        line, times = first + 2 * k, first + 2 * k + 1
        lines += [f"#X connect 4 {k} {line} 0;", f"#X connect {line} 0 {times} 1;", f"#X connect 5 0 {times} 0;",
                  f"#X connect {times} 0 6 {k};"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def read_wav(path):
    """The channels of a WAV file of 32-bit floats (or 16-bit PCM)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = list(struct.unpack("<HHIIHH", body[:16]))
            if fmt[0] == 0xFFFE:  # extensible: the format is the sub-format's first two bytes
                fmt[0] = struct.unpack("<H", body[24:26])[0]
        elif tag == b"data":
            # Pd may quit before the writer fixes the size: the rest of the file.
            samples = data[at + 8:] if size == 0 or at + 8 + size > len(data) else body
        at += 8 + size + (size & 1)
    code, channels, _, _, _, bits = fmt
    if code == 3 and bits == 32:
        values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    elif code == 1 and bits == 16:
        values = [v / 32768 for v in struct.unpack(f"<{len(samples) // 2}h", samples[:len(samples) // 2 * 2])]
    else:
        raise ValueError(f"WAV format {code} with {bits} bits")
    return [values[c::channels] for c in range(channels)]


def check(case, args):
    name, layout, settings = case
    matrices = " ".join(full(w) for w in hostrun(args, "rig_layout", layout)[-1].split())
    expected = hostrun(args, "rig_pan", [matrices] + settings)[-1].split()
    if expected[0] != "list":
        return [f"hostrun: {' '.join(expected)[:200]}"]
    gains = [float(w) for w in expected[1:]]
    slug = re.sub(r"\W+", "-", name)
    wav = os.path.join(args.work, slug + ".wav")
    patch = os.path.join(args.work, slug + ".pd")
    if os.path.exists(wav):
        os.remove(wav)
    write_patch(patch, wav, matrices, settings, len(gains))
    done = subprocess.run(batch_command(args.pd, args.externals, [patch], args.emulator), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=300)
    problems = [f"pd: {line}" for line in done.stderr.splitlines() if not WRITER_WAITS.search(line)]
    if done.returncode != 0:
        problems.append(f"pd exit status {done.returncode}")
    if not os.path.exists(wav):
        return problems + ["no WAV file written"]
    channels = read_wav(wav)
    if len(channels) != len(gains):
        return problems + [f"{len(channels)} channels, not {len(gains)}"]
    for k, (samples, gain) in enumerate(zip(channels, gains), 1):
        part = samples[SETTLE:SETTLE + MEASURED]
        if len(part) < MEASURED:
            return problems + [f"channel {k}: {len(samples)} samples only"]
        level = math.sqrt(sum(v * v for v in part) / len(part)) * math.sqrt(2)
        if abs(level - gain) > LEVEL_TOLERANCE:
            problems.append(f"channel {k}: level {level:.5f}, gain {gain:.5f}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pd", required=True)
    parser.add_argument("--externals", required=True)
    parser.add_argument("--hostrun", required=True)
    parser.add_argument("--work", default=".")
    parser.add_argument("--emulator")
    parser.add_argument("--make-examples")
    args = parser.parse_args()
    if under_valgrind():
        # Pd under valgrind runs too slowly for its file writer to record the
        # tone; the objects' memory is checked there by the script run.
        print("skipped: under valgrind")
        return 77
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    checks = {c[0]: (lambda c=c: check(c, args)) for c in CASES}
    if args.make_examples:
        examples = os.path.join(args.work, "examples")
        subprocess.run([sys.executable, args.make_examples, "pd", examples], check=True)
        example = os.path.join(examples, "rig_pan-moving-source.pd")
        quit_patch = write_quit_patch(args.work)
        checks[example] = lambda: open_problems(args.pd, args.externals, example, quit_patch, args.emulator)
    return report(list(checks), lambda name: checks[name]())


if __name__ == "__main__":
    sys.exit(main())
