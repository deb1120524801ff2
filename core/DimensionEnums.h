#pragma once

#include <QString>

namespace velto {

// Enumerations of the dimension records. Their integer values are stored in
// project files and must never be renumbered.

enum class DimensionKind : int {
    EdgeLength = 0,
    PointDistance = 1,
    Radius = 2,
    Diameter = 3,
    Angle = 4,
    MinimumDistance = 5,
    FaceAngle = 6,
    EdgeFaceAngle = 7,
    ThreePointAngle = 8,
    ArcLength = 9,
    WireLength = 10,
    Coordinate = 11,
    FaceArea = 12,
    PartVolume = 13,
    BoundingBox = 14,
    CenterDistance = 15,
    AxisDistance = 16,
    ParallelFaceDistance = 17,
    DiameterLeader = 18,
    Leader = 19,
};

enum class DimensionState : int { Valid = 0, Dangling = 1, Invalid = 2 };

enum class DimensionGroupType : int { None = 0, Baseline = 1, Chain = 2, Ordinate = 3, Progressive = 4 };

enum class DimensionArrowMode : int { Fit = 0, Internal = 1, External = 2 };

enum class DistanceAxis : int { Aligned = 0, X = 1, Y = 2, Z = 3 };

// What a GeometryReference names. Deliberately a different numbering from
// SubShapeKind (the resolver's face/edge/vertex order): the two are stored in
// different places and must not be mixed.
enum class ReferenceKind : int { Edge = 0, Vertex = 1, Face = 2, Part = 3 };

enum class DimensionUnit : int {
    Millimetre = 0,
    Centimetre = 1,
    Metre = 2,
    InchDecimal = 3,
    InchFractional = 4,
    Degree = 5,
    Radian = 6,
};

enum class ToleranceType : int { None = 0, Symmetrical = 1, Deviation = 2, Limits = 3, Basic = 4, Reference = 5 };

// How a kind's value is converted for display.
enum class DimensionValueClass { Length, Angle, Area, Volume };

// "edge_length", ...; "unknown" for a value outside the table.
QString dimensionKindId(DimensionKind kind);
// "Length", ...; "Dimension" for a value outside the table. Not translated.
QString dimensionKindDisplayName(DimensionKind kind);
DimensionValueClass dimensionKindValueClass(DimensionKind kind);

// "none", "baseline", ...; "none" for a value outside the table.
QString dimensionGroupTypeName(DimensionGroupType type);
// Trimmed and case-free; an empty text is "none". On failure `out` is left as
// it was.
bool parseDimensionGroupType(const QString& text, DimensionGroupType& out);

} // namespace velto
