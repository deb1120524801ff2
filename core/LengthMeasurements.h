#pragma once

#include "core/DimensionEnums.h"
#include "core/MeasurementResult.h"

#include <QString>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

namespace velto {

// Non-null edges whose curve, read through an edge adaptor, is a line; or a
// circle, stored as one or within tolerance of one (core/AnalyticFit.h).
bool isStraightEdge(const TopoDS_Edge& edge);
bool isCircularEdge(const TopoDS_Edge& edge);
// A non-null face on a plane, read with face restriction; `plane` gets it.
bool isPlanarFace(const TopoDS_Face& face, gp_Pln& plane);

// Building forms of the distance and length measurements: each returns the
// record without storing it (empty id, default style); the dimension
// service's twins commit it. The view direction only chooses the plane the
// dimension is drawn in. No geometry-kernel exception leaves them.

// The distance between the two end vertices of a straight edge.
MeasurementResult measureStraightEdgeLength(const TopoDS_Edge& edge, const QString& id, const gp_Dir& viewDirection);

// The straight distance of two points, or with an axis the absolute offset
// along model X, Y or Z (any axis value beyond Y means Z).
MeasurementResult measurePointOffset(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2, const QString& id2,
    const gp_Dir& viewDirection, DistanceAxis axis);

// The absolute offset of two points along a given unit direction.
MeasurementResult measurePointOffsetInView(const gp_Pnt& point1, const QString& id1, const gp_Pnt& point2,
    const QString& id2, const gp_Dir& viewDirection, DistanceAxis axisMode, const gp_Dir& measuringDirection);

// The distance between two distinct parallel straight edges.
MeasurementResult measureParallelEdgeDistance(
    const TopoDS_Edge& edge1, const QString& id1, const TopoDS_Edge& edge2, const QString& id2);

} // namespace velto
