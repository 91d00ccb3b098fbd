// The stand-in host's contract: message dispatch and argument conversion,
// creation, outlets and console, memory accounting and forced failures,
// plug-in loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "atom_io.h"
#include "standin.h"

namespace {

// ---------------------------------------------------------------------------
// A test class registered directly, whose routines write what they got.

struct t_tester {
    // The header has to stay the first member: the tests cast between t_object * and t_tester * in
    // both directions.
    t_object header;
    void *outlet;
    // Holds what tester_new found in the fresh memory, because the evidence is gone once the
    // fields are written.
    bool tail_was_filled;
    unsigned char rest[40];
};

t_class *tester_class;
std::string calls;  // what the routines received
int free_calls = 0; // free routine calls
// Makes tester_new return null before it allocates, so a refused creation leaves no block of its
// own behind.
bool fail_creation = false;

void *tester_new(t_symbol *s, long argc, t_atom *) {
    calls += "new " + std::string(s->s_name) + " " + std::to_string(argc) + ";";
    if (fail_creation) return nullptr;
    auto *x = static_cast<t_tester *>(object_alloc(tester_class));
    if (!x) return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(x);
    bool filled = true;
    // Starts behind the header, which the host has already set up, and covers the outlet, the
    // flag, any padding and the rest array. It must run before the two assignments below, or they
    // would overwrite the pattern being looked for.
    for (size_t i = sizeof(t_object); i < sizeof(t_tester); ++i) filled = filled && bytes[i] == 0xA5;
    x->tail_was_filled = filled;
    // May be null when the outlet's allocation is forced to fail; the instance is still returned,
    // and InstancesAndOutletsCountAsAllocations depends on that.
    x->outlet = outlet_new(x, nullptr);
    return x;
}

void tester_free(t_tester *) { ++free_calls; }

void tester_bang(t_tester *) { calls += "bang;"; }

void tester_long(t_tester *, t_atom_long v) { calls += "long " + std::to_string(v) + ";"; }

void tester_float(t_tester *, double v) {
    char text[64];
    // Seventeen significant digits tell any two doubles apart, while simple values stay short: 3
    // gives "float 3;" and 0.25 gives "float 0.25;".
    std::snprintf(text, sizeof text, "float %.17g;", v);
    calls += text;
}

void tester_gimme(t_tester *, t_symbol *s, long argc, t_atom *argv) {
    calls += "gimme " + std::string(s->s_name) + " " + std::to_string(argc);
    for (long i = 0; i < argc; ++i) {
        calls += " " + atom_io::format_atom(argv[i]);
    }
    calls += ";";
}

void tester_cant(t_tester *) { calls += "cant;"; }

void tester_two(t_tester *, t_atom_long, t_atom_long) { calls += "two;"; }

void register_tester() {
    // The fixture calls this before each test and the header death test calls it directly, so
    // later calls in the same process must not register the class again.
    if (tester_class) return;
    tester_class = class_new("tester", as_method(tester_new), as_method(tester_free),
                             static_cast<long>(sizeof(t_tester)), nullptr, A_GIMME, 0);
    class_addmethod(tester_class, as_method(tester_bang), "bang", 0);
    // Named "setl" and not "int", which leaves "int" free as a message the class doesn't
    // understand, even with a whole number as argument.
    class_addmethod(tester_class, as_method(tester_long), "setl", A_LONG, 0);
    class_addmethod(tester_class, as_method(tester_float), "setf", A_FLOAT, 0);
    class_addmethod(tester_class, as_method(tester_gimme), "gim", A_GIMME, 0);
    class_addmethod(tester_class, as_method(tester_cant), "assist", A_CANT, 0);
    class_addmethod(tester_class, as_method(tester_two), "two", A_LONG, A_LONG, 0);
    class_register(gensym("box"), tester_class);
}

// ---------------------------------------------------------------------------
// A listener that writes every event as hostrun would print it.

struct event_log {
    std::vector<std::string> lines;
    // Parallel to lines: each recorded event pushes once to both, so index i is the same event in
    // the two vectors.
    std::vector<t_object *> senders;
};

std::string atom_text(const t_atom &a) { return atom_io::format_atom(a); }

void record_outlet(void *context, t_object *sender, t_symbol *s, long argc, const t_atom *argv) {
    auto *events = static_cast<event_log *>(context);
    std::string line = s ? s->s_name : "(null)";
    for (long i = 0; i < argc; ++i) line += " " + atom_text(argv[i]);
    events->lines.push_back(line);
    events->senders.push_back(sender);
}

void record_console(void *context, t_object *sender, int is_error, const char *text) {
    auto *events = static_cast<event_log *>(context);
    events->lines.push_back(std::string(is_error ? "error: " : "post: ") + text);
    events->senders.push_back(sender);
}

std::vector<t_atom> atoms(const std::vector<std::string> &words) {
    std::vector<t_atom> out(words.size());
    // Number-like words become number atoms and others symbols, so a table row can name both kinds
    // as plain text.
    for (size_t i = 0; i < words.size(); ++i) out[i] = atom_io::read_atom(words[i]);
    return out;
}

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        register_tester();
        standin_set_listener(record_outlet, record_console, &events);
        standin_fail_allocation(0);
        calls.clear();
        free_calls = 0;
        fail_creation = false;
        // Taken last, so blocks already alive at this point are not charged to the test.
        baseline = standin_live_blocks();
    }
    void TearDown() override {
        // A failure armed but not used up would otherwise hit an allocation made after this test.
        standin_fail_allocation(0);
        // The listener's context points into this fixture object, which is about to be destroyed.
        standin_set_listener(nullptr, nullptr, nullptr);
    }

    t_object *make(const std::vector<std::string> &words = {}) {
        // A named vector keeps the atoms alive until standin_new returns; without words the count
        // is 0.
        std::vector<t_atom> args = atoms(words);
        return standin_new("tester", static_cast<long>(args.size()), args.data());
    }

    void send(t_object *x, const char *selector, std::vector<t_atom> args) {
        standin_send(x, gensym(selector), static_cast<long>(args.size()), args.data());
    }

    event_log events;
    // Tests compare the live count with this plus what they hold themselves, never with an
    // absolute number.
    long baseline = 0;
};

// ---------------------------------------------------------------------------
// Dispatch.

struct dispatch_case {
    const char *selector;
    std::vector<std::string> words;
    const char *calls;   // what the routine received ("" when not called)
    const char *console; // the console line ("" when none)
};

TEST_F(Host, DeliversEachMessageWithTheArgumentsItsTypesDeclare) {
    const std::vector<dispatch_case> cases = {
        {"bang", {}, "bang;", ""},
        {"bang", {"1", "x"}, "bang;", ""},
        {"setl", {}, "long 0;", ""},
        {"setl", {"7", "8"}, "long 7;", ""},
        {"setl", {"2.9"}, "long 2;", ""},
        {"setl", {"-2.9"}, "long -2;", ""},
        {"setl", {"1e30"}, "long 9223372036854775807;", ""},
        {"setl", {"-1e999"}, "long -9223372036854775808;", ""},
        {"setl", {"-9223372036854775808."}, "long -9223372036854775808;", ""},
        {"setl", {"x"}, "", "error: tester: bad arguments for message \"setl\""},
        {"setl", {"inf"}, "", "error: tester: bad arguments for message \"setl\""},
        {"setf", {}, "float 0;", ""},
        {"setf", {"3"}, "float 3;", ""},
        {"setf", {"0.25", "x"}, "float 0.25;", ""},
        {"setf", {"nan"}, "", "error: tester: bad arguments for message \"setf\""},
        {"gim", {}, "gimme gim 0;", ""},
        {"gim", {"1", "-0.5", "abc"}, "gimme gim 3 1 -0.5 abc;", ""},
        {"nothing", {"1"}, "", "error: tester: doesn't understand \"nothing\""},
        {"assist", {}, "", "error: tester: doesn't understand \"assist\""},
        {"two", {"1", "2"}, "", "error: tester: doesn't understand \"two\""},
        {"int", {"1"}, "", "error: tester: doesn't understand \"int\""},
    };
    t_object *x = make();
    ASSERT_NE(x, nullptr);
    for (const dispatch_case &c : cases) {
        SCOPED_TRACE(c.selector + (" " + (c.words.empty() ? std::string() : c.words[0])));
        calls.clear();
        events.lines.clear();
        events.senders.clear();
        send(x, c.selector, atoms(c.words));
        EXPECT_EQ(calls, c.calls);
        if (*c.console) {
            ASSERT_EQ(events.lines.size(), 1u);
            EXPECT_EQ(events.lines[0], c.console);
            EXPECT_EQ(events.senders[0], x);
        } else {
            EXPECT_TRUE(events.lines.empty());
        }
    }
    standin_free(x);
}

TEST_F(Host, LongArgumentOfNanIsZero) {
    t_object *x = make();
    calls.clear();
    t_atom a;
    // The word "nan" is refused as an argument, so the value has to be put into the atom directly.
    // C++ leaves the conversion of NaN or infinity to an integer undefined; the host must
    // therefore settle the result before it casts.
    atom_setfloat(&a, std::nan(""));
    send(x, "setl", {a});
    atom_setfloat(&a, -std::numeric_limits<double>::infinity());
    send(x, "setl", {a});
    EXPECT_EQ(calls, "long 0;long -9223372036854775808;");
    standin_free(x);
}

// ---------------------------------------------------------------------------
// Creation, outlets, console.

TEST_F(Host, CreatesRegisteredClassesOnlyWithTheirNameAsSelector) {
    t_object *x = make({"1", "2"});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(calls, "new tester 2;");
    // The header as the real host lays it out: its outlet list in word 4.
    EXPECT_NE(x->o_messlist, nullptr);
    EXPECT_EQ(x->o_magic, 1758379419);
    EXPECT_EQ(x->o_inlet, nullptr);
    EXPECT_EQ(x->o_outlet, reinterpret_cast<t_tester *>(x)->outlet);
    standin_free(x);

    EXPECT_EQ(standin_new("no_such_class", 0, nullptr), nullptr);
    class_new("unregistered", as_method(tester_new), nullptr, static_cast<long>(sizeof(t_tester)), nullptr, A_GIMME, 0);
    EXPECT_EQ(standin_new("unregistered", 0, nullptr), nullptr);
    fail_creation = true;
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(standin_live_blocks(), baseline);
}

TEST_F(Host, FreshMemoryIsFilledWithANonZeroPattern) {
    t_object *x = make();
    EXPECT_TRUE(reinterpret_cast<t_tester *>(x)->tail_was_filled);
    standin_free(x);
    // Small blocks and large ones, whose fill the C library writes by
    // other means.
    for (long size : {33L, 1023L, 1024L, 1025L, 3 * 1024L + 7L}) {
        char *block = sysmem_newptr(size);
        ASSERT_NE(block, nullptr);
        long unfilled = 0;
        for (long i = 0; i < size; ++i) unfilled += static_cast<unsigned char>(block[i]) != 0xA5;
        EXPECT_EQ(unfilled, 0) << size;
        sysmem_freeptr(block);
    }
}

TEST_F(Host, OutletAndConsoleReachTheListenerFromTheirInstance) {
    t_object *x = make();
    void *outlet = reinterpret_cast<t_tester *>(x)->outlet;
    std::vector<t_atom> args = atoms({"1", "0.5", "s"});
    outlet_anything(outlet, gensym("msg"), 3, args.data());
    // Passes two of the three atoms, and the given symbol does not reach the listener: the line is
    // "list 1 0.5".
    outlet_list(outlet, gensym("ignored"), 2, args.data());
    outlet_list(outlet, nullptr, 0, nullptr);
    // The host adds no class name of its own here; "tester" in the expected line comes from the
    // format's first argument.
    object_error(x, "%s: %d of %.2f", "tester", 3, 0.5);
    object_post(x, "line\n");
    // Without an instance the line still arrives, with null as its sender.
    object_error(nullptr, "no sender");
    const std::vector<std::string> expected = {
        "msg 1 0.5 s", "list 1 0.5", "list", "error: tester: 3 of 0.50", "post: line\n", "error: no sender",
    };
    EXPECT_EQ(events.lines, expected);
    const std::vector<t_object *> senders = {x, x, x, x, x, nullptr};
    EXPECT_EQ(events.senders, senders);
    standin_free(x);
}

TEST_F(Host, FreeCallsTheFreeRoutineAndReleasesEverything) {
    t_object *x = make();
    outlet_new(x, nullptr); // a second outlet
    // The instance, the outlet made by tester_new and the second one above.
    EXPECT_EQ(standin_live_blocks(), baseline + 3);
    standin_free(x);
    EXPECT_EQ(free_calls, 1);
    EXPECT_EQ(standin_live_blocks(), baseline);
    // Null is accepted here, unlike the foreign pointers in FreeingWhatItDidNotHandOutStops.
    standin_free(nullptr);
}

// ---------------------------------------------------------------------------
// Memory accounting and forced failures.

TEST_F(Host, CountsLiveBlocks) {
    char *a = sysmem_newptr(8);
    // A size of zero still yields a real block, which is counted and has to be freed.
    char *b = sysmem_newptr(0);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(standin_live_blocks(), baseline + 2);
    sysmem_freeptr(a);
    // Must leave the count alone: of the two blocks one remains, not zero.
    sysmem_freeptr(nullptr);
    EXPECT_EQ(standin_live_blocks(), baseline + 1);
    sysmem_freeptr(b);
    EXPECT_EQ(standin_live_blocks(), baseline);
    EXPECT_EQ(sysmem_newptr(-1), nullptr);
}

// Enough blocks for the table of live blocks to grow several times,
// released in a scattered order, each found once.
TEST_F(Host, CountsManyBlocksReleasedInAnyOrder) {
    constexpr int COUNT = 3000;
    std::vector<char *> blocks;
    for (int i = 0; i < COUNT; ++i) blocks.push_back(sysmem_newptr(1 + i % 64));
    EXPECT_EQ(standin_live_blocks(), baseline + COUNT);
    for (int i = 0; i < COUNT; ++i) {
        // 1637 is prime to COUNT, so every block comes once.
        sysmem_freeptr(blocks[(i * 1637) % COUNT]);
        ASSERT_EQ(standin_live_blocks(), baseline + COUNT - 1 - i) << i;
    }
}

TEST_F(Host, TheNthAllocationFailsOnce) {
    // Counts from this call: requests one and two succeed, the third returns null, and the fourth
    // succeeds because the failure is used up.
    standin_fail_allocation(3);
    char *first = sysmem_newptr(4);
    char *second = sysmem_newptr(4);
    char *third = sysmem_newptr(4);
    char *fourth = sysmem_newptr(4);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    sysmem_freeptr(first);
    sysmem_freeptr(second);
    sysmem_freeptr(fourth);

    standin_fail_allocation(1);
    // If this did not disarm it, the very next request would return null.
    standin_fail_allocation(0); // turned off again
    char *kept = sysmem_newptr(4);
    EXPECT_NE(kept, nullptr);
    sysmem_freeptr(kept);
    EXPECT_EQ(standin_live_blocks(), baseline);
}

TEST_F(Host, InstancesAndOutletsCountAsAllocations) {
    standin_fail_allocation(1); // object_alloc
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(standin_live_blocks(), baseline);

    // The instance is the first allocation and its outlet the second, so creation succeeds with a
    // null outlet and a single live block.
    standin_fail_allocation(2); // outlet_new
    t_object *x = make();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(reinterpret_cast<t_tester *>(x)->outlet, nullptr);
    EXPECT_EQ(x->o_outlet, nullptr);
    EXPECT_EQ(standin_live_blocks(), baseline + 1);
    // An instance left without an outlet still sends through it, so the host has to drop such a
    // message silently.
    outlet_anything(nullptr, gensym("dropped"), 0, nullptr);
    EXPECT_TRUE(events.lines.empty());
    standin_free(x);
    EXPECT_EQ(standin_live_blocks(), baseline);
}

// Any header word the object changes stops the host with status 3 before
// the next delivery or the free routine, naming the class and the word.
TEST(HostDeath, AnObjectThatWritesIntoItsHeaderIsStopped) {
    register_tester();
    struct call_case {
        int word;
        const char *name;
        bool at_free;
    };
    for (const call_case &c : {call_case{1, "message list", false}, call_case{2, "magic number", false},
                               call_case{3, "inlet list", true}, call_case{4, "outlet list", false}}) {
        SCOPED_TRACE(c.name);
        const std::string expected = "tester wrote into its object header, word " + std::to_string(c.word) +
                                     " of 4 \\(" + c.name + "\\); stopped";
        EXPECT_EXIT(
            {
                t_object *x = standin_new("tester", 0, nullptr);
                reinterpret_cast<intptr_t *>(x)[c.word - 1] ^= 8;
                if (c.at_free) {
                    standin_free(x);
                } else {
                    standin_send(x, gensym("bang"), 0, nullptr);
                }
                std::fprintf(stderr, "delivered\n");
                std::exit(0);
            },
            ::testing::ExitedWithCode(3), expected);
    }
}

TEST(HostDeath, FreeingWhatItDidNotHandOutStops) {
    char local[8];
    EXPECT_DEATH(sysmem_freeptr(local), "did not hand out");
    EXPECT_DEATH(
        {
            char *block = sysmem_newptr(16);
            sysmem_freeptr(block + 8);
        },
        "did not hand out");
    EXPECT_DEATH(
        {
            char *block = sysmem_newptr(16);
            sysmem_freeptr(block);
            sysmem_freeptr(block);
        },
        "did not hand out");
    EXPECT_DEATH(standin_free(reinterpret_cast<t_object *>(local)), "not a live instance");
    EXPECT_DEATH(standin_send(reinterpret_cast<t_object *>(local), gensym("bang"), 0, nullptr), "not a live instance");
}

// ---------------------------------------------------------------------------
// Loading.

TEST_F(Host, LoadsThroughExtMainOrMain) {
    // Filled beforehand, so the empty string checked below proves that a successful load writes
    // the buffer too.
    char reason[512] = "untouched";
    ASSERT_EQ(standin_load(PROBE_DIR "/probe.so", reason, sizeof reason), 1) << reason;
    EXPECT_STREQ(reason, "");
    ASSERT_EQ(standin_load(PROBE_DIR "/probe_main.so", reason, sizeof reason), 1) << reason;
    for (const char *name : {"probe", "probe_main"}) {
        t_object *x = standin_new(name, 0, nullptr);
        ASSERT_NE(x, nullptr) << name;
        EXPECT_EQ(events.lines.back(), "created");
        standin_free(x);
        // The console line comes from the plug-in's own free routine, so it shows that
        // standin_free called it.
        EXPECT_EQ(events.lines.back(), "post: freed\n");
    }
}

TEST_F(Host, RefusesFilesWithoutEntryOrNotLoadable) {
    char reason[512];
    EXPECT_EQ(standin_load(PROBE_DIR "/probe_none.so", reason, sizeof reason), 0);
    EXPECT_NE(std::strstr(reason, "neither ext_main nor main"), nullptr) << reason;
    // A refused file must not leave a class behind.
    EXPECT_EQ(standin_new("probe_none", 0, nullptr), nullptr);
    EXPECT_EQ(standin_load(PROBE_DIR "/missing.so", reason, sizeof reason), 0);
    EXPECT_NE(std::strstr(reason, "missing.so"), nullptr) << reason;
    // The reason has to fit on one line, as hostrun reports a failure in a single line.
    EXPECT_EQ(std::strchr(reason, '\n'), nullptr);
}

} // namespace
