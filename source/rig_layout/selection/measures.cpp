// The selection's tables (see tables.h), measured once per layout.
#include "tables.h"

namespace greedy {

// Makes the bit matrix of the first n rows symmetric: row r gains bit c
// wherever row c has bit r (each row holds bits of higher columns only, as
// measure_pairs fills them). The 64 × 64 transpose in six rounds of swapped
// blocks, halving their size.
void add_transpose(speaker_set *rows, int n) {
    speaker_set m[64];
    for (int r = 0; r < 64; ++r) m[r] = r < n ? rows[r] : 0;
    speaker_set mask = 0x00000000ffffffffu;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const speaker_set swap = ((m[k] >> j) ^ m[k | j]) & mask;
            m[k] ^= swap << j;
            m[k | j] ^= swap;
        }
    }
    for (int r = 0; r < n; ++r) rows[r] |= m[r];
}

// The pairs of a loudspeaker i are measured four partners at a time, each
// lane with the scalar steps in their order (the cross product, its unit
// vector, the cosine of arc_cosine and its clamp); the arc cosines of a row
// are taken two at a time once its normals are stored.
void measure_pairs(speaker_tables &w, const t_speaker *speakers, int count) {
    w.n = count;
    w.everyone = bit(w.n) - 1;
    for (int s = 0; s < SPEAKER_BLOCKS * 4; ++s) {
        w.xs[s] = s < w.n ? speakers[s].x : 0.0f;
        w.ys[s] = s < w.n ? speakers[s].y : 0.0f;
        w.zs[s] = s < w.n ? speakers[s].z : 0.0f;
        w.lens[s] = 0.0f;
    }
    for (int s = 0; s < w.n; ++s) {
        w.lens[s] = length(direction_of(speakers[s]));
        w.pair_base[s] = s * w.n - s * (s + 1) / 2 - s - 1;
    }
    // Row i's cosines, then its arcs, by partner (and one more, see below).
    alignas(16) float cosines[SPEAKER_BLOCKS * 4 + 1];
    for (int i = 0; i < w.n; ++i) {
        const lanes3 u = splat3(w.dir(i));
        const float4 lu = splat(w.lens[i]);
        const int row = w.pair_base[i];
        speaker_set reliable_row = 0;
        speaker_set accurate_row = 0;
        // Whole aligned blocks (the arrays are padded to them); lanes at or
        // below i or at n and above are computed but not kept.
        for (int jb = (i + 1) & ~3; jb < w.n; jb += 4) {
            const lanes3 v = w.block(jb);
            const lanes3 c = lane_cross(u, v);
            const float4 cross_length = lane_length(c);
            const auto [nx, ny, nz] = lane_divided(c, cross_length);
            // arc_from_cosine's clamp (a NaN passes), lane by lane.
            float4 cosine = lane_dot(u, v) / (load4(w.lens + jb) * lu);
            cosine = select(cosine > splat(1.0f), splat(1.0f), cosine);
            cosine = select(cosine < splat(-1.0f), splat(-1.0f), cosine);
            store4(cosines + jb, cosine);
            unsigned valid = 15u;
            if (jb <= i) valid &= ~((2u << (i - jb)) - 1u);
            if (w.n - jb < 4) valid &= (1u << (w.n - jb)) - 1u;
            if (valid == 15u) {
                // The entry's index first: row alone may be -1.
                store4(w.normal_x + (row + jb), nx);
                store4(w.normal_y + (row + jb), ny);
                store4(w.normal_z + (row + jb), nz);
            } else {
                for (unsigned m = valid; m; m &= m - 1) {
                    const int l = __builtin_ctz(m);
                    w.normal_x[row + jb + l] = nx[l];
                    w.normal_y[row + jb + l] = ny[l];
                    w.normal_z[row + jb + l] = nz[l];
                }
            }
            const unsigned reliable = lane_bits(cross_length >= splat(RELIABLE_NORMAL_CROSS)) & valid;
            const unsigned accurate = lane_bits(cross_length >= splat(ACCURATE_NORMAL_CROSS)) & valid;
            reliable_row |= speaker_set{reliable} << jb;
            accurate_row |= speaker_set{accurate} << jb;
        }
        w.reliable_normal[i] = reliable_row;
        w.accurate_normal[i] = accurate_row;
        // The arc cosines of the row two at a time, an odd row with one of
        // 1 beside it (the padded lanes' cosines are NaN, which would take
        // the slow way).
        const int partners = w.n - i - 1;
        cosines[w.n] = 1.0f;
        rounded_acosf_array(cosines + i + 1, cosines + i + 1, (partners + 1) & ~1);
        // The row's arcs above i, by whole blocks; the lanes at or below i
        // and at n and above are set after the rows.
        for (int jb = (i + 1) & ~3; jb < w.n; jb += 4) store4(w.arcs[i] + jb, lane_fabs(load4(cosines + jb)));
    }
    // The arcs below the diagonal, copied: block (J, I) is block (I, J)
    // transposed for I < J (its rows from n on are left out), a diagonal
    // block entry by entry. Then the own entries and the padding.
    const int blocks = (w.n + 3) / 4;
    for (int bi = 0; bi < blocks; ++bi) {
        const int i0 = 4 * bi;
        for (int bj = bi + 1; bj < blocks; ++bj) {
            const int j0 = 4 * bj;
            float4 r0 = load4(w.arcs[i0] + j0);
            float4 r1 = load4(w.arcs[i0 + 1] + j0);
            float4 r2 = load4(w.arcs[i0 + 2] + j0);
            float4 r3 = load4(w.arcs[i0 + 3] + j0);
            transpose(r0, r1, r2, r3);
            const float4 columns[4] = {r0, r1, r2, r3};
            for (int c = 0; c < 4 && j0 + c < w.n; ++c) store4(w.arcs[j0 + c] + i0, columns[c]);
        }
        const int end = i0 + 4 < w.n ? i0 + 4 : w.n;
        for (int r = i0; r < end; ++r) {
            for (int c = r + 1; c < end; ++c) w.arcs[c][r] = w.arcs[r][c];
        }
    }
    for (int s = 0; s < w.n; ++s) {
        w.arcs[s][s] = 0.0f;
        for (int u = w.n; u < SPEAKER_BLOCKS * 4; ++u) w.arcs[s][u] = 0.0f;
    }
    add_transpose(w.reliable_normal, w.n);
    add_transpose(w.accurate_normal, w.n);
}

} // namespace greedy
