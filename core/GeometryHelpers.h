#pragma once

#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

// Small geometric constructions shared by measurements, annotation layout and
// picking. Tolerances are absolute model lengths (mm) or radians. A "straight
// edge" is one whose curve, read through an edge adaptor, is a line; "the line
// of an edge" is that infinite line. Out parameters are written only when the
// function succeeds.

namespace velto {

// Whether all three coordinates are finite numbers (neither NaN nor
// infinite); points from files and commands are checked with it before use.
bool finitePoint(const gp_Pnt& point);

// The apex where the lines of two straight edges meet (within 1e-6), a point
// on each leg toward the middle of its edge (at least 1 from the apex) and
// the plane of the corner. Fails for parallel or skew lines and for edges that
// are null or not straight.
bool edgeAngleApex(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, gp_Pnt& firstLegPoint, gp_Pnt& apex,
    gp_Pnt& secondLegPoint, gp_Pln& plane);

// For two parallel straight edges: P1 on the line of edge 1 (the upper end of
// the overlap of the two edges along that line, or the end of edge 1 nearest
// edge 2 when they do not overlap), P2 its foot on the line of edge 2, and the
// plane holding both lines. Fails when the edges are null, not straight, not
// parallel within 1e-12 rad, or on one line.
bool parallelEdgeDistance(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2, gp_Pnt& p1, gp_Pnt& p2, gp_Pln& plane);

// The plane of an aligned dimension from P1 to P2: origin P1, X along P1P2,
// normal as close to the view direction as the segment allows. Fails when the
// points are closer than kCoincidentPointTolerance.
bool planeThroughPoints(const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& viewDirection, gp_Pln& plane);

// The plane of a dimension measured along `measuringDirection`: origin P1,
// X along the measuring direction, holding P1P2 when that is not parallel to
// it (else chosen from the view direction). Never fails.
gp_Pln planeAlongDirection(
    const gp_Pnt& p1, const gp_Pnt& p2, const gp_Dir& measuringDirection, const gp_Dir& viewDirection);

// Direction from the centre to the middle of the arc [first, last]; for a
// full circle or a degenerate range, the direction halfway between the
// circle frame's X and Y axes.
gp_Dir arcMidDirection(const gp_Circ& circle, double first, double last);

// Where a radial dimension pointing at `point` meets the arc [first, last]:
// the circle point toward `point`, else the opposite one when that lies on the
// arc, else the arc end nearer in angle. For a full circle the point toward
// `point` is returned as is, not pulled into the circle's plane.
gp_Pnt nearestPointOnArc(const gp_Circ& circle, double first, double last, const gp_Pnt& point);

// Intersection of the line through `linePoint` along `lineDirection` with the
// plane; fails when the line is parallel to it (|N.d| < kParallelCosineTolerance).
bool intersectLinePlane(const gp_Pnt& linePoint, const gp_Dir& lineDirection, const gp_Pln& plane, gp_Pnt& point);

gp_Pnt projectPointOnPlane(const gp_Pnt& point, const gp_Pln& plane);

// Foot of the point on the infinite line of a straight edge (possibly beyond
// the edge's ends); fails when the edge is null or not straight.
bool projectPointOnStraightEdge(const gp_Pnt& point, const TopoDS_Edge& edge, gp_Pnt& foot);

} // namespace velto
