/*
 * Translates dimension kinds and group types between their enum values and fixed texts. Both
 * tables are indexed by the enum's integer value, so the lookups are a range check and an array
 * access, and a value outside the table gets a default. Parsing goes the other way, turning a
 * matching position back into the enum.
 */
#include "core/DimensionEnums.h"

#include <array>

namespace velto {

namespace {

struct KindRow {
    const char* id;
    const char* displayName;
    DimensionValueClass valueClass;
};

// The row order must follow DimensionKind: Angle is 4 and finds the fifth row. A new kind needs
// its row at the matching position and a larger array size; with too few rows the array still
// compiles, its last entries holding null texts.
constexpr std::array<KindRow, 20> kKindRows { {
    { "edge_length", "Length", DimensionValueClass::Length },
    { "point_distance", "Distance", DimensionValueClass::Length },
    { "radius", "Radius", DimensionValueClass::Length },
    { "diameter", "Diameter", DimensionValueClass::Length },
    { "angle", "Angle", DimensionValueClass::Angle },
    { "minimum_distance", "Minimum distance", DimensionValueClass::Length },
    { "face_angle", "Face angle", DimensionValueClass::Angle },
    { "edge_face_angle", "Edge-face angle", DimensionValueClass::Angle },
    { "three_point_angle", "Three-point angle", DimensionValueClass::Angle },
    { "arc_length", "Arc length", DimensionValueClass::Length },
    { "wire_length", "Wire length", DimensionValueClass::Length },
    { "coordinate", "Coordinate", DimensionValueClass::Length },
    { "face_area", "Area", DimensionValueClass::Area },
    { "part_volume", "Volume", DimensionValueClass::Volume },
    { "bounding_box", "Bounding box", DimensionValueClass::Length },
    { "center_distance", "Center distance", DimensionValueClass::Length },
    { "axis_distance", "Axis distance", DimensionValueClass::Length },
    { "parallel_face_distance", "Plane distance", DimensionValueClass::Length },
    { "diameter_leader", "Diameter (leader)", DimensionValueClass::Length },
    { "leader", "Leader", DimensionValueClass::Length },
} };

const KindRow* kindRow(DimensionKind kind)
{
    const int value = static_cast<int>(kind);
    // An enum read from a stored integer can hold any int, so both ends are checked before
    // indexing; with 20 rows, 19 is the last valid value.
    if (value < 0 || value >= static_cast<int>(kKindRows.size()))
        return nullptr;
    return &kKindRows[static_cast<std::size_t>(value)];
}

// The position is the enum value here too, and parseDimensionGroupType relies on it when it casts
// an index back.
constexpr std::array<const char*, 5> kGroupTypeNames { "none", "baseline", "chain", "ordinate", "progressive" };

} // namespace

QString dimensionKindId(DimensionKind kind)
{
    const KindRow* row = kindRow(kind);
    return QString::fromLatin1(row ? row->id : "unknown");
}

QString dimensionKindDisplayName(DimensionKind kind)
{
    const KindRow* row = kindRow(kind);
    return QString::fromLatin1(row ? row->displayName : "Dimension");
}

DimensionValueClass dimensionKindValueClass(DimensionKind kind)
{
    const KindRow* row = kindRow(kind);
    // An unknown kind is treated as a length.
    return row ? row->valueClass : DimensionValueClass::Length;
}

QString dimensionGroupTypeName(DimensionGroupType type)
{
    const int value = static_cast<int>(type);
    if (value < 0 || value >= static_cast<int>(kGroupTypeNames.size()))
        return QStringLiteral("none");
    return QString::fromLatin1(kGroupTypeNames[static_cast<std::size_t>(value)]);
}

bool parseDimensionGroupType(const QString& text, DimensionGroupType& out)
{
    const QString word = text.trimmed().toLower();
    if (word.isEmpty()) {
        out = DimensionGroupType::None;
        return true;
    }
    for (std::size_t i = 0; i < kGroupTypeNames.size(); ++i) {
        // The names are lower case, matching the lowered input: " Chain " becomes "chain", is
        // found at index 2 and gives DimensionGroupType::Chain.
        if (word == QLatin1String(kGroupTypeNames[i])) {
            out = static_cast<DimensionGroupType>(i);
            return true;
        }
    }
    return false;
}

} // namespace velto
