#pragma once

#include "core/DimensionRecord.h"

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace velto::test {

// An interactive context on a viewer without a window: presentations are
// computed, displayed, erased and selected as in the application, but nothing
// is drawn, so no X server is needed.
Handle(AIS_InteractiveContext) makeWindowlessContext();

TopoDS_Edge lineEdge(const gp_Pnt& a, const gp_Pnt& b);
// A full circle about `centre` in the XY plane.
TopoDS_Edge circleEdge(const gp_Pnt& centre, double radius);

// Records on a 40 x 20 x 10 block at the origin, every one in the XY plane.
DimensionRecord linearRecord(const QString& id, const gp_Pnt& p1, const gp_Pnt& p2);
DimensionRecord leaderRecord(const QString& id, const gp_Pnt& anchor, const gp_Pnt& text, const QString& note);
DimensionRecord radialRecord(const QString& id, DimensionKind kind, const TopoDS_Edge& circle, double value);
DimensionRecord angleRecord(const QString& id, double degrees);
DimensionRecord textRecord(const QString& id, DimensionKind kind, const gp_Pnt& at, double value);
// A coordinate member of a progressive group measuring the X distance from
// `origin` to `feature`, its baseline through `baselineAt`.
DimensionRecord progressiveRecord(const QString& id, const QString& groupId, int order, const gp_Pnt& origin,
    const gp_Pnt& feature, const gp_Pnt& baselineAt);

// Every edge of a shape, in exploration order, as its two end points.
std::vector<std::pair<gp_Pnt, gp_Pnt>> edgeEnds(const TopoDS_Shape& shape);
// The shape of an AIS_Shape; a null shape for any other object.
TopoDS_Shape shapeOf(const Handle(AIS_InteractiveObject) & object);

} // namespace velto::test
