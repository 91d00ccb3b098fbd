// What the fuzz programs share: the reader of their input bytes, one
// constructor per atom type, and the sizes of the "loudspeaker-matrices"
// message as counts of atoms in a vector.
#ifndef RIG_TOOLS_FUZZ_ATOMS_H
#define RIG_TOOLS_FUZZ_ATOMS_H

#include <stddef.h>
#include <stdint.h>

#include "loudspeaker_matrices.h"
#include "max_api.h"

namespace fuzz {

// Reads the input from the front; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | (static_cast<uint32_t>(u16()) << 16);
    }
    uint64_t u64() {
        const uint64_t low = u32();
        return low | (static_cast<uint64_t>(u32()) << 32);
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

constexpr size_t HEADER_ATOMS = static_cast<size_t>(MATRICES_HEADER_ATOMS);
constexpr size_t PAIR_RECORD = static_cast<size_t>(PAIR_ATOMS);
constexpr size_t TRIPLET_RECORD = static_cast<size_t>(TRIPLET_ATOMS);

// The atoms of one record of a message whose dimension atom is `dimension`.
constexpr size_t record_atoms(t_atom_long dimension) { return dimension == 2 ? PAIR_RECORD : TRIPLET_RECORD; }

inline t_atom long_atom(t_atom_long v) {
    t_atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = v;
    return a;
}

inline t_atom float_atom(double v) {
    t_atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = v;
    return a;
}

inline t_atom symbol_atom(const char *text) {
    t_atom a;
    a.a_type = A_SYM;
    a.a_w.w_sym = gensym(text);
    return a;
}

} // namespace fuzz

#endif
