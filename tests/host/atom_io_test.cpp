// The text form of atoms that hostrun, the tests and the fuzz harness
// share: lines split into words, words read as atoms, atoms printed so that
// they read back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "atom_io.h"

namespace {

std::string atom_text(const t_atom &a) { return atom_io::format_atom(a); }

// Spaces and tabs part words, runs of them count once; only a carriage
// return at the end of the line is dropped, one elsewhere is part of a word.
TEST(Words, SplitAtSpacesAndTabs) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {" \t ", {}},
        {"bang", {"bang"}},
        {"  ls-directions\t2  30 -30\t", {"ls-directions", "2", "30", "-30"}},
        {"bang\r", {"bang"}},
        {"a\rb c\r\r", {"a\rb", "c\r"}},
        {"x\ny", {"x\ny"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(atom_io::split_words(c.first), c.second);
    }
    const std::vector<t_atom> atoms = atom_io::read_words("list 1 .5\r");
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0].a_type, A_SYM);
    EXPECT_EQ(atoms[1].a_type, A_LONG);
    EXPECT_EQ(atoms[2].a_type, A_FLOAT);
}

struct atom_case {
    const char *word;
    short type;
    const char *printed;
};

TEST(Atoms, ReadAndPrintRoundTrip) {
    const std::vector<atom_case> cases = {
        {"0", A_LONG, "0"},
        {"-0", A_LONG, "0"},
        {"+7", A_LONG, "7"},
        {"-42", A_LONG, "-42"},
        {"99999999999999999999", A_LONG, "9223372036854775807"},
        {"-99999999999999999999", A_LONG, "-9223372036854775808"},
        {"1.", A_FLOAT, "1."},
        {"1.0", A_FLOAT, "1."},
        {"-0.", A_FLOAT, "-0."},
        {"0.5", A_FLOAT, "0.5"},
        {".5", A_FLOAT, "0.5"},
        {"+.5", A_FLOAT, "0.5"},
        {"-3.", A_FLOAT, "-3."},
        {"0.70710677", A_FLOAT, "0.70710677"},
        {"-4.371139e-08", A_FLOAT, "-4.371139e-08"},
        {"1e5", A_FLOAT, "1e+05"},
        {"1E-3", A_FLOAT, "0.001"},
        {"1e2", A_FLOAT, "100."},
        {"0.1", A_FLOAT, "0.1"},
        {"0.7071067811865476", A_FLOAT, "0.7071067811865476"},
        {"1e300", A_FLOAT, "1e+300"},
        {"1e999", A_FLOAT, "inf"},
        {"-1e999", A_FLOAT, "-inf"},
        {"inf", A_SYM, "inf"},
        {"-inf", A_SYM, "-inf"},
        {"nan", A_SYM, "nan"},
        {"1e", A_SYM, "1e"},
        {"1e+", A_SYM, "1e+"},
        {".", A_SYM, "."},
        {".e5", A_SYM, ".e5"},
        {"+", A_SYM, "+"},
        {"-", A_SYM, "-"},
        {"--5", A_SYM, "--5"},
        {"1.2.3", A_SYM, "1.2.3"},
        {"1e5.0", A_SYM, "1e5.0"},
        {"0x10", A_SYM, "0x10"},
        {"12abc", A_SYM, "12abc"},
        {"#", A_SYM, "#"},
        {"", A_SYM, ""},
    };
    for (const atom_case &c : cases) {
        SCOPED_TRACE(c.word);
        const t_atom a = atom_io::read_atom(c.word);
        EXPECT_EQ(a.a_type, c.type);
        EXPECT_EQ(atom_text(a), c.printed);
        if (c.type == A_SYM) {
            EXPECT_EQ(a.a_w.w_sym, gensym(c.word));
        }
    }
}

TEST(Atoms, PrintsSpecialFloatsBySign) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, const char *>> cases = {
        {nan, "nan"},
        {-nan, "-nan"},
        {-0.0, "-0."},
        {1.0, "1."},
        {static_cast<double>(0.70710677f), "0.70710677"},
        {-4.371139e-08, "-4.371139e-08"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {1e39, "1e+39"},
        {-3.4028234663852886e38, "-3.4028235e+38"},
    };
    for (const auto &c : cases) {
        t_atom a;
        atom_setfloat(&a, c.first);
        EXPECT_EQ(atom_text(a), c.second);
    }
}

// A value that is exactly a float prints as the float and reads back as
// that float; any other double reads back as itself.
TEST(Atoms, PrintedFloatsReadBackExactly) {
    const float third = 1.0f / 3.0f;
    for (double v : {0.1, 1.0 / 3.0, static_cast<double>(third), 123456789.0, 1e-300, -2.5e-8,
                     static_cast<double>(std::numeric_limits<float>::denorm_min())}) {
        t_atom a;
        atom_setfloat(&a, v);
        const t_atom back = atom_io::read_atom(atom_text(a));
        ASSERT_EQ(back.a_type, A_FLOAT) << v;
        if (static_cast<double>(static_cast<float>(v)) == v) {
            EXPECT_EQ(static_cast<float>(back.a_w.w_float), static_cast<float>(v)) << atom_text(a);
        } else {
            EXPECT_EQ(back.a_w.w_float, v) << atom_text(a);
        }
    }
}

} // namespace
