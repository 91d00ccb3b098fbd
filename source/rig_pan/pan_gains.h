// The gains of a source: its direction, width, normalisation and the
// loudspeakers that are not there.
//
// A point source takes the region of choose_region where that region holds
// it (all gains at least 0). In a hole (no region holds it) it takes the
// gains of the covered direction nearest to it, a point of some region's
// edge, negative gains of rounding set to 0: the source fades to the edge
// of the hole, and jumps only where two edges are equally near (the middle
// of a ring's gap, the nadir under a dome). A
// source within AT_LOUDSPEAKER_RADIANS of one of the region's loudspeakers
// is that loudspeaker alone. A source of width `spread` is a set of point sources
// around it (SPREAD_RINGS rings of 6, 12, ... directions on a disc of
// radius spread / 2 around it in 3-D, 2 * SPREAD_STEPS directions along the
// circle within spread / 2 on each side in 2-D), their powers summed. The
// power of an imaginary loudspeaker goes in equal shares to the real ones
// it shares a region with (through other imaginary ones where it shares
// none). Then the gains are normalised.
#ifndef RIG_PAN_PAN_GAINS_H
#define RIG_PAN_PAN_GAINS_H

#include "pan_layout.h"

// loudspeaker_table less than this apart (the chord of their unit vectors) are
// one direction: it covers a loudspeaker's direction as rig_layout rounds
// it back from its azimuth on a ring.
constexpr double AT_LOUDSPEAKER_RADIANS = 1e-5;
// The directions of a spread source.
constexpr int SPREAD_RINGS = 4;
constexpr int SPREAD_RING_STEP = 6; // ring j has 6 j directions
constexpr int SPREAD_STEPS = 8;
constexpr int SPREAD_DIRECTIONS_3D = 1 + SPREAD_RING_STEP * SPREAD_RINGS * (SPREAD_RINGS + 1) / 2;
constexpr int SPREAD_DIRECTIONS_2D = 1 + 2 * SPREAD_STEPS;
constexpr float SPREAD_LARGEST = 180.0f;

enum gain_normalisation { NORMALISE_POWER, NORMALISE_AMPLITUDE };

typedef unsigned long long speaker_bits; // bit n - 1: loudspeaker n

struct pan_settings {
    float spread; // degrees, 0 to SPREAD_LARGEST
    gain_normalisation normalisation;
    speaker_bits imaginary;
    // Where the power of imaginary loudspeaker n goes: recipients[n - 1].
    speaker_bits recipients[SPEAKER_CAPACITY];
};

struct pan_source {
    float azimuth, elevation; // degrees
};

struct speaker_gains {
    long region; // of the source's own direction, the next search's start
    int count;   // the layout's loudspeakers
    float gain[SPEAKER_CAPACITY];
};

// Fills the sines and cosines of the spread directions' angles. Call once
// before any gains, while nothing else runs (the class set-up does).
void pan_prepare();

// The unit vector of a direction, exactly as rig_layout makes a
// loudspeaker's (a 2-D layout leaves the elevation out).
ma::space_direction source_vector(int dimension, const pan_source &source);

// The recipients of `imaginary` in `layout`.
void share_imaginary(const pan_layout &layout, speaker_bits imaginary, speaker_bits recipients[SPEAKER_CAPACITY]);

// A hint that makes every search of a source the plain one over every
// region (what the benchmark compares with).
constexpr long PLAIN_SEARCH = -2;

// The gains of `source`; the search starts from region `hint`.
void pan_gains(const pan_layout &layout, const pan_settings &settings, const pan_source &source, long hint,
               speaker_gains &out);

#endif
