"""rig_check's answers in a patch: each in a box of its own, its label
beside it, and every answer but a bare `unused` to the console.

rig_check says `unused` with no numbers when every loudspeaker is in some
region; the patch shows "none" for it there and does not print it, so that
neither an empty box nor a bare line looks like something went wrong.
rig_check's own message stays as it is: patches may rely on it.
"""
from patch_layout import comment, msg, obj

DISPLAY_X = 410      # the answer boxes' column, right of the longest row of steps
DISPLAY_WIDTH = 260
LABEL_X = DISPLAY_X + DISPLAY_WIDTH + 12
LABEL_WIDTH = 340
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
    ("hole-size", "hole-size: the hole's angular radius in degrees and the share of directions it takes, or none"),
    ("hole-at", "hole-at: where the hole is, the elevation alone near a pole, or none"),
    ("energy-below", "energy-below: the shares of covered directions with r_E below 0.5 and below 0.7, or none"),
    ("energy-median", "energy-median: the median r_E of the covered directions, or none"),
    ("imaginary-power", "imaginary-power: the largest and the mean share of a source's power on the "
                        "loudspeakers marked imaginary, or none"),
]


def as_set(p):
    """The boxes that turn an answer's atoms into `set ...` for a message box."""
    return [obj("list prepend set", inlets=2), obj("list trim")] if p.host == "pd" else [obj("prepend set", inlets=2)]


def answers_display(p, source, print_text, console):
    """Lays out, below `source` (a rig_check box), its answers printed and
    each shown in a row of its own: [route NAME], the steps to `set`, the
    answer box, its label."""
    split, _ = p.row(obj("route unused", inlets=2, outlets=2),
                     comment(f"the answers go to {console} too, but for an unused with no numbers",
                             x=DISPLAY_X, width=LABEL_WIDTH))
    empty, printer = p.row(obj("route bang", inlets=2, outlets=2), obj(print_text, outlets=0, x=DISPLAY_X))
    named = p.row(obj("list prepend unused", inlets=2), obj("list trim")) if p.host == "pd" else \
        [p.row(obj("prepend unused", inlets=2))]
    p.chain(source, split, empty)
    p.connect(split, 1, printer)
    p.connect(empty, 1, named[0])
    p.chain(*named, printer)
    for name, label in LABELS:
        if name == "unused":
            pick, bare, none = p.row(obj("route unused", inlets=2, outlets=2), obj("route bang", inlets=2, outlets=2),
                                     msg("none"))
            p.chain(pick, bare, none)
            ids = p.row(*as_set(p), msg("", x=DISPLAY_X, width=DISPLAY_WIDTH),
                        comment(label, x=LABEL_X, width=LABEL_WIDTH), reserve=UNUSED_ROOM)
            p.connect(bare, 1, ids[0])
            p.connect(none, 0, ids[0])
        else:
            ids = p.row(obj(f"route {name}", inlets=2, outlets=2), *as_set(p),
                        msg("", x=DISPLAY_X, width=DISPLAY_WIDTH), comment(label, x=LABEL_X, width=LABEL_WIDTH))
            pick = ids[0]
        p.connect(source, 0, pick)
        p.chain(*ids[:-1])
