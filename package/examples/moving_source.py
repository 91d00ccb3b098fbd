"""The example that moves a test tone around a 5.0 ring through rig_pan, for
Max and for Pd (make_examples.py writes it as rig_pan-moving-source):
rig_layout sends the ring to rig_pan, a line turns the source's azimuth
once round every ten seconds, and each gain ramps the level of the tone on
its loudspeaker's channel (channel n = loudspeaker n).
"""
from patch_layout import MARGIN, comment, msg, obj

NAME = "rig_pan-moving-source"
RING = "ls-directions 2 30 -30 0 110 -110"
LOUDSPEAKERS = 5
ROUND_MS = 10000        # one turn of the azimuth
RAMP_MS = 20            # each gain's ramp, so that a step makes no click
CHANNEL_WIDTH = 110     # the columns of the loudspeakers' chains
TONE_X = MARGIN + LOUDSPEAKERS * CHANNEL_WIDTH
NOTE_X = 360
NOTE_WIDTH = 420
FULL_WIDTH = TONE_X + 120 - MARGIN


def build(p):
    """Lays the example out into `p` (a PdPatch or a MaxPatch)."""
    start = "turn DSP on, with Pd's audio output set to 5 channels or more" if p.host == "pd" else \
        "turn the audio on, with an audio interface of 5 outputs or more"
    p.row(comment(f"rig_pan moves a tone around a ring of five loudspeakers (5.0): {start} "
                  "(channel n = loudspeaker n). The spread widens the source.", width=FULL_WIDTH))
    load, _ = p.row(obj("loadbang"), comment("on load: the layout, and the source starts its rounds",
                                             x=NOTE_X, width=NOTE_WIDTH))
    layout_message, _ = p.row(msg(f"{RING}, bang"), comment("the ring (5.0): front left and right, centre, surrounds", x=NOTE_X, width=NOTE_WIDTH))
    layout = p.row(obj("rig_layout"))
    clock, _ = p.row(obj(f"metro {ROUND_MS}", inlets=2),
                     comment(f"every {ROUND_MS // 1000} s a round of the azimuth, 0 to 360 degrees",
                             x=NOTE_X, width=NOTE_WIDTH))
    turn = p.row(msg(f"0, 360 {ROUND_MS}"))
    sweep = p.row(obj(f"line 0 {RAMP_MS}" if p.host == "pd" else f"line 0. {RAMP_MS}", inlets=3, outlets=2))
    narrow, wide, _ = p.row(msg("spread 0"), msg("spread 60"),
                            comment("a point source, or one 60 degrees wide", x=NOTE_X, width=NOTE_WIDTH))
    pan = p.row(obj("rig_pan"))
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
