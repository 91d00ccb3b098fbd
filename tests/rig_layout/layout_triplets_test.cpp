// The layout object's triplet list: "ls-triplets", what releases the list,
// running out of memory while building it, and "ls-triangulation", which
// chooses how the next "bang" builds it.
#include <cstring>

#include "layout_fixture.h"

namespace {

const std::string OUT_OF_MEMORY = "rig-layout: Out of memory!";
const std::string DEFINE_FIRST = "rig_layout: Define loudspeaker directions first!";
const std::string NOT_IN_2D = "rig_layout: Can't specify loudspeaker triplets in 2-D setup!";
const std::string NEED_THREE = "rig_layout: Loudspeaker triplets need three numbers each!";

using line_list = std::vector<std::string>;
using triplet_list = std::vector<std::vector<int>>;

std::string repeated(const std::string &group, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += group + " ";
    return text;
}

} // namespace

TEST_F(LayoutTest, LsTripletsRefusedWithoutA3DLayout) {
    t_rig_layout *flat = make("2 10 20 30");
    t_rig_layout *failed = make("3 0 0 90 foo");
    t_rig_layout *bad_dimension = make("2 10 20");
    send(bad_dimension, "ls-directions 1 10 20");
    clear();
    send(flat, "ls-triplets 1 2 3");
    send(failed, "ls-triplets 1 2 3");
    send(bad_dimension, "ls-triplets 1 2 3");
    EXPECT_EQ(errors, (line_list{NOT_IN_2D, DEFINE_FIRST, DEFINE_FIRST}));
    EXPECT_EQ(flat->triplets, nullptr);
    EXPECT_EQ(flat->triplets_ready, 0);
}

TEST_F(LayoutTest, LsTripletsChecksTheWholeMessageFirst) {
    struct message_case {
        std::string arguments;
        line_list errors;
        triplet_list nodes; // the list afterwards; the old one on a refusal
    };
    const triplet_list old_list = {{1, 2, 3}};
    const std::string too_many = "rig_layout: Too many loudspeaker triplets! 1561 given, at most 1560";
    const message_case cases[] = {
        {"1 2 3 1 3 4", {}, {{0, 1, 2}, {0, 2, 3}}},
        {"1.7 2 3", {}, {{0, 1, 2}}},
        {"4 4 4", {}, {{3, 3, 3}}},
        {"", {}, {}},
        {"1 2", {NEED_THREE}, old_list},
        {"1 2 3 1 5", {NEED_THREE}, old_list}, // the count is checked before the numbers
        {"1 2 5", {"rig_layout: Loudspeaker number 5 out of range (1 to 4)!"}, old_list},
        {"1 foo 3", {"rig_layout: Loudspeaker number 0 out of range (1 to 4)!"}, old_list},
        {"0 1 2", {"rig_layout: Loudspeaker number 0 out of range (1 to 4)!"}, old_list},
        {"1 2 3 -1 1 2", {"rig_layout: Loudspeaker number -1 out of range (1 to 4)!"}, old_list},
        {"9 0 1", {"rig_layout: Loudspeaker number 9 out of range (1 to 4)!"}, old_list},
        {"4294967297 1 2", {"rig_layout: Loudspeaker number 2147483647 out of range (1 to 4)!"}, old_list},
        {"-1e300 1 2", {"rig_layout: Loudspeaker number -2147483648 out of range (1 to 4)!"}, old_list},
        // A float truncates toward zero, then saturates to 32 bits.
        {"1e300 1 2", {"rig_layout: Loudspeaker number 2147483647 out of range (1 to 4)!"}, old_list},
        {"2147483647.9 1 2", {"rig_layout: Loudspeaker number 2147483647 out of range (1 to 4)!"}, old_list},
        {"-2147483648.9 1 2", {"rig_layout: Loudspeaker number -2147483648 out of range (1 to 4)!"}, old_list},
        {"-2147483649.5 1 2", {"rig_layout: Loudspeaker number -2147483648 out of range (1 to 4)!"}, old_list},
        {repeated("1 2 3", 1561), {too_many}, old_list},
        {repeated("0 0 0", 1561), {too_many}, old_list}, // before the numbers
    };
    for (const message_case &c : cases) {
        SCOPED_TRACE(c.arguments.substr(0, 40));
        t_rig_layout *x = make("3 0 0 90 0 180 0 0 90");
        send(x, "ls-triplets 2 3 4");
        clear();
        send(x, "ls-triplets " + c.arguments);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(triplet_indices(x), c.nodes);
        EXPECT_EQ(x->triplets_ready, 1);
        destroy(&x->header);
    }

    // A refusal in the defined state leaves it defined.
    t_rig_layout *x = make("3 0 0 90 0 180 0");
    send(x, "ls-triplets 1 2");
    EXPECT_EQ(x->triplets_ready, 0);
    EXPECT_EQ(x->triplets, nullptr);
}

TEST_F(LayoutTest, LsTripletsTakes1560Triplets) {
    t_rig_layout *x = make("3 0 0 90 0 0 90");
    send(x, "ls-triplets " + repeated("1 2 3", 1560));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(triplet_indices(x).size(), 1560u);
    EXPECT_EQ(standin_live_blocks(), live_blocks_at_start() + 2 + 1560);
}

TEST_F(LayoutTest, NewDirectionsReleaseTheTriplets) {
    const std::pair<const char *, int> cases[] = {{"3 0 0 90 0 0 90", 1}, {"3 0 foo", 0}, {"", 0}};
    for (const auto &[directions, parsed] : cases) {
        SCOPED_TRACE(directions);
        t_rig_layout *x = make("3 0 0 90 0 0 90 180 0");
        const long before = standin_live_blocks();
        send(x, "ls-triplets 1 2 3 1 3 4");
        EXPECT_EQ(standin_live_blocks(), before + 2);
        send(x, std::string("ls-directions ") + directions);
        EXPECT_EQ(standin_live_blocks(), before);
        EXPECT_EQ(x->triplets, nullptr);
        EXPECT_EQ(x->directions_ok, parsed);
        if (parsed == 1) {
            EXPECT_EQ(x->triplets_ready, 0);
        }
        destroy(&x->header);
    }
}

TEST_F(LayoutTest, GivenTripletsStayCurrentAcrossBangs) {
    t_rig_layout *x = make("3 0 0 90 0 90 45");
    send(x, "ls-triplets 1 2 3");
    const t_triplet *head = x->triplets;
    send(x, "bang");
    send(x, "bang");
    EXPECT_EQ(x->triplets, head);
    EXPECT_EQ(triplet_indices(x), (triplet_list{{0, 1, 2}}));
    EXPECT_EQ(x->triplets_ready, 1);
}

TEST_F(LayoutTest, FreeReleasesTheTripletList) {
    t_rig_layout *x = make("3 0 0 90 0 0 90");
    send(x, "ls-triplets 1 2 3 3 2 1 2 3 1");
    destroy(&x->header);
    EXPECT_EQ(standin_live_blocks(), live_blocks_at_start());
}

TEST_F(LayoutTest, AppendTripletAddsAtTheTail) {
    t_rig_layout *x = make("3 0 0 90 0 0 90");
    EXPECT_EQ(append_triplet(0, 1, 2, x), 1);
    EXPECT_EQ(append_triplet(2, 1, 0, x), 1);
    standin_fail_allocation(1);
    EXPECT_EQ(append_triplet(1, 1, 1, x), 0);
    EXPECT_EQ(errors, line_list{OUT_OF_MEMORY});
    EXPECT_EQ(triplet_indices(x), (triplet_list{{0, 1, 2}, {2, 1, 0}}));
    release_triplets(x);
    EXPECT_EQ(x->triplets, nullptr);
    EXPECT_EQ(standin_live_blocks(), live_blocks_at_start() + 2);
}

TEST_F(LayoutTest, OutOfMemoryInLsTripletsKeepsTheOldList) {
    for (long failing : {1L, 2L, 3L}) {
        SCOPED_TRACE(failing);
        t_rig_layout *x = make("3 0 0 90 0 0 90 180 0");
        send(x, "ls-triplets 2 3 4");
        const long before = standin_live_blocks();
        clear();
        standin_fail_allocation(failing);
        send(x, "ls-triplets 1 2 3 1 3 4 4 3 2");
        standin_fail_allocation(0);
        EXPECT_EQ(errors, line_list{OUT_OF_MEMORY});
        EXPECT_EQ(triplet_indices(x), (triplet_list{{1, 2, 3}}));
        EXPECT_EQ(x->triplets_ready, 1);
        EXPECT_EQ(standin_live_blocks(), before);
        destroy(&x->header);
    }

    t_rig_layout *x = make("3 0 0 90 0 0 90");
    standin_fail_allocation(1);
    send(x, "ls-triplets 1 2 3");
    EXPECT_EQ(x->triplets_ready, 0);
    EXPECT_EQ(x->triplets, nullptr);
}

const std::string TRIANGULATION_REFUSED = "rig-layout: Triangulation has to be greedy or hull!";

// Four loudspeakers of one plane: the greedy selection and the hull split
// them by different diagonals.
const char *const PATCH = "3 -45 -30 45 -30 45 30 -45 30";
const triplet_list PATCH_GREEDY = {{0, 1, 3}, {1, 2, 3}};
const triplet_list PATCH_HULL = {{0, 1, 2}, {0, 2, 3}};

TEST_F(LayoutTest, LsTriangulationChoosesTheMethodOfTheNextBang) {
    t_rig_layout *x = make(PATCH);
    EXPECT_EQ(x->triangulation, TRIANGULATION_GREEDY);
    send(x, "bang");
    EXPECT_EQ(triplet_indices(x), PATCH_GREEDY);
    const long with_list = standin_live_blocks();
    send(x, "ls-triangulation hull");
    EXPECT_EQ(standin_live_blocks(), with_list - 2);
    EXPECT_EQ(x->triplets, nullptr);
    EXPECT_EQ(x->triplets_ready, 0);
    send(x, "bang");
    EXPECT_EQ(triplet_indices(x), PATCH_HULL);
    // A new direction list keeps the method.
    send(x, std::string("ls-directions ") + PATCH);
    send(x, "bang");
    EXPECT_EQ(triplet_indices(x), PATCH_HULL);
    // "ls-triplets" still replaces the list, and the method drops it again.
    send(x, "ls-triplets 1 2 3");
    send(x, "bang");
    EXPECT_EQ(triplet_indices(x), (triplet_list{{0, 1, 2}}));
    send(x, "ls-triangulation greedy");
    EXPECT_EQ(x->triplets_ready, 0);
    send(x, "bang");
    EXPECT_EQ(triplet_indices(x), PATCH_GREEDY);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(messages.size(), 5u);
}

TEST_F(LayoutTest, LsTriangulationRefusesAnythingElse) {
    t_rig_layout *x = make(PATCH);
    send(x, "ls-triangulation hull");
    send(x, "bang");
    std::vector<unsigned char> before(sizeof(t_rig_layout));
    std::memcpy(before.data(), x, sizeof(t_rig_layout));
    const long blocks = standin_live_blocks();
    for (const char *message : {"ls-triangulation", "ls-triangulation foo", "ls-triangulation Hull",
                                "ls-triangulation 1", "ls-triangulation hull greedy", "ls-triangulation greedy 0"}) {
        SCOPED_TRACE(message);
        clear();
        send(x, message);
        EXPECT_EQ(errors, line_list{TRIANGULATION_REFUSED});
        EXPECT_EQ(std::memcmp(before.data(), x, sizeof(t_rig_layout)), 0);
        EXPECT_EQ(standin_live_blocks(), blocks);
    }
    // Before any layout the method is set all the same.
    t_rig_layout *y = make("");
    send(y, "ls-triangulation hull");
    EXPECT_EQ(y->triangulation, TRIANGULATION_HULL);
    send(y, std::string("ls-directions ") + PATCH);
    send(y, "bang");
    EXPECT_EQ(triplet_indices(y), PATCH_HULL);
}

TEST_F(LayoutTest, LsTriangulationLeavesHorizontalArraysAlone) {
    t_rig_layout *greedy = make("2 30 -30 110 -110");
    t_rig_layout *hull = make("2 30 -30 110 -110");
    send(hull, "ls-triangulation hull");
    send(greedy, "bang");
    send(hull, "bang");
    ASSERT_EQ(messages.size(), 2u);
    ASSERT_EQ(messages[0].atoms.size(), messages[1].atoms.size());
    for (size_t i = 0; i < messages[0].atoms.size(); ++i) {
        EXPECT_EQ(std::memcmp(&messages[0].atoms[i], &messages[1].atoms[i], sizeof(t_atom)), 0) << i;
    }
}
