#pragma once

#include "core/DatumRecords.h"
#include "planning/HoleDatumOverride.h"

#include <QString>

namespace velto {

// Texts of the coordinate-system and datum enumerations as project files and
// console commands write them. A value outside the enumeration gets the last
// text of its list.
QString coordinateSystemTypeName(CoordinateSystemType type); // "assembly", "part", "feature", "user"
QString datumReferenceTypeName(DatumReferenceType type); // "point", "edge", "face", "axis", "coordinate_system"
QString holeDatumRegimeName(HoleDatumRegime regime); // "local", else "common"

// The parsers trim and lower-case the text first. On failure they return
// false and leave `out` as it was.
bool parseCoordinateSystemType(const QString& text, CoordinateSystemType& out);
// Also accepts "cs" for coordinate_system.
bool parseDatumReferenceType(const QString& text, DatumReferenceType& out);
// "common" or "assembly" give common; "local" or "part" give local.
bool parseHoleDatumRegime(const QString& text, HoleDatumRegime& out);

} // namespace velto
