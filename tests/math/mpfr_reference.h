// The correctly rounded single-precision sine, cosine and arc cosine by GNU
// MPFR: the reference the tests compare the objects' functions with.
#ifndef RIG_TOOLS_MPFR_REFERENCE_H
#define RIG_TOOLS_MPFR_REFERENCE_H

#include <mpfr.h>

enum class math_function { SINE, COSINE, ARC_COSINE };

// One per thread: MPFR's exponent range is per thread.
class mpfr_reference {
public:
    mpfr_reference() {
        // Single precision: 24 bits, subnormals down to 2^-149.
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_init2(in_, 24);
        mpfr_init2(out_, 24);
    }
    ~mpfr_reference() {
        mpfr_clear(in_);
        mpfr_clear(out_);
    }
    mpfr_reference(const mpfr_reference &) = delete;
    mpfr_reference &operator=(const mpfr_reference &) = delete;

    float operator()(math_function f, float x) {
        mpfr_set_flt(in_, x, MPFR_RNDN);
        int t = 0;
        switch (f) {
            case math_function::SINE:
                t = mpfr_sin(out_, in_, MPFR_RNDN);
                break;
            case math_function::COSINE:
                t = mpfr_cos(out_, in_, MPFR_RNDN);
                break;
            case math_function::ARC_COSINE:
                t = mpfr_acos(out_, in_, MPFR_RNDN);
                break;
        }
        t = mpfr_subnormalize(out_, t, MPFR_RNDN);
        return mpfr_get_flt(out_, MPFR_RNDN);
    }

private:
    mpfr_t in_;
    mpfr_t out_;
};

#endif
