#pragma once

#include <cstdint>

namespace velto {

// The 3D view's interaction modes. The viewer widget names this type as its
// own MeasureMode; the integers are stored as a 32-bit int and must never be
// renumbered.
enum class MeasureMode : std::int32_t {
    None = 0,
    EdgeLength = 1,
    PointDistance = 2,
    Radius = 3,
    Diameter = 4,
    Angle = 5,
    SmartMeasure = 6,
    Coordinate = 7,
    CircleCenterDistance = 8,
    SurfaceRoughness = 9,
    LeaderNote = 10,
    ViewFace = 11,
    AssemblyPlacement = 12,
};

} // namespace velto
