// Fixture for rig_pan through the stand-in host, fed by the real rig_layout:
// a layout's message, the object's gains, and the same layout for the
// independent reference.
#ifndef RIG_TOOLS_TESTS_PAN_FIXTURE_H
#define RIG_TOOLS_TESTS_PAN_FIXTURE_H

#include <sstream>
#include <string>
#include <vector>

#include "pan_reference.h"
#include "standin_recorder.h"
#include "test_files.h"

extern "C" int rig_pan_main(void);
extern "C" int rig_layout_main(void);

// A layout as its ls-directions text, with the triangulation to use.
struct layout_text {
    std::string name;
    std::string directions; // "DIMENSION ANGLE ..."
    std::string method = "greedy";
};

class PanTest : public StandinTest {
protected:
    static void SetUpTestSuite() {
        static const int registered = rig_pan_main() + rig_layout_main();
        (void)registered;
    }

    // The loudspeaker-matrices atoms rig_layout sends for `l` (none when it
    // sends none, which only `expected` false allows).
    std::vector<t_atom> matrices_of(const layout_text &l, bool expected = true) {
        t_object *x = create("rig_layout", "");
        send(x, "ls-triangulation " + l.method);
        send(x, "ls-directions " + l.directions);
        clear();
        send(x, "bang");
        if (expected) {
            EXPECT_EQ(messages.size(), 1u) << l.name;
        }
        std::vector<t_atom> atoms = messages.empty() ? std::vector<t_atom>{} : messages.back().atoms;
        destroy(x);
        clear();
        return atoms;
    }

    // A rig_pan holding `layout`.
    t_object *panner(const layout_text &l) {
        t_object *x = create("rig_pan", "");
        send_with(x, "loudspeaker-matrices", matrices_of(l));
        EXPECT_TRUE(errors.empty()) << l.name << ": " << (errors.empty() ? "" : errors[0]);
        clear();
        return x;
    }

    // The gains of the last list sent, as floats.
    std::vector<float> last_gains() const {
        std::vector<float> out;
        if (messages.empty()) return out;
        for (const t_atom &a : messages.back().atoms) out.push_back(static_cast<float>(a.a_w.w_float));
        return out;
    }

    // The gains for one direction message ("list AZ EL").
    std::vector<float> gains_at(t_object *x, double azimuth, double elevation) {
        clear();
        send_with(x, "list", {float_atom(azimuth), float_atom(elevation)});
        return last_gains();
    }

    // The reference's view of `layout` and the message's regions.
    static pan_reference::speaker_layout reference_layout(const layout_text &l, const std::vector<t_atom> &message) {
        pan_reference::speaker_layout out;
        std::istringstream words(l.directions);
        words >> out.dimension;
        double azimuth, elevation = 0;
        while (words >> azimuth) {
            if (out.dimension == 3) words >> elevation;
            out.speakers.push_back(pan_reference::unit(azimuth, elevation));
        }
        const size_t size = out.dimension == 2 ? 2 : 3, record = out.dimension == 2 ? 10 : 21;
        for (size_t at = 2; at + record <= message.size(); at += record) {
            std::vector<int> numbers;
            for (size_t k = 0; k < size; ++k) numbers.push_back(static_cast<int>(message[at + k].a_w.w_long));
            out.regions.push_back(numbers);
        }
        return out;
    }
};

// The layouts of examples/ (their ls-directions line), the 2-D ones and
// the 3-D ones with both triangulations.
inline std::vector<layout_text> example_layouts() {
    std::vector<layout_text> out;
    for (const std::string &path : files_in(RIG_SOURCE_DIR "/examples", ".txt")) {
        std::istringstream lines(read_file(path));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("ls-directions ", 0) != 0) continue;
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string directions = line.substr(14);
            out.push_back({name, directions, "greedy"});
            if (directions[0] == '3') out.push_back({name + " (hull)", directions, "hull"});
        }
    }
    return out;
}

#endif
