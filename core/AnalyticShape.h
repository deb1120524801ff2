#pragma once

#include "core/AnalyticFit.h"

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <mutex>
#include <utility>
#include <vector>

// Some exporters write every cylinder as a spline surface and every circle as
// a spline curve. What measures them reads the fits of core/AnalyticFit.h;
// the geometry kernel's own algorithms, exact hidden-line removal above all,
// read the stored splines, and cut and intersect them numerically, tens of
// times slower than the cylinders and circles they stand for. The analytic
// shape is the same shape with those faces and edges rebuilt on the
// cylinders and circles fitted to them: the same faces, edges and vertices in
// the same order, the vertices where they were, every face and edge within
// its fit tolerance of where it was.

namespace velto {

// What to rebuild: faces of the shape with the cylinder fitted to each, edges
// with the circle fitted to each (as the part index found them when the model
// was read). The shapes are the shape's own sub-shapes, located as in it.
struct AnalyticFits {
    std::vector<std::pair<TopoDS_Face, FaceCylinder>> cylinders;
    std::vector<std::pair<TopoDS_Edge, EdgeCircle>> circles;

    bool empty() const { return cylinders.empty() && circles.empty(); }
};

// A copy of the shape (the shape itself is never written) with the fitted
// faces on their cylinders and the fitted edges on their circles, and the
// edges of those faces that are stored as straight splines on their lines.
// Every curve on a face is then found exactly: a face is rebuilt only where
// all its edges are lines or circles, and an edge only where every face it
// bounds is a plane or a rebuilt cylinder, and an edge on its circle only
// where its own curve runs along it; the rest stays as it was. Null
// when nothing can be rebuilt, when the rebuild fails or when its result does
// not hold together (a face's curves off its edges); the caller then keeps
// the shape.
TopoDS_Shape rebuildOnAnalyticGeometry(const TopoDS_Shape& shape, const AnalyticFits& fits);

// The analytic shape of one part, rebuilt on its first request from any
// thread, exactly once; the part's own shape when the rebuild fails.
class AnalyticShapeCache {
public:
    AnalyticShapeCache(TopoDS_Shape shape, AnalyticFits fits);
    AnalyticShapeCache(const AnalyticShapeCache&) = delete;
    AnalyticShapeCache& operator=(const AnalyticShapeCache&) = delete;

    const TopoDS_Shape& shape() const;

private:
    TopoDS_Shape m_shape;
    AnalyticFits m_fits;
    mutable std::once_flag m_once;
    mutable TopoDS_Shape m_analytic;
};

} // namespace velto
