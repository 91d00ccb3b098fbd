"""rig_check's answers in a patch: each in a box of its own, its label
beside it, and every answer but a bare `unused` to the console.

rig_check says `unused` with no numbers when every loudspeaker is in some
region; the patch shows "none" for it there and does not print it, so that
neither an empty box nor a bare line looks like something went wrong.
"""
from patch_layout import comment, msg, obj

DISPLAY_X = 250      # the answer boxes' column
DISPLAY_WIDTH = 300
LABEL_WIDTH = 380
# The most an unused answer is expected to hold: its row keeps room for it.
UNUSED_ROOM = " ".join(str(k) for k in range(10, 34))

LABELS = [
    ("regions", "regions: how many pairs or triplets"),
    ("coverage", "coverage: the share of test directions some region covers (1: all)"),
    ("overlap", "overlap: the share covered by more than one region"),
    ("hole", "hole: the uncovered direction farthest from every loudspeaker, or none"),
    ("energy", "energy: the smallest r_E (1 at a loudspeaker, low where the sound smears) and where"),
    ("weakest", "weakest: the loudspeakers of the region a panner uses there"),
    ("unused", "unused: the loudspeakers in no region, or none"),
]


def to_display(p, label, reserve=None):
    """One answer's row: what turns the answer into `set ...`, the box, the
    label. Returns (the row's first box, the answer box)."""
    if p.host == "pd":
        steps = [obj("list prepend set", inlets=2), obj("list trim")]
    else:
        steps = [obj("prepend set", inlets=2)]
    ids = p.row(*steps, msg("", x=DISPLAY_X, width=DISPLAY_WIDTH),
                comment(label, x=DISPLAY_X + DISPLAY_WIDTH + 12, width=LABEL_WIDTH), reserve=reserve)
    p.chain(*ids[:-1])
    return ids[0], ids[-2]


def answers_display(p, source, print_text, console):
    """Lays out, below `source` (a rig_check box), its answers shown and printed."""
    others = [name for name, _ in LABELS if name != "unused"]
    split, _ = p.row(obj("route unused", inlets=2, outlets=2),
                     comment(f"the answers go to {console} too, but for an unused with no numbers",
                             x=DISPLAY_X, width=LABEL_WIDTH))
    p.connect(source, 0, split)
    empty = p.row(obj("route bang", inlets=2, outlets=2))
    p.connect(split, 0, empty)
    if p.host == "pd":
        none, named, trim = p.row(msg("set none"), obj("list prepend unused", inlets=2), obj("list trim"))
        p.chain(named, trim)
    else:
        none, named = p.row(msg("set none"), obj("prepend unused", inlets=2))
        trim = named
    p.connect(empty, 0, none)
    p.connect(empty, 1, named)
    printer, route = p.row(obj(print_text, outlets=0),
                           obj("route " + " ".join(others), x=DISPLAY_X, inlets=2, outlets=len(others) + 1))
    p.connect(split, 1, printer)
    p.connect(split, 1, route)
    p.connect(trim, 0, printer)
    for name, label in LABELS:
        first, box = to_display(p, label, reserve=UNUSED_ROOM if name == "unused" else None)
        if name == "unused":
            p.connect(empty, 1, first)
            p.connect(none, 0, box)
        else:
            p.connect(route, others.index(name), first)
