/*
 * Works out along which directions and from which vertices hole positions are measured. A hole's
 * direction yields either the two global axes most nearly across it or two directions truly
 * perpendicular to it. The lowest vertices of the model are gathered once into a table, which
 * holeDatumVertex then reads to swap a dimension's own datum for the common one on the same axis.
 */
#include "planning/holes/HoleDimensionAxes.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Turns the vector so that its component of largest magnitude is positive;
// on equal magnitudes the earlier component decides.
gp_Dir withLargestComponentPositive(const gp_Dir& d)
{
    const double c[3] = { d.X(), d.Y(), d.Z() };
    int largest = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::abs(c[i]) > std::abs(c[largest]))
            largest = i;
    }
    // (0.6, -0.8, 0) has its largest magnitude in Y, which is negative, so it comes back as (-0.6,
    // 0.8, 0).
    return c[largest] < 0.0 ? d.Reversed() : d;
}

} // namespace

int axisIndexOfCode(std::int32_t code)
{
    if (code == kAxisCodeX)
        return 0;
    if (code == kAxisCodeY)
        return 1;
    return 2;
}

std::array<std::int32_t, 2> inPlaneAxisCodes(const gp_Dir& direction)
{
    std::array<std::pair<std::int32_t, double>, 3> pairs { {
        { kAxisCodeX, std::abs(direction.X()) },
        { kAxisCodeY, std::abs(direction.Y()) },
        { kAxisCodeZ, std::abs(direction.Z()) },
    } };
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // The two smallest shares lie most nearly across the hole: (0.6, 0, 0.8) sorts to Y, X, Z and
    // gives the codes of X and Y.
    std::array<std::int32_t, 2> codes { pairs[0].first, pairs[1].first };
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::pair<gp_Dir, gp_Dir> perpendicularGlobalDirection(const gp_Dir& direction)
{
    const double ax = std::abs(direction.X());
    const double ay = std::abs(direction.Y());
    const double az = std::abs(direction.Z());
    gp_Vec axis(1.0, 0.0, 0.0);
    if (az < ax && az < ay)
        axis = gp_Vec(0.0, 0.0, 1.0);
    else if (ay < ax)
        axis = gp_Vec(0.0, 1.0, 0.0);
    // The least aligned axis has a share of at most about 0.577 along a unit direction, so taking
    // that share away cannot leave a zero vector.
    const gp_Vec d(direction);
    // gp_Dir raises the kernel's zero-norm error on a vanishing vector.
    const gp_Dir u(axis - d * axis.Dot(d));
    // V is built from U before either is turned. Each is then turned on its own, so the pair need
    // not be right-handed about the direction.
    const gp_Dir v(d.Crossed(gp_Vec(u)));
    return { withLargestComponentPositive(u), withLargestComponentPositive(v) };
}

DatumVertexTable minimumVertices(const ModelIndex& model)
{
    DatumVertexTable table;
    for (const PartIndex& part : model.parts) {
        // A wireframe or stray shell beside the solids is no datum.
        if (!isModelBody(model, part))
            continue;
        for (const VertexRecord& vertex : part.vertices) {
            if (!vertex.inBody)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                const double value = vertex.point.Coord(axis + 1);
                // The strict comparison keeps the first of several equally low vertices, in the
                // order of the parts.
                if (!table.found[axis] || value < table.points[axis].Coord(axis + 1)) {
                    table.points[axis] = vertex.point;
                    table.ids[axis] = scopedSubShapeId(part, QLatin1Char('V'), vertex.index);
                    table.found[axis] = true;
                }
            }
        }
    }
    return table;
}

HoleDatum holeDatumVertex(const HolePositionDimension& dimension, bool keepOwn, const DatumVertexTable& table)
{
    HoleDatum datum { dimension.datumPoint, dimension.datumVertexId };
    if (keepOwn || dimension.hasCustomAxis)
        return datum;
    const int axis = axisIndexOfCode(dimension.axis);
    // An axis on which no body vertex was found leaves the dimension's own datum in place.
    if (table.found[static_cast<std::size_t>(axis)]) {
        datum.point = table.points[static_cast<std::size_t>(axis)];
        datum.id = table.ids[static_cast<std::size_t>(axis)];
    }
    return datum;
}

} // namespace velto
