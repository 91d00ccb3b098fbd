// Horizontal arrays: loudspeakers sorted by signed azimuth, neighbour pairs
// at most 170 degrees apart (the ring closed from the last to the first),
// and the 2 x 2 inverse of each pair's direction matrix.
#include "rig_layout.h"

#include "../math/rounded_math.h"

#include <math.h>

namespace {

constexpr float SELECTION_START = 2000.0f; // above every signed azimuth
constexpr float CHOSEN_MARK = 4000.0f;     // lifts a chosen azimuth above the start
constexpr double SIGN_THRESHOLD = 0.001;   // |y| at most this counts as positive
constexpr double DETERMINANT_THRESHOLD = 0.001;
constexpr float LARGEST_GAP = 170.0f;
constexpr float FULL_CIRCLE = 360.0f;

// Writes one pair record (1-based numbers, inverse, directions) at `out`
// and moves `out` past its PAIR_ATOMS atoms.
void put_pair(t_atom *&out, int first, int second, const float *inverse, const float *direction) {
    atom_setlong(out++, first + 1);
    atom_setlong(out++, second + 1);
    for (int k = 0; k < 4; ++k) atom_setfloat(out++, inverse[k]);
    for (int k = 0; k < 4; ++k) atom_setfloat(out++, direction[k]);
}

} // namespace

// Recomputes the unit vectors of the first `count` speakers, rewrites each
// azimuth as its signed azimuth (-180 to 180 degrees) and fills `order` with
// the indices in ascending signed azimuth, equal azimuths by descending
// index. The marks of the selection leave each azimuth as
// (azimuth + 4000) - 4000 in single precision; the pairing reads that value.
void sort_by_azimuth(t_speaker *speakers, int *order, int count) {
    for (int i = 0; i < count; ++i) {
        t_speaker &s = speakers[i];
        set_unit_vector(s);
        const float magnitude = fabsf(s.y);
        const float sign = static_cast<double>(magnitude) <= SIGN_THRESHOLD ? 1.0f : s.y / magnitude;
        s.azimuth = rounded_acosf(s.x) * RAD_TO_DEG * sign;
    }
    for (int i = 0; i < count; ++i) {
        float smallest = SELECTION_START;
        int choice = 0;
        for (int j = 0; j < count; ++j) {
            if (speakers[j].azimuth <= smallest) {
                smallest = speakers[j].azimuth;
                choice = j;
            }
        }
        order[i] = choice;
        speakers[choice].azimuth += CHOSEN_MARK;
    }
    for (int i = 0; i < count; ++i) speakers[i].azimuth -= CHOSEN_MARK;
}

// Direction entries (x1, y1, x2, y2) and inverse of the pair whose first and
// second loudspeaker lie at the given azimuths in degrees. Returns 1, or 0
// with a zero inverse when the determinant is at most 0.001 in magnitude;
// the directions are written either way.
int pair_inverse(float azimuth_first, float azimuth_second, float *inverse, float *direction) {
    const float r1 = azimuth_first / RAD_TO_DEG;
    const float r2 = azimuth_second / RAD_TO_DEG;
    const float x1 = rounded_cosf(r1);
    const float y1 = rounded_sinf(r1);
    const float x2 = rounded_cosf(r2);
    const float y2 = rounded_sinf(r2);
    direction[0] = x1;
    direction[1] = y1;
    direction[2] = x2;
    direction[3] = y2;
    const float d = x1 * y2 - x2 * y1;
    if (fabs(static_cast<double>(d)) <= DETERMINANT_THRESHOLD) {
        for (int k = 0; k < 4; ++k) inverse[k] = 0.0f;
        return 0;
    }
    inverse[0] = y2 / d;
    inverse[1] = -x2 / d;
    inverse[2] = -y1 / d;
    inverse[3] = x1 / d;
    return 1;
}

// The pairs of a horizontal layout as "loudspeaker-matrices": the accepted
// neighbour pairs in ascending azimuth, the closing pair last.
// Precondition: dimension 2 and 2 <= speaker_count <= SPEAKER_CAPACITY.
// Rewrites the speakers' vectors and azimuths (see sort_by_azimuth).
t_matrices_message pair_matrices(t_rig_layout *x) {
    const int n = x->speaker_count;
    int order[SPEAKER_CAPACITY];
    int accepted[SPEAKER_CAPACITY] = {};
    float inverses[SPEAKER_CAPACITY][4];
    float directions[SPEAKER_CAPACITY][4];

    sort_by_azimuth(x->speakers, order, n);
    long pairs = 0;
    for (int s = 0; s < n - 1; ++s) {
        const float first = x->speakers[order[s]].azimuth;
        const float second = x->speakers[order[s + 1]].azimuth;
        if (second - first <= LARGEST_GAP && pair_inverse(first, second, inverses[s], directions[s]) == 1) {
            accepted[s] = 1;
            ++pairs;
        }
    }
    const float last = x->speakers[order[n - 1]].azimuth;
    const float first = x->speakers[order[0]].azimuth;
    if ((FULL_CIRCLE - last) + first <= LARGEST_GAP &&
        pair_inverse(last, first, inverses[n - 1], directions[n - 1]) == 1) {
        accepted[n - 1] = 1;
        ++pairs;
    }

    const long count = matrices_atom_count(2, pairs);
    t_atom *const buffer = matrices_begin(x, count);
    if (!buffer) return {nullptr, 0};
    t_atom *out = buffer + MATRICES_HEADER_ATOMS;
    for (int s = 0; s < n - 1; ++s) {
        if (accepted[s] == 1) put_pair(out, order[s], order[s + 1], inverses[s], directions[s]);
    }
    if (accepted[n - 1] == 1) put_pair(out, order[n - 1], order[0], inverses[n - 1], directions[n - 1]);
    return {buffer, count};
}
