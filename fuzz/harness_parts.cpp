// The parts the object harnesses share (see harness_parts.h).
#include "harness_parts.h"

#include <math.h>
#include <string.h>

#include "standin.h"

namespace fuzz {

t_atom odd_atom(byte_reader &in, const odd_atom_pool &from) {
    switch (in.byte() % 6) {
        case 0:
            return float_atom(from.floats[in.byte() % from.float_count]);
        case 1:
            return long_atom(from.ints[in.byte() % from.int_count]);
        case 2:
            return long_atom(in.byte() % 60);
        case 3:
            return float_atom((in.u16() % (2 * from.range_steps + 1) - from.range_steps) / from.steps_per_unit);
        case 4:
            return symbol_atom(in.byte() & 1 ? "x" : from.word);
        default: {
            t_atom a;
            a.a_type = static_cast<short>(in.byte() % 2 ? 0 : 9);
            a.a_w.w_long = 1;
            return a;
        }
    }
}

bool same_atoms(const std::vector<t_atom> &a, const std::vector<t_atom> &b) {
    if (a.size() != b.size()) return false;
    for (size_t j = 0; j < a.size(); ++j)
        if (a[j].a_type != b[j].a_type || memcmp(&a[j].a_w, &b[j].a_w, sizeof(t_word)) != 0) return false;
    return true;
}

drawn_layout draw_layout(byte_reader &in, int (*style_of)(uint8_t)) {
    drawn_layout d;
    d.ring = in.byte() % 4 == 0;
    d.count = in.byte() % (SPEAKER_CAPACITY - 2) + 3;
    uint32_t seed = in.u32();
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    d.directions = {long_atom(d.ring ? 2 : 3)};
    d.style = style_of(in.byte());
    for (int i = 0; i < d.count; ++i) {
        if (d.style == 1) {
            d.directions.push_back(float_atom(floor(next() * 24) * 15 - 180));
            if (!d.ring) d.directions.push_back(float_atom(floor(next() * 7) * 15 - 45));
        } else {
            d.directions.push_back(float_atom(next() * 360 - 180));
            if (!d.ring) d.directions.push_back(float_atom(d.style == 2 ? next() * 90 : next() * 180 - 90));
        }
    }
    d.method = symbol_atom(in.byte() & 1 ? "hull" : "greedy");
    return d;
}

void send_layout(t_object *layout, drawn_layout &drawn) {
    standin_send(layout, gensym("ls-triangulation"), 1, &drawn.method);
    standin_send(layout, gensym("ls-directions"), static_cast<long>(drawn.directions.size()), drawn.directions.data());
}

} // namespace fuzz
