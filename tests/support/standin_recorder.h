// Test support for objects driven through the stand-in host: records every
// outlet message and console line, builds atoms from text, and checks that
// the instances of a test leave no host block behind.
#ifndef RIG_TOOLS_TESTS_STANDIN_RECORDER_H
#define RIG_TOOLS_TESTS_STANDIN_RECORDER_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atom_io.h"
#include "standin.h"

struct recorded_message {
    std::string selector;
    std::vector<t_atom> atoms;
};

// Atoms of the words of `text`, read as hostrun reads typed words.
inline std::vector<t_atom> atoms_of(const std::string &text) { return atom_io::read_words(text); }

inline t_atom float_atom(double value) {
    t_atom a;
    atom_setfloat(&a, value);
    return a;
}

inline t_atom long_atom(t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    return a;
}

// The float payloads of atoms [first, first + count) of a message.
inline std::vector<double> floats_of(const recorded_message &m, size_t first, size_t count) {
    std::vector<double> out;
    for (size_t i = first; i < first + count && i < m.atoms.size(); ++i) {
        EXPECT_EQ(m.atoms[i].a_type, A_FLOAT) << "atom " << i + 1;
        out.push_back(m.atoms[i].a_w.w_float);
    }
    return out;
}

// Bit pattern of a double, so that checks tell -0 from 0 and compare exactly.
inline uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Installs itself as the stand-in host's listener for the test's lifetime,
// tracks the instances the test creates, frees them at the end and checks
// that the host's live block count is back where it started.
class StandinTest : public ::testing::Test {
protected:
    std::vector<recorded_message> messages;
    std::vector<std::string> errors;
    std::vector<std::string> posts;

    void SetUp() override {
        standin_fail_allocation(0);
        standin_set_listener(&on_outlet, &on_console, this);
        start_blocks_ = standin_live_blocks();
    }

    void TearDown() override {
        for (t_object *x : instances_) standin_free(x);
        instances_.clear();
        standin_fail_allocation(0);
        EXPECT_EQ(standin_live_blocks(), start_blocks_) << "host blocks left live";
        standin_set_listener(nullptr, nullptr, nullptr);
    }

    // A new instance with creation arguments given as text (null when the
    // host refused); freed at the end of the test.
    t_object *create(const char *class_name, const std::string &arguments) {
        std::vector<t_atom> args = atoms_of(arguments);
        return create_with(class_name, args);
    }

    t_object *create_with(const char *class_name, std::vector<t_atom> args) {
        t_object *x = standin_new(class_name, static_cast<long>(args.size()), args.empty() ? nullptr : args.data());
        if (x) instances_.push_back(x);
        return x;
    }

    // Destroys an instance before the end of the test.
    void destroy(t_object *x) {
        for (size_t i = 0; i < instances_.size(); ++i) {
            if (instances_[i] == x) instances_.erase(instances_.begin() + static_cast<long>(i));
        }
        standin_free(x);
    }

    // Sends "selector args..." written as text.
    void send(t_object *x, const std::string &text) {
        std::vector<t_atom> words = atoms_of(text);
        ASSERT_FALSE(words.empty());
        ASSERT_EQ(words[0].a_type, A_SYM) << text;
        std::vector<t_atom> args(words.begin() + 1, words.end());
        send_with(x, words[0].a_w.w_sym->s_name, args);
    }

    void send_with(t_object *x, const char *selector, std::vector<t_atom> args) {
        standin_send(x, gensym(selector), static_cast<long>(args.size()), args.empty() ? nullptr : args.data());
    }

    void clear() {
        messages.clear();
        errors.clear();
        posts.clear();
    }

    long live_blocks_at_start() const { return start_blocks_; }

private:
    long start_blocks_ = 0;
    std::vector<t_object *> instances_;

    static void on_outlet(void *context, t_object *, t_symbol *selector, long argc, const t_atom *argv) {
        auto *self = static_cast<StandinTest *>(context);
        recorded_message m;
        m.selector = selector ? selector->s_name : "";
        if (argc > 0) m.atoms.assign(argv, argv + argc);
        self->messages.push_back(m);
    }

    static void on_console(void *context, t_object *, int is_error, const char *text) {
        auto *self = static_cast<StandinTest *>(context);
        (is_error ? self->errors : self->posts).push_back(text);
    }
};

#endif
