// The model of rig_layout's 3-D answers (object_model.h): the records of
// the triplets, the degenerate ones reported, the promises of the hull
// triangulation, and the same answer to a repeated "bang".
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <tuple>

#include "object_model.h"

namespace fuzz {
namespace {

// A 3-D record: numbers, finite floats, and the direction atoms equal to
// the unit vectors of the loudspeakers it names.
std::string check_triplet_record(const model_instance &x, const t_atom *atoms, triplet_row &numbers) {
    long n[3] = {0, 0, 0};
    std::string fault = check_record(x, atoms, 3, TRIPLET_RECORD - 3, n);
    if (!fault.empty()) return fault;
    for (int k = 0; k < 3; ++k) {
        numbers[static_cast<size_t>(k)] = n[k];
        const long i = n[k] - 1;
        if (atoms[12 + k].a_w.w_float != double(x.vx[i]) || atoms[15 + k].a_w.w_float != double(x.vy[i]) ||
            atoms[18 + k].a_w.w_float != double(x.vz[i]))
            return "direction atoms of loudspeaker " + std::to_string(n[k]) + " differ from its unit vector";
    }
    return "";
}

bool parse_degenerate(const std::string &text, triplet_row &numbers) {
    long a = 0, b = 0, c = 0;
    int used = 0;
    if (sscanf(text.c_str(), "rig-layout: Loudspeaker triplet %ld %ld %ld is degenerate, left out%n", &a, &b, &c,
               &used) != 3 ||
        static_cast<size_t>(used) != text.size())
        return false;
    numbers = {a, b, c};
    return true;
}

std::string event_senders(const model_instance &x, const std::vector<event> &events) {
    for (const event &e : events)
        if (e.sender != x.object) return "event from another sender";
    return "";
}

// The same direction but for rounding: less than 1e-6 rad apart.
bool same_direction(const model_instance &x, long i, long j) {
    const double ax = x.vx[i], ay = x.vy[i], az = x.vz[i];
    const double bx = x.vx[j], by = x.vy[j], bz = x.vz[j];
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return ax * bx + ay * by + az * bz > 0 &&
           cx * cx + cy * cy + cz * cz <= 1e-12 * (ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz);
}

// For each loudspeaker, whether it stands for its direction: of those that
// point the same way (joined through any of them), the one whose vector
// comes first in (x, y, z) order, the lowest numbered among equal vectors.
std::vector<bool> standing_for_their_direction(const model_instance &x) {
    const size_t n = static_cast<size_t>(x.count);
    std::vector<long> order;
    for (long s = 0; s < x.count; ++s) order.push_back(s);
    std::stable_sort(order.begin(), order.end(), [&x](long a, long b) {
        return std::make_tuple(x.vx[a], x.vy[a], x.vz[a]) < std::make_tuple(x.vx[b], x.vy[b], x.vz[b]);
    });
    std::vector<size_t> first(n);
    for (size_t k = 0; k < n; ++k) first[k] = k;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < n; ++k)
            for (size_t l = 0; l < n; ++l)
                if (first[l] < first[k] && same_direction(x, order[k], order[l])) {
                    first[k] = first[l];
                    changed = true;
                }
    }
    std::vector<bool> out(n, false);
    for (size_t k = 0; k < n; ++k) out[static_cast<size_t>(order[k])] = first[k] == k;
    return out;
}

// Whether the single-precision inverse of a triplet's direction matrix has
// an entry that is not finite, computed as the matrices are.
bool inverse_not_finite(const model_instance &x, const triplet_row &t) {
    const long a = t[0] - 1, b = t[1] - 1, c = t[2] - 1;
    const float m1 = x.vy[b] * x.vz[c] - x.vz[b] * x.vy[c];
    const float m2 = x.vx[b] * x.vz[c] - x.vx[c] * x.vz[b];
    const float m3 = x.vx[b] * x.vy[c] - x.vx[c] * x.vy[b];
    const float d = (x.vx[a] * m1 - x.vy[a] * m2) + x.vz[a] * m3;
    const float r = static_cast<float>(1.0 / static_cast<double>(d));
    const float entries[9] = {m1 * r,
                              (x.vz[b] * x.vx[c] - x.vx[b] * x.vz[c]) * r,
                              (x.vx[b] * x.vy[c] - x.vy[b] * x.vx[c]) * r,
                              (x.vy[c] * x.vz[a] - x.vz[c] * x.vy[a]) * r,
                              (x.vz[c] * x.vx[a] - x.vx[c] * x.vz[a]) * r,
                              (x.vx[c] * x.vy[a] - x.vy[c] * x.vx[a]) * r,
                              (x.vy[a] * x.vz[b] - x.vz[a] * x.vy[b]) * r,
                              (x.vz[a] * x.vx[b] - x.vx[a] * x.vz[b]) * r,
                              (x.vx[a] * x.vy[b] - x.vy[a] * x.vx[b]) * r};
    for (const float e : entries)
        if (!isfinite(e)) return true;
    return false;
}

// det(v_i, v_j, v_k) in extended precision.
long double det3(const model_instance &x, long i, long j, long k) {
    const long double ax = x.vx[i], ay = x.vy[i], az = x.vz[i];
    const long double bx = x.vx[j], by = x.vy[j], bz = x.vz[j];
    const long double cx = x.vx[k], cy = x.vy[k], cz = x.vz[k];
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

// The promises of a hull triangulation (sent and degenerate triplets
// together): unless it is empty, every loudspeaker is in a triplet unless it
// repeats the direction of one that stands for it, and then in none; an edge joins at most two triplets,
// which lie on opposite sides of it; the solid angles add up to at most
// the sphere, and to the whole sphere when every edge joins two.
std::string check_hull(const model_instance &x, const std::vector<triplet_row> &triplets) {
    // No face towards the listener (all loudspeakers on one great circle,
    // say): nothing is used.
    if (triplets.empty()) return "";
    std::vector<int> uses(static_cast<size_t>(x.count), 0);
    for (const triplet_row &t : triplets)
        for (long n : t) ++uses[static_cast<size_t>(n - 1)];
    const std::vector<bool> standing = standing_for_their_direction(x);
    for (long s = 0; s < x.count; ++s) {
        const bool repeated = !standing[static_cast<size_t>(s)];
        if (repeated && uses[static_cast<size_t>(s)] > 0)
            return "hull uses loudspeaker " + std::to_string(s + 1) + ", which repeats a direction";
        if (!repeated && uses[static_cast<size_t>(s)] == 0)
            return "hull leaves out loudspeaker " + std::to_string(s + 1);
    }
    // Edges by their two loudspeakers: the third loudspeakers beside them.
    std::vector<std::array<long, 4>> edges; // low, high, third, second third (0: none)
    for (const triplet_row &t : triplets) {
        for (int e = 0; e < 3; ++e) {
            const long u = t[static_cast<size_t>(e)], v = t[static_cast<size_t>((e + 1) % 3)];
            const long w = t[static_cast<size_t>((e + 2) % 3)];
            bool found = false;
            for (std::array<long, 4> &edge : edges) {
                if (edge[0] != std::min(u, v) || edge[1] != std::max(u, v)) continue;
                if (edge[3] != 0) return "hull edge shared by three triplets";
                edge[3] = w;
                found = true;
            }
            if (!found) edges.push_back({std::min(u, v), std::max(u, v), w, 0});
        }
    }
    bool closed = true;
    for (const std::array<long, 4> &edge : edges) {
        if (edge[3] == 0) {
            closed = false;
            continue;
        }
        const long double first = det3(x, edge[0] - 1, edge[1] - 1, edge[2] - 1);
        const long double second = det3(x, edge[0] - 1, edge[1] - 1, edge[3] - 1);
        // Too thin to tell in extended precision: not judged.
        if (fabsl(first) < 1e-12L || fabsl(second) < 1e-12L) continue;
        if ((first > 0) == (second > 0)) return "hull triplets on one side of their shared edge";
    }
    double total = 0.0;
    for (const triplet_row &t : triplets) {
        double v[3][3];
        for (int k = 0; k < 3; ++k) {
            const long i = t[static_cast<size_t>(k)] - 1;
            const double len = sqrt(double(x.vx[i]) * x.vx[i] + double(x.vy[i]) * x.vy[i] + double(x.vz[i]) * x.vz[i]);
            v[k][0] = x.vx[i] / len;
            v[k][1] = x.vy[i] / len;
            v[k][2] = x.vz[i] / len;
        }
        const double triple = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) +
                              v[0][1] * (v[1][2] * v[2][0] - v[1][0] * v[2][2]) +
                              v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
        const auto dot = [](const double *p, const double *q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
        const double denominator = 1.0 + dot(v[0], v[1]) + dot(v[1], v[2]) + dot(v[2], v[0]);
        total += 2.0 * fabs(atan2(fabs(triple), denominator));
    }
    const double sphere = 4.0 * 3.14159265358979323846;
    if (total > sphere * (1.0 + 1e-9)) return "hull triplets cover more than the sphere";
    if (closed && !triplets.empty() && total < sphere * (1.0 - 1e-9)) return "closed hull covers less than the sphere";
    return "";
}

// The triplets of one 3-D answer: those sent and those reported degenerate.
struct triplet_answer {
    std::vector<triplet_row> degenerate;
    std::vector<triplet_row> records;
    bool sent = false; // a message was sent
};

// The degenerate lines at the front of the events, from `i` on; `i` moves
// past them.
std::string read_degenerate(const model_instance &x, const std::vector<event> &events, size_t &i,
                            std::vector<triplet_row> &degenerate) {
    for (; i < events.size() && !events[i].outlet; ++i) {
        triplet_row t;
        if (!parse_degenerate(events[i].text, t)) break;
        for (long n : t)
            if (n < 1 || n > x.count) return "degenerate triplet names loudspeaker " + std::to_string(n);
        degenerate.push_back(t);
    }
    return "";
}

// The message of a 3-D answer: its header and its triplet records.
std::string read_triplet_message(const model_instance &x, const event &e, std::vector<triplet_row> &records) {
    std::string fault = check_header(x, e, TRIPLET_RECORD);
    if (!fault.empty()) return fault;
    const size_t count = (e.atoms.size() - HEADER_ATOMS) / TRIPLET_RECORD;
    if (count == 0) return "loudspeaker-matrices without a triplet";
    for (size_t r = 0; r < count; ++r) {
        triplet_row t;
        fault = check_triplet_record(x, &e.atoms[HEADER_ATOMS + TRIPLET_RECORD * r], t);
        if (!fault.empty()) return fault;
        records.push_back(t);
    }
    return "";
}

// Given triplets: every one is either sent or reported, in list order.
std::string check_given_answer(const model_instance &x, const triplet_answer &answer) {
    const std::vector<triplet_row> &records = answer.records;
    const std::vector<triplet_row> &degenerate = answer.degenerate;
    size_t d = 0, r = 0;
    for (const triplet_row &t : x.given) {
        if (r < records.size() && records[r] == t)
            ++r;
        else if (d < degenerate.size() && degenerate[d] == t)
            ++d;
        else
            return "given triplet " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) +
                   " neither sent nor reported in order";
    }
    if (d != degenerate.size() || r != records.size()) return "triplets sent or reported that were not given";
    return "";
}

// Chosen triplets: in ascending order, degenerate only where the hull
// admits it, the hull's promises kept; the model learns the triangulation.
std::string check_chosen_answer(model_instance &x, const triplet_answer &answer) {
    const std::vector<triplet_row> &records = answer.records;
    const std::vector<triplet_row> &degenerate = answer.degenerate;
    const bool sent = answer.sent;
    for (size_t r = 0; r < records.size(); ++r) {
        const triplet_row &t = records[r];
        if (!(t[0] < t[1] && t[1] < t[2])) return "chosen triplet not in ascending loudspeaker order";
        if (r > 0 && !(records[r - 1] < t)) return "chosen triplets not in ascending order";
    }
    if (!degenerate.empty() && x.triangulation == triangulation_state::NOT_READY) {
        // The hull admits a triplet too small for a single-precision
        // inverse (loudspeakers a denormal apart), the greedy one none.
        if (!x.hull) return "a chosen triplet reported degenerate";
        for (const triplet_row &t : degenerate)
            if (!inverse_not_finite(x, t)) return "a hull triplet with a finite inverse reported degenerate";
    }
    if (x.triangulation == triangulation_state::NOT_READY && x.hull) {
        std::vector<triplet_row> all = records;
        all.insert(all.end(), degenerate.begin(), degenerate.end());
        std::sort(all.begin(), all.end());
        const std::string fault = check_hull(x, all);
        if (!fault.empty()) return fault;
    }
    if (x.triangulation == triangulation_state::NOT_READY) {
        x.triangulation = triangulation_state::AUTO;
        x.nodes = static_cast<long>(records.size() + degenerate.size());
    } else if (x.triangulation == triangulation_state::UNKNOWN) {
        // The list is whatever the failed selection left (maybe none).
        x.triangulation = triangulation_state::AUTO;
        x.nodes = static_cast<long>(records.size() + degenerate.size());
        if (!sent && degenerate.empty()) x.nodes = -1; // an empty list, or a selection still to run
        if (!sent) x.triangulation = triangulation_state::UNKNOWN;
    }
    return "";
}

// The triangulation is current: the next "bang" answers the same, bit for
// bit. The answer is kept for that comparison while the model knows the
// triangulation.
std::string check_repeat(model_instance &x, const std::vector<event> &events) {
    if (x.have_last) {
        bool same = x.last.size() == events.size();
        for (size_t k = 0; same && k < events.size(); ++k) {
            const event &a = x.last[k];
            const event &b = events[k];
            same = a.outlet == b.outlet && a.text == b.text && a.atoms.size() == b.atoms.size();
            for (size_t m = 0; same && m < a.atoms.size(); ++m)
                same = a.atoms[m].a_type == b.atoms[m].a_type &&
                       memcmp(&a.atoms[m].a_w, &b.atoms[m].a_w, sizeof(t_word)) == 0;
        }
        if (!same) return "a repeated 3-D bang answered differently";
    }
    if (x.triangulation != triangulation_state::UNKNOWN) {
        x.have_last = true;
        x.last = events;
    }
    return "";
}

} // namespace

// "bang" on a 3-D array: degenerate lines, then the message or NOT_VALID.
std::string check_bang_3d(model_instance &x, const std::vector<event> &events, bool oom_armed) {
    std::string fault = event_senders(x, events);
    if (!fault.empty()) return fault;
    const bool oom = oom_armed && model_checker(x, events).has_line(OUT_OF_MEMORY);
    triplet_answer answer;
    size_t i = 0;
    fault = read_degenerate(x, events, i, answer.degenerate);
    if (!fault.empty()) return fault;
    if (oom) {
        // A failed selection or a failed message buffer: the failure line
        // ends the answer.
        if (i >= events.size() || events[i].outlet || events[i].text != OUT_OF_MEMORY)
            return "out-of-memory answer of unexpected form";
        ++i;
    } else if (i < events.size() && events[i].outlet) {
        fault = read_triplet_message(x, events[i++], answer.records);
        if (!fault.empty()) return fault;
        answer.sent = true;
    } else if (i < events.size() && events[i].text == NOT_VALID && events[i].is_error == 1) {
        ++i;
    } else if (!x.has_outlet && i == events.size()) {
        // Sent to no outlet: what was sent cannot be seen.
        x.triangulation =
            x.triangulation == triangulation_state::GIVEN ? x.triangulation : triangulation_state::UNKNOWN;
        x.nodes = x.triangulation == triangulation_state::GIVEN ? x.nodes : -1;
        return "";
    } else {
        return "3-D bang answered without a message or the not-valid line";
    }
    if (i != events.size()) return "unexpected output after the 3-D answer";
    if (oom) {
        x.have_last = false;
        if (x.triangulation != triangulation_state::GIVEN) {
            // A failed selection (nothing current, the next "bang" selects
            // again) or a failed buffer (the list stays): which is unseen.
            x.triangulation = triangulation_state::UNKNOWN;
            x.nodes = -1;
        }
        return "";
    }
    fault =
        x.triangulation == triangulation_state::GIVEN ? check_given_answer(x, answer) : check_chosen_answer(x, answer);
    if (!fault.empty()) return fault;
    return check_repeat(x, events);
}

} // namespace fuzz
