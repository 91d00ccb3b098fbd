// The triangulation's worked cases, through the object as a patch drives it.
#include <cstdio>

#include "layout_fixture.h"

namespace {

using triplets = std::vector<std::vector<int>>;

class Selection : public LayoutTest {};

TEST_F(Selection, WorkedLayouts) {
    struct worked {
        const char *what;
        const char *directions;
        triplets expected;
    };
    const worked cases[] = {
        {"three loudspeakers", "3 0 0 120 0 60 60", {{0, 1, 2}}},
        {"octahedron",
         "3 0 0 90 0 180 0 -90 0 0 90 0 -90",
         {{0, 1, 4}, {0, 1, 5}, {0, 3, 4}, {0, 3, 5}, {1, 2, 4}, {1, 2, 5}, {2, 3, 4}, {2, 3, 5}}},
        {"tetrahedron", "3 0 90 0 -19.47 120 -19.47 -120 -19.47", {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
        {"loudspeaker inside a triangle", "3 0 0 90 0 45 60 45 20", {{0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
        {"patch: the later diagonal wins the tie", "3 -45 -30 45 -30 45 30 -45 30", {{0, 1, 3}, {1, 2, 3}}},
        {"all on the horizon", "3 0 0 60 0 130 0 200 0 290 0", {}},
    };
    for (const worked &c : cases) {
        t_rig_layout *x = make(c.directions);
        send(x, "bang");
        EXPECT_EQ(triplet_indices(x), c.expected) << c.what;
        EXPECT_EQ(x->triplets_ready, 1) << c.what;
    }
}

TEST_F(Selection, SecondBangKeepsTheList) {
    t_rig_layout *x = make("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    send(x, "bang");
    const t_triplet *head = x->triplets;
    const long blocks = standin_live_blocks();
    send(x, "bang");
    EXPECT_EQ(x->triplets, head);
    EXPECT_EQ(standin_live_blocks(), blocks);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].atoms.size(), 2u + 21u * 8u);
}

TEST_F(Selection, NoLoudspeakersOnlyPostsANotice) {
    t_rig_layout *x = make("3");
    x->triplets_ready = 0;
    triangulate_layout(x);
    EXPECT_EQ(posts, std::vector<std::string>{"rig-layout: Number of loudspeakers is zero"});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(x->triplets, nullptr);
    EXPECT_EQ(x->triplets_ready, 0);
}

// Each node allocation of either triangulation made to fail in turn: the
// failure is reported, nothing is left allocated, the list is empty and the
// next "bang" triangulates anew.
TEST_F(Selection, FailedNodeAllocationLeavesNothing) {
    for (const char *method : {"greedy", "hull"}) {
        t_rig_layout *x = make("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
        send(x, std::string("ls-triangulation ") + method);
        const long blocks = standin_live_blocks();
        for (long fail = 1; fail <= 8; ++fail) {
            clear();
            standin_fail_allocation(fail);
            triangulate_layout(x);
            standin_fail_allocation(0);
            EXPECT_EQ(errors, std::vector<std::string>{"rig-layout: Out of memory!"}) << fail;
            EXPECT_EQ(x->triplets, nullptr) << fail;
            EXPECT_EQ(x->triplets_ready, 0) << fail;
            EXPECT_EQ(standin_live_blocks(), blocks) << fail;
        }
        clear();
        send(x, "bang");
        EXPECT_EQ(triplet_indices(x).size(), 8u);
        EXPECT_EQ(messages.size(), 1u);
    }
}

// A "bang" whose selection runs out of memory reports that alone and sends
// nothing; the next "bang" selects again.
TEST_F(Selection, BangAfterFailedSelectionReportsOnlyTheFailure) {
    t_rig_layout *x = make("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    standin_fail_allocation(3);
    send(x, "bang");
    standin_fail_allocation(0);
    EXPECT_EQ(errors, std::vector<std::string>{"rig-layout: Out of memory!"});
    EXPECT_TRUE(messages.empty());
    clear();
    send(x, "bang");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(messages.size(), 1u);
}

// "bang" takes from the host one block per kept triplet and the message
// buffer, nothing else, with either triangulation: with the allocation
// after those made to fail, the whole answer still arrives.
TEST_F(Selection, HeapUseIsTheNodesAndOneBuffer) {
    for (const char *method : {"greedy", "hull"}) {
        clear();
        t_rig_layout *x = make("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
        send(x, std::string("ls-triangulation ") + method);
        standin_fail_allocation(8 + 1 + 1);
        send(x, "bang");
        standin_fail_allocation(0);
        EXPECT_TRUE(errors.empty()) << method;
        EXPECT_EQ(triplet_indices(x).size(), 8u) << method;
        EXPECT_EQ(messages.size(), 1u) << method;
    }
}

// The plug-in file through hostrun, as a user tries a layout.
TEST(SelectionHostrun, OctahedronFacesInOrder) {
    const std::string command =
        std::string(HOSTRUN) + " -e \"ls-directions 3 0 0 90 0 180 0 -90 0 0 90 0 -90\" -e bang rig_layout";
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, got);
    EXPECT_EQ(pclose(out), 0);
    std::istringstream words(text);
    std::string word;
    words >> word;
    EXPECT_EQ(word, "loudspeaker-matrices");
    std::vector<std::string> atoms;
    while (words >> word) atoms.push_back(word);
    ASSERT_EQ(atoms.size(), 2u + 21u * 8u) << text;
    const char *faces[8][3] = {{"1", "2", "5"}, {"1", "2", "6"}, {"1", "4", "5"}, {"1", "4", "6"},
                               {"2", "3", "5"}, {"2", "3", "6"}, {"3", "4", "5"}, {"3", "4", "6"}};
    for (int t = 0; t < 8; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(atoms[2 + 21 * t + k], faces[t][k]) << "triplet " << t + 1;
    }
}

} // namespace
