// Programs of the objects' harness from message scripts (harness.h), in
// the bytes that program_input.cpp reads, and the built-in seed programs.
#include <string.h>

#include <string>
#include <vector>

#include "atom_io.h"
#include "harness.h"
#include "program_input.h"

namespace fuzz {
namespace {

void put16(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put64(std::vector<uint8_t> &out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_atom(std::vector<uint8_t> &out, const t_atom &a) {
    if (a.a_type == A_LONG) {
        out.push_back(ATOM_RAW_INT);
        put64(out, static_cast<uint64_t>(a.a_w.w_long));
    } else if (a.a_type == A_FLOAT) {
        uint64_t bits;
        memcpy(&bits, &a.a_w.w_float, sizeof bits);
        out.push_back(ATOM_RAW_FLOAT);
        put64(out, bits);
    } else {
        uint8_t index = 0;
        for (int i = 0; i < SYMBOL_COUNT; ++i)
            if (a.a_type == A_SYM && strcmp(a.a_w.w_sym->s_name, SYMBOLS[i]) == 0) index = static_cast<uint8_t>(i);
        out.push_back(ATOM_SYMBOL);
        out.push_back(index);
    }
}

void put_args(std::vector<uint8_t> &out, const std::vector<t_atom> &args) {
    const size_t count = args.size() < 1023 ? args.size() : 1023;
    if (count < 16) {
        out.push_back(ARGS_SHORT);
        out.push_back(static_cast<uint8_t>(count));
    } else {
        out.push_back(ARGS_LONG);
        put16(out, static_cast<unsigned>(count));
    }
    for (size_t i = 0; i < count; ++i) put_atom(out, args[i]);
}

std::vector<t_atom> read_words(const std::vector<std::string> &w, size_t from) {
    std::vector<t_atom> out;
    for (size_t i = from; i < w.size(); ++i) {
        out.push_back(atom_io::read_atom(w[i]));
    }
    return out;
}

} // namespace

std::vector<uint8_t> encode_script(bool pathpoint, const std::string &creation, const std::vector<std::string> &lines) {
    std::vector<uint8_t> out;
    out.push_back(OP_NEW);
    out.push_back(pathpoint ? 1 : 0);
    put_args(out, read_words(atom_io::split_words(creation), 0));
    for (const std::string &line : lines) {
        const std::vector<std::string> w = atom_io::split_words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const t_atom first = atom_io::read_atom(w[0]);
        std::string selector;
        std::vector<t_atom> args;
        if (first.a_type == A_SYM) {
            selector = w[0];
            args = read_words(w, 1);
        } else {
            args = read_words(w, 0);
            selector = args.size() > 1 ? "list" : first.a_type == A_LONG ? "int" : "float";
        }
        int index = 10; // "foo": a selector outside the table
        for (int i = 0; i < ALL_SELECTOR_COUNT; ++i)
            if (selector == ALL_SELECTORS[i]) index = i;
        out.push_back(OP_SEND);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(0x80 + index));
        if (selector == "ls-triangulation") {
            const bool method = args.size() == 1 && args[0].a_type == A_SYM && (w[1] == "greedy" || w[1] == "hull");
            out.push_back(method ? (w[1] == "hull" ? 1 : 0) : 0xFF);
            if (method) continue;
        }
        put_args(out, args);
    }
    return out;
}

std::vector<uint8_t> encode_script_text(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const std::string header = "# hostrun: ";
    if (!lines.empty() && lines[0].compare(0, header.size(), header) == 0) {
        const std::vector<std::string> w = atom_io::split_words(lines[0].substr(header.size()));
        // The runner's options come before the class; those that take a
        // value take the next word with them.
        size_t at = 0;
        while (at < w.size() && w[at].compare(0, 1, "-") == 0) at += w[at] == "--report" ? 1 : 2;
        std::string creation;
        for (size_t i = at + 1; i < w.size(); ++i) creation += w[i] + " ";
        return encode_script(at < w.size() && w[at] == "pathpointQX", creation, lines);
    }
    return encode_script(text.find("ls-") == std::string::npos, "", lines);
}

std::vector<std::vector<uint8_t>> builtin_seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    auto rig = [&](const std::string &creation, const std::vector<std::string> &lines) {
        seeds.push_back(encode_script(false, creation, lines));
    };
    rig("", {"ls-directions 2 30 -30 110 -110", "bang", "bang"});
    rig("2 0 0 90 180 270", {"bang", "ls-triplets 1 2 3", "enabletrace 5", "bang"});
    rig("", {"ls-directions 3 0 0 90 0 90 45", "ls-triplets 1 2 3", "bang", "ls-triplets 3 1 2", "bang",
             "ls-triplets 2 1 3", "bang"});
    rig("3 0 0 90 0 180 0 -90 0 0 90 0 -90", {"bang", "bang", "ls-directions 3 0 0 90 0", "bang"});
    rig("3 0 90 0 -19.47 120 -19.47 -120 -19.47", {"bang", "ls-triplets 1 1 2 1 2 3", "bang"});
    rig("3 0 0 90 0 45 60 45 20", {"bang"});
    rig("3 -45 -30 45 -30 45 30 -45 30", {"bang", "ls-triplets", "bang", "ls-triplets 1 2", "ls-triplets 0 1 2"});
    rig("3 0 0 72 0 144 0 216 0", {"bang", "ls-triplets 1 2 3", "bang"});
    rig("1.99 0 90",
        {"bang", "ls-triplets 1 2 3", "ls-directions x 1 2", "ls-directions 2 30 x", "ls-directions 3 0 0 30 x",
         "ls-directions", "ls-directions 2.9 0 170", "bang", "ls-directions 2 0 170.01", "bang"});
    rig("2 180 -180 90", {"bang", "ls-directions 2 -0.05 0 90 180 270", "bang", "ls-directions 2 10 10 10", "bang",
                          "foo", "int 3", "list 1 2"});
    // A 22-loudspeaker dome and a full ring of SPEAKER_CAPACITY.
    std::string dome = "3";
    for (int i = 0; i < 12; ++i) dome += " " + std::to_string(i * 30 - 180) + " 0";
    for (int i = 0; i < 8; ++i) dome += " " + std::to_string(i * 45 - 180) + " 40";
    dome += " 0 90 0 -60";
    rig(dome, {"bang", "bang"});
    rig(dome, {"ls-triangulation hull", "bang", "bang", "ls-triangulation greedy", "bang", "ls-triangulation x",
               "ls-triangulation", "ls-triplets 1 2 3", "ls-triangulation hull", "bang"});
    rig("3 -45 -30 45 -30 45 30 -45 30", {"ls-triangulation hull", "bang", "ls-directions 3 90 0 -90 0 0 90", "bang",
                                          "ls-directions 3 0 0 90 0 0 0 180 0 -90 0 0 90 0 -90 0 90", "bang"});
    std::string ring = "2";
    for (int i = 0; i < SPEAKER_CAPACITY; ++i) ring += " " + std::to_string(i * 360.0 / SPEAKER_CAPACITY);
    rig(ring, {"bang", "ls-directions" + ring.substr(1) + " 1", "bang"});
    seeds.push_back(
        encode_script(true, "1 2 3",
                      {"float 0.3", "list 1 2 3 4 5 6 7 8 9 10 11 12", "0", "1", "0.5", "2", "-1", "list 7 8",
                       "list 1 2 3 x 5", "int 2.7", "float x", "bang", "assist", "dblclick", "ls-directions 2 0 90"}));
    return seeds;
}

} // namespace fuzz
