// The arc tangent in double precision, the same bits on every platform: the
// directions that rig_check writes are angles of its figures, so they take
// no arc tangent of the C library (whose last bits differ between
// platforms). Not correctly rounded, but within ARC_TANGENT_ULPS of the
// exact value (the tests compare it with GNU MPFR).
//
// Plain C arithmetic only: no C++ runtime, no library call but sqrt.
#ifndef RIG_TOOLS_ARC_TANGENT_H
#define RIG_TOOLS_ARC_TANGENT_H

// The largest distance from the exact angle, in units in the last place
// of the exact angle: measured against MPFR (12 million random points:
// at most 4.2, just above tan(pi/8), where the reduction's quotient
// rounds), not proven; the tests hold every sample to it.
constexpr double ARC_TANGENT_ULPS = 5.0;

// The angle of the point (x, y) in [-pi, pi], as atan2(y, x) for finite
// arguments: the sign of a zero y decides between pi and -pi, and (0, 0)
// gives y itself. NaN in gives NaN.
double portable_atan2(double y, double x);

#endif
