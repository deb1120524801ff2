#pragma once

#include "planning/holes/HoleClasses.h"

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

// What dimensioning the holes of one part proposes: size callouts for groups
// of identical holes, and their positions either from datum vertices or in
// progressive chains from one origin. Plain values; the caller makes the
// dimension records.

namespace velto {

// Axis codes of the plans: 1 X, 2 Y, 3 Z; 0 a custom direction.
inline constexpr std::int32_t kAxisCodeCustom = 0;
inline constexpr std::int32_t kAxisCodeX = 1;
inline constexpr std::int32_t kAxisCodeY = 2;
inline constexpr std::int32_t kAxisCodeZ = 3;

struct HoleCallout {
    std::int32_t count = 1;
    QString prefix; // before the value: the class's diameter prefix (empty for threaded holes)
    QString suffix; // after the value: the class's suffix, then counterbore, countersink and depth
    QString valueOverride; // threaded holes: the thread size shown instead of the diameter
    QString edgeId; // "<part>/E<n>": the circle that carries the callout
    double diameter = 0.0;
    gp_Dir direction { 0.0, 0.0, 1.0 }; // of the member carrying the callout
    HoleClass holeClass = HoleClass::Unclassified;
    std::int32_t ruleIndex = -1; // colour rule, or -1
    bool positionToleranceEnabled = false;
    double positionTolerance = 0.0;
    std::vector<std::uint64_t> holes; // indices into the recognised holes, the first hole first
};

struct HolePositionDimension {
    std::uint64_t holeIndex = 0;
    QString datumVertexId; // "<part>/V<n>"
    gp_Pnt datumPoint;
    QString holeEdgeId; // "<part>/E<n>": the hole's pilot circle
    gp_Pnt holePoint; // the hole's entry point
    std::int32_t axis = kAxisCodeCustom;
    gp_Dir holeDirection { 0.0, 0.0, 1.0 };
    bool positionToleranceEnabled = false;
    double positionTolerance = 0.0;
    bool hasCustomAxis = false; // measured along customAxisDirection instead of a global axis
    gp_Dir customAxisDirection { 1.0, 0.0, 0.0 };
    QChar customAxisLetter; // 'u' or 'v' on a custom axis, else null
};

struct ProgressiveHoleEntry {
    std::uint64_t holeIndex = 0;
    QString holeEdgeId;
    gp_Pnt holePoint;
    bool positionToleranceEnabled = false;
    double positionTolerance = 0.0;
};

struct ProgressiveHoleChain {
    QString originVertexId;
    gp_Pnt originPoint;
    std::int32_t axis = kAxisCodeX;
    gp_Dir direction { 0.0, 0.0, 1.0 }; // hole direction of the chain's first hole
    std::vector<ProgressiveHoleEntry> entries;
};

struct HoleDimensioningPlan {
    std::vector<HoleCallout> callouts;
    std::vector<HolePositionDimension> positionDimensions;
    std::vector<ProgressiveHoleChain> progressiveChains;
    QStringList messages; // in the order they arose
};

} // namespace velto
