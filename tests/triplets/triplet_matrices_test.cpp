// The triplet matrices message: worked records, the stored inverse, the
// degenerate triplets left out, and the failures.
#include <cmath>

#include "layout_fixture.h"

namespace {

class Matrices : public LayoutTest {
protected:
    // The message's integer atoms [first, first + count).
    static std::vector<long long> integers_of(const recorded_message &m, size_t first, size_t count) {
        std::vector<long long> out;
        for (size_t i = first; i < first + count && i < m.atoms.size(); ++i) {
            EXPECT_EQ(m.atoms[i].a_type, A_LONG) << "atom " << i + 1;
            out.push_back(m.atoms[i].a_w.w_long);
        }
        return out;
    }

    static void expect_near(const std::vector<double> &got, const std::vector<double> &want, const char *what) {
        // A fatal assertion here leaves only this helper, not the calling test; it keeps the loop
        // from indexing past a short vector.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " entry " << i + 1;
    }
};

TEST_F(Matrices, WorkedTripletsInEveryOrder) {
    struct worked {
        const char *triplet;
        std::vector<long long> numbers;
        std::vector<double> inverse;
        std::vector<double> directions;
    };
    const worked cases[] = {
        {"1 2 3", {1, 2, 3}, {1, 0, 0, 0, 1, -1, 0, 0, 1.414214}, {1, 0, 0, 0, 1, 0.707107, 0, 0, 0.707107}},
        {"3 1 2", {3, 1, 2}, {0, 0, 1.414214, 1, 0, 0, 0, 1, -1}, {0, 1, 0, 0.707107, 0, 1, 0.707107, 0, 0}},
        {"2 1 3", {2, 1, 3}, {0, 1, -1, 1, 0, 0, 0, 0, 1.414214}, {0, 1, 0, 1, 0, 0.707107, 0, 0, 0.707107}},
    };
    for (const worked &c : cases) {
        clear();
        t_rig_layout *x = make("3 0 0 90 0 90 45");
        send(x, std::string("ls-triplets ") + c.triplet);
        send(x, "bang");
        ASSERT_EQ(messages.size(), 1u) << c.triplet;
        const recorded_message &m = messages[0];
        EXPECT_EQ(m.selector, "loudspeaker-matrices");
        ASSERT_EQ(m.atoms.size(), 23u) << c.triplet;
        EXPECT_EQ(integers_of(m, 0, 2), (std::vector<long long>{3, 3}));
        EXPECT_EQ(integers_of(m, 2, 3), c.numbers) << c.triplet;
        expect_near(floats_of(m, 5, 9), c.inverse, c.triplet);
        expect_near(floats_of(m, 14, 9), c.directions, c.triplet);
        // The node keeps the very values that were sent.
        for (int e = 0; e < 9; ++e) {
            EXPECT_EQ(bits_of(static_cast<double>(x->triplets->inverse[e])), bits_of(m.atoms[5 + e].a_w.w_float));
        }
    }
}

TEST_F(Matrices, RecordsInListOrder) {
    t_rig_layout *x = make("3 0 0 90 0 90 45 0 45");
    send(x, "ls-triplets 1 2 3 4 1 3");
    send(x, "bang");
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].atoms.size(), 44u);
    EXPECT_EQ(integers_of(messages[0], 2, 3), (std::vector<long long>{1, 2, 3}));
    // The triplet 4 1 3 keeps both its place in the list and its own number order; nothing is
    // sorted.
    EXPECT_EQ(integers_of(messages[0], 23, 3), (std::vector<long long>{4, 1, 3}));
}

TEST_F(Matrices, EmptyListSendsNothing) {
    t_rig_layout *x = make("3 0 0 90 0 90 45");
    send(x, "ls-triplets");
    send(x, "bang");
    send(x, "bang");
    EXPECT_TRUE(messages.empty());
    // An explicitly empty list stays empty: neither "bang" falls back to triangulating these three
    // loudspeakers, and each reports the error again.
    EXPECT_EQ(errors, std::vector<std::string>(2, "rig-layout: Not valid 3-D configuration\n"));
}

// A triplet whose directions are linearly dependent would send infinities
// or NaN: it is reported and left out, the others are sent.
TEST_F(Matrices, DegenerateTripletsAreLeftOut) {
    // Loudspeakers 1 to 3 lie on the horizon, so 1 2 3 is coplanar, and 1 1 4 repeats a direction;
    // both have determinant zero.
    t_rig_layout *x = make("3 0 0 72 0 144 0 90 45");
    send(x, "ls-triplets 1 2 4 1 1 4 1 2 3 2 3 4");
    send(x, "bang");
    EXPECT_EQ(errors, (std::vector<std::string>{"rig-layout: Loudspeaker triplet 1 1 4 is degenerate, left out",
                                                "rig-layout: Loudspeaker triplet 1 2 3 is degenerate, left out"}));
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].atoms.size(), 2u + 21u * 2u);
    EXPECT_EQ(integers_of(messages[0], 2, 3), (std::vector<long long>{1, 2, 4}));
    EXPECT_EQ(integers_of(messages[0], 23, 3), (std::vector<long long>{2, 3, 4}));
    // The nodes keep what was computed, infinities included.
    const t_triplet *repeated = x->triplets->next;
    EXPECT_FALSE(std::isfinite(repeated->inverse[0]) && std::isfinite(repeated->inverse[4]));

    clear();
    // With no usable triplet left, the general error follows the individual ones and no message
    // goes out, not even an empty one.
    send(x, "ls-triplets 1 2 3 3 3 3");
    send(x, "bang");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(errors, (std::vector<std::string>{"rig-layout: Loudspeaker triplet 1 2 3 is degenerate, left out",
                                                "rig-layout: Loudspeaker triplet 3 3 3 is degenerate, left out",
                                                "rig-layout: Not valid 3-D configuration\n"}));
}

TEST_F(Matrices, FailedBufferSendsNothing) {
    t_rig_layout *x = make("3 0 0 90 0 90 45");
    send(x, "ls-triplets 1 2 3");
    // Armed after "ls-triplets", so that the list's own nodes are not hit and the first allocation
    // in "bang" fails. The failure happens once and leaves the list intact, which is why the
    // second "bang" succeeds.
    standin_fail_allocation(1);
    send(x, "bang");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"rig-layout: Out of memory!"});
    clear();
    send(x, "bang");
    EXPECT_EQ(messages.size(), 1u);
}

// A tight cluster keeps every connection (arcs within 0.01 rad of each
// other never cross) and yields more triplets than one message can carry.
TEST_F(Matrices, TooManyTripletsForOneMessage) {
    std::string directions = "3";
    for (int s = 0; s < 55; ++s) {
        // A spiral of radius below 0.3 degrees.
        const double r = 0.005 * std::sqrt((s + 0.5) / 55.0) * 57.29578;
        const double t = s * 2.39996;
        directions += " " + std::to_string(r * std::cos(t)) + " " + std::to_string(r * std::sin(t));
    }
    t_rig_layout *x = make(directions);
    send(x, "bang");
    // The list outlives the refused message, so its length can be read here and compared with the
    // number in the error.
    size_t count = triplet_indices(x).size();
    ASSERT_GT(count, static_cast<size_t>(TRIPLET_CAPACITY));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"rig-layout: Too many loudspeaker triplets! " + std::to_string(count) +
                                               " found, at most 1560"});
}

} // namespace
