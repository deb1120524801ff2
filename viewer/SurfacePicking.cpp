/*
 * Turns cursor pixels into points on faces and planes of the model, and finds the points at which
 * a dimension attaches. The pixel functions share one eye ray taken from the view: the exact ray
 * hit is tried first, and the tolerant search falls back to a distance computation between that
 * ray and the face. The remaining functions work on shapes and records alone, without a view. No
 * state is kept between calls. Failure is reported by a false return, except in the plane pick,
 * which has a fallback point for each case.
 */
#include "viewer/SurfacePicking.h"

#include "core/AnalyticFit.h"
#include "core/AnnotationGeometry.h"
#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <limits>

namespace velto {

namespace {

// The direction is left at the length the view gives it, so callers normalise it before using it
// for distances. A false return means it is too short to normalise, but `origin` has been set even
// then, and pickPointOnPlane relies on that.
bool eyeRay(const Handle(V3d_View) & view, const QPoint& devicePixel, gp_Pnt& origin, gp_Vec& direction)
{
    Standard_Real x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
    view->ConvertWithProj(devicePixel.x(), devicePixel.y(), x, y, z, dx, dy, dz);
    origin.SetCoord(x, y, z);
    direction.SetCoord(dx, dy, dz);
    return direction.SquareMagnitude() > std::numeric_limits<double>::min();
}

// The point of the face nearest the ray from `origin` along the unit
// `direction` when it lies within `pixelTolerance` pixels (and half a pixel)
// of the ray; of several such points the one nearest the eye, which is the
// face as the view shows it.
bool nearestFacePointToRay(const Handle(V3d_View) & view, const gp_Pnt& origin, const gp_Vec& direction,
    const TopoDS_Shape& face, double pixelTolerance, gp_Pnt& out)
{
    // A void box has no corners to read, so it must be turned away before Get.
    Bnd_Box box;
    BRepBndLib::Add(face, box);
    if (box.IsVoid())
        return false;
    double reach = 0.0;
    double xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    // The corner farthest along the ray bounds the face's depth from the eye. With corners at
    // depths 20 to 50, reach is 50; if it stays 0, the whole box lies behind or beside the eye and
    // there is nothing to pick.
    for (const double x : { xMin, xMax })
        for (const double y : { yMin, yMax })
            for (const double z : { zMin, zMax })
                reach = std::max(reach, gp_Vec(origin, gp_Pnt(x, y, z)).Dot(direction));
    if (!(reach > 0.0))
        return false;
    // Converting 1000 pixels and dividing gives the model length of one. At 0.02 units per pixel,
    // a tolerance of 3 pixels becomes 3.5 * 0.02 = 0.07; a negative tolerance counts as 0, leaving
    // half a pixel.
    const double unitsPerPixel = view->Convert(1000) / 1000.0;
    const double tolerance = (std::max(0.0, pixelTolerance) + 0.5) * unitsPerPixel;
    // The ray from the eye to past the face's far side, as an edge.
    const TopoDS_Edge ray = BRepBuilderAPI_MakeEdge(origin, origin.Translated(direction * (reach + tolerance))).Edge();
    BRepExtrema_DistShapeShape nearest(ray, face, Extrema_ExtFlag_MIN, Extrema_ExtAlgo_Grad);
    if (!nearest.IsDone() || nearest.NbSolution() < 1 || nearest.Value() > tolerance)
        return false;
    // All solutions share the same minimal distance, so depth along the ray decides: of two at 40
    // and 55 the one at 40 is kept. The ray was the first shape given to the search, hence point 1
    // measures depth and point 2 is the result on the face.
    double along = std::numeric_limits<double>::max();
    for (int i = 1; i <= nearest.NbSolution(); ++i) {
        const double at = gp_Vec(origin, nearest.PointOnShape1(i)).Dot(direction);
        if (at < along) {
            along = at;
            out = nearest.PointOnShape2(i);
        }
    }
    return true;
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
    // The range starts at 0 so that parts of the face behind the ray's origin are not hit.
    intersector.PerformNearest(gp_Lin(origin, gp_Dir(direction)), 0.0, 1e9);
    if (!intersector.IsDone() || intersector.NbPnt() < 1)
        return false;
    out = intersector.Pnt(1);
    return true;
}

bool pickFacePointNear(const Handle(V3d_View) & view, const QPoint& devicePixel, const TopoDS_Shape& shape,
    double pixelTolerance, gp_Pnt& out)
{
    if (pickSurfacePoint(view, devicePixel, shape, out))
        return true;
    gp_Pnt origin;
    gp_Vec direction;
    // The exact pick also returns false for a null view or an unsuitable shape, so both are tested
    // again before eyeRay dereferences the view.
    if (view.IsNull() || shape.IsNull() || shape.ShapeType() != TopAbs_FACE
        || !eyeRay(view, devicePixel, origin, direction))
        return false;
    try {
        return nearestFacePointToRay(view, origin, direction.Normalized(), shape, pixelTolerance, out);
    } catch (const Standard_Failure&) {
        // A face the distance search cannot take (a broken face of a real
        // file): no point rather than a crash.
        return false;
    }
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
    // Drops the eye point along the unit normal by its signed distance. For the plane z = 5 with
    // normal +z and an eye at z = 12, `along` is -7 and the point lands at z = 5.
    const gp_Vec normal(plane.Axis().Direction());
    const double along = gp_Vec(origin, plane.Location()).Dot(normal);
    return origin.Translated(along * normal);
}

bool facePlane(const TopoDS_Shape& face, gp_Pln& out)
{
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return false;
    // The surface type decides, not the shape's flatness: a flat face stored as a B-spline is
    // refused. The plane includes the face's location but not its orientation, so the normal of a
    // reversed face is not flipped.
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
    // Coincident ends would divide by zero, so they give the start. Otherwise, for A (0,0,0), B
    // (10,0,0) and P (4,3,0) the result is 40 / 100 = 0.4, while P at x = -2 gives -0.2, clamped
    // to 0.
    if (!(length2 > 0.0))
        return 0.0;
    return std::clamp(gp_Vec(a, p).Dot(ab) / length2, 0.0, 1.0);
}

std::vector<gp_Pnt> dimensionAnchorPoints(const DimensionRecord& record)
{
    // Stored points replace everything derived from the references; the two are not merged.
    if (!record.measurementPoints.empty())
        return record.measurementPoints;
    std::vector<gp_Pnt> points;
    for (const GeometryReference& reference : record.references) {
        // An explicit point takes precedence over the reference's shape.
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
            // Without a placed text, the hint lies outside the circle on its X axis: radius 10
            // about the origin puts it 15 along that axis.
            const gp_Pnt hint = record.placement.hasTextPosition
                ? record.placement.textPosition
                : centre.Translated(1.5 * circle.Radius() * gp_Vec(circle.XAxis().Direction()));
            const gp_Pnt rim = radialAttachPoint(circle, arc->first, arc->last, hint);
            // Mirrors the rim point through the centre: centre x = 5 and rim x = 8 give 2. Only
            // Diameter yields opposite rim, centre, rim in that order; the other radial kinds
            // yield centre, then rim.
            if (record.type == DimensionKind::Diameter)
                points.push_back(gp_Pnt(2.0 * centre.XYZ() - rim.XYZ()));
            points.push_back(centre);
            points.push_back(rim);
            continue;
        }
        // Radial dimensions whose edge gave no circle also end up here. An unbounded end has a
        // null vertex and adds no point, and a closed edge adds its single vertex twice.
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
