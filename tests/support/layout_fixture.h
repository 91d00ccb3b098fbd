// Fixture for the layout object's routines, driven through the stand-in
// host: the class is registered once per test program.
#ifndef RIG_TOOLS_TESTS_LAYOUT_FIXTURE_H
#define RIG_TOOLS_TESTS_LAYOUT_FIXTURE_H

#include "rig_layout.h"
#include "standin_recorder.h"

extern "C" int rig_layout_main(void);

class LayoutTest : public StandinTest {
protected:
    static void SetUpTestSuite() {
        static const int registered = rig_layout_main();
        (void)registered;
    }

    // A new instance with creation arguments as text; its record.
    t_rig_layout *make(const std::string &arguments) {
        t_object *x = create("rig_layout", arguments);
        EXPECT_NE(x, nullptr);
        return reinterpret_cast<t_rig_layout *>(x);
    }

    void send(t_rig_layout *x, const std::string &text) { StandinTest::send(&x->header, text); }

    void send_with(t_rig_layout *x, const char *selector, std::vector<t_atom> args) {
        StandinTest::send_with(&x->header, selector, args);
    }

    // The (first, second, third) indices of every node, head first.
    static std::vector<std::vector<int>> triplet_indices(const t_rig_layout *x) {
        std::vector<std::vector<int>> out;
        for (const t_triplet *t = x->triplets; t; t = t->next) {
            out.push_back({t->indices[0], t->indices[1], t->indices[2]});
        }
        return out;
    }
};

// The four lines of "bang" on an undefined layout.
inline const std::vector<std::string> &undefined_layout_report() {
    static const std::vector<std::string> lines = {
        "rig-layout: Error in loudspeaker direction data",
        "dimension azimuth1 [elevation1] azimuth2 [elevation2]...",
        "dimension == 2 for horizontal ls arrays",
        "dimension == 3 for 3-D ls arrays (speakers also upward and/or downward ",
    };
    return lines;
}

#endif
