"""rig_check's answers in a patch: each in a box of its own under its
label, and every answer but a bare `unused` to the console.

rig_check says `unused` with no numbers when every loudspeaker is in some
region; the patch shows "none" for it there and does not print it, so that
neither an empty box nor a bare line looks like something went wrong.
rig_check's own message stays as it is: patches may rely on it.

The block is a table below rig_check: at its left the path to the console,
then one [route] that hands each answer to a column of its own, which steps
straight down to the answer's box, headed by what it means. So every
wire runs down a column or across the gap between two rows, through no box.
"""
from patch_layout import COLUMN_GAP, MARGIN, comment, msg, obj

# Extra height under the [route] that fans the answers out to their columns,
# so that its wires spread visibly rather than run along the boxes.
FAN_DROP = 24
# A label's left edge right of its column's wire, which runs down its side.
LABEL_INDENT = 12
# The most an unused answer is expected to hold: its box keeps room for it.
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


def levels(boxes, x):
    """A column of `boxes` one below the other at `x`: a level per box."""
    return [[box.at(x)] for box in boxes]


def console_path(p, print_text):
    """Every answer to the console but a bare unused: [route unused] hands
    the rest straight down its right outlet to a print below it, and unused
    through [route bang] (a bare one stops there) to a print of its own."""
    split = obj("route unused", inlets=2, outlets=2, x=MARGIN)
    bare = obj("route bang", inlets=2, outlets=2, x=MARGIN)
    # The print of the rest stands under [route unused]'s right outlet.
    lane = p.port_of(split, 1, 2) - p.port_of(obj(print_text), 0, 1)
    named = [obj("list prepend unused", inlets=2), obj("list trim")] if p.host == "pd" else \
        [obj("prepend unused", inlets=2)]
    return split, [[bare, obj(print_text, outlets=0, x=MARGIN + lane)], *levels(named, MARGIN),
                   [obj(print_text, outlets=0, x=MARGIN)]]


def place(p, rows, **options):
    """One row of cells in x order; returns their ids in the order given."""
    order = sorted(range(len(rows)), key=lambda k: rows[k].x)
    ids = p.row(*[rows[k] for k in order], **options)
    ids = ids if isinstance(ids, list) else [ids]
    placed = [None] * len(rows)
    for k, ident in zip(order, ids):
        placed[k] = ident
    return placed


def answers_display(p, source, print_text, console):
    """Lays out, below `source` (a rig_check box), its answers printed and
    each shown in a column of its own: the steps to `set`, the answer's
    label, its box."""
    split, path = console_path(p, print_text)
    left = max(cell.x + p.width_of(cell) for level in path for cell in level) + 2 * COLUMN_GAP
    names = [name for name, _ in LABELS]
    dispatch = obj("route " + " ".join(names), x=left, inlets=1 if p.host == "pd" else 2, outlets=len(names) + 1)
    columns = []
    for name in names:
        if name == "unused":
            # [route bang]'s left outlet (a bare unused) to "none" right of
            # it, its right outlet down past "none" to the steps to set.
            bare = obj("route bang", inlets=2, outlets=2, x=0)
            columns.append([[bare], [msg("none", x=p.width_of(bare))], *levels(as_set(p), 0)])
        else:
            columns.append(levels(as_set(p), 0))
    # A column is as wide as its widest step, and its label as its longest word (a name such as
    # imaginary-power: a host breaks a word wider than its comment inside it).
    word = max(p.natural_width(comment(w)) for _, label in LABELS for w in label.split())
    pitch = max(word + LABEL_INDENT,
                *(cell.x + p.width_of(cell) for column in columns for level in column for cell in level)) + COLUMN_GAP
    for k, column in enumerate(columns):
        for level in column:
            for cell in level:
                cell.x += left + k * pitch
    p.y += FAN_DROP
    split_id, dispatch_id = place(p, [split, dispatch], gap=FAN_DROP)
    p.connect(source, 0, split_id)
    p.connect(source, 0, dispatch_id)
    depth = max(len(path), *(len(c) for c in columns))
    placed = [place(p, [cell for level in [path, *columns] if d < len(level) for cell in level[d]])
              for d in range(depth)]
    # Back from rows to each column's boxes, level by level.
    ids, k = {}, 0
    for d in range(depth):
        for owner, column in enumerate([path, *columns]):
            if d < len(column):
                ids.setdefault(owner, []).append(placed[d][k:k + len(column[d])])
                k += len(column[d])
        k = 0
    width = pitch - COLUMN_GAP
    # Each label heads its answer's box, right of the wire that runs down into it.
    place(p, [comment(f"the answers go to {console} too, but for an unused with no numbers", x=MARGIN,
                      width=left - MARGIN - 2 * COLUMN_GAP),
              *[comment(label, x=left + k * pitch + LABEL_INDENT, width=width - LABEL_INDENT)
                for k, (_, label) in enumerate(LABELS)]])
    shown = place(p, [msg("", x=left + k * pitch, width=width) for k in range(len(names))], reserve=UNUSED_ROOM)
    (bare, rest), *named, (printer,) = ids[0]
    p.connect(split_id, 1, rest)
    p.connect(split_id, 0, bare)
    p.connect(bare, 1, named[0][0])
    p.chain(*[box for (box,) in named], printer)
    for k, name in enumerate(names):
        boxes = ids[k + 1]
        p.connect(dispatch_id, k, boxes[0][0])
        if name == "unused":
            (bare,), (none,), *steps = boxes
            p.connect(bare, 0, none)
            p.connect(bare, 1, steps[0][0])
            p.connect(none, 0, steps[0][0])
        else:
            steps = boxes
        p.chain(*[box for (box,) in steps], shown[k])
