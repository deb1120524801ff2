#include "drawing/dimensions/FeatureLeaderTargets.h"

#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/DrawnBodies.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Torus.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velto {

namespace {

// Where along an edge a leader may end, the middle first: never at its ends,
// where other lines meet it and the leader would point at a corner.
constexpr std::array<double, 7> kEdgeFractions = { 0.5, 0.35, 0.65, 0.2, 0.8, 0.08, 0.92 };
// Where across a round face its outline is tried, the middle first.
constexpr std::array<double, 3> kOutlineFractions = { 0.5, 0.3, 0.7 };
// A line whose direction keeps less than this share of its length in the view
// is seen end-on: the view draws a point, not a line.
constexpr double kEndOnShare = 1e-3;
// How far a face's normal may lean toward the viewer at a point of its outline.
constexpr double kOutlineCosine = 1e-4;
// A view within a degree of square to a torus's axis sees its tube's outline
// as an arc of the tube's radius; one within a degree of an arc's axis sees
// the arc round.
const double kAcrossAxis = std::sin(std::numbers::pi / 180.0);
const double kAlongAxis = std::cos(std::numbers::pi / 180.0);
// An arc edge of a round face within this of the face's radius is drawn at
// that radius (the planner matches fillet radii as closely).
constexpr double kArcRadiusTolerance = 0.01;
// Samples of an edge when looking for the place it is drawn at a point.
constexpr int kEdgeSamples = 96;

// The size of a part, for tolerances that must grow with it.
double partSize(const PartIndex& part)
{
    if (!part.hasBounds())
        return 1.0;
    return std::max(1.0, part.boundsMin().Distance(part.boundsMax()));
}

// The size of the model, likewise.
double modelSize(const ModelIndex& model)
{
    double size = 1.0;
    for (const PartIndex& part : model.parts)
        size = std::max(size, partSize(part));
    return size;
}

gp_Vec acrossView(const gp_Vec& v, const gp_Dir& toward)
{
    return v - gp_Vec(toward) * v.Dot(gp_Vec(toward));
}

// The outward normal of the face at (u, v): away from the material.
std::optional<gp_Dir> outwardNormal(const TopoDS_Face& face, double u, double v)
{
    try {
        const BRepAdaptor_Surface surface(face, Standard_False);
        BRepLProp_SLProps props(surface, u, v, 1, 1e-9);
        if (!props.IsNormalDefined())
            return std::nullopt;
        gp_Dir normal = props.Normal();
        if (face.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        return normal;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// The outward normal of `face` at the point of `edge` at parameter t.
std::optional<gp_Dir> outwardNormalOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, double t)
{
    try {
        const BRepAdaptor_Curve2d curve(edge, face);
        const gp_Pnt2d uv = curve.Value(t);
        return outwardNormal(face, uv.X(), uv.Y());
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

const FaceRecord* faceOf(const PartIndex& part, int number)
{
    if (number < 1 || number > static_cast<int>(part.faces.size()))
        return nullptr;
    return &part.faces[static_cast<std::size_t>(number - 1)];
}

const EdgeRecord* edgeOf(const PartIndex& part, int number)
{
    if (number < 1 || number > static_cast<int>(part.edges.size()))
        return nullptr;
    return &part.edges[static_cast<std::size_t>(number - 1)];
}

// Whether the view draws the edge at all, wherever it is not hidden: not a
// seam of a closed face and not degenerate. `smooth` tells whether it joins
// its two faces without a crease.
bool drawnEdgeKind(const PartIndex& part, const EdgeRecord& edge, bool& smooth)
{
    smooth = false;
    if (edge.edge.IsNull() || BRep_Tool::Degenerated(edge.edge))
        return false;
    std::vector<const FaceRecord*> faces;
    for (int number : edge.adjacentFaces) {
        const FaceRecord* face = faceOf(part, number);
        if (face == nullptr)
            continue;
        if (BRep_Tool::IsClosed(edge.edge, face->face))
            return false;
        faces.push_back(face);
    }
    if (faces.size() == 2) {
        try {
            smooth = BRep_Tool::Continuity(edge.edge, faces[0]->face, faces[1]->face) >= GeomAbs_G1;
        } catch (const Standard_Failure&) {
        }
    }
    return true;
}

// Whether the view draws the edge at parameter t, as the hidden-line removal
// does: a crease always; a smooth edge only where one of its faces turns
// edge-on to the viewer there (the edge is then that face's outline).
bool drawsEdgeAt(const PartIndex& part, const EdgeRecord& edge, double t, const gp_Dir& toward)
{
    bool smooth = false;
    if (!drawnEdgeKind(part, edge, smooth))
        return false;
    if (!smooth)
        return true;
    for (int number : edge.adjacentFaces) {
        const FaceRecord* face = faceOf(part, number);
        if (face == nullptr)
            continue;
        const std::optional<gp_Dir> normal = outwardNormalOnEdge(edge.edge, face->face, t);
        if (normal && std::abs(normal->Dot(toward)) <= kOutlineCosine)
            return true;
    }
    return false;
}

// Off the surface into the air, so that a sight line from there grazes no
// face the point lies on.
gp_Vec airSide(const PartIndex& part, const EdgeRecord& edge, double t)
{
    gp_Vec sum;
    for (int number : edge.adjacentFaces) {
        const FaceRecord* face = faceOf(part, number);
        if (face == nullptr)
            continue;
        if (const std::optional<gp_Dir> normal = outwardNormalOnEdge(edge.edge, face->face, t))
            sum += gp_Vec(*normal);
    }
    return sum.Magnitude() > 1e-9 ? sum.Normalized() : gp_Vec();
}

// The direction a leader leaves the face in the view: its outward normal
// across the view, else away from the face's middle.
gp_Dir leaderDirection(
    const FaceRecord& face, const gp_Pnt& point, const std::optional<gp_Dir>& normal, const gp_Dir& toward)
{
    if (normal) {
        const gp_Vec across = acrossView(gp_Vec(*normal), toward);
        if (across.Magnitude() > 0.3)
            return gp_Dir(across);
    }
    const gp_Vec fromMiddle = acrossView(gp_Vec(face.centroid(), point), toward);
    if (fromMiddle.Magnitude() > 1e-6)
        return gp_Dir(fromMiddle);
    gp_Vec any = acrossView(gp_Vec(1, 0, 0), toward);
    if (any.Magnitude() < 0.1)
        any = acrossView(gp_Vec(0, 1, 0), toward);
    return gp_Dir(any);
}

// The parameters u in [first, last] (modulo a turn) where A cos u + B sin u = c.
std::vector<double> anglesWhere(double a, double b, double c, double first, double last)
{
    std::vector<double> angles;
    const double rho = std::hypot(a, b);
    if (!(rho > 1e-9) || std::abs(c) > rho)
        return angles;
    const double phi = std::atan2(b, a);
    const double spread = std::acos(std::clamp(c / rho, -1.0, 1.0));
    const double turn = 2.0 * std::numbers::pi;
    for (double u : { phi + spread, phi - spread }) {
        const double shifted = u + turn * std::ceil((first - u) / turn - 1e-12);
        if (shifted <= last + 1e-12)
            angles.push_back(std::min(shifted, last));
    }
    return angles;
}

struct OutlinePoint {
    gp_Pnt point;
    gp_Dir normal;
};

// Points of a cylinder's or torus's outline in the view, inside the face.
std::vector<OutlinePoint> outlinePoints(const FaceRecord& record, const gp_Dir& toward)
{
    std::vector<OutlinePoint> points;
    try {
        const BRepAdaptor_Surface surface(record.face, Standard_True);
        const GeomAbs_SurfaceType type = surface.GetType();
        if (type != GeomAbs_Cylinder && type != GeomAbs_Torus)
            return points;
        const gp_Ax3 frame = type == GeomAbs_Cylinder ? surface.Cylinder().Position() : surface.Torus().Position();
        const double a = gp_Vec(frame.XDirection()).Dot(gp_Vec(toward));
        const double b = gp_Vec(frame.YDirection()).Dot(gp_Vec(toward));
        const double z = gp_Vec(frame.Direction()).Dot(gp_Vec(toward));
        const BRepTopAdaptor_FClass2d inside(record.face, 1e-7);
        const double u0 = surface.FirstUParameter();
        const double u1 = surface.LastUParameter();
        const double v0 = surface.FirstVParameter();
        const double v1 = surface.LastVParameter();
        for (double fraction : kOutlineFractions) {
            const double v = v0 + (v1 - v0) * fraction;
            // n(u, v) . toward = 0: on a cylinder the radial direction lies
            // across the view; on a torus cos v (radial . toward) = -sin v z.
            double c = 0.0;
            if (type == GeomAbs_Torus) {
                if (std::abs(std::cos(v)) < 1e-9)
                    continue;
                c = -std::tan(v) * z;
            }
            for (double u : anglesWhere(a, b, c, u0, u1)) {
                if (inside.Perform(gp_Pnt2d(u, v)) != TopAbs_IN)
                    continue;
                const std::optional<gp_Dir> normal = outwardNormal(record.face, u, v);
                if (!normal || std::abs(normal->Dot(toward)) > kOutlineCosine)
                    continue;
                points.push_back({ surface.Value(u, v), *normal });
            }
        }
    } catch (const Standard_Failure&) {
    }
    return points;
}

QString referenceOf(const PartIndex& part, QChar letter, int number)
{
    return QStringLiteral("%1/%2%3").arg(part.id, QString(letter), QString::number(number));
}

// The point of the edge at t, unless the view sees the edge end-on there.
bool sideOnAt(const BRepAdaptor_Curve& curve, double t, const gp_Dir& toward, gp_Pnt& point)
{
    gp_Vec tangent;
    curve.D1(t, point, tangent);
    const double length = tangent.Magnitude();
    return length > 1e-12 && acrossView(tangent, toward).Magnitude() > kEndOnShare * length;
}

} // namespace

struct ModelSightLines::Parts {
    ModelIndex storage;
    const ModelIndex* bodies = nullptr;
    double offset = 1e-6;
    std::vector<Bnd_Box> boxes;
    std::vector<std::unique_ptr<IntCurvesFace_ShapeIntersector>> intersectors;
};

ModelSightLines::ModelSightLines(const ModelIndex& model)
    : m_parts(std::make_unique<Parts>())
{
    m_parts->bodies = &drawnBodies(model, m_parts->storage);
    m_parts->offset = 1e-5 * modelSize(*m_parts->bodies);
    for (const PartIndex& part : m_parts->bodies->parts) {
        Bnd_Box box;
        if (!part.shape.IsNull())
            BRepBndLib::Add(part.shape, box);
        box.Enlarge(m_parts->offset);
        m_parts->boxes.push_back(box);
        m_parts->intersectors.emplace_back();
    }
}

ModelSightLines::~ModelSightLines() = default;

bool ModelSightLines::visible(const gp_Pnt& point, const gp_Dir& toward)
{
    const gp_Lin line(point, toward);
    const double from = m_parts->offset;
    for (std::size_t i = 0; i < m_parts->bodies->parts.size(); ++i) {
        const PartIndex& part = m_parts->bodies->parts[i];
        if (part.shape.IsNull() || m_parts->boxes[i].IsOut(line))
            continue;
        try {
            std::unique_ptr<IntCurvesFace_ShapeIntersector>& intersector = m_parts->intersectors[i];
            if (!intersector) {
                intersector = std::make_unique<IntCurvesFace_ShapeIntersector>();
                intersector->Load(part.shape, 1e-7);
            }
            intersector->Perform(line, from, RealLast());
            if (intersector->IsDone() && intersector->NbPnt() > 0)
                return false;
        } catch (const Standard_Failure&) {
            // A sight line the kernel cannot follow proves nothing hidden.
        }
    }
    return true;
}

namespace {

// The radius a round face rounds with: a cylinder's, a torus's tube; 0 for
// any other face.
double roundingRadius(const FaceRecord& face)
{
    if (face.surfaceKind == SurfaceKind::Cylinder)
        return face.radius;
    if (face.surfaceKind != SurfaceKind::Torus)
        return 0.0;
    try {
        const BRepAdaptor_Surface surface(face.face, Standard_False);
        return surface.GetType() == GeomAbs_Torus ? surface.Torus().MinorRadius() : 0.0;
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}

std::optional<FeatureLeaderTarget> targetOnEdge(const PartIndex& part, const FaceRecord& face, int edgeNumber,
    const gp_Dir& toward, ModelSightLines& sight, double lift)
{
    const EdgeRecord* edge = edgeOf(part, edgeNumber);
    bool smooth = false;
    if (edge == nullptr || !drawnEdgeKind(part, *edge, smooth))
        return std::nullopt;
    try {
        const BRepAdaptor_Curve curve(edge->edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        for (double fraction : kEdgeFractions) {
            const double t = first + (last - first) * fraction;
            gp_Pnt point;
            if (!sideOnAt(curve, t, toward, point) || (smooth && !drawsEdgeAt(part, *edge, t, toward)))
                continue;
            if (!sight.visible(point.Translated(airSide(part, *edge, t) * lift), toward))
                continue;
            FeatureLeaderTarget target;
            target.point = point;
            target.referenceId = referenceOf(part, QLatin1Char('E'), edgeNumber);
            target.face = face.index;
            target.outward = leaderDirection(face, point, outwardNormalOnEdge(edge->edge, face.face, t), toward);
            return target;
        }
    } catch (const Standard_Failure&) {
    }
    return std::nullopt;
}

} // namespace

std::optional<FeatureLeaderTarget> findFeatureLeaderTarget(const PartIndex& part, const std::vector<int>& faces,
    const gp_Dir& toward, ModelSightLines& sight, int preferredEdge, FeatureLines lines)
{
    const double lift = 1e-4 * partSize(part);
    for (int faceNumber : faces) {
        const FaceRecord* face = faceOf(part, faceNumber);
        if (face == nullptr || face->face.IsNull())
            continue;
        // A round face is best pointed at where the view draws an arc of its
        // own radius: an arc edge of that radius, else its outline (a
        // torus's tube seen across its axis); its other lines (a flat face's
        // edge where the rounding starts) last.
        const double radius = roundingRadius(*face);
        std::vector<int> arcs;
        std::vector<int> others;
        for (int edgeNumber : face->adjacentEdges) {
            const EdgeRecord* edge = edgeOf(part, edgeNumber);
            const bool arc = radius > 0.0 && edge != nullptr && edge->isCircle
                && std::abs(edge->circleRadius - radius) <= kArcRadiusTolerance;
            (arc ? arcs : others).push_back(edgeNumber);
        }
        for (std::vector<int>* edges : { &arcs, &others }) {
            const auto preferred = std::find(edges->begin(), edges->end(), preferredEdge);
            if (preferred != edges->end())
                std::rotate(edges->begin(), preferred, preferred + 1);
        }
        for (int edgeNumber : arcs) {
            // An arc seen at a slant is drawn as an ellipse, edge-on as a line.
            const EdgeRecord& arc = part.edges[std::size_t(edgeNumber - 1)];
            if (lines == FeatureLines::TrueRadius && std::abs(arc.circleAxis.Direction().Dot(toward)) < kAlongAxis)
                continue;
            if (std::optional<FeatureLeaderTarget> target = targetOnEdge(part, *face, edgeNumber, toward, sight, lift))
                return target;
        }
        // A torus seen across its axis outlines its tube: an arc of its own
        // radius. Other outlines are straight or of another radius.
        const bool tubeInTrueSize = face->surfaceKind == SurfaceKind::Torus && face->hasAxis
            && std::abs(face->axisDirection.Dot(toward)) <= kAcrossAxis;
        if (lines == FeatureLines::TrueRadius && !tubeInTrueSize)
            continue;
        for (const OutlinePoint& outline : outlinePoints(*face, toward)) {
            if (!sight.visible(outline.point.Translated(gp_Vec(outline.normal) * lift), toward))
                continue;
            FeatureLeaderTarget target;
            target.point = outline.point;
            target.referenceId = referenceOf(part, QLatin1Char('F'), faceNumber);
            target.face = faceNumber;
            target.outward = leaderDirection(*face, outline.point, outline.normal, toward);
            return target;
        }
        if (lines == FeatureLines::TrueRadius)
            continue;
        for (int edgeNumber : others) {
            if (std::optional<FeatureLeaderTarget> target = targetOnEdge(part, *face, edgeNumber, toward, sight, lift))
                return target;
        }
    }
    return std::nullopt;
}

std::optional<FeatureCalloutView> chooseFeatureCalloutView(DrawingViewSet& views, const PartIndex& part,
    const std::vector<int>& faces, const gp_Dir& preferred, const gp_Pnt& modelCentre, const QString& label,
    ModelSightLines& sight, int preferredEdge)
{
    // Within a degree, as the view set matches directions.
    const double sameDirection = std::cos(std::numbers::pi / 180.0);
    const double across = std::sin(std::numbers::pi / 180.0);
    // Views by their place in the set (they are only ever appended, so the
    // places stay valid while a new view may move the storage); -1 stands
    // for the view along `preferred` that the set lacks.
    std::vector<int> order;
    auto add = [&order](int index) {
        if (std::find(order.begin(), order.end(), index) == order.end())
            order.push_back(index);
    };
    const int count = static_cast<int>(views.views.size());
    const FaceRecord* first = faces.empty() ? nullptr : faceOf(part, faces.front());
    if (first != nullptr && first->hasAxis
        && (first->surfaceKind == SurfaceKind::Cylinder || first->surfaceKind == SurfaceKind::Torus)) {
        const bool torus = first->surfaceKind == SurfaceKind::Torus;
        for (int i = 0; i < count; ++i) {
            const double along = std::abs(views.views[std::size_t(i)].direction().Dot(first->axisDirection));
            if (torus ? along <= across : along >= sameDirection)
                add(i);
        }
    }
    const DrawingView* alongPreferred = views.findViewByDirection(preferred, 1.0);
    add(alongPreferred != nullptr ? static_cast<int>(alongPreferred - views.views.data()) : -1);
    for (int i = 0; i < count; ++i)
        add(i);

    // A round feature is called out where a view draws it at its radius
    // when any view does; else on any line of it.
    for (const FeatureLines lines : { FeatureLines::TrueRadius, FeatureLines::Any }) {
        for (int index : order) {
            if (index >= 0) {
                const DrawingView& view = views.views[std::size_t(index)];
                if (const std::optional<FeatureLeaderTarget> target
                    = findFeatureLeaderTarget(part, faces, view.direction(), sight, preferredEdge, lines))
                    return FeatureCalloutView { view.id, view.direction(), *target };
                continue;
            }
            // A drawing turns a restored auxiliary view to look from the side
            // of the model's centre where the callout lies: only a target
            // that the view so turned sees will do.
            for (const gp_Dir toward : { preferred, preferred.Reversed() }) {
                const std::optional<FeatureLeaderTarget> target
                    = findFeatureLeaderTarget(part, faces, toward, sight, preferredEdge, lines);
                if (!target || gp_Vec(modelCentre, target->point).Dot(gp_Vec(toward)) < 0.0)
                    continue;
                const DrawingView* added = views.ensureViewForDirection(toward, label);
                return FeatureCalloutView { added->id, added->direction(), *target };
            }
        }
    }
    return std::nullopt;
}

bool leaderEndsOnDrawnLine(const ModelIndex& model, const QString& referenceId, const gp_Pnt& point,
    const gp_Dir& toward, ModelSightLines& sight)
{
    // A point that is not one (a damaged project) lies on nothing.
    if (!std::isfinite(point.X()) || !std::isfinite(point.Y()) || !std::isfinite(point.Z()))
        return false;
    SubShapeRef ref;
    QString error;
    if (!resolveSubShapeRef(model, referenceId, ref, error) || ref.part == nullptr)
        return false;
    const PartIndex& part = *ref.part;
    const double size = partSize(part);
    const double lift = 1e-4 * size;
    const double tolerance = 1e-4 * size;
    try {
        if (ref.kind == SubShapeKind::Face) {
            const FaceRecord* face = faceOf(part, ref.index);
            if (face == nullptr || face->face.IsNull())
                return false;
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face->face);
            GeomAPI_ProjectPointOnSurf projection(point, surface);
            if (!projection.IsDone() || projection.NbPoints() == 0 || projection.LowerDistance() > tolerance)
                return false;
            double u = 0.0;
            double v = 0.0;
            projection.LowerDistanceParameters(u, v);
            if (BRepTopAdaptor_FClass2d(face->face, 1e-7).Perform(gp_Pnt2d(u, v)) != TopAbs_IN)
                return false;
            const std::optional<gp_Dir> normal = outwardNormal(face->face, u, v);
            if (!normal || std::abs(normal->Dot(toward)) > kOutlineCosine)
                return false;
            return sight.visible(point.Translated(gp_Vec(*normal) * lift), toward);
        }
        if (ref.kind != SubShapeKind::Edge)
            return false;
        const EdgeRecord* edge = edgeOf(part, ref.index);
        bool smooth = false;
        if (edge == nullptr || !drawnEdgeKind(part, *edge, smooth))
            return false;
        const BRepAdaptor_Curve curve(edge->edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        auto distanceAt = [&](double t) { return acrossView(gp_Vec(point, curve.Value(t)), toward).Magnitude(); };
        std::vector<double> distances(kEdgeSamples + 1);
        for (int i = 0; i <= kEdgeSamples; ++i)
            distances[std::size_t(i)] = distanceAt(first + (last - first) * i / kEdgeSamples);
        // Every stretch of the edge that passes near the point in the view:
        // a circle seen edge-on passes it twice, once in front and once
        // behind.
        for (int i = 0; i <= kEdgeSamples; ++i) {
            const double here = distances[std::size_t(i)];
            if ((i > 0 && distances[std::size_t(i - 1)] < here)
                || (i < kEdgeSamples && distances[std::size_t(i + 1)] < here))
                continue;
            double low = first + (last - first) * std::max(0, i - 1) / kEdgeSamples;
            double high = first + (last - first) * std::min(kEdgeSamples, i + 1) / kEdgeSamples;
            for (int step = 0; step < 60; ++step) {
                const double a = low + (high - low) / 3.0;
                const double b = high - (high - low) / 3.0;
                if (distanceAt(a) < distanceAt(b))
                    high = b;
                else
                    low = a;
            }
            const double t = 0.5 * (low + high);
            gp_Pnt on;
            if (distanceAt(t) > tolerance || !sideOnAt(curve, t, toward, on)
                || (smooth && !drawsEdgeAt(part, *edge, t, toward)))
                continue;
            if (sight.visible(on.Translated(airSide(part, *edge, t) * lift), toward))
                return true;
        }
    } catch (const Standard_Failure&) {
    }
    return false;
}

} // namespace velto
