"""The standard layouts of examples/ as message files a patch loads.

  rig-layouts.txt       one message a line, `rig_layout ls-directions ...;`:
                        Pd's [text define] and [qlist] read it as it is (a
                        [qlist] sends the lines to [receive rig_layout], all
                        of them at its next: there are no waits), and so
                        does Max's [text]
  rig-layouts-coll.txt  `N, ls-directions ...;` for Max's [coll]: the int N
                        sends the layout of line N of rig-layouts.txt

Both list the layouts in the order of names(), numbered from 0.
"""
import glob
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TEXT = "rig-layouts.txt"
COLL = "rig-layouts-coll.txt"


def caption(comments):
    """A script's comment lines as one caption: a line that ends a clause
    (no comma or colon) is followed by a semicolon."""
    return "".join(line + ("" if k + 1 == len(comments) else " " if line.endswith((",", ":")) else "; ")
                   for k, line in enumerate(comments))


def layouts():
    """(name, title, dimension, ls-directions text) of every example script."""
    out = []
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.txt"))):
        with open(path) as f:
            lines = [line.strip() for line in f]
        directions = [line for line in lines if line.startswith("ls-directions ")]
        if not directions:
            continue
        comments = [line.lstrip("# ") for line in lines if line.startswith("#")]
        name = os.path.splitext(os.path.basename(path))[0]
        title = caption(comments) if comments else name
        out.append((name, title, directions[-1].split()[1], directions[-1]))
    return out


def names():
    return [name for name, _, _, _ in layouts()]


def write(folder, host):
    """Writes the files of `host` into `folder`: both for Max, the text one for Pd."""
    every = layouts()
    with open(os.path.join(folder, TEXT), "w") as f:
        f.writelines(f"rig_layout {text};\n" for _, _, _, text in every)
    if host != "max":
        return
    with open(os.path.join(folder, COLL), "w") as f:
        f.writelines(f"{k}, {text};\n" for k, (_, _, _, text) in enumerate(every))
