// Reading a "loudspeaker-matrices" message back into regions, and its
// figures on the test directions.
//
// The figures need, for each of 20000 test directions, the regions that
// cover it. The test directions are sorted once into cells of about 11
// degrees, the cells into groups; a region whose gain row rules out a
// whole group or cell (the row's largest value over it is below the cover
// tolerance) is not tested for any direction there, so a direction meets
// the few regions around it instead of all of them. The bound holds for
// any rows, also ones that are no inverse of their directions: every
// figure equals the one that testing every region would give.
//
// The directions of a cell meet their regions two at a time, side by side
// (as do regions against a group): each lane computes what the one-at-a-
// time code would, operation for operation. Once every candidate region of
// a cell has an r_E floor above the smallest r_E so far, the cell only
// counts coverage and overlap, with the rows that a bound leaves open.
#include "matrices_analysis.h"

#include <math.h>

namespace matrices_analysis {

namespace {

constexpr double PI = 3.14159265358979323846;

// --- angles without the platform's functions --------------------------------
//
// The directions of the texts are angles of the figures: they must come out
// the same on every platform, so they take no library arc tangent.

// atan t for t in [0, 1]: above tan(pi/8), atan t = pi/4 + atan((t-1)/(t+1));
// then halved once, atan t = 2 atan(t / (1 + sqrt(1 + t^2))), to |u| < 0.2,
// where the series u - u^3/3 + ... to u^25 leaves less than 1e-20.
double atan_unit(double t) {
    constexpr double TAN_EIGHTH_PI = 0.41421356237309503;
    double base = 0.0;
    if (t > TAN_EIGHTH_PI) {
        base = PI / 4.0;
        t = (t - 1.0) / (t + 1.0);
    }
    const double u = t / (1.0 + sqrt(1.0 + t * t));
    const double u2 = u * u;
    double sum = 1.0 / 25.0;
    for (int k = 11; k >= 0; --k) sum = sum * u2 + (k % 2 == 0 ? 1.0 : -1.0) / (2.0 * k + 1.0);
    return base + 2.0 * u * sum;
}

// The angle of (x, y) in [-pi, pi], as atan2(y, x).
double angle_of(double y, double x) {
    const double ax = x < 0.0 ? -x : x, ay = y < 0.0 ? -y : y;
    if (ax == 0.0 && ay == 0.0) return y;
    double a = ay <= ax ? atan_unit(ay / ax) : PI / 2.0 - atan_unit(ax / ay);
    if (x < 0.0) a = PI - a;
    return y < 0.0 || (y == 0.0 && 1.0 / y < 0.0) ? -a : a;
}

// sin a for a in [0, pi], as cos(a - pi/2) by its series to the 20th power
// (for the cell layout, where only the speed depends on it).
double sine_of(double a) {
    const double x = a - PI / 2.0, x2 = x * x;
    double sum = 0.0, term = 1.0;
    for (int k = 0; k <= 10; ++k) {
        sum += term;
        term *= -x2 / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
    }
    return sum;
}

// --- decoding --------------------------------------------------------------

// fmax and fmin of numbers that are not NaN, inline.
inline double larger(double a, double b) { return a > b ? a : b; }
inline double smaller(double a, double b) { return a < b ? a : b; }

// Whether finite `v` is an integer: from 2^52 on every double is.
bool is_whole(double v) {
    return !(v < 4503599627370496.0 && v > -4503599627370496.0) || static_cast<double>(static_cast<long long>(v)) == v;
}

bool is_number(const AtomValue &a) { return a.kind == ATOM_INTEGER || a.kind == ATOM_FLOAT; }

// An integer atom, or a float one with an integral value in `low`..`high`.
bool integer_in(const AtomValue &a, double low, double high) {
    return is_number(a) && a.value >= low && a.value <= high && is_whole(a.value);
}

bool is_integral(const AtomValue &a) {
    return a.kind == ATOM_INTEGER || (a.kind == ATOM_FLOAT && isfinite(a.value) && is_whole(a.value));
}

// `v` as a 64-bit integer, saturated (NaN reads as 0), for the texts.
long long saturated(double v) {
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    if (!(v == v)) return 0;
    if (v >= TWO_TO_63) return 9223372036854775807LL;
    if (v <= -TWO_TO_63) return -9223372036854775807LL - 1;
    return static_cast<long long>(v);
}

void refuse(Refusal &why, RefusalReason reason, long atom, long region, long long value) {
    why.reason = reason;
    why.atom = atom;
    why.region = region;
    why.value = value;
}

double unit_error(const Direction &d) {
    return fabs(sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - 1.0);
}

// --- text without printf -----------------------------------------------------

struct Text {
    char *at;
    long room; // bytes left before the terminating zero
};

void put(Text &t, const char *s) {
    while (*s && t.room > 0) {
        *t.at++ = *s++;
        --t.room;
    }
    *t.at = '\0';
}

void put(Text &t, long long v) {
    char digits[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    if (v < 0) put(t, "-");
    char one[2] = {0, 0};
    while (n > 0) {
        one[0] = digits[--n];
        put(t, one);
    }
}

// --- two at a time -------------------------------------------------------------
//
// Two test directions side by side in the compiler's vector type. Each lane
// takes the operations of the one-at-a-time expression in the same order
// (no contraction: every build keeps products and sums apart), so its bits
// are those of that expression.
typedef double Pair __attribute__((vector_size(16)));

inline Pair both(double v) { return Pair{v, v}; }
typedef decltype(Pair{} < Pair{}) Lanes; // per lane: all ones (true) or 0

// --- test directions -----------------------------------------------------------

constexpr int SPHERE_BANDS = 24; // polar-angle bands of the cells
constexpr int SPHERE_CELL_CAPACITY = SPHERE_BANDS * 2 * SPHERE_BANDS;
constexpr long CIRCLE_CELL_SIZE = 36; // 3.6 degrees
constexpr int CIRCLE_CELL_COUNT = static_cast<int>(CIRCLE_TESTS / CIRCLE_CELL_SIZE);

// cos and sin of the golden angle pi (3 - sqrt 5) and of 0.1 degree: the
// directions turn by these, step by step, with the same bits on every
// platform (no library sine).
constexpr double GOLDEN_COS = -0x1.798869e0de833p-1;
constexpr double GOLDEN_SIN = 0x1.59d9dd253cc13p-1;
constexpr double TENTH_DEGREE_COS = 0x1.ffffcce4c8e64p-1;
constexpr double TENTH_DEGREE_SIN = 0x1.c98701025eb1fp-10;

// A cell: the test directions begin..end-1 of the cell order, their mean
// direction, and the cosine and sine of the largest angle of any of them
// from it.
struct Cell {
    long begin, end;
    Direction centre;
    double cos_radius, sin_radius;
    long pairs; // where its directions begin in the pair tables
};

// A group: cells first..end-1 of one band, next to each other, and a cap
// (begin, end, centre, radius) around all their directions. A region ruled
// out for a group is not tested for its cells.
struct Group {
    int first, end;
    Cell cap;
};
constexpr int GROUP_CELLS = 4;

// A test set: the directions in cell order, each one's index in the set,
// and where each index sits in the cell order.
struct TestSet {
    long count;
    Direction *point;
    int *index;
    int *position;
    Cell *cells;
    int cell_count;
    Group *groups;
    int group_count;
    Pair *pair_x, *pair_y, *pair_z;
};

// The directions two by two, coordinate by coordinate, each cell from a
// pair of its own; a cell of odd size repeats its last direction.
constexpr long SPHERE_PAIRS = SPHERE_TESTS / 2 + SPHERE_CELL_CAPACITY;
constexpr long CIRCLE_PAIRS = CIRCLE_TESTS / 2 + CIRCLE_CELL_COUNT;

Direction sphere_point[SPHERE_TESTS];
int sphere_index[SPHERE_TESTS];
int sphere_position[SPHERE_TESTS];
Cell sphere_cells[SPHERE_CELL_CAPACITY];
Group sphere_groups[SPHERE_CELL_CAPACITY];
Direction circle_point[CIRCLE_TESTS];
int circle_index[CIRCLE_TESTS];
int circle_position[CIRCLE_TESTS];
Cell circle_cells[CIRCLE_CELL_COUNT];
Group circle_groups[CIRCLE_CELL_COUNT];
Pair sphere_pair_x[SPHERE_PAIRS], sphere_pair_y[SPHERE_PAIRS], sphere_pair_z[SPHERE_PAIRS];
Pair circle_pair_x[CIRCLE_PAIRS], circle_pair_y[CIRCLE_PAIRS], circle_pair_z[CIRCLE_PAIRS];

TestSet sphere_set = {SPHERE_TESTS, sphere_point, sphere_index, sphere_position, sphere_cells, 0, sphere_groups, 0,
                      sphere_pair_x, sphere_pair_y, sphere_pair_z};
TestSet circle_set = {CIRCLE_TESTS, circle_point, circle_index, circle_position, circle_cells, 0, circle_groups, 0,
                      circle_pair_x, circle_pair_y, circle_pair_z};
bool prepared = false;

double dot(const Direction &a, const Direction &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double CELL_WIDENING = 1e-9; // of the cosine and sine of a cell's radius

// A sum of squared gains up to this size (and down to its inverse) holds
// the energy vector without overflow or underflow.
constexpr double ENERGY_POWER_MAX = 1e200;

const TestSet &set_of(int dimension) { return dimension == 3 ? sphere_set : circle_set; }

void close_cell(TestSet &set, Cell &cell) {
    Direction sum = {0.0, 0.0, 0.0};
    for (long i = cell.begin; i < cell.end; ++i) {
        sum.x += set.point[i].x;
        sum.y += set.point[i].y;
        sum.z += set.point[i].z;
    }
    const double n = sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    cell.centre = n > 0.0 ? Direction{sum.x / n, sum.y / n, sum.z / n} : Direction{1.0, 0.0, 0.0};
    double least = 1.0;
    for (long i = cell.begin; i < cell.end; ++i) least = smaller(least, dot(set.point[i], cell.centre));
    // A little wider than the farthest direction, for the rounding of the
    // directions and of this cosine.
    const double c = larger(smaller(least, 1.0), -1.0) - CELL_WIDENING;
    cell.cos_radius = c;
    cell.sin_radius = sqrt(larger(1.0 - c * c, 0.0)) + CELL_WIDENING;
}

// Groups of GROUP_CELLS cells (fewer at the end of a band) from
// `first`..`end`-1, all in one band.
void add_groups(TestSet &set, int first, int end) {
    for (int c = first; c < end; c += GROUP_CELLS) {
        Group &g = set.groups[set.group_count++];
        g.first = c;
        g.end = c + GROUP_CELLS < end ? c + GROUP_CELLS : end;
        g.cap.begin = set.cells[g.first].begin;
        g.cap.end = set.cells[g.end - 1].end;
        close_cell(set, g.cap);
    }
}

// The `count` directions from `d` on two by two, coordinate by coordinate,
// into `x`, `y`, `z`, the last repeated for an odd count; returns how many
// pairs.
long pair_up(const Direction *d, long count, Pair *x, Pair *y, Pair *z) {
    const long pairs = (count + 1) / 2;
    for (long t = 0; t < pairs; ++t) {
        const Direction &a = d[2 * t];
        const Direction &b = d[2 * t + 1 < count ? 2 * t + 1 : 2 * t];
        x[t] = Pair{a.x, b.x};
        y[t] = Pair{a.y, b.y};
        z[t] = Pair{a.z, b.z};
    }
    return pairs;
}

// The pair tables of `set`, cell by cell.
void lay_pairs(TestSet &set) {
    long q = 0;
    for (int c = 0; c < set.cell_count; ++c) {
        Cell &cell = set.cells[c];
        cell.pairs = q;
        q += pair_up(set.point + cell.begin, cell.end - cell.begin, set.pair_x + q, set.pair_y + q, set.pair_z + q);
    }
}

// The cell of one sphere direction: its polar-angle band, and a sector of
// the band, as many sectors as keep the cells about square. Only the speed
// depends on this choice.
int band_sectors(int band) {
    const double mid = (band + 0.5) * PI / SPHERE_BANDS;
    const int s = static_cast<int>(2.0 * SPHERE_BANDS * sine_of(mid) + 0.5);
    return s < 1 ? 1 : s;
}

void prepare_sphere() {
    static Direction original[SPHERE_TESTS];
    static int cell_of[SPHERE_TESTS];
    double c = 1.0, s = 0.0;
    for (long i = 0; i < SPHERE_TESTS; ++i) {
        // Equal-area rings in z, each point turned by the golden angle.
        const double z = 1.0 - (2.0 * static_cast<double>(i) + 1.0) / static_cast<double>(SPHERE_TESTS);
        const double h = sqrt(1.0 - z * z);
        original[i] = {h * c, h * s, z};
        const double nc = c * GOLDEN_COS - s * GOLDEN_SIN;
        s = s * GOLDEN_COS + c * GOLDEN_SIN;
        c = nc;
    }
    int first_cell[SPHERE_BANDS];
    int cells = 0;
    for (int b = 0; b < SPHERE_BANDS; ++b) {
        first_cell[b] = cells;
        cells += band_sectors(b);
    }
    static long counts[SPHERE_CELL_CAPACITY];
    for (int k = 0; k < cells; ++k) counts[k] = 0;
    for (long i = 0; i < SPHERE_TESTS; ++i) {
        const Direction &p = original[i];
        int band = static_cast<int>(angle_of(sqrt(p.x * p.x + p.y * p.y), p.z) / (PI / SPHERE_BANDS));
        band = band < 0 ? 0 : (band >= SPHERE_BANDS ? SPHERE_BANDS - 1 : band);
        const int sectors = band_sectors(band);
        int sector = static_cast<int>((angle_of(p.y, p.x) + PI) / (2.0 * PI) * sectors);
        sector = sector < 0 ? 0 : (sector >= sectors ? sectors - 1 : sector);
        cell_of[i] = first_cell[band] + sector;
        ++counts[cell_of[i]];
    }
    long at = 0;
    for (int k = 0; k < cells; ++k) {
        sphere_cells[k].begin = sphere_cells[k].end = at;
        at += counts[k];
    }
    for (long i = 0; i < SPHERE_TESTS; ++i) {
        Cell &cell = sphere_cells[cell_of[i]];
        sphere_point[cell.end] = original[i];
        sphere_index[cell.end] = static_cast<int>(i);
        sphere_position[i] = static_cast<int>(cell.end);
        ++cell.end;
    }
    sphere_set.cell_count = cells;
    for (int k = 0; k < cells; ++k) close_cell(sphere_set, sphere_cells[k]);
    for (int b = 0; b < SPHERE_BANDS; ++b) add_groups(sphere_set, first_cell[b], first_cell[b] + band_sectors(b));
    lay_pairs(sphere_set);
}

void prepare_circle() {
    double c = 1.0, s = 0.0;
    for (long i = 0; i < CIRCLE_TESTS; ++i) {
        circle_point[i] = {c, s, 0.0};
        circle_index[i] = static_cast<int>(i);
        circle_position[i] = static_cast<int>(i);
        const double nc = c * TENTH_DEGREE_COS - s * TENTH_DEGREE_SIN;
        s = s * TENTH_DEGREE_COS + c * TENTH_DEGREE_SIN;
        c = nc;
    }
    for (int k = 0; k < CIRCLE_CELL_COUNT; ++k) {
        circle_cells[k].begin = k * CIRCLE_CELL_SIZE;
        circle_cells[k].end = (k + 1) * CIRCLE_CELL_SIZE;
        close_cell(circle_set, circle_cells[k]);
    }
    circle_set.cell_count = CIRCLE_CELL_COUNT;
    add_groups(circle_set, 0, CIRCLE_CELL_COUNT);
    lay_pairs(circle_set);
}

// --- gains ----------------------------------------------------------------------

double gain(const Region &r, int row, const Direction &d) {
    return r.inverse[row][0] * d.x + r.inverse[row][1] * d.y + r.inverse[row][2] * d.z;
}

// Room for the rounding of the gains and of the bound itself, relative to
// the size of the row.
constexpr double CULL_ROUNDING = 1e-9;

// Room for the rounding of the floor under r_E.
constexpr double ENERGY_FLOOR_ROUNDING = 1e-9;

// A row smaller than this rules out no cell: the directions it allows,
// the angle beta from it, reach beyond 120 degrees.
constexpr double SMALLEST_RULING_ROW = -2.0 * COVER_TOLERANCE;

// Whether some gain row m of a region stays below the cover tolerance over
// all of a cell. m . p >= t (t the tolerance) holds within the angle beta of m,
// cos beta = t / |m|; the cell, a cap of radius rho around c, misses that
// when the angle alpha of m and c exceeds beta + rho (at most 180 degrees:
// beta <= 120, rho < 60), that is when m . c = |m| cos alpha is below
// |m| cos(beta + rho) = t cos rho - |m| sin beta sin rho.
//
// Four caps are tested at once, side by side: their centres, t cos rho
// (NaN for a cap that bounds nothing) and sin rho.
struct CapQuad {
    Pair x[2], y[2], z[2], cover_cos[2], sin[2];
};

CapQuad quad_of(const Cell *const cap[4]) {
    CapQuad out;
    for (int h = 0; h < 2; ++h) {
        const Cell &a = *cap[2 * h], &b = *cap[2 * h + 1];
        out.x[h] = Pair{a.centre.x, b.centre.x};
        out.y[h] = Pair{a.centre.y, b.centre.y};
        out.z[h] = Pair{a.centre.z, b.centre.z};
        // rho of 60 degrees or more: no bound (none such is made).
        out.cover_cos[h] = Pair{a.cos_radius < 0.5 ? NAN : COVER_TOLERANCE * a.cos_radius,
                                b.cos_radius < 0.5 ? NAN : COVER_TOLERANCE * b.cos_radius};
        out.sin[h] = Pair{a.sin_radius, b.sin_radius};
    }
    return out;
}

// Whether row k of `r` rules out each of the four caps, by lanes.
inline void rule_row(const Region &r, int k, const CapQuad &caps, Lanes &low, Lanes &high) {
    const double *m = r.inverse[k];
    const Pair m0 = both(m[0]), m1 = both(m[1]), m2 = both(m[2]);
    const Pair side = both(r.row_side[k]), slack = both(r.row_size[k] * CULL_ROUNDING);
    const Pair along_low = m0 * caps.x[0] + m1 * caps.y[0] + m2 * caps.z[0];
    const Pair along_high = m0 * caps.x[1] + m1 * caps.y[1] + m2 * caps.z[1];
    low |= along_low + slack < caps.cover_cos[0] - side * caps.sin[0];
    high |= along_high + slack < caps.cover_cos[1] - side * caps.sin[1];
}

// Bit h set when cap h is ruled out.
int rules_out_four(const Region &r, const CapQuad &caps) {
    Lanes low = {0, 0}, high = {0, 0};
    if (r.size == 3) {
        rule_row(r, 0, caps, low, high);
        rule_row(r, 1, caps, low, high);
        rule_row(r, 2, caps, low, high);
    } else {
        for (int k = 0; k < r.size; ++k) rule_row(r, k, caps, low, high);
    }
    return (low[0] ? 1 : 0) | (low[1] ? 2 : 0) | (high[0] ? 4 : 0) | (high[1] ? 8 : 0);
}

// The same bound for the regions two by two, side by side: rows beyond a
// region's size have a NaN side and rule out nothing, as rules_out_four
// tests no such row.
struct RulingRows {
    Pair m[3][3], side[3], slack[3];
};

void fill_ruling(const Region *regions, long count, RulingRows *table) {
    for (long t = 0; 2 * t < count; ++t) {
        const Region &a = regions[2 * t], &b = regions[2 * t + 1 < count ? 2 * t + 1 : 2 * t];
        RulingRows &out = table[t];
        for (int k = 0; k < 3; ++k) {
            for (int e = 0; e < 3; ++e) out.m[k][e] = Pair{a.inverse[k][e], b.inverse[k][e]};
            out.side[k] = Pair{k < a.size ? a.row_side[k] : NAN, k < b.size ? b.row_side[k] : NAN};
            out.slack[k] = Pair{a.row_size[k] * CULL_ROUNDING, b.row_size[k] * CULL_ROUNDING};
        }
    }
}

// The regions of `table` (`count`) that `cap` does not rule out, in order,
// into `candidates`; returns how many.
int not_ruled_out(const RulingRows *table, long count, const Cell &cap, int *candidates) {
    // rho of 60 degrees or more: no bound (none such is made).
    const Pair cover_cos = both(cap.cos_radius < 0.5 ? NAN : COVER_TOLERANCE * cap.cos_radius);
    const Pair x = both(cap.centre.x), y = both(cap.centre.y), z = both(cap.centre.z), sin = both(cap.sin_radius);
    int n = 0;
    for (long t = 0; 2 * t < count; ++t) {
        const RulingRows &r = table[t];
        const Pair along0 = r.m[0][0] * x + r.m[0][1] * y + r.m[0][2] * z;
        const Pair along1 = r.m[1][0] * x + r.m[1][1] * y + r.m[1][2] * z;
        const Pair along2 = r.m[2][0] * x + r.m[2][1] * y + r.m[2][2] * z;
        const Lanes out = (along0 + r.slack[0] < cover_cos - r.side[0] * sin) |
                          (along1 + r.slack[1] < cover_cos - r.side[1] * sin) |
                          (along2 + r.slack[2] < cover_cos - r.side[2] * sin);
        candidates[n] = static_cast<int>(2 * t);
        n += out[0] ? 0 : 1;
        candidates[n] = static_cast<int>(2 * t + 1);
        n += out[1] || 2 * t + 1 >= count ? 0 : 1;
    }
    return n;
}

// Whether gain row k of `r` stays above INSIDE_TOLERANCE over all of
// `cell`: over the cap of radius rho around c, m . p is at least
// |m| cos(alpha + rho) = (m . c) cos rho - |m x c| sin rho while
// alpha + rho <= 180 degrees, that is m . c >= -|m| cos rho.
bool row_holds_inside(const Region &r, int k, const Cell &cell) {
    const double along = gain(r, k, cell.centre);
    const double size = r.row_size[k];
    if (!(size < HUGE_VAL) || !(along >= -size * cell.cos_radius)) return false;
    const double across = sqrt(larger(size * size - along * along, 0.0));
    const double least = along * cell.cos_radius - across * cell.sin_radius - size * CULL_ROUNDING;
    return least > INSIDE_TOLERANCE;
}

// Whether every gain row of `r` does.
bool holds_inside(const Region &r, const Cell &cell) {
    for (int k = 0; k < r.size; ++k)
        if (!row_holds_inside(r, k, cell)) return false;
    return true;
}

// The loudspeakers the regions carry: the first record's direction of each.
struct Loudspeakers {
    int count;
    Direction direction[LOUDSPEAKER_CAPACITY];
    bool used[LOUDSPEAKER_CAPACITY + 1];
};

void collect(const View &view, Loudspeakers &out) {
    out.count = 0;
    for (int n = 0; n <= LOUDSPEAKER_CAPACITY; ++n) out.used[n] = false;
    Direction by_number[LOUDSPEAKER_CAPACITY + 1];
    for (long i = 0; i < view.region_count; ++i) {
        const Region &r = view.regions[i];
        for (int k = 0; k < r.size; ++k) {
            const int n = r.numbers[k];
            if (n < 1 || n > LOUDSPEAKER_CAPACITY || out.used[n]) continue;
            out.used[n] = true;
            by_number[n] = r.direction[k];
        }
    }
    for (int n = 1; n <= LOUDSPEAKER_CAPACITY; ++n)
        if (out.used[n]) out.direction[out.count++] = by_number[n];
}

} // namespace

// --- decoding ----------------------------------------------------------------

bool read_header(const AtomSource &source, Header &header, Refusal &why) {
    header = Header{0, 0, 0};
    why = Refusal{REFUSED_NO_HEADER, 0, 0, 0, 0, 0};
    if (source.count < 2) {
        refuse(why, REFUSED_NO_HEADER, 0, 0, source.count);
        return false;
    }
    const AtomValue dimension = source.read(source.atoms, 0);
    const AtomValue count = source.read(source.atoms, 1);
    if (!is_integral(dimension) || !is_integral(count)) {
        refuse(why, REFUSED_HEADER_NOT_INTEGER, is_integral(dimension) ? 2 : 1, 0, 0);
        return false;
    }
    if (dimension.value != 2.0 && dimension.value != 3.0) {
        refuse(why, REFUSED_DIMENSION, 1, 0, saturated(dimension.value));
        return false;
    }
    header.dimension = static_cast<int>(dimension.value);
    why.dimension = header.dimension;
    if (!integer_in(count, 1.0, LOUDSPEAKER_CAPACITY)) {
        refuse(why, REFUSED_LOUDSPEAKER_COUNT, 2, 0, saturated(count.value));
        return false;
    }
    header.loudspeakers = static_cast<int>(count.value);
    why.loudspeakers = header.loudspeakers;
    if (source.count > MESSAGE_ATOM_CAPACITY) {
        refuse(why, REFUSED_TOO_MANY_ATOMS, 0, 0, source.count);
        return false;
    }
    const long record = header.dimension == 2 ? PAIR_ATOMS : TRIPLET_ATOMS;
    if ((source.count - 2) % record != 0) {
        refuse(why, REFUSED_ATOM_COUNT, 0, 0, source.count);
        return false;
    }
    header.regions = (source.count - 2) / record;
    return true;
}

void set_bounds(Region &r) {
    // The floor under r_E: the energy vector e = sum w_k v_k (w_k >= 0) has
    // |e| >= e . u for the unit vector u, so r_E is at least the weighted
    // mean of the v_k . u, at least their smallest; u: the direction of the
    // sum of the v_k, lowered for the rounding of both sides.
    Direction u = {0.0, 0.0, 0.0};
    for (int k = 0; k < r.size; ++k) {
        u.x += r.direction[k].x;
        u.y += r.direction[k].y;
        u.z += r.direction[k].z;
    }
    const double n = sqrt(dot(u, u));
    r.energy_floor = -HUGE_VAL;
    if (n > 0.0 && n < HUGE_VAL) {
        u = Direction{u.x / n, u.y / n, u.z / n};
        double least = HUGE_VAL;
        for (int k = 0; k < r.size; ++k) least = smaller(least, dot(r.direction[k], u));
        r.energy_floor = least - ENERGY_FLOOR_ROUNDING;
    }
    for (int k = 0; k < 3; ++k) {
        const double *m = r.inverse[k];
        const double square = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
        r.row_size[k] = sqrt(square);
        r.row_side[k] = r.row_size[k] >= SMALLEST_RULING_ROW && square < HUGE_VAL
                            ? sqrt(square - COVER_TOLERANCE * COVER_TOLERANCE)
                            : NAN;
    }
}

bool read_regions(const AtomSource &source, const Header &header, Region *regions, Refusal &why) {
    why = Refusal{REFUSED_NO_HEADER, 0, 0, 0, header.dimension, header.loudspeakers};
    const int size = header.dimension;
    const long record = size == 2 ? PAIR_ATOMS : TRIPLET_ATOMS;
    for (long i = 0; i < header.regions; ++i) {
        const long first = 2 + i * record;
        Region &r = regions[i];
        r = Region{};
        r.size = size;
        for (int k = 0; k < size; ++k) {
            const AtomValue a = source.read(source.atoms, first + k);
            if (!is_integral(a)) {
                refuse(why, REFUSED_NUMBER_NOT_INTEGER, first + k + 1, i + 1, 0);
                return false;
            }
            if (a.value < 1.0 || a.value > header.loudspeakers) {
                refuse(why, REFUSED_NUMBER_RANGE, first + k + 1, i + 1, saturated(a.value));
                return false;
            }
            r.numbers[k] = static_cast<int>(a.value);
        }
        double v[18];
        const int value_count = size == 2 ? 8 : 18;
        for (int j = 0; j < value_count; ++j) {
            const long at = first + size + j;
            const AtomValue a = source.read(source.atoms, at);
            // An infinity has no direction to draw nor a gain to compare.
            if (!is_number(a)) {
                refuse(why, REFUSED_ENTRY_NOT_NUMBER, at + 1, i + 1, 0);
                return false;
            }
            if (!isfinite(a.value)) {
                refuse(why, REFUSED_ENTRY_NOT_FINITE, at + 1, i + 1, 0);
                return false;
            }
            v[j] = a.value;
        }
        if (size == 2) {
            // Inverse row by row, then the directions loudspeaker by loudspeaker.
            r.inverse[0][0] = v[0];
            r.inverse[0][1] = v[1];
            r.inverse[1][0] = v[2];
            r.inverse[1][1] = v[3];
            r.direction[0] = {v[4], v[5], 0.0};
            r.direction[1] = {v[6], v[7], 0.0};
        } else {
            // Inverse row by row, then the directions coordinate by coordinate.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) r.inverse[row][col] = v[3 * row + col];
            for (int k = 0; k < 3; ++k) r.direction[k] = {v[9 + k], v[12 + k], v[15 + k]};
        }
        set_bounds(r);
        for (int k = 0; k < size; ++k)
            if (!(unit_error(r.direction[k]) <= UNIT_LENGTH_TOLERANCE)) {
                // The first atom of that direction.
                const long at = size == 2 ? first + size + 4 + 2 * k : first + size + 9 + k;
                refuse(why, REFUSED_NOT_UNIT, at + 1, i + 1, r.numbers[k]);
                return false;
            }
    }
    return true;
}

const char *describe(const Refusal &why, char *text, long capacity) {
    if (capacity <= 0) return text;
    Text t{text, capacity - 1};
    *text = '\0';
    if (why.atom > 0) {
        put(t, "atom ");
        put(t, static_cast<long long>(why.atom));
        if (why.region > 0) {
            put(t, " (region ");
            put(t, static_cast<long long>(why.region));
            put(t, ")");
        }
        put(t, ": ");
    }
    const long long record = why.dimension == 2 ? PAIR_ATOMS : TRIPLET_ATOMS;
    switch (why.reason) {
    case REFUSED_NO_HEADER:
        put(t, "no header: the message starts with the dimension and the loudspeaker count");
        break;
    case REFUSED_HEADER_NOT_INTEGER:
        put(t, why.atom == 1 ? "the dimension is not an integer" : "the loudspeaker count is not an integer");
        break;
    case REFUSED_DIMENSION:
        put(t, "dimension ");
        put(t, why.value);
        put(t, ", not 2 or 3");
        break;
    case REFUSED_LOUDSPEAKER_COUNT:
        put(t, "loudspeaker count ");
        put(t, why.value);
        put(t, ", not 1 to ");
        put(t, static_cast<long long>(LOUDSPEAKER_CAPACITY));
        break;
    case REFUSED_TOO_MANY_ATOMS:
        put(t, why.value);
        put(t, " atoms, at most ");
        put(t, static_cast<long long>(MESSAGE_ATOM_CAPACITY));
        put(t, " in one message");
        break;
    case REFUSED_ATOM_COUNT:
        put(t, why.value);
        put(t, " atoms, not 2 plus ");
        put(t, record);
        put(t, why.dimension == 2 ? " per pair" : " per triplet");
        break;
    case REFUSED_NUMBER_NOT_INTEGER:
        put(t, "a loudspeaker number is not an integer");
        break;
    case REFUSED_NUMBER_RANGE:
        put(t, "loudspeaker number ");
        put(t, why.value);
        put(t, " out of range (1 to ");
        put(t, static_cast<long long>(why.loudspeakers));
        put(t, ")");
        break;
    case REFUSED_ENTRY_NOT_NUMBER:
        put(t, "a matrix entry is not a number");
        break;
    case REFUSED_ENTRY_NOT_FINITE:
        put(t, "a matrix entry is not finite");
        break;
    case REFUSED_NOT_UNIT:
        put(t, "the direction of loudspeaker ");
        put(t, why.value);
        put(t, " is not a unit vector");
        break;
    }
    return text;
}

// --- test directions ------------------------------------------------------------

void prepare() {
    if (prepared) return;
    prepare_sphere();
    prepare_circle();
    prepared = true;
}

long test_count(int dimension) { return set_of(dimension).count; }

Direction test_direction(int dimension, long index) {
    prepare();
    const TestSet &set = set_of(dimension);
    return set.point[set.position[index]];
}

// --- figures ----------------------------------------------------------------------

namespace {

// The energy vector of `r` for `d`, in two parts: r_E^2 = square / power^2
// (both 0 when every gain is 0).
void energy_parts(const Region &r, const Direction &d, double &square, double &power) {
    // A pair's third row and direction are 0: three terms serve both.
    double g[3] = {gain(r, 0, d), gain(r, 1, d), gain(r, 2, d)};
    double w[3] = {g[0] * g[0], g[1] * g[1], g[2] * g[2]};
    power = w[0] + w[1] + w[2];
    // Squares out of the ordinary range (or none at all) are taken again
    // of the gains scaled to the largest, so that none overflows or
    // vanishes; r_E does not depend on the scale.
    if (!(power < ENERGY_POWER_MAX && power > 1.0 / ENERGY_POWER_MAX)) {
        const double largest = larger(larger(fabs(g[0]), fabs(g[1])), fabs(g[2]));
        if (!(largest > 0.0)) {
            square = power = 0.0;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            g[k] /= largest;
            w[k] = g[k] * g[k];
        }
        power = w[0] + w[1] + w[2];
    }
    const Direction e = {w[0] * r.direction[0].x + w[1] * r.direction[1].x + w[2] * r.direction[2].x,
                         w[0] * r.direction[0].y + w[1] * r.direction[1].y + w[2] * r.direction[2].y,
                         w[0] * r.direction[0].z + w[1] * r.direction[1].z + w[2] * r.direction[2].z};
    square = dot(e, e);
}

double energy_from(double square, double power) { return power > 0.0 ? sqrt(square) / power : 0.0; }

} // namespace

double energy_of(const Region &r, const Direction &d) {
    double square, power;
    energy_parts(r, d, square, power);
    return energy_from(square, power);
}

Probe probe(const View &view, const Direction &d) {
    Probe out{false, 0, -1, 0.0};
    double best = 0.0;
    for (long i = 0; i < view.region_count; ++i) {
        const Region &r = view.regions[i];
        double least = gain(r, 0, d);
        for (int k = 1; k < r.size; ++k) least = smaller(least, gain(r, k, d));
        if (least >= COVER_TOLERANCE) {
            out.covered = true;
            if (out.picked < 0 || least > best) {
                out.picked = i;
                best = least;
            }
        }
        if (least > INSIDE_TOLERANCE) ++out.inside;
    }
    if (out.picked >= 0) out.energy = energy_of(view.regions[out.picked], d);
    return out;
}

namespace {

// Room for the rounding of the bounds of find_hole.
constexpr double NEAREST_ROUNDING = 1e-12;

// The largest dot product of `d` with a loudspeaker of `x`, `y`, `z`
// (`pairs` pairs), at least `floor`. The largest of the same products in
// any order: only the sign of a zero could differ, which no comparison
// sees.
double nearest_of(const Pair *x, const Pair *y, const Pair *z, int pairs, const Direction &d, double floor) {
    const Pair dx = both(d.x), dy = both(d.y), dz = both(d.z);
    Pair most = both(floor);
    for (int t = 0; t < pairs; ++t) {
        const Pair v = x[t] * dx + y[t] * dy + z[t] * dz;
        most = v > most ? v : most;
    }
    return larger(most[0], most[1]);
}

// The hole: the uncovered direction whose nearest loudspeaker is farthest
// away, that is whose largest dot product with a loudspeaker is smallest
// (the first in the test set among equals). Within a cell of chord radius
// h around c, a loudspeaker s has s . p within s . c -+ h |s|: a cell
// whose nearest loudspeaker is nearer, by these bounds, than that of every
// direction of some other cell cannot hold the hole and is passed over.
void find_hole(const TestSet &set, const Loudspeakers &speakers, const bool *uncovered,
               const int *uncovered_in, Figures &f) {
    // The loudspeakers two by two.
    Pair sx[(LOUDSPEAKER_CAPACITY + 1) / 2], sy[(LOUDSPEAKER_CAPACITY + 1) / 2], sz[(LOUDSPEAKER_CAPACITY + 1) / 2];
    const int pairs = static_cast<int>(pair_up(speakers.direction, speakers.count, sx, sy, sz));
    double lower[SPHERE_CELL_CAPACITY];
    double upper_least = HUGE_VAL;
    int upper_cell = -1;
    const double reach = 1.0 + UNIT_LENGTH_TOLERANCE;
    for (int c = 0; c < set.cell_count; ++c) {
        if (uncovered_in[c] == 0) continue;
        const Cell &cell = set.cells[c];
        // The chord of the cell's angular radius: |p - c| = 2 sin(rho / 2).
        const double chord = sqrt(2.0 - 2.0 * cell.cos_radius) * reach;
        // No loudspeaker: every nearest is -1.
        const double most = speakers.count == 0 ? -1.0 : nearest_of(sx, sy, sz, pairs, cell.centre, -HUGE_VAL);
        lower[c] = most - chord - NEAREST_ROUNDING;
        const double upper = most + chord + NEAREST_ROUNDING;
        if (upper_cell < 0 || upper < upper_least) {
            upper_least = upper;
            upper_cell = c;
        }
    }
    double hole_nearest = 2.0;
    long hole_index = -1;
    auto search = [&](int c) {
        const Cell &cell = set.cells[c];
        for (long p = cell.begin; p < cell.end; ++p) {
            if (!uncovered[p]) continue;
            const Direction &d = set.point[p];
            const double nearest = nearest_of(sx, sy, sz, pairs, d, -1.0);
            const long index = set.index[p];
            if (hole_index < 0 || nearest < hole_nearest || (nearest == hole_nearest && index < hole_index)) {
                hole_nearest = nearest;
                hole_index = index;
                f.hole = d;
            }
        }
    };
    // The cell of the least upper bound first: once a direction is found,
    // a cell whose lower bound is above its nearest holds none as far
    // (and none equal, which the order of the test set would decide).
    if (upper_cell >= 0) search(upper_cell);
    for (int c = 0; c < set.cell_count; ++c) {
        if (c == upper_cell || uncovered_in[c] == 0 || lower[c] > upper_least) continue;
        if (hole_index >= 0 && lower[c] > hole_nearest) continue;
        search(c);
    }
    f.has_hole = hole_index >= 0;
}

// Directions of a cell that meet their candidate regions at once.
constexpr int MEETING_PAIRS = 16;

// A gain that covers, or -infinity for one that does not (NaN included):
// the smallest of a region's is then its smallest gain where it covers and
// -infinity where it does not.
inline Pair covering(Pair g) {
    const Pair none = both(-HUGE_VAL);
    return g >= both(COVER_TOLERANCE) ? g : none;
}

// How the region `number` meets the `pairs` pairs of directions from `x`,
// `y`, `z` on, after those before it: per direction, `best` the largest
// smallest gain so far, `picked` its region (the first of equals), and
// `inside` how many regions hold it inside; all as doubles, so that every
// choice is one of two doubles by a comparison of doubles. ROWS: the
// region's size, 2 or 3.
template <int ROWS>
void meet_region(const Region &r, long number, const Pair *x, const Pair *y, const Pair *z, int pairs, Pair *best,
                 Pair *picked, Pair *inside) {
    const double(&m)[3][3] = r.inverse;
    const Pair m00 = both(m[0][0]), m01 = both(m[0][1]), m02 = both(m[0][2]);
    const Pair m10 = both(m[1][0]), m11 = both(m[1][1]), m12 = both(m[1][2]);
    const Pair m20 = both(m[2][0]), m21 = both(m[2][1]), m22 = both(m[2][2]);
    const Pair within = both(INSIDE_TOLERANCE), one = both(1.0), zero = both(0.0);
    const Pair which = both(static_cast<double>(number));
    for (int q = 0; q < pairs; ++q) {
        // The gains in row order, the smaller taken only when below (as
        // probe compares them).
        Pair least = covering(m00 * x[q] + m01 * y[q] + m02 * z[q]);
        const Pair g1 = covering(m10 * x[q] + m11 * y[q] + m12 * z[q]);
        least = g1 < least ? g1 : least;
        if (ROWS == 3) {
            const Pair g2 = covering(m20 * x[q] + m21 * y[q] + m22 * z[q]);
            least = g2 < least ? g2 : least;
        }
        picked[q] = least > best[q] ? which : picked[q];
        best[q] = least > best[q] ? least : best[q];
        inside[q] += least > within ? one : zero;
    }
}

// A region's rows that may fall to INSIDE_TOLERANCE or below somewhere in
// a cell (the others hold the whole cell inside), each entry in both lanes.
struct CountingRows {
    Pair m[3][3];
};

// Adds to `covered` and `inside` whether the region of `m` (ROWS rows that
// may fall) covers and holds inside the directions `px`, `py`, `pz`: it
// covers where each such row is at least COVER_TOLERANCE (NaN is not),
// holds inside where each is above INSIDE_TOLERANCE.
template <int ROWS>
inline void count_region(const Pair (&m)[3][3], Pair px, Pair py, Pair pz, Pair &covered, Pair &inside) {
    const Pair cover = both(COVER_TOLERANCE), within = both(INSIDE_TOLERANCE), one = both(1.0), zero = both(0.0);
    const Pair g0 = m[0][0] * px + m[0][1] * py + m[0][2] * pz;
    Pair c = g0 >= cover ? one : zero, i = g0 > within ? one : zero;
    if (ROWS >= 2) {
        const Pair g1 = m[1][0] * px + m[1][1] * py + m[1][2] * pz;
        c = g1 >= cover ? c : zero;
        i = g1 > within ? i : zero;
    }
    if (ROWS >= 3) {
        const Pair g2 = m[2][0] * px + m[2][1] * py + m[2][2] * pz;
        c = g2 >= cover ? c : zero;
        i = g2 > within ? i : zero;
    }
    covered += c;
    inside += i;
}

// How many of the regions of `rows` cover each direction of the `pairs`
// pairs from `x`, `y`, `z` on, and how many hold it inside, added to
// `covered` and `inside`: `rows[s - 1]` holds `counts[s - 1]` regions with
// s rows that may fall.
void count_rows(const CountingRows (*rows)[COUNTING_TABLE_REGIONS], const int *counts, const Pair *x, const Pair *y,
                const Pair *z, int pairs, Pair *covered, Pair *inside) {
    for (int q = 0; q < pairs; ++q) {
        const Pair px = x[q], py = y[q], pz = z[q];
        Pair c = covered[q], i = inside[q];
        for (int j = 0; j < counts[0]; ++j) count_region<1>(rows[0][j].m, px, py, pz, c, i);
        for (int j = 0; j < counts[1]; ++j) count_region<2>(rows[1][j].m, px, py, pz, c, i);
        for (int j = 0; j < counts[2]; ++j) count_region<3>(rows[2][j].m, px, py, pz, c, i);
        covered[q] = c;
        inside[q] = i;
    }
}

void meet(const View &view, const int *candidates, int n, const Pair *x, const Pair *y, const Pair *z, int pairs,
          Pair *picked, Pair *inside) {
    Pair best[MEETING_PAIRS];
    for (int q = 0; q < pairs; ++q) {
        best[q] = both(-HUGE_VAL);
        picked[q] = both(-1.0);
        inside[q] = both(0.0);
    }
    for (int j = 0; j < n; ++j) {
        const Region &r = view.regions[candidates[j]];
        if (r.size == 3)
            meet_region<3>(r, candidates[j], x, y, z, pairs, best, picked, inside);
        else
            meet_region<2>(r, candidates[j], x, y, z, pairs, best, picked, inside);
    }
}

} // namespace

void analyse(const View &view, Figures &f) {
    prepare();
    const TestSet &set = set_of(view.dimension);
    f.tests = set.count;
    f.covered = 0;
    f.overlapped = 0;
    f.has_hole = false;
    f.hole = Direction{0.0, 0.0, 0.0};
    f.has_energy = false;
    f.energy = 0.0;
    f.energy_at = Direction{0.0, 0.0, 0.0};
    f.weakest = -1;

    Loudspeakers speakers;
    collect(view, speakers);
    f.unused_count = 0;
    for (int n = 1; n <= view.loudspeakers && n <= LOUDSPEAKER_CAPACITY; ++n)
        if (!speakers.used[n]) f.unused[f.unused_count++] = n;

    long energy_index = -1;
    bool uncovered[SPHERE_TESTS];
    int uncovered_in[SPHERE_CELL_CAPACITY];
    for (int c = 0; c < set.cell_count; ++c) uncovered_in[c] = 0;
    // The smallest r_E so far as its parts: a smaller one has
    // square * best_power^2 < best_square * power^2.
    double best_square = 0.0, best_power = 0.0, best_energy = 0.0;
    auto consider_energy = [&](const Region &r, long region, const Direction &d, long index) {
        double square, power;
        energy_parts(r, d, square, power);
        const double left = square * (best_power * best_power);
        const double right = best_square * (power * power);
        if (energy_index < 0 || left < right || (left == right && index < energy_index)) {
            best_square = square;
            best_power = power;
            best_energy = energy_from(square, power);
            f.energy_at = d;
            f.weakest = region;
            energy_index = index;
        }
    };
    static_assert(REGION_CAPACITY < 4096, "the candidate tables are on the stack");
    // Directions of cell c against its candidate regions (in their order).
    auto run_cell = [&](int c, const int *candidates, int n) {
        const Cell &cell = set.cells[c];
        if (n == 0) {
            // No region can cover any direction of the cell.
            for (long p = cell.begin; p < cell.end; ++p) uncovered[p] = true;
            uncovered_in[c] += static_cast<int>(cell.end - cell.begin);
            return;
        }
        if (n == 1 && holds_inside(view.regions[candidates[0]], cell)) {
            // One region alone holds the whole cell inside: it covers
            // every direction there, and a panner picks it.
            const Region &r = view.regions[candidates[0]];
            f.covered += cell.end - cell.begin;
            for (long p = cell.begin; p < cell.end; ++p) {
                uncovered[p] = false;
                if (energy_index >= 0 && r.energy_floor > best_energy) continue;
                consider_energy(r, candidates[0], set.point[p], set.index[p]);
            }
            return;
        }
        // Once every candidate's r_E stays above the smallest so far,
        // no direction of the cell can change it: only coverage and
        // overlap remain to count.
        bool counting = energy_index >= 0;
        for (int j = 0; j < n && counting; ++j) counting = view.regions[candidates[j]].energy_floor > best_energy;
        // The candidates by how many of their rows may fall; those with
        // none cover and hold inside every direction of the cell.
        CountingRows rows[3][COUNTING_TABLE_REGIONS];
        int counts[3] = {0, 0, 0};
        double everywhere = 0.0;
        for (int j = 0; j < n && counting; ++j) {
            const Region &r = view.regions[candidates[j]];
            bool falls[3];
            int size = 0;
            for (int k = 0; k < r.size; ++k) size += (falls[k] = !row_holds_inside(r, k, cell)) ? 1 : 0;
            if (size == 0) {
                everywhere += 1.0;
                continue;
            }
            if (counts[size - 1] == COUNTING_TABLE_REGIONS) {
                counting = false; // more than the table holds: met as any other cell
                break;
            }
            Pair(&out)[3][3] = rows[size - 1][counts[size - 1]++].m;
            for (int k = 0, at = 0; k < r.size; ++k) {
                if (!falls[k]) continue;
                for (int e = 0; e < 3; ++e) out[at][e] = both(r.inverse[k][e]);
                ++at;
            }
        }
        if (counting) {
            for (long start = cell.begin; start < cell.end; start += 2 * MEETING_PAIRS) {
                const long stop = cell.end - start < 2 * MEETING_PAIRS ? cell.end : start + 2 * MEETING_PAIRS;
                const long q = cell.pairs + (start - cell.begin) / 2;
                const int pairs = static_cast<int>((stop - start + 1) / 2);
                Pair covered_by[MEETING_PAIRS], inside_of[MEETING_PAIRS];
                for (int k = 0; k < pairs; ++k) covered_by[k] = inside_of[k] = both(everywhere);
                const Pair *x = set.pair_x + q, *y = set.pair_y + q, *z = set.pair_z + q;
                count_rows(rows, counts, x, y, z, pairs, covered_by, inside_of);
                // The directions covered and overlapped, lane by lane; the
                // repeated last direction of an odd chunk taken off again.
                const Pair one = both(1.0), two = both(2.0), zero = both(0.0);
                Pair covered_lanes = zero, overlapped_lanes = zero;
                for (int k = 0; k < pairs; ++k) {
                    covered_lanes += covered_by[k] >= one ? one : zero;
                    overlapped_lanes += inside_of[k] >= two ? one : zero;
                }
                long covered = static_cast<long>(covered_lanes[0] + covered_lanes[1]);
                long overlapped = static_cast<long>(overlapped_lanes[0] + overlapped_lanes[1]);
                const long size = stop - start;
                if (size % 2 != 0) {
                    covered -= covered_by[pairs - 1][1] >= 1.0 ? 1 : 0;
                    overlapped -= inside_of[pairs - 1][1] >= 2.0 ? 1 : 0;
                }
                f.covered += covered;
                f.overlapped += overlapped;
                if (covered == size) {
                    for (long p = start; p < stop; ++p) uncovered[p] = false;
                    continue;
                }
                double covers[2 * MEETING_PAIRS];
                __builtin_memcpy(covers, covered_by, sizeof(Pair) * static_cast<unsigned>(pairs));
                for (long p = start; p < stop; ++p) uncovered[p] = !(covers[p - start] >= 1.0);
                uncovered_in[c] += static_cast<int>(size - covered);
            }
            return;
        }
        for (long start = cell.begin; start < cell.end; start += 2 * MEETING_PAIRS) {
            const long stop = cell.end - start < 2 * MEETING_PAIRS ? cell.end : start + 2 * MEETING_PAIRS;
            const long q = cell.pairs + (start - cell.begin) / 2;
            Pair picked_of[MEETING_PAIRS], inside_of[MEETING_PAIRS];
            meet(view, candidates, n, set.pair_x + q, set.pair_y + q, set.pair_z + q,
                 static_cast<int>((stop - start + 1) / 2), picked_of, inside_of);
            for (long p = start; p < stop; ++p) {
                const Direction &d = set.point[p];
                const long lane = p - start;
                const long picked = static_cast<long>(picked_of[lane / 2][lane % 2]);
                uncovered[p] = false;
                if (inside_of[lane / 2][lane % 2] >= 2.0) ++f.overlapped;
                if (picked >= 0) {
                    ++f.covered;
                    if (energy_index >= 0 && view.regions[picked].energy_floor > best_energy) continue;
                    consider_energy(view.regions[picked], picked, d, set.index[p]);
                    continue;
                }
                uncovered[p] = true;
                ++uncovered_in[c];
            }
        }
    };
    // Groups four at a time, then the cells of each group at once (a group
    // has at most four): a region is a candidate of a cell when neither
    // cap rules it out.
    static_assert(GROUP_CELLS <= 4, "the cells of a group are tested at once");
    unsigned char group_out[REGION_CAPACITY], cell_out[REGION_CAPACITY];
    int group_candidates[REGION_CAPACITY];
    int candidates[REGION_CAPACITY];
    const long regions = view.region_count < REGION_CAPACITY ? view.region_count : REGION_CAPACITY;
    // Up to RULING_TABLE_REGIONS regions, the groups test them two at a time.
    RulingRows table[RULING_TABLE_REGIONS / 2];
    const bool tabled = regions <= RULING_TABLE_REGIONS;
    if (tabled) fill_ruling(view.regions, regions, table);
    for (int g0 = 0; g0 < set.group_count; g0 += 4) {
        if (!tabled) {
            const Cell *caps[4];
            for (int h = 0; h < 4; ++h) caps[h] = &set.groups[g0 + h < set.group_count ? g0 + h : g0].cap;
            const CapQuad group_quad = quad_of(caps);
            for (long i = 0; i < regions; ++i)
                group_out[i] = static_cast<unsigned char>(rules_out_four(view.regions[i], group_quad));
        }
        for (int h = 0; h < 4 && g0 + h < set.group_count; ++h) {
            const Group &group = set.groups[g0 + h];
            int in_group = 0;
            if (tabled)
                in_group = not_ruled_out(table, regions, group.cap, group_candidates);
            else
                for (long i = 0; i < regions; ++i)
                    if (!(group_out[i] >> h & 1)) group_candidates[in_group++] = static_cast<int>(i);
            const Cell *cells[4];
            for (int e = 0; e < 4; ++e) cells[e] = &set.cells[group.first + e < group.end ? group.first + e : group.first];
            const CapQuad cell_quad = quad_of(cells);
            for (int j = 0; j < in_group; ++j)
                cell_out[j] = static_cast<unsigned char>(rules_out_four(view.regions[group_candidates[j]], cell_quad));
            for (int c = group.first; c < group.end; ++c) {
                int n = 0;
                for (int j = 0; j < in_group; ++j)
                    if (!(cell_out[j] >> (c - group.first) & 1)) candidates[n++] = group_candidates[j];
                run_cell(c, candidates, n);
            }
        }
    }
    find_hole(set, speakers, uncovered, uncovered_in, f);
    f.energy = energy_from(best_square, best_power);
    f.has_energy = energy_index >= 0;
}

// --- rounding for the texts ---------------------------------------------------------

long long rounded_units(double v, int decimals) {
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i) scale *= 10.0;
    const double a = fabs(v);
    const double t = a * scale;
    if (!(t < 4503599627370496.0)) return saturated(v * scale); // 2^52: no fraction left
    const long long whole = static_cast<long long>(t);
    const double k = static_cast<double>(whole);
    // a * scale - (k + 1/2), exactly in sign: a splits into two halves of
    // 26 bits whose products with the scale (at most 14 bits) are exact.
    const double split = a * 134217729.0; // 2^27 + 1
    const double hi = split - (split - a);
    const double lo = a - hi;
    const double s = (hi * scale - (k + 0.5)) + lo * scale;
    double units = k;
    if (s > 0.0 || (s == 0.0 && whole % 2 != 0)) units = k + 1.0;
    const long long out = static_cast<long long>(units);
    return v < 0.0 ? -out : out;
}

long fraction_units(long part, long whole) {
    if (whole <= 0 || part <= 0) return 0;
    if (part >= whole) return 10000;
    double f = static_cast<double>(part) / static_cast<double>(whole);
    f = smaller(larger(f, 0.0001), 0.9999);
    const long long units = rounded_units(f, 4);
    return static_cast<long>(units < 1 ? 1 : (units > 9999 ? 9999 : units));
}

void direction_tenths(const Direction &d, long long &azimuth, long long &elevation) {
    const double z = smaller(larger(d.z, -1.0), 1.0);
    const double az = angle_of(d.y, d.x) * 180.0 / PI;
    const double el = angle_of(z, sqrt((1.0 - z) * (1.0 + z))) * 180.0 / PI;
    azimuth = rounded_units(az, 1);
    if (azimuth == -1800) azimuth = 1800;
    elevation = rounded_units(el, 1);
}

} // namespace matrices_analysis
