// The test directions and their cells. The directions turn step by step by
// fixed rotations, and the cells are laid out with the portable arc
// tangent and a series for the sine: the same directions, in the same
// cells, on every platform. Only the speed of the analysis depends on the
// cells; its figures are those of testing every region at every direction.
#include "test_cells.h"

#include <math.h>

#include "../../math/arc_tangent.h"

namespace matrices_analysis {

namespace {

using arithmetic::dot;
using arithmetic::larger;
using arithmetic::smaller;

constexpr double PI = 3.14159265358979323846;

// cos and sin of the golden angle pi (3 - sqrt 5) and of 0.1 degree: the
// directions turn by these, step by step, with the same bits on every
// platform (no library sine).
constexpr double GOLDEN_COS = -0x1.798869e0de833p-1;
constexpr double GOLDEN_SIN = 0x1.59d9dd253cc13p-1;
constexpr double TENTH_DEGREE_COS = 0x1.ffffcce4c8e64p-1;
constexpr double TENTH_DEGREE_SIN = 0x1.c98701025eb1fp-10;

// Of the cosine and sine of a cell's radius: room for the rounding of the
// directions and of the cosine.
constexpr double CELL_WIDENING = 1e-9;

space_direction sphere_point[SPHERE_TESTS];
int sphere_index[SPHERE_TESTS];
int sphere_position[SPHERE_TESTS];
test_cell sphere_cells[SPHERE_CELL_CAPACITY];
cell_group sphere_groups[SPHERE_CELL_CAPACITY];
space_direction circle_point[CIRCLE_TESTS];
int circle_index[CIRCLE_TESTS];
int circle_position[CIRCLE_TESTS];
test_cell circle_cells[CIRCLE_CELL_COUNT];
cell_group circle_groups[CIRCLE_CELL_COUNT];

test_grid sphere_set = {SPHERE_TESTS, sphere_point, sphere_index, sphere_position, sphere_cells, 0, sphere_groups, 0};
test_grid circle_set = {CIRCLE_TESTS, circle_point, circle_index, circle_position, circle_cells, 0, circle_groups, 0};
bool prepared = false;

// sin a for a in [0, pi], as cos(a - pi/2) by its series to the 20th power
// (for the cell layout, where only the speed depends on it).
constexpr int SINE_SERIES_LAST = 10; // the term of x^20
double sine_of(double a) {
    const double x = a - PI / 2.0, x2 = x * x;
    double sum = 0.0, term = 1.0;
    for (int k = 0; k <= SINE_SERIES_LAST; ++k) {
        sum += term;
        term *= -x2 / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
    }
    return sum;
}

// The centre and radius of the directions cell.begin..cell.end-1.
void close_cell(const test_grid &set, test_cell &cell) {
    space_direction sum = {0.0, 0.0, 0.0};
    for (long i = cell.begin; i < cell.end; ++i) {
        sum.x += set.point[i].x;
        sum.y += set.point[i].y;
        sum.z += set.point[i].z;
    }
    cell.centre = arithmetic::unit_or(sum, space_direction{1.0, 0.0, 0.0});
    double least = 1.0;
    for (long i = cell.begin; i < cell.end; ++i) least = smaller(least, dot(set.point[i], cell.centre));
    const double c = larger(smaller(least, 1.0), -1.0) - CELL_WIDENING;
    cell.cos_radius = c;
    cell.sin_radius = sqrt(larger(1.0 - c * c, 0.0)) + CELL_WIDENING;
}

// Groups of GROUP_CELLS cells (fewer at the end of a band) from
// `first`..`end`-1, all in one band.
void add_groups(test_grid &set, int first, int end) {
    for (int c = first; c < end; c += GROUP_CELLS) {
        cell_group &g = set.groups[set.group_count++];
        g.first = c;
        g.end = c + GROUP_CELLS < end ? c + GROUP_CELLS : end;
        g.cap.begin = set.cells[g.first].begin;
        g.cap.end = set.cells[g.end - 1].end;
        close_cell(set, g.cap);
    }
}

// The sectors of one polar-angle band: as many as keep its cells about
// square.
int band_sectors(int band) {
    const double mid = (band + 0.5) * PI / SPHERE_BANDS;
    const int s = static_cast<int>(2.0 * SPHERE_BANDS * sine_of(mid) + 0.5);
    return s < 1 ? 1 : s;
}

// The cell of sphere direction `p`, the cells of band b starting at
// first_cell[b].
int sphere_cell_of(const space_direction &p, const int *first_cell) {
    int band = static_cast<int>(portable_atan2(sqrt(p.x * p.x + p.y * p.y), p.z) / (PI / SPHERE_BANDS));
    band = band < 0 ? 0 : (band >= SPHERE_BANDS ? SPHERE_BANDS - 1 : band);
    const int sectors = band_sectors(band);
    int sector = static_cast<int>((portable_atan2(p.y, p.x) + PI) / (2.0 * PI) * sectors);
    sector = sector < 0 ? 0 : (sector >= sectors ? sectors - 1 : sector);
    return first_cell[band] + sector;
}

void prepare_sphere() {
    static space_direction original[SPHERE_TESTS];
    static int cell_of[SPHERE_TESTS];
    static long counts[SPHERE_CELL_CAPACITY];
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
    for (int k = 0; k < cells; ++k) counts[k] = 0;
    for (long i = 0; i < SPHERE_TESTS; ++i) {
        cell_of[i] = sphere_cell_of(original[i], first_cell);
        ++counts[cell_of[i]];
    }
    // The directions in cell order, each cell in test-set order.
    long at = 0;
    for (int k = 0; k < cells; ++k) {
        sphere_cells[k].begin = sphere_cells[k].end = at;
        at += counts[k];
    }
    for (long i = 0; i < SPHERE_TESTS; ++i) {
        test_cell &cell = sphere_cells[cell_of[i]];
        sphere_point[cell.end] = original[i];
        sphere_index[cell.end] = static_cast<int>(i);
        sphere_position[i] = static_cast<int>(cell.end);
        ++cell.end;
    }
    sphere_set.cell_count = cells;
    for (int k = 0; k < cells; ++k) close_cell(sphere_set, sphere_cells[k]);
    for (int b = 0; b < SPHERE_BANDS; ++b) add_groups(sphere_set, first_cell[b], first_cell[b] + band_sectors(b));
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
}

} // namespace

void prepare() {
    if (prepared) return;
    prepare_sphere();
    prepare_circle();
    prepared = true;
}

const test_grid &test_set(int dimension) {
    prepare();
    return dimension == 3 ? sphere_set : circle_set;
}

long test_count(int dimension) { return dimension == 3 ? SPHERE_TESTS : CIRCLE_TESTS; }

space_direction test_direction(int dimension, long index) {
    const test_grid &set = test_set(dimension);
    return set.point[set.position[index]];
}

} // namespace matrices_analysis
