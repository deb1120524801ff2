#pragma once

#include "core/MeasurementResult.h"

#include <QString>

#include <TopoDS_Edge.hxx>

namespace velto {

// Building forms of the radius, diameter and edge-angle measurements: each
// returns the record without storing it; the dimension service's twins
// commit it. No geometry-kernel exception leaves them.

// Radius, diameter, and diameter with a leader, of a circular edge. The text
// hint lies 1.5 radii from the centre: toward the middle of the arc for the
// first two, at 45 degrees between the circle's X and Y axes for the leader.
MeasurementResult measureRadius(const TopoDS_Edge& edge, const QString& id);
MeasurementResult measureDiameter(const TopoDS_Edge& edge, const QString& id);
MeasurementResult measureDiameterLeader(const TopoDS_Edge& edge, const QString& id);

// The corner angle (0 to 180 degrees) between two different straight edges
// whose lines meet, on the side of the edges.
MeasurementResult measureEdgeAngle(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2);

} // namespace velto
