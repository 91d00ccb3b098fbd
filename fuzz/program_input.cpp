// The programs' operands (program_input.h). Numbers are drawn mostly from
// meaningful ranges (loudspeaker numbers, dimensions, angles) so that real
// layouts and triangulations are reached, and sometimes from the extremes
// (NaN, infinities, 64-bit limits, symbols, atoms of no known type,
// thousands of atoms).
#include "program_input.h"

#include <math.h>
#include <string.h>

#include <limits>
#include <string>

namespace fuzz {
namespace {

const std::string LONG_SYMBOL(300, 'a');

} // namespace

extern const char *const SYMBOLS[] = {"x",   "",  "bang",          "nan",  "inf",    "-inf",
                                      "2",   "3", "ls-directions", "list", "%s%n%x", LONG_SYMBOL.c_str(),
                                      "int", "-0"};
extern const int SYMBOL_COUNT = sizeof SYMBOLS / sizeof SYMBOLS[0];

namespace {

const t_atom_long SPECIAL_INTS[] = {std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max(),
                                    INT32_MIN,
                                    INT32_MAX,
                                    int64_t(INT32_MAX) + 1,
                                    int64_t(INT32_MIN) - 1,
                                    (int64_t(1) << 32) + 2,
                                    (int64_t(1) << 32) + 3,
                                    -(int64_t(1) << 32) + 3,
                                    0,
                                    -1,
                                    1,
                                    2,
                                    3,
                                    4,
                                    SPEAKER_CAPACITY,
                                    SPEAKER_CAPACITY + 1,
                                    TRIPLET_CAPACITY,
                                    TRIPLET_CAPACITY + 1,
                                    4681,
                                    MESSAGE_ATOM_CAPACITY,
                                    65535};
constexpr int SPECIAL_INT_COUNT = sizeof SPECIAL_INTS / sizeof SPECIAL_INTS[0];

const double SPECIAL_FLOATS[] = {std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 -0.0,
                                 0.0,
                                 1e39,
                                 -1e39,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 2.9,
                                 3.99,
                                 1.99,
                                 1.7,
                                 9.3e18,
                                 -9.3e18,
                                 2147483648.0,
                                 -2147483649.0,
                                 170.0,
                                 170.01,
                                 -0.05,
                                 -0.1,
                                 1e-45,
                                 double(std::numeric_limits<float>::max()),
                                 3.4028236e38,
                                 180.0,
                                 -180.0,
                                 0.5,
                                 90.0,
                                 -90.0,
                                 1e300};
constexpr int SPECIAL_FLOAT_COUNT = sizeof SPECIAL_FLOATS / sizeof SPECIAL_FLOATS[0];

const short ODD_TYPES[] = {A_NOTHING, 4, 5, 6, 7, A_GIMME, A_CANT, -1, 1000};
constexpr int ODD_TYPE_COUNT = sizeof ODD_TYPES / sizeof ODD_TYPES[0];

// A small deterministic generator for the bulk of generated lists.
class random_source {
public:
    explicit random_source(uint64_t seed) : state_(seed * 2 + 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }

private:
    uint64_t state_;
};

void add_angle(std::vector<t_atom> &out, double degrees, bool whole) {
    out.push_back(whole ? long_atom(static_cast<t_atom_long>(lround(degrees))) : float_atom(degrees));
}

// A direction list: dimension, then n loudspeakers in one of four styles
// (random sphere, a coarse grid that makes equal distances, rings in
// layers with a top, a jittered ring), optionally spoilt by one odd atom.
void generate_directions(byte_reader &in, std::vector<t_atom> &out) {
    const uint8_t flags = in.byte();
    const int dimension = (flags & 1) ? 3 : 2;
    const bool whole = (flags & 2) != 0;
    const int style = (flags >> 2) & 3;
    const int n = in.byte() % 60;
    random_source rng(in.u32());
    out.push_back(long_atom(dimension));
    const int layers = 1 + rng.below(3);
    for (int i = 0; i < n; ++i) {
        double az = 0.0;
        double el = 0.0;
        switch (style) {
            case 0:
                az = rng.uniform(-180.0, 180.0);
                el = asin(rng.uniform(-1.0, 1.0)) * 57.29577951308232;
                break;
            case 1: {
                static const double grid_el[] = {-90, -45, -30, 0, 0, 30, 45, 90};
                az = 15.0 * (rng.below(48) - 24);
                el = grid_el[rng.below(8)];
                break;
            }
            case 2: {
                const int layer = i % (layers + 1);
                const int per = n / (layers + 1) + 1;
                az = 360.0 * (i / (layers + 1)) / per - 180.0 + 7.5 * layer;
                el = layer == layers ? 90.0 : 30.0 * layer - (rng.below(4) == 0 ? 30.0 : 0.0);
                break;
            }
            default:
                az = 360.0 * i / (n > 0 ? n : 1) + rng.uniform(-0.06, 0.06);
                el = rng.below(3) == 0 ? rng.uniform(-0.02, 0.02) : rng.uniform(-60.0, 60.0);
                break;
        }
        add_angle(out, az, whole);
        if (dimension == 3) add_angle(out, el, whole);
    }
    if (flags & 0x10) {
        const size_t at = in.byte() % out.size();
        out[at] = read_atom(in);
    }
    if (flags & 0x20) out.push_back(read_atom(in));
}

// A triplet list of T groups with numbers 1..k, sometimes out of range,
// as floats, with a missing atom or one odd atom.
void generate_triplets(byte_reader &in, std::vector<t_atom> &out) {
    const uint8_t flags = in.byte();
    const int count = (flags & 0x80) ? in.u16() % 1700 : in.byte() % 40;
    const int k = in.byte() % 60 + 1;
    random_source rng(in.u32());
    for (int t = 0; t < count; ++t) {
        const int base = rng.below(k);
        for (int c = 0; c < 3; ++c) {
            int number = (flags & 0x10) ? (base + c) % k + 1 : rng.below(k) + 1;
            if ((flags & 1) && rng.below(50) == 0) number = rng.below(2) ? 0 : k + 1;
            if (flags & 2)
                out.push_back(float_atom(number + rng.below(10) / 10.0));
            else
                out.push_back(long_atom(number));
        }
    }
    if ((flags & 4) && !out.empty()) out.pop_back();
    if ((flags & 8) && !out.empty()) {
        const size_t at = in.byte() % out.size();
        out[at] = read_atom(in);
    }
}

// Thousands of atoms: one repeated atom, or generated numbers behind a
// dimension so that the direction parse sees a huge count.
void generate_big(byte_reader &in, std::vector<t_atom> &out) {
    const int count = in.u16() % 8192;
    const uint8_t pattern = in.byte() % 4;
    const t_atom repeated = read_atom(in);
    random_source rng(in.u32());
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        switch (pattern) {
            case 0:
                out.push_back(repeated);
                break;
            case 1:
                out.push_back(long_atom(rng.below(60) + 1));
                break;
            case 2:
                out.push_back(float_atom(rng.uniform(-360.0, 360.0)));
                break;
            default:
                out.push_back(i == 0 ? long_atom(2 + rng.below(2)) : float_atom(rng.uniform(-90.0, 90.0)));
                break;
        }
    }
}

} // namespace

// One atom in the encoding of atom_pattern.
t_atom read_atom(byte_reader &in) {
    const uint8_t kind = in.byte() % 16;
    switch (kind) {
        case 0:
        case 1:
            return long_atom(in.byte() % 60 + 1);
        case ATOM_DIMENSION:
            return long_atom(2 + (in.byte() & 1));
        case ATOM_BYTE:
            return long_atom(static_cast<int8_t>(in.byte()));
        case ATOM_SPECIAL_INT:
            return long_atom(SPECIAL_INTS[in.byte() % SPECIAL_INT_COUNT]);
        case ATOM_RAW_INT:
            return long_atom(static_cast<t_atom_long>(in.u64()));
        case ATOM_ANGLE:
        case 7:
            return float_atom((in.u16() % 7201 - 3600) / 10.0);
        case ATOM_GRID_ANGLE:
            return float_atom((in.byte() % 49 - 24) * 15.0);
        case ATOM_SPECIAL_FLOAT:
            return float_atom(SPECIAL_FLOATS[in.byte() % SPECIAL_FLOAT_COUNT]);
        case ATOM_RAW_FLOAT: {
            const uint64_t bits = in.u64();
            double v;
            memcpy(&v, &bits, sizeof v);
            return float_atom(v);
        }
        case ATOM_SYMBOL:
        case 12:
            return symbol_atom(SYMBOLS[in.byte() % SYMBOL_COUNT]);
        case ATOM_SPEAKER_FLOAT: {
            const int whole = in.byte() % 60 + 1;
            return float_atom(whole + (in.byte() % 10) / 10.0);
        }
        case ATOM_ODD_TYPE: {
            t_atom a;
            a.a_type = ODD_TYPES[in.byte() % ODD_TYPE_COUNT];
            a.a_w.w_long = static_cast<int8_t>(in.byte());
            return a;
        }
        default:
            return long_atom(in.u16() % 721 - 360);
    }
}

std::vector<t_atom> read_args(byte_reader &in) {
    std::vector<t_atom> out;
    const uint8_t mode = in.byte() % 8;
    int count = 0;
    switch (mode) {
        case ARGS_SHORT:
        case 1:
            count = in.byte() % 16;
            break;
        case ARGS_MEDIUM:
            count = in.byte() % 64;
            break;
        case ARGS_LONG:
            count = in.u16() % 1024;
            break;
        case ARGS_DIRECTIONS:
            generate_directions(in, out);
            return out;
        case ARGS_TRIPLETS:
            generate_triplets(in, out);
            return out;
        case ARGS_BIG:
            generate_big(in, out);
            return out;
        default:
            return out;
    }
    for (int i = 0; i < count; ++i) out.push_back(read_atom(in));
    return out;
}

} // namespace fuzz
