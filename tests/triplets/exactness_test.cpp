// The production triangulation and matrices against the literal
// transcription, bit for bit, on seeded layouts of every family and size and
// on the regular solids, whose equal distances make the tie-breaks decide.
#include <cstring>

#include "layout_fixture.h"
#include "layouts.h"
#include "reference_selection.h"

namespace {

class Exactness : public LayoutTest {
protected:
    t_rig_layout *x = nullptr;

    void SetUp() override {
        LayoutTest::SetUp();
        x = make("3");
    }

    // Sends the layout and "bang", then compares the list and the message
    // with the transcription's. Returns false (with a failure) on the first
    // difference.
    bool agrees(const layout &directions, const std::string &what) {
        clear();
        send_with(x, "ls-directions", directions_arguments(directions));
        send(x, "bang");
        const int n = x->speaker_count;
        EXPECT_EQ(n, static_cast<int>(directions.size())) << what;
        const std::vector<reference::triplet> expected = reference::select_triplets(x->speakers, n, true);
        std::vector<reference::triplet> chosen;
        for (const t_triplet *t = x->triplets; t; t = t->next) {
            chosen.push_back({t->indices[0], t->indices[1], t->indices[2]});
        }
        if (chosen != expected) {
            ADD_FAILURE() << what << ": " << chosen.size() << " triplets chosen, the transcription has "
                          << expected.size();
            return false;
        }
        const std::vector<reference::atom> message = reference::triplet_message(x->speakers, n, expected);
        if (message.empty()) {
            EXPECT_TRUE(messages.empty()) << what;
            return messages.empty();
        }
        if (messages.size() != 1 || messages[0].selector != "loudspeaker-matrices" ||
            messages[0].atoms.size() != message.size()) {
            ADD_FAILURE() << what << ": message differs in shape";
            return false;
        }
        for (size_t i = 0; i < message.size(); ++i) {
            const t_atom &got = messages[0].atoms[i];
            const bool same = got.a_type == message[i].type &&
                              (got.a_type == A_LONG ? got.a_w.w_long == message[i].integer
                                                    : bits_of(got.a_w.w_float) == bits_of(message[i].real));
            if (!same) {
                ADD_FAILURE() << what << ": atom " << i + 1 << " differs";
                return false;
            }
        }
        return true;
    }
};

TEST_F(Exactness, RegularSolidsAgree) {
    for (const named_layout &solid : regular_solids()) {
        EXPECT_TRUE(agrees(solid.directions, solid.name));
        // Rotated copies move the ties through other visiting orders.
        for (float turn : {17.0f, -90.0f, 180.0f}) EXPECT_TRUE(agrees(turned(solid.directions, turn), solid.name + " turned"));
    }
}

// Mostly small and middle sizes; every family also gets full-size layouts,
// where the transcription takes a good part of a second (more under the
// sanitizers, so fewer there).
TEST_F(Exactness, SeededLayoutsAgree) {
#ifdef RIG_SANITIZED_BUILD
    constexpr int large_per_family = 1;
    constexpr int layouts_per_family = 300;
#else
    constexpr int large_per_family = 3;
    constexpr int layouts_per_family = 450;
#endif
    for (const family f : all_families) {
        layout_random random(0x5EED0000u + static_cast<uint64_t>(f));
        for (int count = 0; count < layouts_per_family; ++count) {
            int n;
            if (count < large_per_family) {
                n = 55 - count;
            } else if (count % 10 == 0) {
                n = 30 + random.below(11);
            } else {
                n = 3 + random.below(22);
            }
            const layout directions = random_layout(f, n, random);
            ASSERT_TRUE(agrees(directions, std::string(family_name(f)) + " #" + std::to_string(count) + " (" +
                                               std::to_string(n) + " loudspeakers)"));
        }
    }
}

} // namespace
