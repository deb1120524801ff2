#pragma once

#include <gp_Dir.hxx>

#include <limits>

// Named tolerances and the predicates that use them, so that "one point",
// "parallel" and "along an axis" mean the same everywhere. Lengths are model
// millimetres, angles radians. Each caller names the tolerance its rule asks
// for; nothing here picks one silently.

namespace velto {

// Points closer than this are one point; a vector, segment or size shorter
// than this has no usable direction or extent (normalising it would give
// noise).
inline constexpr double kCoincidentPointTolerance = 1e-7;
inline constexpr double kSquaredCoincidentPointTolerance = kCoincidentPointTolerance * kCoincidentPointTolerance;

// A measured length, area or volume (in model units) at or below this is no
// value: the shapes touch, coincide or have no extent.
inline constexpr double kMinimumMeasuredValue = 1e-7;

// Two unit normals whose cross product has a squared length below this are
// parallel: the planes meet in no line.
inline constexpr double kSquaredCrossParallelTolerance = 1e-7;

// A line whose direction has a cosine below this with a plane's normal runs
// along the plane and never meets it.
inline constexpr double kParallelCosineTolerance = 1e-7;

// Measurements: directions within this angle of each other, in either sense,
// are parallel.
inline constexpr double kParallelAngleTolerance = 1e-12;

// Recognition, planning and the audit: directions within this angle, in
// either sense, are parallel (and a direction this close to a world axis
// runs along it).
inline constexpr double kRecognitionAngleTolerance = 0.001;

// Rolled steel sections (angle steel): their rolling tolerances need a
// coarser angle.
inline constexpr double kSteelSectionAngleTolerance = 0.01;

// A parameter along a segment (0 at its start, 1 at its end) this far
// outside [0, 1] still lies on the segment.
inline constexpr double kSegmentParameterSlack = 1e-7;

// A curve or surface stored as free-form geometry counts as a circle or
// cylinder when it lies within its own tolerance of one, taken no finer than
// the floor (the three-point fit and the exporter's approximation both leave
// some microns of noise) and no coarser than the ceiling (the distance at
// which recognisers call two positions one).
inline constexpr double kFitToleranceFloor = 1e-4;
inline constexpr double kFitToleranceCeiling = 0.01;
// A drawing draws such a curve as the circle it stands for up to this much
// of its own tolerance: exporters approximate circles of large parts more
// coarsely than recognisers would call two positions one, and the sheet
// checks on its own scale how far the fit strays on paper.
inline constexpr double kDrawnFitToleranceCeiling = 0.1;

// The smallest positive normal double: the floor of sizes that must not be
// zero (an arrowhead, a divisor).
inline constexpr double kSmallestPositive = std::numeric_limits<double>::min();

// Whether the angle between a and b is at most `toleranceRad` or at least
// pi - `toleranceRad`: parallel in either sense.
bool parallelEitherSense(const gp_Dir& a, const gp_Dir& b, double toleranceRad);

// The world axis of an axis code: +X for 1, +Y for 2, +Z for 3, and
// `otherwise` for any other code (0, aligned, included). Callers name their
// rule's answer for the codes that are no axis: drawing and grouping take
// +X, measuring and re-measuring take +Z.
gp_Dir worldAxisDirection(int code, const gp_Dir& otherwise);

// 1, 2 or 3 when the direction runs along world X, Y or Z (tried in that
// order) within `toleranceRad`, either sense; else 0.
int worldAxisAlong(const gp_Dir& direction, double toleranceRad);

} // namespace velto
