// The model of one object instance in the objects' harness: what the
// harness knows of its state from the messages it was sent, the console
// texts it promises, and the readings of numbers the host and the objects
// share. The checks of each class (rig_layout_checks.cpp,
// triplet_checks.cpp, pathpoint_checks.cpp) compare the events of each
// operation with it and bring it up to date.
#ifndef RIG_TOOLS_FUZZ_OBJECT_MODEL_H
#define RIG_TOOLS_FUZZ_OBJECT_MODEL_H

#include <array>
#include <string>
#include <vector>

#include "events.h"
#include "fuzz_atoms.h"
#include "loudspeaker_matrices.h"
#include "max_api.h"

namespace fuzz {

using triplet_row = std::array<long, 3>;

enum class triangulation_state { NOT_READY, GIVEN, AUTO, UNKNOWN };

struct model_instance {
    t_object *object = nullptr;
    int kind = 0;           // the class, an index of the driver's class table
    const char *name = "";  // the class name, as the host's console texts give it
    long base_blocks = 0;   // host blocks of the instance itself
    bool has_outlet = true; // false when the host could not make the outlet
    long nodes = 0;         // triplet nodes; -1 when not known
    // rig_layout
    bool ok = false;
    int dimension = 0;
    int count = 0;
    float vx[SPEAKER_CAPACITY] = {}, vy[SPEAKER_CAPACITY] = {}, vz[SPEAKER_CAPACITY] = {};
    triangulation_state triangulation = triangulation_state::NOT_READY;
    bool hull = false; // "ls-triangulation hull" chose the hull
    std::vector<triplet_row> given;
    bool have_last = false; // last 3-D answer, for the repeat check
    std::vector<event> last;
    // pathpointQX: coordinates in list order (point k/3, axis k%3), t
    float coordinate[12] = {};
    float t = 0.0f;
};

constexpr const char *OUT_OF_MEMORY = "rig-layout: Out of memory!";
constexpr const char *TRIANGULATION_REFUSED = "rig-layout: Triangulation has to be greedy or hull!";
constexpr const char *NOT_VALID = "rig-layout: Not valid 3-D configuration\n";

// The console lines of one operation against what the model expects.
class model_checker {
public:
    model_checker(model_instance &x, const std::vector<event> &events) : x_(x), events_(events) {}

    // The events must be exactly these error lines from the instance.
    std::string lines(const std::vector<std::string> &expected) const;

    bool has_line(const char *text) const;

private:
    model_instance &x_;
    const std::vector<event> &events_;
};

// The host's answers to a message the class does not take, and to
// arguments a typed method cannot take.
std::string doesnt_understand(const model_instance &x, const std::string &selector);
std::string bad_arguments(const model_instance &x, const std::string &selector);

// The shape of a "loudspeaker-matrices" message from the instance: its
// selector, sender and header, and whole records of `record` atoms.
std::string check_header(const model_instance &x, const event &e, size_t record);

// Checks one record's numbers (1..count) and floats (finite); fills `numbers`.
std::string check_record(const model_instance &x, const t_atom *atoms, int size, size_t floats, long *numbers);

bool is_number(const t_atom &a);

// A dimension or loudspeaker number: saturated to 32 bits, NaN as 0,
// anything that is not a number as 0.
long read_int32(const t_atom &a);

// An angle: a finite single-precision value, or false.
bool read_angle(const t_atom &a, float &out);

// What the host passes to an A_LONG or A_FLOAT method; false when it
// refuses the argument (a symbol) with "bad arguments".
bool host_number(const std::vector<t_atom> &args, double &as_float, t_atom_long &as_long);

// The checks of each class: the events of a creation and of one message
// against the model, which they bring up to date; "" or the broken promise.
// `oom_armed`: an allocation of the operation was made to fail.
std::string check_rig_new(model_instance &x, const std::vector<t_atom> &args, const std::vector<event> &events,
                          bool oom_armed);
std::string check_rig_send(model_instance &x, const std::string &selector, const std::vector<t_atom> &args,
                           const std::vector<event> &events, bool oom_armed);
std::string check_path_new(model_instance &x, const std::vector<t_atom> &args, const std::vector<event> &events,
                           bool oom_armed);
std::string check_path_send(model_instance &x, const std::string &selector, const std::vector<t_atom> &args,
                            const std::vector<event> &events, bool oom_armed);

// "bang" on a 3-D array (triplet_checks.cpp).
std::string check_bang_3d(model_instance &x, const std::vector<event> &events, bool oom_armed);

} // namespace fuzz

#endif
