#!/usr/bin/env python3
"""Checks the Pd package as a user installs it:

  check_pd_package.py --dist DIST [--pd PD] [--pd-arm64 PD --emulator QEMU]

DIST holds one deken archive rig-tools-pd[vVERSION](...).dek. Its name must
carry the version of package/VERSION and the five platforms; it must unpack
into the one folder rig-tools-pd with every platform's externals, the help
patches, README, LICENSE and the meta file, whose VERSION, AUTHOR, LICENSE
and DESCRIPTION lines deken reads.

Then the archive is unpacked into ~/.local/lib/pd/extra of an empty home
(no Pd preferences: Pd searches only its standard paths) and a patch
elsewhere creates both objects, once with [declare -path rig-tools-pd]
and once by their folder ([rig-tools-pd/rig_layout]), in the real Pd
(PD, by default pd) and, with --pd-arm64, in the arm64 Pd under the
emulator: both must answer as they do in every other test.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cross"))
from outcome import report  # noqa: E402
from pd_batch import batch_command  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = "rig-tools-pd"
PLATFORMS = ["Linux-amd64-32", "Linux-arm64-32", "Darwin-amd64-32", "Darwin-arm64-32", "Windows-amd64-32"]
EXTENSIONS = [".l_amd64", ".l_arm64", ".d_fat", ".m_amd64"]
OBJECTS = ["rig_layout", "pathpointQX", "rig_check", "rig_pan"]
# The objects with a help patch in the package.
HELPED = ["rig_layout", "pathpointQX", "rig_check", "rig_pan"]
EXAMPLES = ["examples/rig-layouts-" + g + ".pd" for g in ("bs2051", "domes", "horizontal", "solids")] + [
    "examples/rig-layouts.txt", "examples/rig_pan-moving-source.pd"]
FILES = sorted([o + e for o in OBJECTS for e in EXTENSIONS] + [o + "-help.pd" for o in HELPED]
               + ["README.md", "LICENSE", f"{FOLDER}-meta.pd"] + EXAMPLES)

# The objects at work: a ring of four loudspeakers, checked by rig_check
# (whose answer comes first: [t a a] sends right to left) and panned by
# rig_pan (a source in front), and the middle of a straight path.
MESSAGES = ("\\; go-layout ls-directions 2 45 -45 135 -135 \\; go-layout bang \\; go-pan 0 "
            "\\; go-path list 0 0 0 1 1 1 2 2 2 3 3 3 \\; go-path 0.5 \\; pd quit")
EXPECTED = [
    "out: regions 4", "out: unused", "out: coverage 1", "out: overlap 0", "out: hole none",
    "out: energy 0.7071 180 0", "out: weakest 3 4", "out: hole-size none", "out: hole-at none",
    "out: energy-below 0 0", "out: energy-median 0.866", "out: imaginary-power 0 0",
    "out: loudspeaker-matrices 2 4 "
    "4 2 -0.707107 -0.707107 0.707107 -0.707107 -0.707107 -0.707107 0.707107 -0.707107 "
    "2 1 0.707107 -0.707107 0.707107 0.707107 0.707107 -0.707107 0.707107 0.707107 "
    "1 3 0.707107 0.707107 -0.707107 0.707107 0.707107 0.707107 -0.707107 0.707107 "
    "3 4 -0.707107 0.707107 -0.707107 -0.707107 -0.707107 0.707107 -0.707107 -0.707107",
    "out: 0.707107 0.707107 0 0",
    "out: 1.5 1.5 1.5",
]


def write_patch(path, declare):
    prefix = "" if declare else f"{FOLDER}/"
    lines = ["#N canvas 0 0 600 400 12;"]
    if declare:
        lines.append(f"#X declare -path {FOLDER};")
    lines += [
        "#X obj 10 10 loadbang;",
        f"#X msg 10 40 {MESSAGES};",
        "#X obj 10 70 r go-layout;",
        f"#X obj 10 100 {prefix}rig_layout;",
        "#X obj 200 70 r go-path;",
        f"#X obj 200 100 {prefix}pathpointQX;",
        "#X obj 10 130 print out;",
        "#X obj 10 160 t a a;",
        f"#X obj 100 190 {prefix}rig_check;",
        "#X obj 300 70 r go-pan;",
        f"#X obj 300 190 {prefix}rig_pan;",
        "#X connect 0 0 1 0;", "#X connect 2 0 3 0;", "#X connect 3 0 7 0;",
        "#X connect 7 0 6 0;", "#X connect 7 1 8 0;", "#X connect 8 0 6 0;",
        "#X connect 4 0 5 0;", "#X connect 5 0 6 0;",
        "#X connect 3 0 10 0;", "#X connect 9 0 10 0;", "#X connect 10 0 6 0;"]
    if declare:
        lines.append(f"#X obj 300 10 declare -path {FOLDER};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def check_archive(dist, version):
    """The one .dek of DIST and what is wrong with it."""
    archives = [f for f in os.listdir(dist) if f.endswith(".dek")]
    if len(archives) != 1:
        return None, [f"{len(archives)} .dek archives in {dist}, not one"]
    name = archives[0]
    problems = []
    wanted = f"{FOLDER}[v{version}]" + "".join(f"({p})" for p in PLATFORMS) + ".dek"
    if name != wanted:
        problems.append(f"archive {name}, not {wanted}")
    dek = os.path.join(dist, name)
    with zipfile.ZipFile(dek) as z:
        members = [m for m in z.namelist() if not m.endswith("/")]
        meta = z.read(f"{FOLDER}/{FOLDER}-meta.pd").decode() if f"{FOLDER}/{FOLDER}-meta.pd" in members else ""
    files = sorted(m[len(FOLDER) + 1:] for m in members if m.startswith(FOLDER + "/"))
    if files != FILES or len(files) != len(members):
        problems.append(f"holds {sorted(members)}, not {FOLDER}/ with {FILES}")
    fields = dict(re.findall(r"^#X text \d+ \d+ (VERSION|AUTHOR|LICENSE|DESCRIPTION) (.+);$", meta, re.M))
    if fields.get("VERSION") != version or set(fields) != {"VERSION", "AUTHOR", "LICENSE", "DESCRIPTION"}:
        problems.append(f"meta file fields {fields}")
    return dek, problems


def check_install(dek, pd, emulator, work, declare):
    """Unpacks the archive into a fresh home's Pd folder and runs a patch."""
    home = tempfile.mkdtemp(dir=work)
    extra = os.path.join(home, ".local", "lib", "pd", "extra")
    with zipfile.ZipFile(dek) as z:
        z.extractall(extra)
    patch = os.path.join(work, f"install-{'declare' if declare else 'folder'}.pd")
    write_patch(patch, declare)
    env = dict(os.environ, HOME=home)
    done = subprocess.run(batch_command(pd, None, [patch], emulator), env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=120)
    got = done.stderr.splitlines()
    problems = [] if done.returncode == 0 else [f"pd exit status {done.returncode}"]
    if got != EXPECTED:
        problems.append("Pd printed:\n    " + "\n    ".join(got or ["nothing"]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True)
    parser.add_argument("--pd", default="pd")
    parser.add_argument("--pd-arm64")
    parser.add_argument("--emulator")
    args = parser.parse_args()
    with open(os.path.join(ROOT, "package", "VERSION")) as f:
        version = f.read().strip()
    dek, problems = check_archive(args.dist, version)
    runs = [("archive", lambda: problems)]
    if dek:
        work = tempfile.mkdtemp(prefix="pd-package-")
        pds = [("Pd", args.pd, None)]
        if args.pd_arm64:
            pds.append(("arm64 Pd", args.pd_arm64, args.emulator))
        for label, pd, emulator in pds:
            for declare in (True, False):
                how = f"[declare -path {FOLDER}]" if declare else f"[{FOLDER}/rig_layout]"
                runs.append((f"{label}: {how}",
                             lambda pd=pd, emulator=emulator, declare=declare:
                             check_install(dek, pd, emulator, work, declare)))
    checks = dict(runs)
    return report(list(checks), lambda item: checks[item]())


if __name__ == "__main__":
    sys.exit(main())
