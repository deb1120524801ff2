#pragma once

#include <BRepAdaptor_Curve.hxx>
#include <TopoDS_Edge.hxx>

namespace velto {

// The length of an edge along its curve, integrated adaptively by the
// geometry kernel until the figure settles far below what any reply shows.
// Every length the program shows or stores for an edge (the edge listing,
// descriptions, arc and wire lengths, their re-measuring) comes from here,
// so that each names the same figure. The kernel's mass-property
// integration of edges takes a fixed number of points and is visibly off on
// splines and ellipses (by 1.6e-3 on a 29 mm B-spline edge).
// May raise the kernel's Standard_Failure on a broken curve; callers guard.
double edgeCurveLength(const BRepAdaptor_Curve& curve);
// The same for an edge; 0 for a degenerate one (a cone's apex), which has no
// curve.
double edgeCurveLength(const TopoDS_Edge& edge);

} // namespace velto
