#pragma once

#include <limits>

// Named tolerances of the geometry code, so that "one point" and "parallel"
// mean the same everywhere. Lengths are model millimetres, angles radians.

namespace velto {

// Points closer than this are one point; a vector shorter than this has no
// usable direction (normalising it would give noise).
inline constexpr double kCoincidentPointTolerance = 1e-7;
inline constexpr double kSquaredCoincidentPointTolerance = kCoincidentPointTolerance * kCoincidentPointTolerance;

// Directions within this angle of each other, in either sense, are parallel.
inline constexpr double kParallelAngleTolerance = 1e-12;

// A curve or surface stored as free-form geometry counts as a circle or
// cylinder when it lies within its own tolerance of one, taken no finer than
// the floor (the three-point fit and the exporter's approximation both leave
// some microns of noise) and no coarser than the ceiling (the distance at
// which recognisers call two positions one).
inline constexpr double kFitToleranceFloor = 1e-4;
inline constexpr double kFitToleranceCeiling = 0.01;

// The smallest positive normal double: the floor of sizes that must not be
// zero.
inline constexpr double kTiny = std::numeric_limits<double>::min();

} // namespace velto
