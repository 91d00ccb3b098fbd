// The robustness harness (see harness.h). Input bytes are read as a program:
// operations (create, send, destroy, make an allocation fail), each followed
// by its operands. Numbers are drawn mostly from meaningful ranges
// (loudspeaker numbers, dimensions, angles) so that real layouts and
// triangulations are reached, and sometimes from the extremes (NaN,
// infinities, 64-bit limits, symbols, atoms of no known type, thousands of
// atoms). A model of each instance predicts the exact console lines and
// checks the shape of every outlet message.
#include "harness.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include "atom_io.h"
#include "rounded_math.h"
#include "standin.h"
#include "fuzz_atoms.h"

namespace fuzz {
namespace {

// ---------------------------------------------------------------- input

constexpr int MAX_OPS = 64;
// create() returns without doing anything once this many instances live. Its operands have been
// read by then, so the bytes that follow still decode as the next operation.
constexpr int MAX_INSTANCES = 4;
// Sizes the vector arrays of Instance and the angle arrays in parse(), which refuses a larger
// count before it writes to them. The generators go past it on purpose: generate_directions makes
// up to 59 loudspeakers.
constexpr int SPEAKER_LIMIT = 55;
// Counted in triplets, not atoms: 4680 atoms are accepted and 4683 are refused. generate_triplets
// reaches both sides, since its long form makes up to 1699 triplets.
constexpr long TRIPLET_LIMIT = 1560;

// The operation byte is taken modulo 8 and whatever is not named here sends too, so 2 to 6 are all
// sends and five of every eight byte values deliver a message. encode_script writes these values,
// so renumbering them changes what stored programs mean.
enum Op : uint8_t { OP_NEW = 0, OP_FREE = 1, OP_SEND = 2, OP_FAIL = 7 };
// Read modulo 8 by read_args. Value 1 has no name and acts as ARGS_SHORT, which gives short lists
// twice the weight. put_args writes ARGS_SHORT and ARGS_LONG, so the count widths of these two
// must stay as read_args reads them.
enum ArgMode : uint8_t {
    ARGS_SHORT = 0,      // up to 15 atoms
    ARGS_MEDIUM = 2,     // up to 63 atoms
    ARGS_LONG = 3,       // up to 1023 atoms, 16-bit count
    ARGS_DIRECTIONS = 4, // a generated direction list
    ARGS_TRIPLETS = 5,   // a generated triplet list
    ARGS_BIG = 6,        // up to 8191 atoms from a pattern
    ARGS_NONE = 7
};
// Read modulo 16 by read_atom. The gaps are second codes that double the weight of a kind: 1 is
// another ATOM_SPEAKER, 7 another ATOM_ANGLE and 12 another ATOM_SYMBOL.
enum AtomKind : uint8_t {
    ATOM_SPEAKER = 0,  // integer 1..60
    ATOM_DIMENSION = 2,
    ATOM_BYTE = 3,     // integer -128..127
    ATOM_SPECIAL_INT = 4,
    ATOM_RAW_INT = 5,
    ATOM_ANGLE = 6,    // float -360..360, step 0.1
    ATOM_GRID_ANGLE = 8,
    ATOM_SPECIAL_FLOAT = 9,
    ATOM_RAW_FLOAT = 10,
    ATOM_SYMBOL = 11,
    ATOM_SPEAKER_FLOAT = 13,
    ATOM_ODD_TYPE = 14,
    ATOM_INT_ANGLE = 15
};

// send() indexes this table and NATIVE_PATH with s % 4, so each must keep at least four entries.
const char *const NATIVE_RIG[] = {"bang", "ls-directions", "ls-triplets", "enabletrace"};
const char *const NATIVE_PATH[] = {"list", "int", "float", "bang"};
// The position is part of the encoding: encode_script writes 0x80 plus the index and send() takes
// it back. New selectors belong at the end, or stored programs change meaning; "foo" must stay at
// index 10, which encode_script uses for selectors it does not find.
const char *const ALL_SELECTORS[] = {
    "bang", "ls-directions", "ls-triplets", "enabletrace", "int", "float", "list",
    "assist", "dblclick", "loudspeaker-matrices", "foo", "", "%s%n%d", "Bang",
    "ls-directions ", "free", "anything", "signal", "ls-triangulation"};
constexpr int ALL_SELECTOR_COUNT = sizeof ALL_SELECTORS / sizeof ALL_SELECTORS[0];

// Has to stand before SYMBOLS, which keeps its c_str() pointer: objects of one source file are
// initialised in order of definition, and the pointer holds as long as the string is not changed.
const std::string LONG_SYMBOL(300, 'a');
// Indexed by the byte after ATOM_SYMBOL and searched by put_atom, so the order is part of the
// encoding. Several entries look like numbers or selectors but are sent as symbols, which the
// model must treat as no number.
const char *const SYMBOLS[] = {"x", "", "bang", "nan", "inf", "-inf", "2", "3",
                               "ls-directions", "list", "%s%n%x", LONG_SYMBOL.c_str(),
                               "int", "-0"};
constexpr int SYMBOL_COUNT = sizeof SYMBOLS / sizeof SYMBOLS[0];

// The values around 2^32 tell saturation from truncation: 4294967298 cut to 32 bits would be 2, a
// good dimension, while read_int32 makes it INT32_MAX, so the model expects the refusal. The small
// ones sit on the limits for dimensions, loudspeakers and triplets.
const t_atom_long SPECIAL_INTS[] = {
    std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
    INT32_MIN, INT32_MAX, int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1,
    (int64_t(1) << 32) + 2, (int64_t(1) << 32) + 3, -(int64_t(1) << 32) + 3,
    0, -1, 1, 2, 3, 4, 55, 56, 1560, 1561, 4681, 32767, 65535};
constexpr int SPECIAL_INT_COUNT = sizeof SPECIAL_INTS / sizeof SPECIAL_INTS[0];

// Holds the edges of each conversion in the model. As a dimension 2.9 counts as 2, 3.99 as 3 and
// 1.99 as 1, which is refused. 3.4028236e38 is just above the largest float and rounds to
// infinity, so it is no angle.
const double SPECIAL_FLOATS[] = {
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    -0.0, 0.0, 1e39, -1e39, std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(), 2.9, 3.99, 1.99, 1.7, 9.3e18, -9.3e18,
    2147483648.0, -2147483649.0, 170.0, 170.01, -0.05, -0.1, 1e-45,
    double(std::numeric_limits<float>::max()), 3.4028236e38, 180.0, -180.0, 0.5,
    90.0, -90.0, 1e300};
constexpr int SPECIAL_FLOAT_COUNT = sizeof SPECIAL_FLOATS / sizeof SPECIAL_FLOATS[0];

const short ODD_TYPES[] = {A_NOTHING, 4, 5, 6, 7, A_GIMME, A_CANT, -1, 1000};
constexpr int ODD_TYPE_COUNT = sizeof ODD_TYPES / sizeof ODD_TYPES[0];

// A small deterministic generator for the bulk of generated lists.
class Random {
public:
    // Twice the seed is even and the constant is odd, so the state starts odd and therefore not
    // zero. Zero would be a fixed point of the shifts in next(), and each number after it would be
    // 0.
    explicit Random(uint64_t seed) : state_(seed * 2 + 0x9E3779B97F4A7C15ull) {}
    // The shifts advance the state; the multiplication scrambles the returned value alone and is
    // not stored. The sequence depends on the seed only, so a program replays the same on each
    // run.
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Needs n above 0, since it is a remainder. The slight preference for low values does not
    // matter for making test lists.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor 2^-53 scales
    // them to a fraction from 0 up to but not including 1.
    double uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }

private:
    uint64_t state_;
};

// One atom in the encoding of AtomKind.
t_atom read_atom(Reader &in) {
    // Kinds take different numbers of bytes after this one. Past the end of the input the reader
    // gives zeros, so a list cut short is filled up with the integer 1: kind 0, then 0 % 60 + 1.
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
        // The remainder is 0 to 7200, shifted down by 3600 and divided by ten: 3900 gives 30.0
        // degrees.
        return float_atom((in.u16() % 7201 - 3600) / 10.0);
    case ATOM_GRID_ANGLE:
        return float_atom((in.byte() % 49 - 24) * 15.0);
    case ATOM_SPECIAL_FLOAT:
        return float_atom(SPECIAL_FLOATS[in.byte() % SPECIAL_FLOAT_COUNT]);
    // Any bit pattern is possible, so NaNs of either sign, denormals and huge values turn up. The
    // copy through memcpy keeps the bits as they were read.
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
        // Read in a statement of its own because the order in which the operands of + are
        // evaluated is not fixed; with both reads in one expression the same bytes could give
        // different atoms. The fraction must be cut off by the receiver: 2 and 0.9 give 2.9, which
        // names loudspeaker 2.
        const int whole = in.byte() % 60 + 1;
        return float_atom(whole + (in.byte() % 10) / 10.0);
    }
    case ATOM_ODD_TYPE: {
        t_atom a;
        a.a_type = ODD_TYPES[in.byte() % ODD_TYPE_COUNT];
        // A small plausible integer under a type that is not A_LONG: code that read it without
        // looking at the type would take it for a number, while the model counts such an atom as 0
        // or as no number.
        a.a_w.w_long = static_cast<int8_t>(in.byte());
        return a;
    }
    default:
        return long_atom(in.u16() % 721 - 360);
    }
}

// Whole degrees are sent as integer atoms, with halves rounded away from zero, so 7.5 becomes 8.
// Rounding can bring close loudspeakers onto one direction.
void add_angle(std::vector<t_atom> &out, double degrees, bool whole) {
    out.push_back(whole ? long_atom(static_cast<t_atom_long>(lround(degrees)))
                        : float_atom(degrees));
}

// A direction list: dimension, then n loudspeakers in one of four styles
// (random sphere, a coarse grid that makes equal distances, rings in
// layers with a top, a jittered ring), optionally spoilt by one odd atom.
void generate_directions(Reader &in, std::vector<t_atom> &out) {
    // Bit 0 chooses 3-D, bit 1 whole degrees, bits 2 and 3 the style, 0x10 replaces an atom and
    // 0x20 appends one. For example 0x0D is 3-D, fractional degrees, style 3.
    const uint8_t flags = in.byte();
    const int dimension = (flags & 1) ? 3 : 2;
    const bool whole = (flags & 2) != 0;
    const int style = (flags >> 2) & 3;
    // Reaches 59, so counts of 56 to 59 lead to the refusal for too many loudspeakers.
    const int n = in.byte() % 60;
    Random rng(in.u32());
    out.push_back(long_atom(dimension));
    const int layers = 1 + rng.below(3);
    for (int i = 0; i < n; ++i) {
        double az = 0.0;
        double el = 0.0;
        switch (style) {
        case 0:
            az = rng.uniform(-180.0, 180.0);
            // The arcsine of an evenly spread height spreads the points evenly over the surface of
            // the sphere; an evenly spread elevation would crowd them at the poles. The factor
            // turns radians into degrees.
            el = asin(rng.uniform(-1.0, 1.0)) * 57.29577951308232;
            break;
        case 1: {
            static const double grid_el[] = {-90, -45, -30, 0, 0, 30, 45, 90};
            // Runs from -360 to 345 degrees, so azimuths a full turn apart occur. Together with
            // the poles in grid_el, where the azimuth has no effect, this produces loudspeakers
            // that repeat a direction, as check_hull needs.
            az = 15.0 * (rng.below(48) - 24);
            el = grid_el[rng.below(8)];
            break;
        }
        case 2: {
            // Loudspeakers are dealt out to the layers in turn, and the last layer is the top at
            // 90 degrees. With layers 2 and n 12, per is 5; loudspeaker i = 4 falls in layer 1 at
            // 360 * 1 / 5 - 180 + 7.5 = -100.5 degrees, with elevation 30 or 0.
            const int layer = i % (layers + 1);
            const int per = n / (layers + 1) + 1;
            az = 360.0 * (i / (layers + 1)) / per - 180.0 + 7.5 * layer;
            el = layer == layers ? 90.0 : 30.0 * layer - (rng.below(4) == 0 ? 30.0 : 0.0);
            break;
        }
        default:
            // The jitter of at most 0.06 degrees makes distances nearly but not exactly equal,
            // where choices between triplets are closest. About a third of the loudspeakers lie
            // within 0.02 degrees of the horizontal plane.
            az = 360.0 * i / (n > 0 ? n : 1) + rng.uniform(-0.06, 0.06);
            el = rng.below(3) == 0 ? rng.uniform(-0.02, 0.02) : rng.uniform(-60.0, 60.0);
            break;
        }
        add_angle(out, az, whole);
        if (dimension == 3)
            add_angle(out, el, whole);
    }
    // The list holds at least the dimension, so the remainder is defined. Position 0 spoils the
    // dimension itself, any later one an angle.
    if (flags & 0x10) {
        const size_t at = in.byte() % out.size();
        out[at] = read_atom(in);
    }
    // In 2-D an extra number is one more loudspeaker. In 3-D it is an azimuth without elevation,
    // which the division in parse() drops.
    if (flags & 0x20)
        out.push_back(read_atom(in));
}

// A triplet list of T groups with numbers 1..k, sometimes out of range,
// as floats, with a missing atom or one odd atom.
void generate_triplets(Reader &in, std::vector<t_atom> &out) {
    // 0x80 takes the long count, 0x10 makes runs of neighbouring numbers, 1 mixes in numbers out
    // of range, 2 sends floats, 4 drops the last atom and 8 replaces one.
    const uint8_t flags = in.byte();
    const int count = (flags & 0x80) ? in.u16() % 1700 : in.byte() % 40;
    // Drawn without regard to the instance that will get the list, so the same list may be
    // accepted by one layout and refused by a smaller one.
    const int k = in.byte() % 60 + 1;
    Random rng(in.u32());
    for (int t = 0; t < count; ++t) {
        const int base = rng.below(k);
        for (int c = 0; c < 3; ++c) {
            // Neighbours wrap round at k: with k 5 and base 4 the triplet is 5 1 2. With k below 3
            // it repeats a loudspeaker, as 2 1 2 for k 2 and base 1.
            int number = (flags & 0x10) ? (base + c) % k + 1 : rng.below(k) + 1;
            if ((flags & 1) && rng.below(50) == 0)
                number = rng.below(2) ? 0 : k + 1;
            // The added tenths must not change the number, since read_int32 truncates: 3.9 still
            // names loudspeaker 3.
            if (flags & 2)
                out.push_back(float_atom(number + rng.below(10) / 10.0));
            else
                out.push_back(long_atom(number));
        }
    }
    // Leaves a count that is not a multiple of three, which must be refused as a whole.
    if ((flags & 4) && !out.empty())
        out.pop_back();
    if ((flags & 8) && !out.empty()) {
        const size_t at = in.byte() % out.size();
        out[at] = read_atom(in);
    }
}

// Thousands of atoms: one repeated atom, or generated numbers behind a
// dimension so that the direction parse sees a huge count.
void generate_big(Reader &in, std::vector<t_atom> &out) {
    const int count = in.u16() % 8192;
    const uint8_t pattern = in.byte() % 4;
    // Read for each pattern, even those that do not use it, so that the bytes after it are decoded
    // alike whatever the pattern.
    const t_atom repeated = read_atom(in);
    Random rng(in.u32());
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
            // Up to 8190 angles behind a valid dimension: the direction parse must refuse the
            // count before it stores anything.
            out.push_back(i == 0 ? long_atom(2 + rng.below(2)) : float_atom(rng.uniform(-90.0, 90.0)));
            break;
        }
    }
}

std::vector<t_atom> read_args(Reader &in) {
    std::vector<t_atom> out;
    // The generators return their list at once; the counted modes leave the switch and read their
    // atoms one by one. The default is ARGS_NONE, which consumes nothing more.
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
    for (int i = 0; i < count; ++i)
        out.push_back(read_atom(in));
    return out;
}

// ---------------------------------------------------------------- events

struct Event {
    // True for an outlet message, false for a console line. Both kinds share one list in order of
    // arrival, so checks can ask for lines before a message; the fields of the other kind stay
    // empty.
    bool outlet;
    t_object *sender;
    std::string selector; // outlet messages
    std::vector<t_atom> atoms;
    int is_error; // console lines
    std::string text;
};

// Points at the event list of the current Run, null outside one. As there is one pointer, two Runs
// must not overlap; the callbacks drop what arrives while it is null.
std::vector<Event> *g_events = nullptr;

// Copies the atoms, because check_bang_3d compares the answer with that of a later "bang", long
// after this call has returned. A missing selector is recorded as text that no check accepts.
void on_outlet(void *, t_object *sender, t_symbol *selector, long argc, const t_atom *argv) {
    if (!g_events)
        return;
    Event e{true, sender, selector ? selector->s_name : "(null)", {}, 0, {}};
    if (argc > 0 && argv)
        e.atoms.assign(argv, argv + argc);
    g_events->push_back(std::move(e));
}

void on_console(void *, t_object *sender, int is_error, const char *text) {
    if (!g_events)
        return;
    g_events->push_back(Event{false, sender, {}, {}, is_error, text ? text : "(null)"});
}

std::string atom_text(const t_atom &a) {
    return atom_io::format_atom(a);
}

// The limit keeps reports readable when a list has thousands of atoms; the total is then given at
// the end.
std::string atoms_text(const std::vector<t_atom> &atoms, size_t limit = 40) {
    std::string s;
    for (size_t i = 0; i < atoms.size() && i < limit; ++i)
        s += (i ? " " : "") + atom_text(atoms[i]);
    if (atoms.size() > limit)
        s += " ... (" + std::to_string(atoms.size()) + " atoms)";
    return s;
}

std::string events_text(const std::vector<Event> &events) {
    std::string s;
    for (const Event &e : events) {
        if (e.outlet)
            s += "    out: " + e.selector + " " + atoms_text(e.atoms) + "\n";
        else
            s += std::string("    ") + (e.is_error ? "error: " : "post: ") + e.text + "\n";
    }
    return s;
}

// The host prints an atom so that reading the text back gives the same
// value: integers exactly, floats as the float they are when the double
// holds one exactly, else as the double; infinities and NaN by name.
std::string check_round_trip(const t_atom &a) {
    if (a.a_type != A_LONG && a.a_type != A_FLOAT)
        return "";
    const std::string text = atom_text(a);
    if (a.a_type == A_FLOAT && !isfinite(a.a_w.w_float)) {
        // The sign of a NaN counts too, hence signbit: a comparison with 0 is false for any NaN.
        const char *want = isinf(a.a_w.w_float) ? (a.a_w.w_float > 0 ? "inf" : "-inf")
                                                : (signbit(a.a_w.w_float) ? "-nan" : "nan");
        return text == want ? "" : "the host prints " + text + " for a value that is not finite";
    }
    const t_atom back = atom_io::read_atom(text);
    if (back.a_type != a.a_type)
        return "the host's text " + text + " reads back as another atom type";
    if (a.a_type == A_LONG)
        return back.a_w.w_long == a.a_w.w_long ? "" : "the host's text " + text + " reads back differently";
    const double v = a.a_w.w_float;
    // The range test comes first because converting a double beyond the range of float is not
    // defined in C++. 0.5 is exact as a float; 0.1 is not and must come back as the same double.
    const bool float_exact = fabs(v) <= double(std::numeric_limits<float>::max()) && double(float(v)) == v;
    bool same = memcmp(&back.a_w.w_float, &v, sizeof v) == 0;
    // A float may be printed with just enough digits to find it again, so both sides are narrowed
    // before they are compared. Comparing bytes rather than values keeps -0.0 apart from 0.0.
    if (float_exact) {
        const float read = static_cast<float>(back.a_w.w_float);
        const float sent = static_cast<float>(v);
        same = memcmp(&read, &sent, sizeof read) == 0;
    }
    return same ? "" : "the host's text " + text + " reads back differently";
}

std::string check_round_trips(const std::vector<t_atom> &atoms) {
    // The first 64 atoms are enough to meet the odd ones and keep the cost of lists of thousands
    // of atoms down.
    for (size_t i = 0; i < atoms.size() && i < 64; ++i) {
        const std::string fault = check_round_trip(atoms[i]);
        if (!fault.empty())
            return fault;
    }
    return "";
}

// The pattern may hold up to three conversions, each %ld, since all three values are passed as
// long; those the pattern does not use are ignored.
std::string format(const char *pattern, long a, long b = 0, long c = 0) {
    char text[256];
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// ---------------------------------------------------------------- model

bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

// A dimension or loudspeaker number: saturated to 32 bits, NaN as 0,
// anything that is not a number as 0.
long read_int32(const t_atom &a) {
    if (a.a_type == A_LONG) {
        if (a.a_w.w_long > INT32_MAX)
            return INT32_MAX;
        if (a.a_w.w_long < INT32_MIN)
            return INT32_MIN;
        return static_cast<long>(a.a_w.w_long);
    }
    if (a.a_type == A_FLOAT) {
        const double v = a.a_w.w_float;
        if (v != v)
            return 0;
        // The bounds leave room for truncation toward zero: -2147483648.5 still becomes
        // -2147483648, and only from -2147483649 down is the value clamped. Clamping comes before
        // the cast because a cast out of range is not defined.
        if (v >= 2147483648.0)
            return INT32_MAX;
        if (v <= -2147483649.0)
            return INT32_MIN;
        return static_cast<long>(v);
    }
    return 0;
}

// An angle: a finite single-precision value, or false.
bool read_angle(const t_atom &a, float &out) {
    if (a.a_type == A_LONG) {
        out = static_cast<float>(a.a_w.w_long);
        return true;
    }
    if (a.a_type != A_FLOAT)
        return false;
    const double v = a.a_w.w_float;
    // The first test refuses NaN. Values between the largest float and 3.5e38 pass here and are
    // settled by the conversion: 3.4028236e38 becomes infinity and is refused below.
    if (!(v == v) || v > 3.5e38 || v < -3.5e38)
        return false;
    out = static_cast<float>(v);
    return isfinite(out) != 0;
}

// What the host passes to an A_LONG or A_FLOAT method; false when it
// refuses the argument (a symbol) with "bad arguments".
bool host_number(const std::vector<t_atom> &args, double &as_float, t_atom_long &as_long) {
    // Without arguments the method gets 0 in both forms. Only the first atom counts, and an atom
    // that is neither integer nor float is refused.
    as_float = 0.0;
    as_long = 0;
    if (args.empty())
        return true;
    const t_atom &a = args[0];
    if (a.a_type == A_LONG) {
        as_long = a.a_w.w_long;
        as_float = static_cast<double>(a.a_w.w_long);
        return true;
    }
    if (a.a_type == A_FLOAT) {
        const double v = a.a_w.w_float;
        as_float = v;
        // The bounds differ on purpose: 2^63 is a double but one more than the largest 64-bit
        // integer, so it is clamped, while -2^63 fits and is cast. NaN has to be caught first, as
        // it fails both comparisons and would reach the cast.
        if (v != v)
            as_long = 0;
        else if (v >= 9223372036854775808.0)
            as_long = std::numeric_limits<int64_t>::max();
        else if (v < -9223372036854775808.0)
            as_long = std::numeric_limits<int64_t>::min();
        else
            as_long = static_cast<t_atom_long>(v);
        return true;
    }
    return false;
}

using Triplet = std::array<long, 3>;

// NOT_READY: the next "bang" selects triplets. GIVEN: the list came with "ls-triplets". AUTO: an
// earlier "bang" selected the list and it is kept. UNKNOWN: a failed allocation or a missing
// outlet hid what happened.
enum class Triangulation { NOT_READY, GIVEN, AUTO, UNKNOWN };

// What the harness believes about one live object. The check functions update it as they predict
// each answer, so it must see every message in order. A copy shares the object pointer but does
// not own it.
struct Instance {
    t_object *object = nullptr;
    bool pathpoint = false;
    long base_blocks = 0; // host blocks of the instance itself
    bool has_outlet = true; // false when the host could not make the outlet
    // Each triplet of the current list takes one host block, so this is added to base_blocks to
    // predict the blocks in use. One unknown count switches off the sum in check_blocks.
    long nodes = 0;       // triplet nodes; -1 when not known
    // rig_layout
    bool ok = false;
    int dimension = 0;
    int count = 0;
    // Unit vectors in single precision, in the exact bits the object should hold:
    // check_triplet_record compares them for equality. They count only while ok is true; a refused
    // list can leave old values behind.
    float vx[SPEAKER_LIMIT] = {}, vy[SPEAKER_LIMIT] = {}, vz[SPEAKER_LIMIT] = {};
    Triangulation triangulation = Triangulation::NOT_READY;
    bool hull = false; // "ls-triangulation hull" chose the hull
    std::vector<Triplet> given;
    bool have_last = false; // last 3-D answer, for the repeat check
    std::vector<Event> last;
    // pathpointQX: coordinates in list order (point k/3, axis k%3), t
    float coordinate[12] = {};
    float t = 0.0f;
};

constexpr const char *OUT_OF_MEMORY = "rig-layout: Out of memory!";
constexpr const char *TRIANGULATION_REFUSED = "rig-layout: Triangulation has to be greedy or hull!";
// The newline at the end is part of the console text, which is compared exactly.
constexpr const char *NOT_VALID = "rig-layout: Not valid 3-D configuration\n";

// ---------------------------------------------------------------- checks

class Checker {
public:
    // Keeps references to both arguments, so a Checker must not outlive them; the callers make one
    // for each check.
    Checker(Instance &x, const std::vector<Event> &events) : x_(x), events_(events) {}

    // The events must be exactly these error lines from the instance.
    std::string lines(const std::vector<std::string> &expected) const {
        // An empty list of expected lines therefore means silence, outlet messages included, since
        // each event counts.
        if (events_.size() != expected.size())
            return "expected " + list(expected);
        for (size_t i = 0; i < expected.size(); ++i) {
            const Event &e = events_[i];
            if (e.outlet || e.text != expected[i] || e.is_error != 1)
                return "expected " + list(expected);
            if (e.sender != x_.object)
                return "console line from another sender";
        }
        return "";
    }

    // An armed failure may never be reached, because the operation can make fewer allocations.
    // Callers use this to learn whether it struck and then demand the full form of that answer.
    bool has_line(const char *text) const {
        for (const Event &e : events_)
            if (!e.outlet && e.text == text)
                return true;
        return false;
    }

private:
    static std::string list(const std::vector<std::string> &expected) {
        if (expected.empty())
            return "no output";
        std::string s;
        for (const std::string &t : expected)
            s += "[" + t + "] ";
        return s;
    }

    Instance &x_;
    const std::vector<Event> &events_;
};

// The host writes this line under the class name, while the object's own lines begin with
// "rig-layout:" or "rig_layout:"; the texts are matched letter by letter.
std::string doesnt_understand(const Instance &x, const std::string &selector) {
    return std::string(x.pathpoint ? "pathpointQX" : "rig_layout") + ": doesn't understand \"" +
           selector + "\"";
}

std::string bad_arguments(const Instance &x, const std::string &selector) {
    return std::string(x.pathpoint ? "pathpointQX" : "rig_layout") +
           ": bad arguments for message \"" + selector + "\"";
}

// The direction parse: the expected lines, and the model's new state.
std::vector<std::string> parse(Instance &x, const std::vector<t_atom> &args, bool creation) {
    // The old layout goes before anything is checked, so after a refused list the object has no
    // directions and no triplets, and "bang" must answer with the usage lines. The choice of hull
    // or greedy is kept.
    x.ok = false;
    x.have_last = false;
    x.given.clear();
    x.triangulation = Triangulation::NOT_READY;
    x.nodes = 0;
    if (args.empty()) {
        if (creation)
            return {};
        return {"rig-layout: dimension NaN"};
    }
    if (!is_number(args[0]))
        return {"rig-layout: dimension NaN"};
    const long dimension = read_int32(args[0]);
    if (dimension != 2 && dimension != 3) {
        x.dimension = 0;
        return {"rig-layout: Dimension has to be 2 or 3!"};
    }
    // A rest that does not fill a direction is ignored: six atoms in 3-D give (6 - 1) / 2 = 2
    // loudspeakers and the last atom is not read. The limit is tested before the arrays of 55 are
    // filled.
    const long count = static_cast<long>(args.size() - 1) / (dimension - 1);
    if (count > SPEAKER_LIMIT)
        return {format("rig-layout: Too many loudspeakers! %ld given, at most 55", count)};
    size_t at = 1;
    float azimuth[SPEAKER_LIMIT];
    float elevation[SPEAKER_LIMIT];
    for (long i = 0; i < count; ++i) {
        // The first bad atom ends the parse and is named by its loudspeaker, counted from 1, with
        // the azimuth tested before the elevation. In 2-D the second test is cut short, so the
        // index does not move on. Vectors are written only after every angle has passed.
        if (!read_angle(args[at++], azimuth[i]))
            return {format("rig-layout: direction angle #%ld NaN", i + 1)};
        elevation[i] = 0.0f;
        if (dimension == 3 && !read_angle(args[at++], elevation[i]))
            return {format("rig-layout: elevation #%ld NaN", i + 1)};
    }
    for (long i = 0; i < count; ++i) {
        // Single precision and the rounded_ functions are needed here: the direction atoms sent by
        // the object are compared bit for bit with these vectors, so a double or another sine
        // would differ in the last place.
        const float a = azimuth[i] * 0.017453292f;
        const float e = elevation[i] * 0.017453292f;
        x.vx[i] = rounded_cosf(a) * rounded_cosf(e);
        x.vy[i] = rounded_sinf(a) * rounded_cosf(e);
        x.vz[i] = rounded_sinf(e);
    }
    x.ok = true;
    x.dimension = static_cast<int>(dimension);
    x.count = static_cast<int>(count);
    return {};
}

std::string check_header(const Instance &x, const Event &e, size_t record) {
    if (e.selector != "loudspeaker-matrices")
        return "outlet selector " + e.selector;
    if (e.sender != x.object)
        return "outlet message from another sender";
    // The size test stands first because the subtraction is unsigned and would wrap for a shorter
    // message. Four pairs of 10 atoms make 42 atoms, eight triplets of 21 make 170.
    if (e.atoms.size() < 2 || (e.atoms.size() - 2) % record != 0)
        return "loudspeaker-matrices with " + std::to_string(e.atoms.size()) + " atoms";
    if (e.atoms[0].a_type != A_LONG || e.atoms[0].a_w.w_long != x.dimension)
        return "dimension atom " + atom_text(e.atoms[0]);
    if (e.atoms[1].a_type != A_LONG || e.atoms[1].a_w.w_long != x.count)
        return "loudspeaker count atom " + atom_text(e.atoms[1]);
    return "";
}

// Checks one record's numbers (1..count) and floats (finite); fills `numbers`.
std::string check_record(const Instance &x, const t_atom *atoms, int size, size_t floats,
                         long *numbers) {
    for (int k = 0; k < size; ++k) {
        if (atoms[k].a_type != A_LONG)
            return "record number " + atom_text(atoms[k]) + " is not an integer";
        numbers[k] = static_cast<long>(atoms[k].a_w.w_long);
        // Compares the 64-bit atom, not the long made from it, which is narrower on some
        // platforms. Callers use the numbers as indexes into the vectors, so this range must hold
        // first.
        if (atoms[k].a_w.w_long < 1 || atoms[k].a_w.w_long > x.count)
            return "record number " + atom_text(atoms[k]) + " outside 1.." + std::to_string(x.count);
    }
    for (size_t k = 0; k < floats; ++k) {
        const t_atom &a = atoms[size + static_cast<int>(k)];
        if (a.a_type != A_FLOAT || !isfinite(a.a_w.w_float))
            return "record value " + atom_text(a) + " is not a finite float";
    }
    return "";
}

// A pair record is two loudspeaker numbers and eight floats. A ring has no more neighbouring pairs
// than loudspeakers; no pair at all is accepted.
std::string check_pairs(const Instance &x, const Event &e) {
    std::string fault = check_header(x, e, 10);
    if (!fault.empty())
        return fault;
    const size_t records = (e.atoms.size() - 2) / 10;
    if (records > static_cast<size_t>(x.count))
        return "more pairs than loudspeakers";
    for (size_t r = 0; r < records; ++r) {
        long numbers[2] = {0, 0};
        fault = check_record(x, &e.atoms[2 + 10 * r], 2, 8, numbers);
        if (!fault.empty())
            return fault;
        if (numbers[0] == numbers[1])
            return "pair of one loudspeaker";
    }
    return "";
}

// A 3-D record: numbers, finite floats, and the direction atoms equal to
// the unit vectors of the loudspeakers it names.
std::string check_triplet_record(const Instance &x, const t_atom *atoms, Triplet &numbers) {
    long n[3] = {0, 0, 0};
    std::string fault = check_record(x, atoms, 3, 18, n);
    if (!fault.empty())
        return fault;
    for (int k = 0; k < 3; ++k) {
        numbers[static_cast<size_t>(k)] = n[k];
        const long i = n[k] - 1;
        // The 21 atoms are three numbers, nine matrix values and nine direction values. The last
        // nine are grouped by axis: x of the three loudspeakers at 12 to 14, y at 15 to 17, z at
        // 18 to 20. check_record has already made sure that they are floats and the numbers are in
        // range.
        if (atoms[12 + k].a_w.w_float != double(x.vx[i]) ||
            atoms[15 + k].a_w.w_float != double(x.vy[i]) ||
            atoms[18 + k].a_w.w_float != double(x.vz[i]))
            return "direction atoms of loudspeaker " + std::to_string(n[k]) +
                   " differ from its unit vector";
    }
    return "";
}

bool parse_degenerate(const std::string &text, Triplet &numbers) {
    long a = 0, b = 0, c = 0;
    int used = 0;
    // %n is not counted in the result, so 3 is returned even when the words after the numbers
    // differ. In that case `used` stays 0 and the length test refuses the line, as it does when
    // more text follows.
    if (sscanf(text.c_str(), "rig-layout: Loudspeaker triplet %ld %ld %ld is degenerate, left out%n",
               &a, &b, &c, &used) != 3 ||
        static_cast<size_t>(used) != text.size())
        return false;
    numbers = {a, b, c};
    return true;
}

std::string event_senders(const Instance &x, const std::vector<Event> &events) {
    for (const Event &e : events)
        if (e.sender != x.object)
            return "event from another sender";
    return "";
}

// The same direction but for rounding: less than 1e-6 rad apart.
bool same_direction(const Instance &x, long i, long j) {
    const double ax = x.vx[i], ay = x.vy[i], az = x.vz[i];
    const double bx = x.vx[j], by = x.vy[j], bz = x.vz[j];
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    // The squared cross product equals the product of the squared lengths times the squared sine
    // of the angle, so 1e-12 stands for a sine of 1e-6 and the vectors need not have unit length.
    // The positive dot product rules out opposite directions, whose cross product is small too.
    return ax * bx + ay * by + az * bz > 0 &&
           cx * cx + cy * cy + cz * cz <= 1e-12 * (ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz);
}

// For each loudspeaker, whether it stands for its direction: of those that
// point the same way (joined through any of them), the one whose vector
// comes first in (x, y, z) order, the lowest numbered among equal vectors.
std::vector<bool> standing_for_their_direction(const Instance &x) {
    const size_t n = static_cast<size_t>(x.count);
    std::vector<long> order;
    for (long s = 0; s < x.count; ++s)
        order.push_back(s);
    // The sort is stable and starts from ascending numbers, so equal vectors stay in number order
    // and the lowest number comes first.
    std::stable_sort(order.begin(), order.end(), [&x](long a, long b) {
        return std::make_tuple(x.vx[a], x.vy[a], x.vz[a]) < std::make_tuple(x.vx[b], x.vy[b], x.vz[b]);
    });
    std::vector<size_t> first(n);
    for (size_t k = 0; k < n; ++k)
        first[k] = k;
    // Each position takes the lowest position of its neighbours until nothing changes, which
    // carries it along chains: if A is near B and B near C, all three end at A even when A and C
    // are too far apart. Values only go down, so the loop ends.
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
    // Turns positions in the sorted order back into loudspeaker indexes. A loudspeaker stands for
    // its group when its position was not lowered.
    for (size_t k = 0; k < n; ++k)
        out[static_cast<size_t>(order[k])] = first[k] == k;
    return out;
}

// Whether the single-precision inverse of a triplet's direction matrix has
// an entry that is not finite, computed as the matrices are.
bool inverse_not_finite(const Instance &x, const Triplet &t) {
    const long a = t[0] - 1, b = t[1] - 1, c = t[2] - 1;
    // The order of the operations and the float type are part of the result; simplifying the terms
    // could change which tiny triplets overflow.
    const float m1 = x.vy[b] * x.vz[c] - x.vz[b] * x.vy[c];
    const float m2 = x.vx[b] * x.vz[c] - x.vx[c] * x.vz[b];
    const float m3 = x.vx[b] * x.vy[c] - x.vx[c] * x.vy[b];
    const float d = (x.vx[a] * m1 - x.vy[a] * m2) + x.vz[a] * m3;
    // A determinant of 0 gives infinity, and a tiny one overflows when narrowed: 1e-40 has the
    // inverse 1e40, which no float holds. An entry of 0 times infinity is NaN, which counts as not
    // finite as well.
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
        if (!isfinite(e))
            return true;
    return false;
}

// det(v_i, v_j, v_k) in extended precision.
long double det3(const Instance &x, long i, long j, long k) {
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
std::string check_hull(const Instance &x, const std::vector<Triplet> &triplets) {
    // No face towards the listener (all loudspeakers on one great circle,
    // say): nothing is used.
    if (triplets.empty())
        return "";
    // Counts the triplets that name each loudspeaker. Their numbers must already lie in 1 to
    // count, as check_bang_3d has checked for sent and degenerate ones.
    std::vector<int> uses(static_cast<size_t>(x.count), 0);
    for (const Triplet &t : triplets)
        for (long n : t)
            ++uses[static_cast<size_t>(n - 1)];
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
    for (const Triplet &t : triplets) {
        // An edge is filed under its lower and higher number, so the direction in which a triplet
        // runs through it does not matter. Triplets 1 2 3 and 2 3 4 share the edge 2 3, whose
        // entry becomes {2, 3, 1, 4}. Loudspeaker numbers start at 1, so 0 is free to mean no
        // second triplet.
        for (int e = 0; e < 3; ++e) {
            const long u = t[static_cast<size_t>(e)], v = t[static_cast<size_t>((e + 1) % 3)];
            const long w = t[static_cast<size_t>((e + 2) % 3)];
            bool found = false;
            for (std::array<long, 4> &edge : edges) {
                if (edge[0] != std::min(u, v) || edge[1] != std::max(u, v))
                    continue;
                if (edge[3] != 0)
                    return "hull edge shared by three triplets";
                edge[3] = w;
                found = true;
            }
            if (!found)
                edges.push_back({std::min(u, v), std::max(u, v), w, 0});
        }
    }
    bool closed = true;
    for (const std::array<long, 4> &edge : edges) {
        // An edge with one triplet is a border: the hull is open there, as in a dome without
        // loudspeakers below, and the sphere need not be filled.
        if (edge[3] == 0) {
            closed = false;
            continue;
        }
        const long double first = det3(x, edge[0] - 1, edge[1] - 1, edge[2] - 1);
        const long double second = det3(x, edge[0] - 1, edge[1] - 1, edge[3] - 1);
        // Too thin to tell in extended precision: not judged.
        if (fabsl(first) < 1e-12L || fabsl(second) < 1e-12L)
            continue;
        // Both determinants take the edge in the same order, so neighbours that do not overlap
        // have opposite signs.
        if ((first > 0) == (second > 0))
            return "hull triplets on one side of their shared edge";
    }
    double total = 0.0;
    for (const Triplet &t : triplets) {
        double v[3][3];
        for (int k = 0; k < 3; ++k) {
            const long i = t[static_cast<size_t>(k)] - 1;
            // The stored vectors are rounded to float and not quite of length 1. Normalising them
            // in double keeps the sum below within its tolerance.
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
        // Solid angle of a triangle on the unit sphere: the tangent of half the angle is |triple|
        // / denominator. For three axes at right angles both are 1, so atan2 gives pi / 4 and the
        // angle is pi / 2, an eighth of the sphere. atan2 also handles a denominator of 0 or
        // below, for large triangles.
        total += 2.0 * fabs(atan2(fabs(triple), denominator));
    }
    const double sphere = 4.0 * 3.14159265358979323846;
    // Faces that overlap would push the sum over the sphere. The small tolerance allows for
    // rounding in the sum; eight octants, for instance, should add up to just 4 pi.
    if (total > sphere * (1.0 + 1e-9))
        return "hull triplets cover more than the sphere";
    if (closed && !triplets.empty() && total < sphere * (1.0 - 1e-9))
        return "closed hull covers less than the sphere";
    return "";
}

// "bang" on a 3-D array: degenerate lines, then the message or NOT_VALID.
std::string check_bang_3d(Instance &x, const std::vector<Event> &events, bool oom_armed) {
    std::string fault = event_senders(x, events);
    if (!fault.empty())
        return fault;
    // The failure is believed only if it was armed for this message; otherwise the line is
    // unexpected output.
    const bool oom = oom_armed && Checker(x, events).has_line(OUT_OF_MEMORY);
    std::vector<Triplet> degenerate;
    std::vector<Triplet> records;
    size_t i = 0;
    // Takes the leading lines on degenerate triplets; i then points at the one event that must
    // close the answer. Anything left behind that event is refused further down.
    for (; i < events.size() && !events[i].outlet; ++i) {
        Triplet t;
        if (parse_degenerate(events[i].text, t)) {
            for (long n : t)
                if (n < 1 || n > x.count)
                    return "degenerate triplet names loudspeaker " + std::to_string(n);
            degenerate.push_back(t);
        } else {
            break;
        }
    }
    bool sent = false;
    if (oom) {
        // A failed selection or a failed message buffer: the failure line
        // ends the answer.
        if (i >= events.size() || events[i].outlet || events[i].text != OUT_OF_MEMORY)
            return "out-of-memory answer of unexpected form";
        ++i;
    } else if (i < events.size() && events[i].outlet) {
        const Event &e = events[i++];
        fault = check_header(x, e, 21);
        if (!fault.empty())
            return fault;
        const size_t count = (e.atoms.size() - 2) / 21;
        // With no usable triplet the answer has to be the not-valid line, not an empty message.
        if (count == 0)
            return "loudspeaker-matrices without a triplet";
        for (size_t r = 0; r < count; ++r) {
            Triplet t;
            fault = check_triplet_record(x, &e.atoms[2 + 21 * r], t);
            if (!fault.empty())
                return fault;
            records.push_back(t);
        }
        sent = true;
    } else if (i < events.size() && events[i].text == NOT_VALID && events[i].is_error == 1) {
        ++i;
    } else if (!x.has_outlet && i == events.size()) {
        // Sent to no outlet: what was sent cannot be seen.
        x.triangulation = x.triangulation == Triangulation::GIVEN ? x.triangulation : Triangulation::UNKNOWN;
        // A list from "ls-triplets" is known however the answer went. A selection made by this
        // "bang" cannot be counted without seeing it, so its blocks are unknown.
        x.nodes = x.triangulation == Triangulation::GIVEN ? x.nodes : -1;
        return "";
    } else {
        return "3-D bang answered without a message or the not-valid line";
    }
    if (i != events.size())
        return "unexpected output after the 3-D answer";
    if (oom) {
        x.have_last = false;
        if (x.triangulation != Triangulation::GIVEN) {
            // A failed selection (nothing current, the next "bang" selects
            // again) or a failed buffer (the list stays): which is unseen.
            x.triangulation = Triangulation::UNKNOWN;
            x.nodes = -1;
        }
        return "";
    }

    if (x.triangulation == Triangulation::GIVEN) {
        // Every given triplet is either sent or reported, in list order.
        size_t d = 0, r = 0;
        for (const Triplet &t : x.given) {
            // Walks both lists along the given one. With 1 1 2 and 1 2 3 given and the first
            // reported as degenerate, the first step advances d and the second r. Repeats in the
            // given list must show up as often as they were given.
            if (r < records.size() && records[r] == t)
                ++r;
            else if (d < degenerate.size() && degenerate[d] == t)
                ++d;
            else
                return "given triplet " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                       std::to_string(t[2]) + " neither sent nor reported in order";
        }
        if (d != degenerate.size() || r != records.size())
            return "triplets sent or reported that were not given";
    } else {
        for (size_t r = 0; r < records.size(); ++r) {
            const Triplet &t = records[r];
            // Strict comparisons, within a triplet and between neighbours in the list, so a
            // loudspeaker named twice or a triplet sent twice is caught as well.
            if (!(t[0] < t[1] && t[1] < t[2]))
                return "chosen triplet not in ascending loudspeaker order";
            if (r > 0 && !(records[r - 1] < t))
                return "chosen triplets not in ascending order";
        }
        if (!degenerate.empty() && x.triangulation == Triangulation::NOT_READY) {
            // The hull admits a triplet too small for a single-precision
            // inverse (loudspeakers a denormal apart), the greedy one none.
            if (!x.hull)
                return "a chosen triplet reported degenerate";
            for (const Triplet &t : degenerate)
                if (!inverse_not_finite(x, t))
                    return "a hull triplet with a finite inverse reported degenerate";
        }
        if (x.triangulation == Triangulation::NOT_READY && x.hull) {
            // Degenerate triplets are faces of the hull although they are not sent. Without them
            // their edges would look like borders and their loudspeakers would seem left out.
            std::vector<Triplet> all = records;
            all.insert(all.end(), degenerate.begin(), degenerate.end());
            std::sort(all.begin(), all.end());
            fault = check_hull(x, all);
            if (!fault.empty())
                return fault;
        }
        if (x.triangulation == Triangulation::NOT_READY) {
            x.triangulation = Triangulation::AUTO;
            // Reported triplets stay in the object's list like the sent ones, so both count as
            // blocks.
            x.nodes = static_cast<long>(records.size() + degenerate.size());
        } else if (x.triangulation == Triangulation::UNKNOWN) {
            // The list is whatever the failed selection left (maybe none).
            x.triangulation = Triangulation::AUTO;
            x.nodes = static_cast<long>(records.size() + degenerate.size());
            if (!sent && degenerate.empty())
                x.nodes = -1; // an empty list, or a selection still to run
            // Without a message it is still open which of the two cases occurred, so the state
            // stays unknown and this answer is not kept for comparison.
            if (!sent)
                x.triangulation = Triangulation::UNKNOWN;
        }
    }
    // The triangulation is current: the next "bang" answers the same.
    if (x.have_last) {
        // The sizes are compared first, and `same` guards each later index. The atom values are
        // compared as raw words, so a change in the sign of a zero shows too. Selectors need no
        // comparison, as check_header has passed both.
        bool same = x.last.size() == events.size();
        for (size_t k = 0; same && k < events.size(); ++k) {
            const Event &a = x.last[k];
            const Event &b = events[k];
            same = a.outlet == b.outlet && a.text == b.text && a.atoms.size() == b.atoms.size();
            for (size_t m = 0; same && m < a.atoms.size(); ++m)
                same = a.atoms[m].a_type == b.atoms[m].a_type &&
                       memcmp(&a.atoms[m].a_w, &b.atoms[m].a_w, sizeof(t_word)) == 0;
        }
        if (!same)
            return "a repeated 3-D bang answered differently";
    }
    if (x.triangulation != Triangulation::UNKNOWN) {
        x.have_last = true;
        x.last = events;
    }
    return "";
}

std::string check_rig_send(Instance &x, const std::string &selector, const std::vector<t_atom> &args,
                           const std::vector<Event> &events, bool oom_armed) {
    Checker check(x, events);
    // The model is brought up to date by the same call that predicts the lines, after the object
    // has already answered.
    if (selector == "ls-directions")
        return check.lines(parse(x, args, false));
    if (selector == "enabletrace") {
        double f;
        t_atom_long l;
        if (!host_number(args, f, l))
            return check.lines({bad_arguments(x, selector)});
        return check.lines({});
    }
    if (selector == "ls-triplets") {
        // The tests follow the order in which the object refuses: no layout, 2-D, incomplete
        // triplet, too many, number out of range. Since just one line is expected, swapping two of
        // them changes the prediction for lists with several errors.
        if (!x.ok)
            return check.lines({"rig_layout: Define loudspeaker directions first!"});
        if (x.dimension == 2)
            return check.lines({"rig_layout: Can't specify loudspeaker triplets in 2-D setup!"});
        if (args.size() % 3 != 0)
            return check.lines({"rig_layout: Loudspeaker triplets need three numbers each!"});
        if (static_cast<long>(args.size() / 3) > TRIPLET_LIMIT)
            return check.lines({format("rig_layout: Too many loudspeaker triplets! %ld given, at most 1560",
                                       static_cast<long>(args.size() / 3))});
        // Collected apart from x.given, so a list refused at any number leaves the previous
        // triplets in force.
        std::vector<Triplet> given;
        for (size_t i = 0; i < args.size(); i += 3) {
            Triplet t;
            for (size_t k = 0; k < 3; ++k) {
                // Floats are truncated, so 2.9 names loudspeaker 2; a symbol reads as 0 and is
                // refused as out of range.
                t[k] = read_int32(args[i + k]);
                if (t[k] < 1 || t[k] > x.count)
                    return check.lines({format("rig_layout: Loudspeaker number %ld out of range (1 to %ld)!",
                                               t[k], x.count)});
            }
            given.push_back(t);
        }
        if (oom_armed && check.has_line(OUT_OF_MEMORY))
            return check.lines({OUT_OF_MEMORY}); // the old list stays
        // An empty list is accepted too and counts as given: the next "bang" then has nothing to
        // send and must answer with the not-valid line instead of selecting triplets.
        x.given = given;
        x.triangulation = Triangulation::GIVEN;
        x.nodes = static_cast<long>(given.size());
        x.have_last = false;
        return check.lines({});
    }
    if (selector == "ls-triangulation") {
        // Symbols are interned by gensym, so equal names have one pointer and comparing pointers
        // is enough. Exactly one argument is allowed.
        const bool valid = args.size() == 1 && args[0].a_type == A_SYM &&
                           (args[0].a_w.w_sym == gensym("greedy") || args[0].a_w.w_sym == gensym("hull"));
        if (!valid)
            return check.lines({TRIANGULATION_REFUSED});
        // Kept even when there is no valid layout, and parse() does not touch it, so the choice
        // holds for later layouts.
        x.hull = args[0].a_w.w_sym == gensym("hull");
        if (x.ok) {
            // The triangulation is dropped; the next "bang" makes one.
            x.triangulation = Triangulation::NOT_READY;
            x.given.clear();
            x.have_last = false;
            x.nodes = 0;
        }
        return check.lines({});
    }
    if (selector == "bang") {
        if (!x.ok)
            return check.lines({"rig-layout: Error in loudspeaker direction data",
                                "dimension azimuth1 [elevation1] azimuth2 [elevation2]...",
                                "dimension == 2 for horizontal ls arrays",
                                "dimension == 3 for 3-D ls arrays (speakers also upward and/or downward "});
        // Two loudspeakers are the least in 2-D and three in 3-D. An empty but valid list, such as
        // a lone dimension, ends here too.
        if (x.count < x.dimension)
            return check.lines({"rig-layout: Too few loudspeakers!"});
        if (x.dimension == 2) {
            if (oom_armed && check.has_line(OUT_OF_MEMORY))
                return check.lines({OUT_OF_MEMORY});
            if (!x.has_outlet)
                return check.lines({});
            if (events.size() != 1 || !events[0].outlet)
                return "2-D bang must send exactly one message";
            return check_pairs(x, events[0]);
        }
        return check_bang_3d(x, events, oom_armed);
    }
    return check.lines({doesnt_understand(x, selector)});
}

// The point of the curve at t, computed as the object is specified to.
void bezier(const Instance &x, float out[3]) {
    // The difference is rounded to single precision before it is widened; taking it in double
    // would give another point for most t.
    const float u = 1.0f - x.t;
    const double ud = u;
    const double td = x.t;
    for (int axis = 0; axis < 3; ++axis) {
        const double p0 = x.coordinate[axis], p1 = x.coordinate[3 + axis];
        const double p2 = x.coordinate[6 + axis], p3 = x.coordinate[9 + axis];
        // Powers of floats as a correctly rounded pow gives them.
        double s = ((ud * ud) * ud) * p0;
        // The cubic Bezier weights, for t = 0.5 being 0.125, 0.375, 0.375 and 0.125. The factor 3
        // is applied last in this term but before the coordinate in the next one. That grouping
        // decides the last bits, and check_path_send wants equal results, so the terms must not be
        // made alike.
        s = s + 3.0 * ((td * (ud * ud)) * p1);
        s = s + (3.0 * ((td * td) * ud)) * p2;
        s = s + ((td * td) * td) * p3;
        out[axis] = static_cast<float>(s);
    }
}

std::string check_path_send(Instance &x, const std::string &selector, const std::vector<t_atom> &args,
                            const std::vector<Event> &events) {
    Checker check(x, events);
    if (selector == "list") {
        // Atoms after the twelfth are ignored, and coordinates without a number keep their value:
        // "list 7 8" moves two coordinates, and "list 1 2 3 x 5" leaves the fourth as it was.
        for (size_t k = 0; k < args.size() && k < 12; ++k) {
            if (args[k].a_type == A_FLOAT)
                x.coordinate[k] = static_cast<float>(args[k].a_w.w_float);
            else if (args[k].a_type == A_LONG)
                x.coordinate[k] = static_cast<float>(args[k].a_w.w_long);
        }
        return check.lines({});
    }
    if (selector == "bang")
        return check.lines({});
    if (selector == "int" || selector == "float") {
        double f;
        t_atom_long l;
        if (!host_number(args, f, l))
            return check.lines({bad_arguments(x, selector)});
        // An "int" message with a float goes through the integer first, so 2.7 sets t to 2. The
        // value is stored even when there is no outlet to send the point to.
        x.t = selector == "int" ? static_cast<float>(l) : static_cast<float>(f);
        if (!x.has_outlet)
            return check.lines({});
        if (events.size() != 1 || !events[0].outlet)
            return "\"" + selector + "\" must send exactly one list";
        const Event &e = events[0];
        if (e.selector != "list" || e.atoms.size() != 3 || e.sender != x.object)
            return "point message of wrong form";
        float expected[3];
        bezier(x, expected);
        for (int k = 0; k < 3; ++k) {
            const t_atom &a = e.atoms[static_cast<size_t>(k)];
            if (a.a_type != A_FLOAT)
                return "point coordinate is not a float";
            const double want = expected[k];
            // Infinite or NaN coordinates can make the expected point NaN, which is unequal even
            // to itself and so needs a test of its own.
            const bool both_nan = want != want && a.a_w.w_float != a.a_w.w_float;
            if (!both_nan && a.a_w.w_float != want)
                return "point coordinate " + atom_text(a) + ", expected " + atom_text(float_atom(want));
        }
        return "";
    }
    return check.lines({doesnt_understand(x, selector)});
}

// ---------------------------------------------------------------- driver

class Run {
public:
    Run(std::string *transcript) : transcript_(transcript) {
        standin_fail_allocation(0);
        g_events = &events_;
        baseline_ = standin_live_blocks();
    }
    // Releases the instances that remain when execute() stopped at a broken promise, so that the
    // next program starts with a clean host. The listener pointer is cleared last, while events_
    // still exists.
    ~Run() {
        for (Instance &x : instances_)
            standin_free(x.object);
        standin_fail_allocation(0);
        g_events = nullptr;
    }

    std::string execute(Reader &in) {
        // Both limits matter: the input bounds short programs, and the step limit bounds the time
        // a long input can take.
        for (int step = 0; step < MAX_OPS && !in.done(); ++step) {
            const uint8_t op = in.byte() % 8;
            std::string fault;
            if (op == OP_NEW) {
                // Two statements: the class byte comes before the arguments
                // whatever order a compiler gives to function arguments.
                const bool pathpoint = (in.byte() & 1) != 0;
                fault = create(pathpoint, read_args(in));
            }
            else if (op == OP_FREE)
                fault = destroy(in.byte());
            else if (op == OP_FAIL)
                arm(in);
            else
                fault = send(in);
            // Arming a failure runs nothing and leaves events_ as it was, so printing it here
            // would repeat the output of the operation before.
            if (transcript_ && op != OP_FAIL)
                *transcript_ += events_text(events_);
            if (!fault.empty())
                return fault;
        }
        // The instances left over are destroyed through destroy(), so each release is checked too.
        // After that the block count must be back where the constructor found it.
        while (!instances_.empty()) {
            const std::string fault = destroy(0);
            if (!fault.empty())
                return fault;
        }
        if (standin_live_blocks() != baseline_)
            return failure("host blocks left after every instance was destroyed: " +
                           std::to_string(standin_live_blocks() - baseline_));
        return "";
    }

private:
    void note(const std::string &line) {
        if (transcript_)
            *transcript_ += line + "\n";
    }

    std::string failure(const std::string &what) {
        return what + "\n  after: " + last_ + "\n" + events_text(events_);
    }

    void arm(Reader &in) {
        const uint8_t v = in.byte();
        // Small numbers are favoured, since few allocations happen outside the triplet lists: 30
        // gives 30 % 24 + 1 = 7. From 200 up two more bytes choose a number from 1 to 2048, deep
        // enough to fail inside a long list.
        fail_at_ = v < 200 ? v % 24 + 1 : 1 + in.u16() % 2048;
        note("fail-allocation " + std::to_string(fail_at_));
    }

    // Makes the armed allocation failure apply to this operation alone.
    bool begin() {
        events_.clear();
        const bool armed = fail_at_ > 0;
        if (armed)
            standin_fail_allocation(fail_at_);
        fail_at_ = 0;
        return armed;
    }

    std::string check_blocks() {
        // With 10 blocks at the start, an instance of 2 blocks and 8 triplets must make 20. If any
        // instance has an unknown triplet count the sum cannot be predicted and the check is
        // skipped.
        long expected = baseline_;
        for (const Instance &x : instances_) {
            if (x.nodes < 0)
                return "";
            expected += x.base_blocks + x.nodes;
        }
        const long live = standin_live_blocks();
        if (live != expected)
            return failure("live host blocks " + std::to_string(live) + ", expected " +
                           std::to_string(expected));
        return "";
    }

    std::string create(bool pathpoint, std::vector<t_atom> args) {
        if (instances_.size() >= MAX_INSTANCES)
            return "";
        const char *name = pathpoint ? "pathpointQX" : "rig_layout";
        last_ = std::string("new ") + name + " " + atoms_text(args);
        note(last_);
        const bool armed = begin();
        const long before = standin_live_blocks();
        t_object *object = standin_new(name, static_cast<long>(args.size()), args.data());
        standin_fail_allocation(0);
        // A null object is allowed only with an armed failure, and then nothing may remain
        // allocated and nothing but the out-of-memory line may be written.
        if (!object) {
            if (!armed)
                return failure("creation failed without an allocation failure");
            if (standin_live_blocks() != before)
                return failure("failed creation left host blocks");
            for (const Event &e : events_)
                if (e.outlet || (e.text != OUT_OF_MEMORY))
                    return failure("failed creation wrote more than the out-of-memory line");
            return "";
        }
        Instance x;
        x.object = object;
        x.pathpoint = pathpoint;
        // Measured rather than assumed. Creation selects no triplets even when it is given
        // directions, so what was allocated belongs to the instance itself.
        x.base_blocks = standin_live_blocks() - before;
        // One block is the object and another its outlet. With fewer than two the outlet was the
        // allocation that failed, and the model then expects no messages from this instance.
        x.has_outlet = x.base_blocks >= 2;
        if (!x.has_outlet && !armed)
            return failure("instance made without its outlet");
        std::string fault;
        if (pathpoint) {
            fault = Checker(x, events_).lines({});
        } else {
            std::vector<std::string> expected = parse(x, args, true);
            // The failure comes while the object is being built, before its arguments are parsed,
            // so its line goes in front of those parse() predicts.
            if (armed && Checker(x, events_).has_line(OUT_OF_MEMORY))
                expected.insert(expected.begin(), OUT_OF_MEMORY);
            fault = Checker(x, events_).lines(expected);
        }
        // Added before the result is judged, so that the destructor frees the object even when
        // this check ends the program.
        instances_.push_back(x);
        if (!fault.empty())
            return failure(fault);
        return check_blocks();
    }

    std::string destroy(uint8_t which) {
        if (instances_.empty())
            return "";
        const size_t i = which % instances_.size();
        // A copy, because the entry is erased before its numbers are used.
        const Instance x = instances_[i];
        last_ = "free #" + std::to_string(i);
        note(last_);
        // An armed failure is passed on here as well, but the result is not needed: destruction
        // has to be silent and complete either way.
        begin();
        const long before = standin_live_blocks();
        standin_free(x.object);
        standin_fail_allocation(0);
        instances_.erase(instances_.begin() + static_cast<long>(i));
        if (!events_.empty())
            return failure("destruction wrote output");
        if (x.nodes >= 0 && standin_live_blocks() != before - x.base_blocks - x.nodes)
            return failure("destruction released " + std::to_string(before - standin_live_blocks()) +
                           " blocks, expected " + std::to_string(x.base_blocks + x.nodes));
        return check_blocks();
    }

    std::string send(Reader &in) {
        const uint8_t which = in.byte();
        if (instances_.empty()) {
            // A program may begin with a message, so a rig_layout without arguments is made for
            // it. An armed failure is spent on that creation, and if it leaves no instance the
            // message is dropped.
            const std::string fault = create(false, {});
            if (!fault.empty() || instances_.empty())
                return fault;
        }
        const size_t i = which % instances_.size();
        // Taken after the possible create() above, which adds to the vector and could move its
        // elements.
        Instance &x = instances_[i];
        const uint8_t s = in.byte();
        // The lower half of the byte range picks a selector the class is meant to be sent, the
        // upper half any entry of the full table, including those of the other class.
        const char *selector = s < 0x80 ? (x.pathpoint ? NATIVE_PATH : NATIVE_RIG)[s % 4]
                                        : ALL_SELECTORS[(s - 0x80) % ALL_SELECTOR_COUNT];
        std::vector<t_atom> args;
        if (strcmp(selector, "ls-triangulation") == 0) {
            // Mostly one of the two methods, else any arguments.
            const uint8_t choice = in.byte();
            // Three quarters of the values name a method, odd ones "hull" and even ones "greedy",
            // and no argument bytes follow. encode_script writes 0, 1 or 0xFF to match.
            if (choice < 0xC0)
                args.push_back(symbol_atom(choice & 1 ? "hull" : "greedy"));
            else
                args = read_args(in);
        } else {
            args = read_args(in);
        }
        last_ = "#" + std::to_string(i) + " " + selector + " " + atoms_text(args);
        note(last_);
        const bool armed = begin();
        // Runs before the model is updated: the check functions below compare recorded events with
        // a prediction made from the state before the message.
        standin_send(x.object, gensym(selector), static_cast<long>(args.size()), args.data());
        standin_fail_allocation(0);
        std::string fault = x.pathpoint ? check_path_send(x, selector, args, events_)
                                        : check_rig_send(x, selector, args, events_, armed);
        if (fault.empty())
            fault = check_round_trips(args);
        for (size_t e = 0; fault.empty() && e < events_.size(); ++e)
            fault = check_round_trips(events_[e].atoms);
        if (!fault.empty())
            return failure(fault);
        return check_blocks();
    }

    std::string *transcript_;
    std::vector<Event> events_;
    std::vector<Instance> instances_;
    long baseline_ = 0;
    // Which allocation of the next operation is to fail, counted from 1; 0 when nothing is armed.
    long fail_at_ = 0;
    std::string last_;
};

// ---------------------------------------------------------------- encoding

void put16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put64(std::vector<uint8_t> &out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_atom(std::vector<uint8_t> &out, const t_atom &a) {
    if (a.a_type == A_LONG) {
        // Numbers are written in the raw kinds, which keep all 64 bits; the ranged kinds could not
        // hold every value a script may contain.
        out.push_back(ATOM_RAW_INT);
        put64(out, static_cast<uint64_t>(a.a_w.w_long));
    } else if (a.a_type == A_FLOAT) {
        uint64_t bits;
        memcpy(&bits, &a.a_w.w_float, sizeof bits);
        out.push_back(ATOM_RAW_FLOAT);
        put64(out, bits);
    } else {
        // A symbol that is not in SYMBOLS, and any atom of another type, is written as entry 0,
        // "x". This is why encode_script gives "greedy" and "hull" a byte of their own.
        uint8_t index = 0;
        for (int i = 0; i < SYMBOL_COUNT; ++i)
            if (a.a_type == A_SYM && strcmp(a.a_w.w_sym->s_name, SYMBOLS[i]) == 0)
                index = static_cast<uint8_t>(i);
        out.push_back(ATOM_SYMBOL);
        out.push_back(index);
    }
}

void put_args(std::vector<uint8_t> &out, const std::vector<t_atom> &args) {
    // read_args takes the long count modulo 1024, so 1024 would come back as 0; the rest of a
    // longer list is cut off.
    const size_t count = args.size() < 1023 ? args.size() : 1023;
    if (count < 16) {
        out.push_back(ARGS_SHORT);
        out.push_back(static_cast<uint8_t>(count));
    } else {
        out.push_back(ARGS_LONG);
        put16(out, static_cast<unsigned>(count));
    }
    for (size_t i = 0; i < count; ++i)
        put_atom(out, args[i]);
}

std::vector<t_atom> read_words(const std::vector<std::string> &w, size_t from) {
    std::vector<t_atom> out;
    for (size_t i = from; i < w.size(); ++i) {
        out.push_back(atom_io::read_atom(w[i]));
    }
    return out;
}

} // namespace

std::string run_program(const uint8_t *data, size_t size, std::string *transcript) {
    standin_set_listener(on_outlet, on_console, nullptr);
    Reader in(data, size);
    Run run(transcript);
    return run.execute(in);
}

// Writes exactly the bytes that execute(), create() and send() read, in their order: the creation
// with its class byte and arguments, then one send for each line. A change to either side needs
// the same change on the other.
std::vector<uint8_t> encode_script(bool pathpoint, const std::string &creation,
                                   const std::vector<std::string> &lines) {
    std::vector<uint8_t> out;
    out.push_back(OP_NEW);
    out.push_back(pathpoint ? 1 : 0);
    put_args(out, read_words(atom_io::split_words(creation), 0));
    for (const std::string &line : lines) {
        const std::vector<std::string> w = atom_io::split_words(line);
        // Skips blank lines and comments, including the header line that encode_script_text leaves
        // in the list.
        if (w.empty() || w[0][0] == '#')
            continue;
        const t_atom first = atom_io::read_atom(w[0]);
        std::string selector;
        std::vector<t_atom> args;
        if (first.a_type == A_SYM) {
            selector = w[0];
            args = read_words(w, 1);
        } else {
            args = read_words(w, 0);
            // A line without a selector is named the way the host names bare numbers: "0" is an
            // int, "0.5" a float and "1 2" a list.
            selector = args.size() > 1 ? "list" : first.a_type == A_LONG ? "int" : "float";
        }
        int index = 10; // "foo": a selector outside the table
        for (int i = 0; i < ALL_SELECTOR_COUNT; ++i)
            if (selector == ALL_SELECTORS[i])
                index = i;
        out.push_back(OP_SEND);
        // The instance byte: a script has a single instance, number 0.
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(0x80 + index));
        if (selector == "ls-triangulation") {
            const bool method = args.size() == 1 && args[0].a_type == A_SYM &&
                                (w[1] == "greedy" || w[1] == "hull");
            // 0xFF lies in the range where send() reads ordinary arguments, which put_args then
            // writes. For a named method nothing may follow, hence the `continue`.
            out.push_back(method ? (w[1] == "hull" ? 1 : 0) : 0xFF);
            if (method)
                continue;
        }
        put_args(out, args);
    }
    return out;
}

std::vector<uint8_t> encode_script_text(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison admits start == size, so text after the last newline is taken as a line even
    // when it is empty; encode_script skips such a line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const std::string header = "# hostrun: ";
    if (!lines.empty() && lines[0].compare(0, header.size(), header) == 0) {
        const std::vector<std::string> w = atom_io::split_words(lines[0].substr(header.size()));
        // The runner's options come before the class; those that take a
        // value take the next word with them.
        size_t at = 0;
        // An option at the end that lacks its value moves `at` past the last word, so the code
        // below must compare `at` with the size before it uses it.
        while (at < w.size() && w[at].compare(0, 1, "-") == 0)
            at += w[at] == "--report" ? 1 : 2;
        std::string creation;
        for (size_t i = at + 1; i < w.size(); ++i)
            creation += w[i] + " ";
        // Any class other than pathpointQX is encoded as rig_layout.
        return encode_script(at < w.size() && w[at] == "pathpointQX", creation, lines);
    }
    // Without a header the selectors decide: a script with "ls-" somewhere in it is for
    // rig_layout, any other for pathpointQX, created without arguments.
    return encode_script(text.find("ls-") == std::string::npos, "", lines);
}

std::vector<std::vector<uint8_t>> builtin_seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    auto rig = [&](const std::string &creation, const std::vector<std::string> &lines) {
        seeds.push_back(encode_script(false, creation, lines));
    };
    rig("", {"ls-directions 2 30 -30 110 -110", "bang", "bang"});
    rig("2 0 0 90 180 270", {"bang", "ls-triplets 1 2 3", "enabletrace 5", "bang"});
    rig("", {"ls-directions 3 0 0 90 0 90 45", "ls-triplets 1 2 3", "bang", "ls-triplets 3 1 2", "bang",
             "ls-triplets 2 1 3", "bang"});
    // The six axis directions, which enclose the listener, asked twice to test that the answer
    // repeats; then two loudspeakers, too few for 3-D.
    rig("3 0 0 90 0 180 0 -90 0 0 90 0 -90", {"bang", "bang", "ls-directions 3 0 0 90 0", "bang"});
    rig("3 0 90 0 -19.47 120 -19.47 -120 -19.47", {"bang", "ls-triplets 1 1 2 1 2 3", "bang"});
    rig("3 0 0 90 0 45 60 45 20", {"bang"});
    rig("3 -45 -30 45 -30 45 30 -45 30", {"bang", "ls-triplets", "bang", "ls-triplets 1 2", "ls-triplets 0 1 2"});
    rig("3 0 0 72 0 144 0 216 0", {"bang", "ls-triplets 1 2 3", "bang"});
    // 1.99 truncates to dimension 1 and is refused, so the first messages meet an object without a
    // layout. Later 2.9 counts as 2 and gives a valid pair, and the angles 170 and 170.01 try both
    // sides of a limit.
    rig("1.99 0 90", {"bang", "ls-triplets 1 2 3", "ls-directions x 1 2", "ls-directions 2 30 x",
                      "ls-directions 3 0 0 30 x", "ls-directions", "ls-directions 2.9 0 170", "bang",
                      "ls-directions 2 0 170.01", "bang"});
    rig("2 180 -180 90", {"bang", "ls-directions 2 -0.05 0 90 180 270", "bang", "ls-directions 2 10 10 10",
                          "bang", "foo", "int 3", "list 1 2"});
    // A 22-loudspeaker dome and a full 55-loudspeaker ring.
    std::string dome = "3";
    for (int i = 0; i < 12; ++i)
        dome += " " + std::to_string(i * 30 - 180) + " 0";
    for (int i = 0; i < 8; ++i)
        dome += " " + std::to_string(i * 45 - 180) + " 40";
    dome += " 0 90 0 -60";
    rig(dome, {"bang", "bang"});
    rig(dome, {"ls-triangulation hull", "bang", "bang", "ls-triangulation greedy", "bang", "ls-triangulation x",
               "ls-triangulation", "ls-triplets 1 2 3", "ls-triangulation hull", "bang"});
    // Two hard cases for the hull: three loudspeakers on one great circle, then the six axis
    // directions with the front and the top given twice. Of the equal loudspeakers 1 and 3, and 6
    // and 8, the hull must use 1 and 6.
    rig("3 -45 -30 45 -30 45 30 -45 30", {"ls-triangulation hull", "bang", "ls-directions 3 90 0 -90 0 0 90", "bang",
                                          "ls-directions 3 0 0 90 0 0 0 180 0 -90 0 0 90 0 -90 0 90", "bang"});
    std::string ring = "2";
    for (int i = 0; i < 55; ++i)
        ring += " " + std::to_string(i * 360.0 / 55);
    rig(ring, {"bang", "ls-directions" + ring.substr(1) + " 1", "bang"});
    // Covers bare numbers, t outside 0 to 1, short and mixed lists, a symbol where a number is due
    // and selectors this class does not have.
    seeds.push_back(encode_script(true, "1 2 3",
                                  {"float 0.3", "list 1 2 3 4 5 6 7 8 9 10 11 12", "0", "1", "0.5", "2", "-1",
                                   "list 7 8", "list 1 2 3 x 5", "int 2.7", "float x", "bang", "assist",
                                   "dblclick", "ls-directions 2 0 90"}));
    return seeds;
}

} // namespace fuzz
