#pragma once

#include "planning/holes/HoleDimensioningPlan.h"

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <cstdint>
#include <utility>

// The directions hole positions are measured along, and the datum vertices
// of a whole assembly.

namespace velto {

struct ModelIndex;

// 1 -> 0, 2 -> 1, anything else -> 2.
int axisIndexOfCode(std::int32_t code);

// The two global axes most nearly across the direction, in ascending order:
// (1, 2) for a hole along Z, (2, 3) along X. Ties keep X before Y before Z.
std::array<std::int32_t, 2> inPlaneAxisCodes(const gp_Dir& direction);

// Two unit directions across `direction`: U from the global axis least
// aligned with it (X before Y on ties, Z only when strictly least aligned),
// V = direction x U; each turned so its largest component is positive.
std::pair<gp_Dir, gp_Dir> perpendicularGlobalDirection(const gp_Dir& direction);

// The lowest vertex along X, Y and Z over the bodies of the model
// (isModelBody, VertexRecord::inBody).
struct DatumVertexTable {
    std::array<gp_Pnt, 3> points;
    std::array<QString, 3> ids; // "<part>/V<n>"
    std::array<bool, 3> found { false, false, false };
};

DatumVertexTable minimumVertices(const ModelIndex& model);

struct HoleDatum {
    gp_Pnt point;
    QString id;
};

// The dimension's own datum, or the model's common one on its axis unless
// `keepOwn` is set or the dimension runs along a custom axis.
HoleDatum holeDatumVertex(const HolePositionDimension& dimension, bool keepOwn, const DatumVertexTable& table);

} // namespace velto
