// Single-precision sine, cosine and arc cosine, correctly rounded: for every
// float input the result is the float nearest the exact value (ties to even;
// no tie occurs for a finite nonzero input). So the objects send the same
// bits on every platform, whatever its C library does. NaN in gives NaN;
// sine and cosine of an infinity and the arc cosine beyond [-1, 1] are NaN.
//
// Each result is first evaluated in double with a proven error bound; only
// where that interval holds a rounding boundary (some inputs in a million)
// is it evaluated again in double-double arithmetic with a bound near 2^-94.
// Arguments of any size are reduced exactly with the bits of 2/pi.
//
// Plain C arithmetic only: no C++ runtime, no library call but sqrt.
#ifndef RIG_TOOLS_ROUNDED_MATH_H
#define RIG_TOOLS_ROUNDED_MATH_H

float rounded_sinf(float x);
float rounded_cosf(float x);
float rounded_acosf(float x);

// result[i] = rounded_acosf(x[i]) for i from 0 to count - 1, two at a time
// (some three times cheaper per value); result may be x.
void rounded_acosf_array(const float *x, float *result, int count);

// How a result was decided, for the tests: an exact case (0, NaN, ...), the
// double evaluation, the double-double one, or neither (the double-double
// interval still held a rounding boundary: never seen, and then the nearest
// float of the double-double value is returned).
enum rounded_math_path { ROUNDED_EXACT_CASE, ROUNDED_FAST, ROUNDED_WIDE, ROUNDED_UNDECIDED };
float rounded_sinf_path(float x, rounded_math_path *path);
float rounded_cosf_path(float x, rounded_math_path *path);
float rounded_acosf_path(float x, rounded_math_path *path);

#endif
