#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <optional>
#include <vector>

namespace velto {

// Integer values match the order the viewer cycles through; never renumber.
enum class SnapKind : int {
    Vertex = 0,
    Endpoint = 1,
    Midpoint = 2,
    Center = 3,
    Quadrant = 4,
    Nearest = 5,
    Face = 6,
};

struct SnapCandidate {
    SnapKind kind = SnapKind::Vertex;
    gp_Pnt point;
    TopoDS_Shape shape; // the sub-shape the point was found on (shared)
};

// "vertex", "endpoint", ...; "snap" for a value outside the enumeration.
QString snapKindName(SnapKind kind);

// Appends unless a candidate already sits within kCoincidentPointTolerance of the point: the first
// candidate at a place wins, whatever its kind.
void addSnapCandidate(
    std::vector<SnapCandidate>& candidates, SnapKind kind, const gp_Pnt& point, const TopoDS_Shape& shape);

// The points of one vertex, edge or planar face that a pick may snap to, in
// the order found. On a planar face the reference point (or else the pick
// point) is dropped onto the face's plane, unbounded by the face.
std::vector<SnapCandidate> snapCandidates(
    const TopoDS_Shape& shape, const gp_Pnt& pickPoint, const std::optional<gp_Pnt>& referencePoint = std::nullopt);

} // namespace velto
