#pragma once

#include "core/DimensionRecord.h"

#include <QPoint>

#include <TopoDS_Shape.hxx>
#include <V3d_View.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace velto {

// Picking works in the view's own (device) pixels: callers holding a Qt
// cursor position scale it by the widget's device pixel ratio first.

// The nearest hit of the eye ray through the pixel with the face; false
// without a view, for a shape that is not a face or when the ray misses.
bool pickSurfacePoint(const Handle(V3d_View) & view, const QPoint& devicePixel, const TopoDS_Shape& shape, gp_Pnt& out);
// The point of a face the view finds under the pixel, which it does up to
// `pixelTolerance` pixels beside the face (by the face's mesh, which cuts
// across the rims of holes): the ray's nearest hit with the face, else the
// point of the face nearest the ray when that lies within the tolerance
// (nearest the eye of several). False without a view, for a shape that is not
// a face or when the face lies farther off.
bool pickFacePointNear(const Handle(V3d_View) & view, const QPoint& devicePixel, const TopoDS_Shape& shape,
    double pixelTolerance, gp_Pnt& out);
// Where the eye ray through the pixel meets the plane; the eye point dropped
// onto the plane when the ray runs parallel to it.
gp_Pnt pickPointOnPlane(const Handle(V3d_View) & view, const QPoint& devicePixel, const gp_Pln& plane);

// The plane of a planar face; false for any other shape.
bool facePlane(const TopoDS_Shape& face, gp_Pln& out);
// The point of a face nearest to `point`; false for any other shape.
bool nearestPointOnShape(const TopoDS_Shape& shape, const gp_Pnt& point, gp_Pnt& out);
// Where P projects onto the segment AB, from 0 at A to 1 at B, clamped.
double segmentParameter(const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& b);
// The points at which a dimension attaches to the model.
std::vector<gp_Pnt> dimensionAnchorPoints(const DimensionRecord& record);

} // namespace velto
