#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <optional>
#include <vector>

// The holes of one part as the hole recogniser reports them, and their
// patterns. Lengths are in the model's length unit; the two stored angles are
// degrees. Face numbers are those of the part index ("F<n>").

namespace velto {

enum class HoleKind : std::int32_t { Plain = 0, Counterbored = 1, Countersunk = 2, Tapered = 3, MultiStep = 4 };

// "plain", "counterbored", "countersunk", "tapered", "multi-step"; "hole"
// for any other value.
QString holeKindName(HoleKind kind);

// One coaxial surface piece of a hole, measured from the hole's entry.
struct HoleSegment {
    std::int32_t kind = 0; // 0 cylinder, 1 cone
    double startRadius = 0.0; // at the end nearer the entry
    double endRadius = 0.0;
    double startDepth = 0.0;
    double endDepth = 0.0;
    double coneAngleDeg = 0.0; // included angle of a cone; 0 for a cylinder or a flat cone
    std::vector<std::int32_t> faces; // ascending
};

struct ThreadSuggestion {
    QString designation; // "M6"
    double pitch = 0.0;
    double tapDrillDiameter = 0.0; // nominal minus pitch
};

struct HoleRecord {
    HoleKind kind = HoleKind::Plain;
    bool through = false; // neither end closed
    bool drillPoint = false; // ends in a conical tip, left out of kind and depth
    gp_Pnt entryPoint { 0.0, 0.0, 0.0 }; // on the axis at the entry end
    gp_Dir direction { 0.0, 0.0, 1.0 }; // from the entry into the material
    double diameter = 0.0; // main (pilot) diameter
    double depth = 0.0; // entry to the far end of the last segment that is not the tip
    double counterboreDiameter = 0.0; // 0 without a counterbore
    double counterboreDepth = 0.0;
    double countersinkDiameter = 0.0; // 0 without a countersink
    double countersinkAngleDeg = 0.0; // included angle
    std::optional<ThreadSuggestion> threadSuggestion; // plain holes of a tap-drill size only
    std::vector<HoleSegment> segments; // from the entry
    std::vector<std::int32_t> faces; // every cylinder and cone of the hole, ascending, unique

    // How far a drawn centre line reaches past the hole: max(2, diameter / 4).
    double centerlineOverhang() const;
};

enum class HolePatternKind : std::int32_t { Linear = 0, Circular = 1 };

// "linear", "circular"; "pattern" for any other value.
QString holePatternKindName(HolePatternKind kind);

struct HolePattern {
    HolePatternKind kind = HolePatternKind::Linear;
    // Indices into RecognizedHoles::holes: ascending for a circular pattern,
    // in order along the row for a linear one.
    std::vector<std::uint64_t> holes;
    gp_Pnt location; // circular: centre of the pitch circle; linear: entry of the first hole of the row
    gp_Dir direction { 0.0, 0.0, 1.0 }; // circular: the holes' direction; linear: along the row
    double pitch = 0.0; // circular: 360/n degrees when evenly spaced, else 0; linear: hole spacing
    double pitchCircleDiameter = 0.0; // circular only
};

struct RecognizedHoles {
    std::vector<HoleRecord> holes;
    std::vector<HolePattern> patterns; // in the order of their first member
};

struct HoleCenterline {
    gp_Pnt start;
    gp_Pnt end;
};

// The hole's axis from `overhang` before the entry to `overhang` past its
// deepest point, a drill-point tip included. A negative overhang counts as 0.
HoleCenterline holeCenterline(const HoleRecord& hole, double overhang);

// The first ISO metric coarse thread (M1.6 to M30) whose tap drill is within
// 0.1 of the diameter.
std::optional<ThreadSuggestion> tapDrillThread(double diameter);

} // namespace velto
