// The pen's pressure curve in device units: a cubic Bezier from point 0
// through points 1 and 2 to (maxP, maxP), evaluated and inverted per
// coordinate.
#pragma once

#include <cstdint>

// Coordinate of the cubic with control values p0..p3 at parameter t,
// truncated toward zero and kept modulo 2^64 (a negative value wraps); a
// value that is not finite or beyond 64 bits gives 0.
uint64_t EquationBesse(float p0, float p1, float p2, float p3, double t);

// The same value as a signed 32-bit number (the low 32 bits).
int32_t EquationBesseInt(float p0, float p1, float p2, float p3, double t);

// Parameter t in (0, 1] at which the cubic p0..p3 takes the value v, or 0
// when there is none (also for a degenerate cubic).
double EquationBesseP(double p0, double p1, double p2, double p3, double v);
