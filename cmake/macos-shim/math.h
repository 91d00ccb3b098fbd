/* The C math functions that the plug-ins call, declared for a macOS build
   made without an Apple SDK. Each is exported by the system library
   (libSystem) of every macOS release the bundles support; the bundles bind
   them from there at load. A build with a real SDK uses its own math.h.
   Sine, cosine, arc cosine and powers are the plug-ins' own (correctly
   rounded, the same bits on every platform): not declared here. */
#ifndef RIG_MACOS_SHIM_MATH_H
#define RIG_MACOS_SHIM_MATH_H

#ifdef __cplusplus
extern "C" {
#endif

float sqrtf(float);
float fabsf(float);
double fabs(double);
double sqrt(double);
float nextafterf(float, float);

#define INFINITY (__builtin_inff())
#define HUGE_VAL (__builtin_huge_val())
#define NAN (__builtin_nanf(""))

/* Classification, as the compiler's own built-ins. */
#define isfinite(x) __builtin_isfinite(x)
#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)

#ifdef __cplusplus
}
#endif

#endif
