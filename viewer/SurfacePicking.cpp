#include "viewer/SurfacePicking.h"

#include "core/AnalyticFit.h"
#include "core/AnnotationGeometry.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <limits>

namespace velto {

namespace {

bool eyeRay(const Handle(V3d_View) & view, const QPoint& devicePixel, gp_Pnt& origin, gp_Vec& direction)
{
    Standard_Real x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
    view->ConvertWithProj(devicePixel.x(), devicePixel.y(), x, y, z, dx, dy, dz);
    origin.SetCoord(x, y, z);
    direction.SetCoord(dx, dy, dz);
    return direction.SquareMagnitude() > std::numeric_limits<double>::min();
}

} // namespace

bool pickSurfacePoint(const Handle(V3d_View) & view, const QPoint& devicePixel, const TopoDS_Shape& shape, gp_Pnt& out)
{
    if (view.IsNull() || shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return false;
    gp_Pnt origin;
    gp_Vec direction;
    if (!eyeRay(view, devicePixel, origin, direction))
        return false;
    IntCurvesFace_ShapeIntersector intersector;
    intersector.Load(shape, kCoincidentPointTolerance);
    intersector.PerformNearest(gp_Lin(origin, gp_Dir(direction)), 0.0, 1e9);
    if (!intersector.IsDone() || intersector.NbPnt() < 1)
        return false;
    out = intersector.Pnt(1);
    return true;
}

gp_Pnt pickPointOnPlane(const Handle(V3d_View) & view, const QPoint& devicePixel, const gp_Pln& plane)
{
    gp_Pnt origin;
    gp_Vec direction;
    if (view.IsNull())
        return plane.Location();
    if (eyeRay(view, devicePixel, origin, direction)) {
        gp_Pnt hit;
        if (intersectLinePlane(origin, gp_Dir(direction), plane, hit))
            return hit;
    }
    const gp_Vec normal(plane.Axis().Direction());
    const double along = gp_Vec(origin, plane.Location()).Dot(normal);
    return origin.Translated(along * normal);
}

bool facePlane(const TopoDS_Shape& face, gp_Pln& out)
{
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return false;
    const BRepAdaptor_Surface surface(TopoDS::Face(face), Standard_True);
    if (surface.GetType() != GeomAbs_Plane)
        return false;
    out = surface.Plane();
    return true;
}

bool nearestPointOnShape(const TopoDS_Shape& shape, const gp_Pnt& point, gp_Pnt& out)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return false;
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(point).Vertex();
    BRepExtrema_DistShapeShape distance(vertex, shape, Extrema_ExtFlag_MIN, Extrema_ExtAlgo_Grad);
    if (!distance.IsDone() || distance.NbSolution() < 1)
        return false;
    out = distance.PointOnShape2(1);
    return true;
}

double segmentParameter(const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& b)
{
    const gp_Vec ab(a, b);
    const double length2 = ab.SquareMagnitude();
    if (!(length2 > 0.0))
        return 0.0;
    return std::clamp(gp_Vec(a, p).Dot(ab) / length2, 0.0, 1.0);
}

std::vector<gp_Pnt> dimensionAnchorPoints(const DimensionRecord& record)
{
    if (!record.measurementPoints.empty())
        return record.measurementPoints;
    std::vector<gp_Pnt> points;
    for (const GeometryReference& reference : record.references) {
        if (reference.hasPoint) {
            points.push_back(reference.point);
            continue;
        }
        const TopoDS_Shape& shape = reference.shape;
        if (shape.IsNull())
            continue;
        if (shape.ShapeType() == TopAbs_VERTEX) {
            points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(shape)));
            continue;
        }
        if (shape.ShapeType() != TopAbs_EDGE)
            continue;
        const TopoDS_Edge& edge = TopoDS::Edge(shape);
        const bool radial = record.type == DimensionKind::Radius || record.type == DimensionKind::Diameter
            || record.type == DimensionKind::DiameterLeader;
        const std::optional<EdgeCircle> arc = radial ? edgeCircle(edge) : std::nullopt;
        if (arc) {
            const gp_Circ& circle = arc->circle;
            const gp_Pnt centre = circle.Location();
            const gp_Pnt hint = record.placement.hasTextPosition
                ? record.placement.textPosition
                : centre.Translated(1.5 * circle.Radius() * gp_Vec(circle.XAxis().Direction()));
            const gp_Pnt rim = radialAttachPoint(circle, arc->first, arc->last, hint);
            if (record.type == DimensionKind::Diameter)
                points.push_back(gp_Pnt(2.0 * centre.XYZ() - rim.XYZ()));
            points.push_back(centre);
            points.push_back(rim);
            continue;
        }
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(edge, first, last);
        if (!first.IsNull())
            points.push_back(BRep_Tool::Pnt(first));
        if (!last.IsNull())
            points.push_back(BRep_Tool::Pnt(last));
    }
    return points;
}

} // namespace velto
