// The rig_check object through the stand-in host: its answer, "bang", and
// what a refused message leaves.
#include <string>
#include <vector>

#include "standin_recorder.h"

extern "C" int rig_check_main(void);
extern "C" int rig_layout_main(void);

namespace {

class CheckTest : public StandinTest {
protected:
    static void SetUpTestSuite() {
        // The static local runs both entry points once per process, so a second run of the suite
        // setup does not register the objects again. The sum only puts the two calls into one
        // initializer.
        static const int registered = rig_check_main() + rig_layout_main();
        (void)registered;
    }

    // The loudspeaker-matrices atoms rig_layout sends for `directions`.
    std::vector<t_atom> matrices_of(const std::string &directions, const char *method = "greedy") {
        t_object *layout = create("rig_layout", "");
        send(layout, std::string("ls-triangulation ") + method);
        send(layout, "ls-directions " + directions);
        // What the two setup messages recorded goes first, so the count of one below covers "bang"
        // alone.
        clear();
        send(layout, "bang");
        EXPECT_EQ(messages.size(), 1u);
        // The atoms are copied out before clear() empties the recorder. Callers that use this call
        // as an argument therefore find only rig_check's answer recorded afterwards.
        std::vector<t_atom> atoms = messages.empty() ? std::vector<t_atom>{} : messages.back().atoms;
        destroy(layout);
        clear();
        return atoms;
    }

    // The recorded messages as text lines "selector atom ...".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const recorded_message &m : messages) {
            std::string s = m.selector;
            for (const t_atom &a : m.atoms) s += " " + atom_io::format_atom(a);
            out.push_back(s);
        }
        return out;
    }
};

// Eleven azimuth and elevation pairs after the dimension: seven loudspeakers at elevation 0, four
// at 30 and none below.
const char *const LAYOUT_4_7_0 = "3 30 0 -30 0 0 0 90 0 -90 0 135 0 -135 0 45 30 -45 30 135 30 -135 30";

} // namespace

TEST_F(CheckTest, AnswersOneMessagePerFigureAndBangRepeatsIt) {
    t_object *x = create("rig_check", "");
    ASSERT_NE(x, nullptr);
    send_with(x, "loudspeaker-matrices", matrices_of(LAYOUT_4_7_0));
    const std::vector<std::string> answer = {"regions 13", "unused", "coverage 0.5", "overlap 0.", "hole -22.2 -89.4",
                                             "energy 0.5 52.5 88.5", "weakest 8 9 10",
                                             // the later figures; the hole is 0.6 degrees from the
                                             // nadir, so its elevation alone
                                             "hole-size 89.5 0.4952", "hole-at -89.4", "energy-below 0. 0.169",
                                             "energy-median 0.8739", "imaginary-power 0. 0."};
    EXPECT_EQ(lines(), answer);
    EXPECT_TRUE(errors.empty());
    clear();
    send(x, "bang");
    EXPECT_EQ(lines(), answer);

    // A ring with a loudspeaker in no pair (0 and 180 are 180 degrees
    // apart) and full coverage, then nothing covered at all.
    clear();
    send_with(x, "loudspeaker-matrices", matrices_of("2 0 90 180 -90", "greedy"));
    EXPECT_EQ(lines()[0], "regions 4");
    clear();
    send_with(x, "loudspeaker-matrices", matrices_of("2 0 180"));
    EXPECT_EQ(lines(), (std::vector<std::string>{"regions 0", "unused 1 2", "coverage 0.", "overlap 0.", "hole 0. 0.",
                                                 "energy none", "weakest none", "hole-size 180. 1.", "hole-at 0. 0.",
                                                 "energy-below none", "energy-median none", "imaginary-power none"}));
}

// The 4+7+0 layout with a loudspeaker 12 added at the nadir: its power
// where rig_check is told that it is imaginary.
TEST_F(CheckTest, ImaginaryLoudspeakersGetAShareOfThePower) {
    t_object *x = create("rig_check", "");
    const std::vector<t_atom> closed = matrices_of(std::string(LAYOUT_4_7_0) + " 0 -90");
    const auto power = [&]() {
        clear();
        send_with(x, "loudspeaker-matrices", closed);
        return lines().back();
    };
    EXPECT_EQ(power(), "imaginary-power 0. 0.");
    send(x, "imaginary 12");
    const std::string marked = power();
    // Nearly all of it at the test direction next to the nadir.
    EXPECT_EQ(marked, "imaginary-power 0.9999 0.1825");
    EXPECT_EQ(lines()[4], "hole none");
    // Refusals keep the marks: one line each, nothing sent.
    const struct {
        const char *message, *error;
    } bad[] = {
        {"imaginary 0", "rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 12"},
        {"imaginary 3 13", "rig_check: imaginary: argument 2 is no loudspeaker number from 1 to 12"},
        {"imaginary 2.5", "rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 12"},
        {"imaginary nan", "rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 12"},
        {"imaginary inf", "rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 12"},
        {"imaginary x", "rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 12"},
    };
    for (const auto &b : bad) {
        clear();
        send(x, b.message);
        EXPECT_EQ(errors, (std::vector<std::string>{b.error})) << b.message;
        EXPECT_TRUE(messages.empty()) << b.message;
    }
    EXPECT_EQ(power(), marked);
    // An integral float counts, as Pd sends it; "imaginary" alone clears.
    send(x, "imaginary 12.");
    EXPECT_EQ(power(), marked);
    send(x, "imaginary");
    EXPECT_EQ(power(), "imaginary-power 0. 0.");
    // A smaller layout drops the marks beyond its count, with a note.
    send(x, "imaginary 3 12");
    clear();
    send_with(x, "loudspeaker-matrices", matrices_of(LAYOUT_4_7_0));
    EXPECT_EQ(posts,
              (std::vector<std::string>{"rig_check: loudspeaker 12 is no longer marked imaginary: the layout has 11"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(lines().back(), "imaginary-power 0. 0.");
    send_with(x, "loudspeaker-matrices", closed);
    EXPECT_EQ(lines().back().rfind("imaginary-power 0.", 0), std::string::npos) << lines().back();
    // Before any layout the capacity bounds the numbers.
    t_object *fresh = create("rig_check", "");
    clear();
    send(fresh, "imaginary 55");
    EXPECT_TRUE(errors.empty());
    send(fresh, "imaginary 56");
    EXPECT_EQ(errors,
              (std::vector<std::string>{"rig_check: imaginary: argument 1 is no loudspeaker number from 1 to 55"}));
}

TEST_F(CheckTest, RefusalIsOneLineAndKeepsTheLastAnswer) {
    t_object *x = create("rig_check", "");
    send(x, "bang");
    EXPECT_EQ(errors, (std::vector<std::string>{"rig_check: No loudspeaker-matrices message yet, nothing to repeat"}));
    EXPECT_TRUE(messages.empty());
    const std::vector<t_atom> good = matrices_of(LAYOUT_4_7_0);
    send_with(x, "loudspeaker-matrices", good);
    const std::vector<std::string> answer = lines();
    // Atom positions count from 1 and include the header, so the first region's numbers are atoms
    // 3 and 4 and its matrix starts at atom 5. The last three rows have 12 atoms, 2 plus 10 for
    // one pair, and so pass the length check.
    const struct {
        const char *text;
        const char *error;
    } bad[] = {
        {"", "rig_check: no header: the message starts with the dimension and the loudspeaker count"},
        {"3 x", "rig_check: atom 2: the loudspeaker count is not an integer"},
        {"3 11 1 2", "rig_check: 4 atoms, not 2 plus 21 per triplet"},
        {"2 4 1 5 0 0 0 0 1 0 0 1", "rig_check: atom 4 (region 1): loudspeaker number 5 out of range (1 to 4)"},
        {"2 4 1 2 nan 0 0 0 1 0 0 1", "rig_check: atom 5 (region 1): a matrix entry is not a number"},
        {"2 4 1 2 1e999 0 0 0 1 0 0 1", "rig_check: atom 5 (region 1): a matrix entry is not finite"},
    };
    for (const auto &b : bad) {
        clear();
        send(x, std::string("loudspeaker-matrices ") + b.text);
        EXPECT_EQ(errors, (std::vector<std::string>{b.error})) << b.text;
        EXPECT_TRUE(messages.empty()) << b.text;
    }
    clear();
    // After six refusals the old answer must come back whole, so a refused message may not
    // overwrite part of the stored state.
    send(x, "bang");
    EXPECT_EQ(lines(), answer);
    // Other messages are the host's to refuse.
    clear();
    // Only the number of errors is checked, because the wording belongs to the host.
    send(x, "list 1 2 3");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CheckTest, WithoutMemoryItSaysSoAndKeepsTheLastAnswer) {
    t_object *x = create("rig_check", "");
    const std::vector<t_atom> good = matrices_of(LAYOUT_4_7_0);
    send_with(x, "loudspeaker-matrices", good);
    const std::vector<std::string> answer = lines();
    // Six loudspeakers on the axes differ from the first layout, so a result that slipped through
    // would change the repeated answer.
    const std::vector<t_atom> octahedron = matrices_of("3 0 0 90 0 180 0 -90 0 0 90 0 -90");
    clear();
    // Armed only after matrices_of, whose rig_layout object allocates too and would use up the
    // failure.
    standin_fail_allocation(1);
    send_with(x, "loudspeaker-matrices", octahedron);
    EXPECT_EQ(errors, (std::vector<std::string>{"rig_check: Out of memory!"}));
    EXPECT_TRUE(messages.empty());
    standin_fail_allocation(0);
    clear();
    send(x, "bang");
    EXPECT_EQ(lines(), answer);
}
