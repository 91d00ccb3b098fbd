#!/usr/bin/env python3
"""Writes the Pd help patches of the objects, from the same contents and
layout as the help patchers of make_help.py:

  make_pd_help.py OUTDIR    -> OUTDIR/NAME-help.pd for rig_layout, pathpointQX, rig_check, rig_pan

Every message of the object is a message box wired to the object, with a
comment beside it, and the object's output goes to a [print], so that
clicking the boxes shows in Pd's window what the object answers. The help
of rig_layout reads examples/rig-layouts.txt beside it, as the package
ships it (make_examples.py writes it).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_help import HELPS, build  # noqa: E402
from patch_layout import PdPatch  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pd_help.py OUTDIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, help_ in HELPS.items():
        with open(os.path.join(sys.argv[1], f"{name}-help.pd"), "w") as f:
            f.write(build(PdPatch(), name, help_).text())


if __name__ == "__main__":
    main()
