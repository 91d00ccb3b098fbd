"""The example that moves a test tone around a 5.0 ring through rig_pan, for
Max and for Pd (make_examples.py writes it as rig_pan-moving-source):
rig_layout sends the ring to rig_pan, a line turns the source's azimuth
once round every ten seconds, and each gain ramps the level of the tone on
its loudspeaker's channel (channel n = loudspeaker n).
"""
from patch_layout import COLUMN_GAP, MARGIN, Stair, comment, msg, obj

NAME = "rig_pan-moving-source"
RING = "ls-directions 2 30 -30 0 110 -110"
LOUDSPEAKERS = 5
ROUND_MS = 10000        # one turn of the azimuth
RAMP_MS = 20            # each gain's ramp, so that a step makes no click
CHANNEL_WIDTH = 110     # the columns of the loudspeakers' chains
TONE_X = MARGIN + LOUDSPEAKERS * CHANNEL_WIDTH
NOTE_X = 460           # the comments, right of the layout's message
NOTE_WIDTH = 320
FULL_WIDTH = NOTE_X + NOTE_WIDTH - MARGIN


def build(p):
    """Lays the example out into `p` (a PdPatch or a MaxPatch). The clock's
    chain runs down the left edge into rig_pan across the gap above it; the
    layout's chain and the spreads, which also feed rig_pan, stand on a
    stair above it, so that their wires run down-left past the boxes below."""
    start = "turn DSP on, with Pd's audio output set to 5 channels or more" if p.host == "pd" else \
        "turn the audio on, with an audio interface of 5 outputs or more"
    p.row(comment(f"rig_pan moves a tone around a ring of five loudspeakers (5.0): {start} "
                  "(channel n = loudspeaker n). The spread widens the source.", width=FULL_WIDTH))
    clock, turn = obj(f"metro {ROUND_MS}", x=MARGIN, inlets=2), msg(f"0, 360 {ROUND_MS}", x=MARGIN)
    sweep = obj(f"line 0 {RAMP_MS}" if p.host == "pd" else f"line 0. {RAMP_MS}", x=MARGIN, inlets=3, outlets=2)
    pan_x = MARGIN + max(p.width_of(cell) for cell in (clock, turn, sweep)) + 2 * COLUMN_GAP
    stair = Stair(pan_x)
    layout_x, spread_x = stair.next(), stair.next()
    # loadbang above both chains, right of the clock's, left of the layout's.
    load, _ = p.row(obj("loadbang", x=layout_x), comment("on load: the layout, and the source starts its rounds",
                                                         x=NOTE_X, width=NOTE_WIDTH))
    clock, layout_message, _ = p.row(clock, msg(f"{RING}, bang", x=layout_x),
                                     comment("the ring (5.0): front left and right, centre, surrounds",
                                             x=NOTE_X, width=NOTE_WIDTH))
    turn, layout, _ = p.row(turn, obj("rig_layout", x=layout_x),
                            comment(f"at the left: every {ROUND_MS // 1000} s a round of the azimuth, 0 to 360 "
                                    "degrees", x=NOTE_X, width=NOTE_WIDTH))
    sweep, narrow, wide, _ = p.row(sweep, msg("spread 0", x=spread_x), msg("spread 60"),
                                   comment("a point source, or one 60 degrees wide", x=NOTE_X, width=NOTE_WIDTH))
    pan = p.row(obj("rig_pan", x=pan_x))
    p.chain(load, layout_message, layout, pan)
    p.chain(load, clock, turn, sweep, pan)
    p.connect(narrow, 0, pan)
    p.connect(wide, 0, pan)
    item = "f" if p.host == "pd" else "0."
    split = p.row(obj("unpack " + " ".join([item] * LOUDSPEAKERS), outlets=LOUDSPEAKERS))
    p.connect(pan, 0, split)
    columns = [MARGIN + k * CHANNEL_WIDTH for k in range(LOUDSPEAKERS)]
    # The tone beside the ramps, so that its wires run between two rows.
    *ramps, tone = p.row(*[msg(f"$1 {RAMP_MS}", x=x) for x in columns],
                         obj("osc~ 440" if p.host == "pd" else "cycle~ 440", x=TONE_X, inlets=2))
    *lines, quiet = p.row(*[obj("line~", x=x, inlets=2, outlets=2) for x in columns],
                          obj("*~ 0.1", x=TONE_X, inlets=2))
    p.connect(tone, 0, quiet)
    levels = p.row(*[obj("*~", x=x, inlets=2) for x in columns])
    out, _ = p.row(obj("dac~ " + " ".join(str(n + 1) for n in range(LOUDSPEAKERS)), inlets=LOUDSPEAKERS, outlets=0),
                   comment("channel n: loudspeaker n", x=NOTE_X, width=NOTE_WIDTH))
    for n in range(LOUDSPEAKERS):
        p.connect(split, n, ramps[n])
        p.connect(ramps[n], 0, lines[n])
        p.connect(lines[n], 0, levels[n], 1)
        p.connect(quiet, 0, levels[n], 0)
        p.connect(levels[n], 0, out, n)
    return p
