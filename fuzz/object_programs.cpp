// The objects' harness (harness.h): a program's operations (create,
// send, destroy, make an allocation fail) delivered through the stand-in
// host to instances of the classes below, each operation's events checked
// against the model of its instance (object_model.h), and the host's blocks
// counted after every one.
#include "harness.h"

#include <string.h>

#include <string>
#include <vector>

#include "events.h"
#include "object_model.h"
#include "program_input.h"
#include "standin.h"

namespace fuzz {
namespace {

constexpr int MAX_OPS = 64;
constexpr int MAX_INSTANCES = 4;

// A class the programs create: its name, the four selectors a program
// mostly sends it, and the checks of its model.
struct object_class {
    const char *name;
    const char *const *native;
    std::string (*check_new)(model_instance &, const std::vector<t_atom> &, const std::vector<event> &, bool);
    std::string (*check_send)(model_instance &, const std::string &, const std::vector<t_atom> &,
                              const std::vector<event> &, bool);
};

// A program's class byte picks one by its rest modulo the count; the first
// is the one a message to no instance creates.
const object_class CLASSES[] = {
    {"rig_layout", NATIVE_RIG, check_rig_new, check_rig_send},
    {"pathpointQX", NATIVE_PATH, check_path_new, check_path_send},
};
constexpr int CLASS_COUNT = sizeof CLASSES / sizeof CLASSES[0];

class program_run {
public:
    program_run(std::string *transcript) : transcript_(transcript) {
        standin_fail_allocation(0);
        record_events(&events_);
        baseline_ = standin_live_blocks();
    }
    ~program_run() {
        for (model_instance &x : instances_) standin_free(x.object);
        standin_fail_allocation(0);
        record_events(nullptr);
    }

    std::string execute(byte_reader &in) {
        for (int step = 0; step < MAX_OPS && !in.done(); ++step) {
            const uint8_t op = in.byte() % 8;
            std::string fault;
            if (op == OP_NEW) {
                // Two statements: the class byte comes before the arguments
                // whatever order a compiler gives to function arguments.
                const int kind = in.byte() % CLASS_COUNT;
                fault = create(kind, read_args(in));
            } else if (op == OP_FREE)
                fault = destroy(in.byte());
            else if (op == OP_FAIL)
                arm(in);
            else
                fault = send(in);
            if (transcript_ && op != OP_FAIL) *transcript_ += events_text(events_);
            if (!fault.empty()) return fault;
        }
        while (!instances_.empty()) {
            const std::string fault = destroy(0);
            if (!fault.empty()) return fault;
        }
        if (standin_live_blocks() != baseline_)
            return failure("host blocks left after every instance was destroyed: " +
                           std::to_string(standin_live_blocks() - baseline_));
        return "";
    }

private:
    void note(const std::string &line) {
        if (transcript_) *transcript_ += line + "\n";
    }

    std::string failure(const std::string &what) { return what + "\n  after: " + last_ + "\n" + events_text(events_); }

    void arm(byte_reader &in) {
        const uint8_t v = in.byte();
        fail_at_ = v < 200 ? v % 24 + 1 : 1 + in.u16() % 2048;
        note("fail-allocation " + std::to_string(fail_at_));
    }

    // Makes the armed allocation failure apply to this operation alone.
    bool begin() {
        events_.clear();
        const bool armed = fail_at_ > 0;
        if (armed) standin_fail_allocation(fail_at_);
        fail_at_ = 0;
        return armed;
    }

    std::string check_blocks() {
        long expected = baseline_;
        for (const model_instance &x : instances_) {
            if (x.nodes < 0) return "";
            expected += x.base_blocks + x.nodes;
        }
        const long live = standin_live_blocks();
        if (live != expected)
            return failure("live host blocks " + std::to_string(live) + ", expected " + std::to_string(expected));
        return "";
    }

    std::string create(int kind, std::vector<t_atom> args) {
        if (instances_.size() >= MAX_INSTANCES) return "";
        const char *name = CLASSES[kind].name;
        last_ = std::string("new ") + name + " " + atoms_text(args);
        note(last_);
        const bool armed = begin();
        const long before = standin_live_blocks();
        t_object *object = standin_new(name, static_cast<long>(args.size()), args.data());
        standin_fail_allocation(0);
        if (!object) {
            if (!armed) return failure("creation failed without an allocation failure");
            if (standin_live_blocks() != before) return failure("failed creation left host blocks");
            for (const event &e : events_)
                if (e.outlet || (e.text != OUT_OF_MEMORY))
                    return failure("failed creation wrote more than the out-of-memory line");
            return "";
        }
        model_instance x;
        x.object = object;
        x.kind = kind;
        x.name = name;
        x.base_blocks = standin_live_blocks() - before;
        x.has_outlet = x.base_blocks >= 2;
        if (!x.has_outlet && !armed) return failure("instance made without its outlet");
        const std::string fault = CLASSES[kind].check_new(x, args, events_, armed);
        instances_.push_back(x);
        if (!fault.empty()) return failure(fault);
        return check_blocks();
    }

    std::string destroy(uint8_t which) {
        if (instances_.empty()) return "";
        const size_t i = which % instances_.size();
        const model_instance x = instances_[i];
        last_ = "free #" + std::to_string(i);
        note(last_);
        begin();
        const long before = standin_live_blocks();
        standin_free(x.object);
        standin_fail_allocation(0);
        instances_.erase(instances_.begin() + static_cast<long>(i));
        if (!events_.empty()) return failure("destruction wrote output");
        if (x.nodes >= 0 && standin_live_blocks() != before - x.base_blocks - x.nodes)
            return failure("destruction released " + std::to_string(before - standin_live_blocks()) +
                           " blocks, expected " + std::to_string(x.base_blocks + x.nodes));
        return check_blocks();
    }

    std::string send(byte_reader &in) {
        const uint8_t which = in.byte();
        if (instances_.empty()) {
            const std::string fault = create(0, {});
            if (!fault.empty() || instances_.empty()) return fault;
        }
        const size_t i = which % instances_.size();
        model_instance &x = instances_[i];
        const uint8_t s = in.byte();
        const char *selector =
            s < 0x80 ? CLASSES[x.kind].native[s % 4] : ALL_SELECTORS[(s - 0x80) % ALL_SELECTOR_COUNT];
        std::vector<t_atom> args;
        if (strcmp(selector, "ls-triangulation") == 0) {
            // Mostly one of the two methods, else any arguments.
            const uint8_t choice = in.byte();
            if (choice < 0xC0)
                args.push_back(symbol_atom(choice & 1 ? "hull" : "greedy"));
            else
                args = read_args(in);
        } else {
            args = read_args(in);
        }
        last_ = "#" + std::to_string(i) + " " + selector + " " + atoms_text(args);
        note(last_);
        const bool armed = begin();
        standin_send(x.object, gensym(selector), static_cast<long>(args.size()), args.data());
        standin_fail_allocation(0);
        std::string fault = CLASSES[x.kind].check_send(x, selector, args, events_, armed);
        if (fault.empty()) fault = check_round_trips(args);
        for (size_t e = 0; fault.empty() && e < events_.size(); ++e) fault = check_round_trips(events_[e].atoms);
        if (!fault.empty()) return failure(fault);
        return check_blocks();
    }

    std::string *transcript_;
    std::vector<event> events_;
    std::vector<model_instance> instances_;
    long baseline_ = 0;
    long fail_at_ = 0;
    std::string last_;
};

} // namespace

std::string run_program(const uint8_t *data, size_t size, std::string *transcript) {
    listen_to_host();
    byte_reader in(data, size);
    program_run run(transcript);
    return run.execute(in);
}

} // namespace fuzz
