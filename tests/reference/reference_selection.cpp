// The literal transcription: every step as written, nothing precomputed,
// nothing skipped. Kept deliberately naive; see reference_selection.h.
#include "reference_selection.h"

#include <cmath>

// The objects' own arc cosine: the platform's differs from it in the last
// bit, and the comparison is bit for bit.
#include "rounded_math.h"

namespace reference {
namespace {

// The limits are doubles and each float is widened before it meets one, so a value is compared
// with 0.01 itself and not with the float nearest to it, which could decide a borderline case
// differently.
constexpr double ANGLE_SUM_MIN = 1e-5;
constexpr double ARC_TOLERANCE = 0.01;
constexpr double GAIN_TOLERANCE = -0.001;
constexpr double SPREAD_THRESHOLD = 0.01;
// Larger than any arc angle, which is at most pi, so an unfilled slot stops the insertion scan of
// phase 2.
constexpr float UNSET_DISTANCE = 100000.0f;

struct v3 {
    float x, y, z;
};

v3 at(const t_speaker *speakers, int i) { return {speakers[i].x, speakers[i].y, speakers[i].z}; }

float dot(v3 u, v3 w) { return u.x * w.x + u.y * w.y + u.z * w.z; }

v3 cross(v3 u, v3 w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }

float len(v3 u) { return sqrtf(dot(u, u)); }

// A zero vector gives 0/0, a NaN in each component. Comparisons with NaN are false, so in
// triplet_spread two parallel loudspeakers never pass the spread threshold.
v3 unit(v3 u) {
    float l = len(u);
    return {u.x / l, u.y / l, u.z / l};
}

// Rounding can carry the quotient a little past 1 for equal or opposite directions, outside the
// domain of the arc cosine, hence the clamp. Dividing by both lengths allows vectors that are not
// exactly of unit length.
float arc_angle(v3 a, v3 b) {
    float c = dot(a, b) / (len(b) * len(a));
    if (c > 1.0f) {
        c = 1.0f;
    } else if (c < -1.0f) {
        c = -1.0f;
    }
    return fabsf(rounded_acosf(c));
}

// Height of the third loudspeaker above the plane of the first two, divided by the sum of the
// three sides in radians. Three loudspeakers on perpendicular axes give 1 / (3 * pi/2), about
// 0.21, and pass the 0.01 threshold; three on one great circle give about 0 and fail.
float triplet_spread(int i, int j, int k, const t_speaker *sp) {
    v3 vi = at(sp, i), vj = at(sp, j), vk = at(sp, k);
    v3 n = unit(cross(vi, vj));
    float s = arc_angle(vi, vk) + arc_angle(vi, vj) + arc_angle(vj, vk);
    if (static_cast<double>(s) > ANGLE_SUM_MIN) return fabsf(dot(n, vk)) / s;
    return 0.0f;
}

} // namespace

int arcs_cross(int i, int j, int k, int l, const t_speaker *sp) {
    v3 vi = at(sp, i), vj = at(sp, j), vk = at(sp, k), vl = at(sp, l);
    v3 n_ij = unit(cross(vi, vj));
    v3 n_kl = unit(cross(vk, vl));
    v3 meet = unit(cross(n_ij, n_kl));
    v3 opposite = {-meet.x, -meet.y, -meet.z};
    float alpha = arc_angle(vi, vj);
    float beta = arc_angle(vk, vl);
    float i_meet = arc_angle(vi, meet), j_meet = arc_angle(vj, meet), i_opposite = arc_angle(vi, opposite),
          j_opposite = arc_angle(vj, opposite);
    float k_meet = arc_angle(vk, meet), l_meet = arc_angle(vl, meet), k_opposite = arc_angle(vk, opposite),
          l_opposite = arc_angle(vl, opposite);
    const float ends[8] = {i_meet, j_meet, i_opposite, j_opposite, k_meet, l_meet, k_opposite, l_opposite};
    for (float e : ends) {
        if (static_cast<double>(e) <= ARC_TOLERANCE) return 0;
    }
    if (static_cast<double>(fabsf(alpha - (i_meet + j_meet))) <= ARC_TOLERANCE &&
        static_cast<double>(fabsf(beta - (k_meet + l_meet))) <= ARC_TOLERANCE) {
        return 1;
    }
    if (static_cast<double>(fabsf(alpha - (i_opposite + j_opposite))) <= ARC_TOLERANCE &&
        static_cast<double>(fabsf(beta - (k_opposite + l_opposite))) <= ARC_TOLERANCE) {
        return 1;
    }
    return 0;
}

namespace {

// The scaled cross products are the rows of the inverse of the triplet's matrix, so each dot
// product is the gain of one corner for loudspeaker s. Gains down to -0.001 still count as inside,
// so a loudspeaker on a side, or a hair beyond it, rules the triplet out.
int speaker_inside(int i, int j, int k, const t_speaker *sp, int count) {
    v3 vi = at(sp, i), vj = at(sp, j), vk = at(sp, k);
    float d = dot(vi, cross(vj, vk));
    float r = static_cast<float>(1.0 / static_cast<double>(d));
    v3 bc = cross(vj, vk), ca = cross(vk, vi), ab = cross(vi, vj);
    v3 c_i = {bc.x * r, bc.y * r, bc.z * r};
    v3 c_j = {ca.x * r, ca.y * r, ca.z * r};
    v3 c_k = {ab.x * r, ab.y * r, ab.z * r};
    int inside = 0;
    for (int s = 0; s < count; ++s) {
        if (s == i || s == j || s == k) continue;
        v3 vs = at(sp, s);
        float g_i = dot(vs, c_i), g_j = dot(vs, c_j), g_k = dot(vs, c_k);
        bool outside = static_cast<double>(g_i) < GAIN_TOLERANCE || static_cast<double>(g_j) < GAIN_TOLERANCE ||
                       static_cast<double>(g_k) < GAIN_TOLERANCE;
        if (!outside) inside = 1;
    }
    return inside;
}

// The list as the object keeps it: no tail pointer, no count.
struct node {
    int indices[3];
    node *next;
};

// Appends at the end of the list: walking from the head as the object does,
// or (quick) from the end link kept in `tail`.
void append(node *&head, node **&tail, bool quick, int a, int b, int c) {
    // With `quick` the link is already the empty end and the loop takes no step. The tail is kept
    // for phase 1 only; the removals of phase 4 do not maintain it.
    node **link = quick ? tail : &head;
    while (*link) link = &(*link)->next;
    *link = new node{{a, b, c}, nullptr};
    tail = &(*link)->next;
}

} // namespace

std::vector<triplet> select_triplets(const t_speaker *speakers, int n, bool quick) {
    static int link_matrix[SPEAKER_CAPACITY][SPEAKER_CAPACITY];
    static float distance[PAIR_CAPACITY];
    static int first[PAIR_CAPACITY];
    static int second[PAIR_CAPACITY];
    node *head = nullptr;
    node **tail = &head;

    // Phase 1.
    for (int a = 0; a < SPEAKER_CAPACITY; ++a)
        for (int b = 0; b < SPEAKER_CAPACITY; ++b) link_matrix[a][b] = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                if (static_cast<double>(triplet_spread(i, j, k, speakers)) > SPREAD_THRESHOLD) {
                    link_matrix[i][j] = link_matrix[j][i] = 1;
                    link_matrix[i][k] = link_matrix[k][i] = 1;
                    link_matrix[j][k] = link_matrix[k][j] = 1;
                    append(head, tail, quick, i, j, k);
                }
            }

    // Phase 2.
    int pair_count = n * (n - 1) / 2;
    int linked_count = pair_count;
    for (int r = 0; r < pair_count; ++r) distance[r] = UNSET_DISTANCE;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (link_matrix[i][j] != 1) {
                linked_count = linked_count - 1;
                continue;
            }
            float d = arc_angle(at(speakers, i), at(speakers, j));
            int pos = 0;
            while (d > distance[pos]) ++pos;
            for (int r = linked_count - 2; r >= pos; --r) {
                distance[r + 1] = distance[r];
                first[r + 1] = first[r];
                second[r + 1] = second[r];
            }
            distance[pos] = d;
            first[pos] = i;
            second[pos] = j;
        }

    // Phase 3.
    for (int t = 0; t < linked_count; ++t) {
        int a = first[t], b = second[t];
        if (link_matrix[a][b] != 1) continue;
        for (int k = 0; k <= n - 2; ++k)
            for (int l = k + 1; l <= n - 1; ++l) {
                if (k == a || l == b || l == a || k == b) continue;
                if (quick && link_matrix[k][l] != 1) continue;
                if (arcs_cross(a, b, k, l, speakers) == 1) link_matrix[k][l] = link_matrix[l][k] = 0;
            }
    }

    // Phase 4.
    node *kept = nullptr;
    node *current = head;
    while (current) {
        int p = current->indices[0], q = current->indices[1], r = current->indices[2];
        bool stays = link_matrix[p][q] != 0 && link_matrix[p][r] != 0 && link_matrix[q][r] != 0 &&
                     speaker_inside(p, q, r, speakers, n) != 1;
        if (stays) {
            kept = current;
            current = current->next;
        } else {
            if (kept) {
                kept->next = current->next;
            } else {
                head = current->next;
            }
            node *next = current->next;
            delete current;
            current = next;
        }
    }

    std::vector<triplet> out;
    while (head) {
        out.push_back({head->indices[0], head->indices[1], head->indices[2]});
        node *next = head->next;
        delete head;
        head = next;
    }
    return out;
}

std::vector<atom> triplet_message(const t_speaker *speakers, int n, const std::vector<triplet> &triplets) {
    std::vector<atom> records;
    for (const triplet &t : triplets) {
        const t_speaker &a = speakers[t[0]], &b = speakers[t[1]], &c = speakers[t[2]];
        float m1 = b.y * c.z - b.z * c.y;
        float m2 = b.x * c.z - c.x * b.z;
        float m3 = b.x * c.y - c.x * b.y;
        float determinant = (a.x * m1 - a.y * m2) + a.z * m3;
        float r = static_cast<float>(1.0 / static_cast<double>(determinant));
        float inv[9] = {m1 * r,
                        (b.z * c.x - b.x * c.z) * r,
                        (b.x * c.y - b.y * c.x) * r,
                        (c.y * a.z - c.z * a.y) * r,
                        (c.z * a.x - c.x * a.z) * r,
                        (c.x * a.y - c.y * a.x) * r,
                        (a.y * b.z - a.z * b.y) * r,
                        (a.z * b.x - a.x * b.z) * r,
                        (a.x * b.y - a.y * b.x) * r};
        // A degenerate triplet is left out of the message.
        bool finite = true;
        for (float v : inv) finite = finite && std::isfinite(v);
        if (!finite) continue;
        for (int k = 0; k < 3; ++k) records.push_back({A_LONG, t[k] + 1, 0.0});
        for (float v : inv) records.push_back({A_FLOAT, 0, v});
        const float dirs[9] = {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
        for (float v : dirs) records.push_back({A_FLOAT, 0, v});
    }
    // No message without a record, nor one beyond the host's 16-bit count.
    if (records.empty() || records.size() > 21u * TRIPLET_CAPACITY) return {};
    std::vector<atom> message = {{A_LONG, 3, 0.0}, {A_LONG, n, 0.0}};
    message.insert(message.end(), records.begin(), records.end());
    return message;
}

} // namespace reference
