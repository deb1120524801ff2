#include "core/AnalyticShape.h"

#include "core/GeometryTolerances.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

namespace velto {
namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// Steps of the walk that follows the angle about the axis across a face's
// parameter box: a few hundredths of a turn each at most.
constexpr int kAngleWalkSteps = 32;

double angleAbout(const gp_Ax3& frame, const gp_Pnt& point)
{
    const gp_Vec v(frame.Location(), point);
    return std::atan2(v.Dot(gp_Vec(frame.YDirection())), v.Dot(gp_Vec(frame.XDirection())));
}

// A fitted face: its cylinder, and how to find, for a point of the stored
// surface, the angle about the axis that its curves on the cylinder must
// carry. Along a straight path across the face's parameter box the angle
// changes continuously, so one walk from the box's centre gives every point
// of the face an angle on one consistent turn: a face's curves then join in
// the cylinder's parameters as they joined in the spline's, and a seam's two
// curves lie one turn apart.
struct CylinderPlan {
    Handle(Geom_CylindricalSurface) cylinder; // where the face lies, not moved by its location
    Handle(Geom_Surface) stored; // the face's own surface, likewise
    double uCentre = 0.0;
    double vCentre = 0.0;
    double centreAngle = 0.0;

    double angleAt(const gp_Pnt2d& uv) const
    {
        const gp_Ax3& frame = cylinder->Position();
        double angle = centreAngle;
        double previous = centreAngle;
        for (int i = 1; i <= kAngleWalkSteps; ++i) {
            const double t = double(i) / kAngleWalkSteps;
            const double next
                = angleAbout(frame, stored->Value(uCentre + t * (uv.X() - uCentre), vCentre + t * (uv.Y() - vCentre)));
            angle += std::remainder(next - previous, kTurn);
            previous = next;
        }
        return angle;
    }
};

// A rebuilt edge: its circle or line over [first, last], running the way
// the stored curve ran over [storedFirst, storedLast].
struct EdgePlan {
    Handle(Geom_Curve) curve; // not moved by the edge's location
    double first = 0.0;
    double last = 0.0;
    double storedFirst = 0.0;
    double storedLast = 0.0;
};

using FacePlans = NCollection_DataMap<TopoDS_Shape, CylinderPlan, TopTools_ShapeMapHasher>;
using EdgePlans = NCollection_DataMap<TopoDS_Shape, EdgePlan, TopTools_ShapeMapHasher>;

// The cylinder a fitted face is rebuilt on. The fit's frame turns about the
// axis the way the face's surface runs round it; its axis is turned over
// where that makes the cylinder's own normal agree with the stored
// surface's, so that the face keeps its orientation and its wires their
// sense.
std::optional<CylinderPlan> planCylinder(const TopoDS_Face& face, const FaceCylinder& fit)
{
    CylinderPlan plan;
    plan.stored = BRep_Tool::Surface(face);
    if (plan.stored.IsNull())
        return std::nullopt;
    double u1 = 0.0;
    double u2 = 0.0;
    double v1 = 0.0;
    double v2 = 0.0;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    if (!std::isfinite(u1) || !std::isfinite(u2) || !std::isfinite(v1) || !std::isfinite(v2))
        return std::nullopt;
    plan.uCentre = 0.5 * (u1 + u2);
    plan.vCentre = 0.5 * (v1 + v2);

    gp_Pnt centre;
    gp_Vec du;
    gp_Vec dv;
    plan.stored->D1(plan.uCentre, plan.vCentre, centre, du, dv);
    const gp_Vec normal = du.Crossed(dv);
    if (normal.SquareMagnitude() <= kSquaredCoincidentPointTolerance)
        return std::nullopt;
    gp_Ax3 frame = fit.position;
    const gp_Vec axis(frame.Direction());
    const gp_Vec fromAxis = gp_Vec(frame.Location(), centre) - axis * gp_Vec(frame.Location(), centre).Dot(axis);
    // A direct frame's cylinder has its normal pointing away from the axis.
    if ((normal.Dot(fromAxis) > 0.0) != frame.Direct())
        frame.ZReverse();
    plan.cylinder = new Geom_CylindricalSurface(frame, fit.radius);
    plan.centreAngle = angleAbout(frame, centre);

    // The turn that puts the face's angles from 0 up, as the kernel's own
    // cylinders have them: some of its algorithms (integrals over the face)
    // take the face to lie on the surface's first turn.
    double lowest = std::numeric_limits<double>::infinity();
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Current()), face, first, last);
        if (onFace.IsNull())
            return std::nullopt;
        for (const double t : { 0.0, 0.5, 1.0 })
            lowest = std::min(lowest, plan.angleAt(onFace->Value(first + t * (last - first))));
    }
    // A face that starts at the turn's seam, within the fit tolerance, starts at 0.
    if (std::isfinite(lowest))
        plan.centreAngle -= kTurn * std::floor((lowest + kFitToleranceFloor / fit.radius) / kTurn);
    return plan;
}

// Whether the edge's stored curve runs along the fitted arc within
// `tolerance`, from the arc's start to its end: what the rebuilt edge will
// be must be where the edge was, whatever faces it bounds.
bool edgeOnArc(const TopoDS_Edge& edge, const EdgeCircle& fit, double tolerance)
{
    constexpr int kSamples = 16;
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last))
        return false;
    for (int i = 0; i <= kSamples; ++i) {
        if (!(fit.circle.Distance(curve.Value(first + (last - first) * i / kSamples)) <= tolerance))
            return false;
    }
    return ElCLib::Value(fit.first, fit.circle).Distance(curve.Value(first)) <= tolerance
        && ElCLib::Value(fit.last, fit.circle).Distance(curve.Value(last)) <= tolerance;
}

bool isPlane(const TopoDS_Face& face)
{
    return BRepAdaptor_Surface(face, Standard_False).GetType() == GeomAbs_Plane;
}

// Whether the edge's own curve is a line or a circle, whose curves on planes
// and cylinders are found exactly.
bool storedLineOrCircle(const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge))
        return false;
    const GeomAbs_CurveType type = BRepAdaptor_Curve(edge).GetType();
    return type == GeomAbs_Line || type == GeomAbs_Circle;
}

EdgePlan circlePlan(const TopoDS_Edge& edge, const EdgeCircle& fit)
{
    EdgePlan plan;
    plan.curve = new Geom_Circle(fit.circle);
    plan.first = fit.first;
    plan.last = fit.last;
    BRep_Tool::Range(edge, plan.storedFirst, plan.storedLast);
    return plan;
}

// The line of an edge stored as some other curve that is straight within
// its fit tolerance (a spline of degree one, as exporters write the sides
// of a cylinder they write as a spline); null for any other.
std::optional<EdgePlan> linePlan(const TopoDS_Edge& edge)
{
    constexpr int kSamples = 16;
    if (BRep_Tool::Degenerated(edge))
        return std::nullopt;
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last) || !(last > first))
        return std::nullopt;
    const gp_Pnt start = curve.Value(first);
    const gp_Pnt end = curve.Value(last);
    const double length = start.Distance(end);
    const double tolerance = fitTolerance(edge);
    if (!(length > tolerance))
        return std::nullopt;
    const gp_Lin line(start, gp_Dir(gp_Vec(start, end)));
    for (int i = 1; i < kSamples; ++i) {
        if (!(line.Distance(curve.Value(first + (last - first) * i / kSamples)) <= tolerance))
            return std::nullopt;
    }
    EdgePlan plan;
    plan.curve = new Geom_Line(line);
    plan.first = 0.0;
    plan.last = length;
    plan.storedFirst = first;
    plan.storedLast = last;
    return plan;
}

class AnalyticModification : public BRepTools_Modification {
public:
    AnalyticModification(FacePlans faces, EdgePlans edges)
        : m_faces(std::move(faces))
        , m_edges(std::move(edges))
    {
    }

    Standard_Boolean NewSurface(const TopoDS_Face& face, Handle(Geom_Surface) & surface, TopLoc_Location& location,
        Standard_Real& tolerance, Standard_Boolean& reverseWires, Standard_Boolean& reverseFace) override
    {
        const CylinderPlan* plan = m_faces.Seek(face);
        if (plan == nullptr)
            return Standard_False;
        surface = plan->cylinder;
        location = TopLoc_Location();
        tolerance = BRep_Tool::Tolerance(face);
        reverseWires = Standard_False;
        reverseFace = Standard_False;
        return Standard_True;
    }

    Standard_Boolean NewCurve(const TopoDS_Edge& edge, Handle(Geom_Curve) & curve, TopLoc_Location& location,
        Standard_Real& tolerance) override
    {
        const EdgePlan* plan = m_edges.Seek(edge);
        if (plan == nullptr)
            return Standard_False;
        curve = plan->curve;
        location = TopLoc_Location();
        tolerance = BRep_Tool::Tolerance(edge);
        return Standard_True;
    }

    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }

    Standard_Boolean NewCurve2d(const TopoDS_Edge& edge, const TopoDS_Face& face, const TopoDS_Edge&,
        const TopoDS_Face&, Handle(Geom2d_Curve) & curve, Standard_Real& tolerance) override
    {
        const CylinderPlan* facePlan = m_faces.Seek(face);
        const EdgePlan* edgePlan = m_edges.Seek(edge);
        if (facePlan == nullptr && edgePlan == nullptr)
            return Standard_False;
        double first = 0.0;
        double last = 0.0;
        Handle(Geom_Curve) curve3d;
        if (edgePlan != nullptr) {
            curve3d = edgePlan->curve;
            first = edgePlan->first;
            last = edgePlan->last;
        } else {
            curve3d = BRep_Tool::Curve(edge, first, last);
        }
        const Handle(Geom_Surface) surface
            = facePlan != nullptr ? Handle(Geom_Surface)(facePlan->cylinder) : BRep_Tool::Surface(face);
        if (curve3d.IsNull() || surface.IsNull())
            throw Standard_Failure("no curve or surface to project");
        Standard_Real reached = BRep_Tool::Tolerance(edge);
        curve = GeomProjLib::Curve2d(curve3d, first, last, surface, reached);
        if (curve.IsNull())
            throw Standard_Failure("a curve does not project onto its face");
        if (facePlan != nullptr) {
            // The turn on which the edge's start lies on the spline face.
            double storedFirst = 0.0;
            double storedLast = 0.0;
            const Handle(Geom2d_Curve) stored = BRep_Tool::CurveOnSurface(edge, face, storedFirst, storedLast);
            if (stored.IsNull())
                throw Standard_Failure("an edge has no curve on its spline face");
            const double wanted = facePlan->angleAt(stored->Value(storedFirst));
            const double turns = std::round((wanted - curve->Value(first).X()) / kTurn);
            if (turns != 0.0)
                curve->Translate(gp_Vec2d(turns * kTurn, 0.0));
        }
        tolerance = std::max(reached, BRep_Tool::Tolerance(edge));
        return Standard_True;
    }

    Standard_Boolean NewParameter(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge, Standard_Real& parameter,
        Standard_Real& tolerance) override
    {
        const EdgePlan* plan = m_edges.Seek(edge);
        if (plan == nullptr)
            return Standard_False;
        const TopAbs_Orientation orientation = vertex.Orientation();
        if (orientation == TopAbs_FORWARD || orientation == TopAbs_REVERSED) {
            const double stored = BRep_Tool::Parameter(vertex, edge);
            parameter = std::abs(stored - plan->storedFirst) <= std::abs(stored - plan->storedLast) ? plan->first
                                                                                                    : plan->last;
        } else if (const Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(plan->curve)) {
            parameter = ElCLib::InPeriod(
                ElCLib::Parameter(circle->Circ(), BRep_Tool::Pnt(vertex)), plan->first, plan->first + kTurn);
        } else {
            parameter = ElCLib::Parameter(Handle(Geom_Line)::DownCast(plan->curve)->Lin(), BRep_Tool::Pnt(vertex));
        }
        tolerance = BRep_Tool::Tolerance(vertex);
        return Standard_True;
    }

    GeomAbs_Shape Continuity(const TopoDS_Edge& edge, const TopoDS_Face& face1, const TopoDS_Face& face2,
        const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) override
    {
        return BRep_Tool::Continuity(edge, face1, face2);
    }

private:
    FacePlans m_faces;
    EdgePlans m_edges;
};

// The ends of an edge's curve on a face, in the edge's sense in the face.
std::pair<gp_Pnt2d, gp_Pnt2d> endsOnFace(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull())
        throw Standard_Failure("an edge lost its curve on a rebuilt face");
    const gp_Pnt2d a = curve->Value(first);
    const gp_Pnt2d b = curve->Value(last);
    return edge.Orientation() == TopAbs_REVERSED ? std::make_pair(b, a) : std::make_pair(a, b);
}

// Whether a rebuilt cylinder face holds together: every curve on it lies
// on its edge within `limit` (the fit tolerance), and each wire's curves
// join end to start in the cylinder's parameters, not merely on the same
// turn's other side. A stored line or circle that runs not quite along or
// about the fitted axis has its curve on the face approximated, which may
// stray from it by more than the edge's own tolerance; the edge and its
// vertices are given that much.
bool settleCylinderFace(const TopoDS_Face& face, double limit)
{
    constexpr int kSamples = 16;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    const Handle(Geom_CylindricalSurface) cylinder = Handle(Geom_CylindricalSurface)::DownCast(surface);
    if (cylinder.IsNull())
        return false;
    BRep_Builder builder;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        double first2d = 0.0;
        double last2d = 0.0;
        const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(edge, face, first2d, last2d);
        if (curve.IsNull() || onFace.IsNull())
            return false;
        double farthest = 0.0;
        for (int i = 0; i <= kSamples; ++i) {
            const double t = double(i) / kSamples;
            const gp_Pnt2d uv = onFace->Value(first2d + t * (last2d - first2d));
            const double distance = surface->Value(uv.X(), uv.Y()).Distance(curve->Value(first + t * (last - first)));
            // A curve gone to nan is as far off as any.
            if (!(distance <= limit))
                return false;
            farthest = std::max(farthest, distance);
        }
        if (farthest > BRep_Tool::Tolerance(edge)) {
            builder.UpdateEdge(edge, farthest);
            for (TopExp_Explorer vertex(edge, TopAbs_VERTEX); vertex.More(); vertex.Next()) {
                if (BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Current())) < farthest)
                    builder.UpdateVertex(TopoDS::Vertex(vertex.Current()), farthest);
            }
        }
    }
    const double radius = cylinder->Radius();
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>> ends;
        for (BRepTools_WireExplorer edges(TopoDS::Wire(it.Current()), face); edges.More(); edges.Next())
            ends.push_back(endsOnFace(edges.Current(), face));
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const gp_Pnt2d& end = ends[i].second;
            const gp_Pnt2d& start = ends[(i + 1) % ends.size()].first;
            if (!(std::abs(end.X() - start.X()) * radius + std::abs(end.Y() - start.Y()) <= limit))
                return false;
        }
    }
    return true;
}

TopoDS_Shape rebuild(const TopoDS_Shape& shape, const AnalyticFits& fits)
{
    // The rebuild works on a copy of its own: the modifier leaves the
    // unchanged parts of its input in its result, and the model's shapes are
    // read (and meshed for display) by other threads meanwhile.
    BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
    const TopoDS_Shape copy = copier.Shape();
    const auto copied = [&copier](const TopoDS_Shape& original) { return copier.ModifiedShape(original); };

    double tolerance = kFitToleranceFloor;
    std::vector<std::pair<TopoDS_Face, CylinderPlan>> candidates;
    for (const auto& [face, fit] : fits.cylinders) {
        const TopoDS_Face own = TopoDS::Face(copied(face));
        if (std::optional<CylinderPlan> plan = planCylinder(own, fit)) {
            candidates.emplace_back(own, *plan);
            tolerance = std::max(tolerance, fitTolerance(own));
        }
    }
    NCollection_DataMap<TopoDS_Shape, EdgeCircle, TopTools_ShapeMapHasher> circles;
    for (const auto& [edge, fit] : fits.circles) {
        const TopoDS_Edge own = TopoDS::Edge(copied(edge));
        const double ownTolerance = fitTolerance(own);
        if (!edgeOnArc(own, fit, ownTolerance))
            continue;
        circles.Bind(own, fit);
        tolerance = std::max(tolerance, ownTolerance);
    }

    // Every curve on a rebuilt face is found anew from its edge's curve,
    // exactly where that is a line or a circle: a rebuilt face's edges are
    // lines and circles, stored or rebuilt, and a rebuilt edge lies only on
    // planes and rebuilt faces. A face or edge that cannot have that is left
    // as it is, which may leave others so in turn.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(copy, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    FacePlans faces;
    for (const auto& [face, plan] : candidates)
        faces.Bind(face, plan);
    EdgePlans edges;
    for (bool changed = true; changed;) {
        changed = false;
        const auto onKnownFaces = [&](const TopoDS_Shape& edge) {
            const TopTools_ListOfShape* around = edgeFaces.Seek(edge);
            if (around != nullptr) {
                for (const TopoDS_Shape& face : *around) {
                    if (!faces.IsBound(face) && !isPlane(TopoDS::Face(face)))
                        return false;
                }
            }
            return true;
        };
        edges.Clear();
        for (NCollection_DataMap<TopoDS_Shape, EdgeCircle, TopTools_ShapeMapHasher>::Iterator it(circles); it.More();
             it.Next()) {
            if (onKnownFaces(it.Key()))
                edges.Bind(it.Key(), circlePlan(TopoDS::Edge(it.Key()), it.Value()));
        }
        for (const auto& [face, plan] : candidates) {
            if (!faces.IsBound(face))
                continue;
            bool whole = true;
            for (TopExp_Explorer it(face, TopAbs_EDGE); whole && it.More(); it.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
                if (edges.IsBound(edge) || storedLineOrCircle(edge))
                    continue;
                std::optional<EdgePlan> line = onKnownFaces(edge) ? linePlan(edge) : std::nullopt;
                whole = line.has_value();
                if (line)
                    edges.Bind(edge, *line);
            }
            if (!whole) {
                faces.UnBind(face);
                changed = true;
            }
        }
    }
    if (faces.IsEmpty() && edges.IsEmpty())
        return {};

    std::vector<TopoDS_Shape> rebuiltFaces;
    for (FacePlans::Iterator it(faces); it.More(); it.Next())
        rebuiltFaces.push_back(it.Key());
    BRepTools_Modifier modifier(copy, new AnalyticModification(std::move(faces), std::move(edges)));
    if (!modifier.IsDone())
        return {};
    const TopoDS_Shape result = modifier.ModifiedShape(copy);

    // The same faces, edges and vertices, and every rebuilt face whole.
    for (const TopAbs_ShapeEnum kind : { TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX }) {
        TopTools_IndexedMapOfShape before;
        TopTools_IndexedMapOfShape after;
        TopExp::MapShapes(copy, kind, before);
        TopExp::MapShapes(result, kind, after);
        if (before.Extent() != after.Extent())
            return {};
    }
    for (const TopoDS_Shape& face : rebuiltFaces) {
        if (!settleCylinderFace(TopoDS::Face(modifier.ModifiedShape(face)), tolerance))
            return {};
    }
    return result;
}

} // namespace

TopoDS_Shape rebuildOnAnalyticGeometry(const TopoDS_Shape& shape, const AnalyticFits& fits)
{
    if (shape.IsNull() || fits.empty())
        return {};
    try {
        return rebuild(shape, fits);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    return {};
}

AnalyticShapeCache::AnalyticShapeCache(TopoDS_Shape shape, AnalyticFits fits)
    : m_shape(std::move(shape))
    , m_fits(std::move(fits))
{
}

const TopoDS_Shape& AnalyticShapeCache::shape() const
{
    std::call_once(m_once, [this] {
        const TopoDS_Shape rebuilt = rebuildOnAnalyticGeometry(m_shape, m_fits);
        m_analytic = rebuilt.IsNull() ? m_shape : rebuilt;
    });
    return m_analytic;
}

} // namespace velto
