#include "drawing/DrawingView.h"

#include <BRepAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <cmath>

namespace velto {

namespace {

constexpr int kCurvePieces = 16;

} // namespace

QPointF DrawingView::toViewPlane(const gp_Pnt& point) const
{
    const gp_Vec offset(frame.Location(), point);
    return { offset.Dot(gp_Vec(frame.XDirection())), offset.Dot(gp_Vec(frame.YDirection())) };
}

void DrawingView::updateBounds(const gp_Pnt& min, const gp_Pnt& max)
{
    if (!(max.X() > min.X()) && !(max.Y() > min.Y()) && !(max.Z() > min.Z()))
        return;
    const std::array<double, 2> xs { min.X(), max.X() };
    const std::array<double, 2> ys { min.Y(), max.Y() };
    const std::array<double, 2> zs { min.Z(), max.Z() };
    for (double x : xs) {
        for (double y : ys) {
            for (double z : zs) {
                const QPointF p = toViewPlane(gp_Pnt(x, y, z));
                if (!hasBounds) {
                    uMin = uMax = p.x();
                    vMin = vMax = p.y();
                    hasBounds = true;
                    continue;
                }
                uMin = std::min(uMin, p.x());
                uMax = std::max(uMax, p.x());
                vMin = std::min(vMin, p.y());
                vMax = std::max(vMax, p.y());
            }
        }
    }
}

void DrawingView::buildOutline(const TopoDS_Shape& shape)
{
    outline.clear();
    hasOutline = false;
    if (shape.IsNull())
        return;
    // An explorer meets an edge once per face that bounds it (twice in a
    // closed solid, and a seam twice in its one face); the map holds each
    // edge once, whatever its orientation.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int n = 1; n <= edges.Extent(); ++n) {
        try {
            const BRepAdaptor_Curve curve(TopoDS::Edge(edges(n)));
            const double first = curve.FirstParameter();
            const double last = curve.LastParameter();
            // The kernel marks an unbounded end by a huge finite value, not by
            // an IEEE infinity.
            if (!std::isfinite(first) || !std::isfinite(last) || Precision::IsInfinite(first)
                || Precision::IsInfinite(last) || first >= last)
                continue;
            const int pieces = curve.GetType() == GeomAbs_Line ? 1 : kCurvePieces;
            // Evaluate the whole edge before adding any of it, so that a failure
            // half-way leaves no partial edge behind.
            std::vector<QPointF> points;
            points.reserve(static_cast<std::size_t>(pieces) + 1);
            for (int i = 0; i <= pieces; ++i)
                points.push_back(toViewPlane(curve.Value(first + (last - first) * i / pieces)));
            for (std::size_t i = 1; i < points.size(); ++i)
                outline.emplace_back(points[i - 1], points[i]);
        } catch (const Standard_Failure&) {
        }
    }
    hasOutline = !outline.empty();
}

} // namespace velto
