#include "drawing/projection/ViewCurve.h"

#include "core/AnalyticFit.h"
#include "core/GeometryTolerances.h"
#include "drawing/DrawingView.h"
#include "drawing/projection/ViewCenterlines.h"

#include <BRepAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace velto {
namespace {

constexpr double kMinSegmentLength = kCoincidentPointTolerance;
constexpr double kCirclePieceAngle = 0.35;
// How far an image may stray from a line or a circle and still be drawn as
// one: far below a pen's width at any scale.
constexpr double kImageTolerance = 1e-5;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double distanceToChord(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    if (lengthSquared <= 0.0)
        return distance(p, a);
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
    return distance(p, a + t * d);
}

// A conic (circle or ellipse) as P(t) = C + a cos t X + b sin t Y.
struct Conic {
    gp_Pnt centre;
    gp_Dir x;
    gp_Dir y;
    gp_Dir normal;
    double a = 0.0;
    double b = 0.0;
};

// The image of a conic seen edge-on is the stretch of the line through its
// centre along the plane's direction across the view: its ends are where
// s(t) = (P(t) - C) . w is smallest and largest over [first, last], at the
// range's ends or at the turning points of a cos t (X . w) + b sin t (Y . w).
std::optional<ViewCurve> edgeOnConicLine(const Conic& conic, double first, double last, const DrawingView& view)
{
    gp_Vec across = gp_Vec(view.direction()).Crossed(gp_Vec(conic.normal));
    if (across.Magnitude() < 1e-12)
        return std::nullopt;
    across.Normalize();
    const double alpha = conic.a * gp_Vec(conic.x).Dot(across);
    const double beta = conic.b * gp_Vec(conic.y).Dot(across);
    auto s = [&](double t) { return alpha * std::cos(t) + beta * std::sin(t); };
    double low = std::min(s(first), s(last));
    double high = std::max(s(first), s(last));
    const double turning = std::atan2(beta, alpha);
    const double pi = std::numbers::pi;
    for (double t = turning + std::ceil((first - turning) / pi) * pi; t <= last; t += pi) {
        low = std::min(low, s(t));
        high = std::max(high, s(t));
    }
    const QPointF a = projectToView(conic.centre.Translated(low * across), view);
    const QPointF b = projectToView(conic.centre.Translated(high * across), view);
    if (distance(a, b) <= kMinSegmentLength)
        return std::nullopt;
    return ViewCurve::line(a, b);
}

// The image of a circle seen face-on: the same circle about the centre's
// image, its angles turned by where X lands and run backwards when the view
// sees the circle from behind.
ViewCurve faceOnArc(const Conic& circle, double first, double last, const DrawingView& view)
{
    const QPointF centre = projectToView(circle.centre, view);
    const QPointF xImage = projectToView(circle.centre.Translated(gp_Vec(circle.x)), view) - centre;
    const QPointF yImage = projectToView(circle.centre.Translated(gp_Vec(circle.y)), view) - centre;
    const double turn = xImage.x() * yImage.y() - xImage.y() * yImage.x() >= 0.0 ? 1.0 : -1.0;
    ViewCurve curve;
    curve.kind = ViewCurve::Kind::Arc;
    curve.arc.centre = centre;
    curve.arc.radius = circle.a;
    curve.arc.startAngle = std::atan2(xImage.y(), xImage.x()) + turn * first;
    curve.arc.sweep = turn * (last - first);
    return curve;
}

// Whether the conic's image is drawn as a line, an arc or neither.
std::optional<ViewCurve> conicCurve(const Conic& conic, double first, double last, const DrawingView& view)
{
    const double facing = std::abs(gp_Vec(conic.normal).Dot(gp_Vec(view.direction())));
    const double size = std::max(conic.a, conic.b);
    if (size * facing <= kImageTolerance)
        return edgeOnConicLine(conic, first, last, view);
    if (std::abs(conic.a - conic.b) <= kImageTolerance && size * (1.0 - facing) <= kImageTolerance)
        return faceOnArc(conic, first, last, view);
    return std::nullopt;
}

Conic conicOf(const gp_Ax2& position, double a, double b)
{
    Conic conic;
    conic.centre = position.Location();
    conic.x = position.XDirection();
    conic.y = position.YDirection();
    conic.normal = position.Direction();
    conic.a = a;
    conic.b = b;
    return conic;
}

// A chain whose points all lie on one straight line becomes that line over
// the chain's extent.
std::optional<ViewCurve> straightChain(const QList<QPointF>& points)
{
    if (points.size() < 2)
        return std::nullopt;
    qsizetype far = 0;
    double farthest = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const double d = distance(points[0], points[i]);
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    if (farthest <= kMinSegmentLength)
        return std::nullopt;
    const QPointF direction = (points[far] - points[0]) / farthest;
    double low = 0.0;
    double high = 0.0;
    for (const QPointF& p : points) {
        const QPointF r = p - points[0];
        if (std::abs(r.x() * direction.y() - r.y() * direction.x()) > kImageTolerance)
            return std::nullopt;
        const double along = r.x() * direction.x() + r.y() * direction.y();
        low = std::min(low, along);
        high = std::max(high, along);
    }
    return ViewCurve::line(points[0] + low * direction, points[0] + high * direction);
}

// Samples the curve into a chain by the piece rule, each chord with its
// sagitta. What was sampled before a kernel failure stays.
void sampleChain(const BRepAdaptor_Curve& curve, double first, double last, double sampleStep, const DrawingView& view,
    ViewCurve& chain)
{
    chain.kind = ViewCurve::Kind::Polyline;
    const double range = last - first;
    const int pieces = projectedPieceCount(curve.GetType(), range, sampleStep);
    try {
        chain.points.append(projectToView(curve.Value(first), view));
        for (int i = 1; i <= pieces; ++i) {
            const double t = first + range * double(i) / double(pieces);
            const QPointF next = projectToView(curve.Value(t), view);
            const QPointF middle = projectToView(curve.Value(t - 0.5 * range / double(pieces)), view);
            chain.sagitta.append(distanceToChord(middle, chain.points.back(), next));
            chain.points.append(next);
        }
    } catch (const Standard_Failure&) {
        // The chain ends where the kernel gave up.
    }
}

} // namespace

ViewCurve ViewCurve::line(const QPointF& a, const QPointF& b)
{
    ViewCurve curve;
    curve.kind = Kind::Line;
    curve.points = { a, b };
    return curve;
}

int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep)
{
    const double span = std::abs(range);
    if (span <= 1e-9 || curveType == GeomAbs_Line)
        return 1;
    if (curveType == GeomAbs_Circle || curveType == GeomAbs_Ellipse)
        return std::max(8, int(std::ceil(span / kCirclePieceAngle)));
    const double step = std::max(sampleStep, 0.05);
    return std::clamp(int(std::ceil(span / step)), 4, 96);
}

bool projectEdgeCurve(const TopoDS_Edge& edge, const DrawingView& view, double sampleStep, ViewCurve& curve)
{
    curve.points.clear();
    curve.sagitta.clear();
    std::optional<BRepAdaptor_Curve> adaptor;
    double first = 0.0;
    double last = 0.0;
    try {
        adaptor.emplace(edge);
        first = adaptor->FirstParameter();
        last = adaptor->LastParameter();
    } catch (const Standard_Failure&) {
        return false;
    }
    if (!std::isfinite(first) || !std::isfinite(last) || first >= last)
        return false;

    std::optional<ViewCurve> special;
    try {
        switch (adaptor->GetType()) {
        case GeomAbs_Line: {
            const QPointF a = projectToView(adaptor->Value(first), view);
            const QPointF b = projectToView(adaptor->Value(last), view);
            if (distance(a, b) <= kMinSegmentLength)
                return false;
            special = ViewCurve::line(a, b);
            break;
        }
        case GeomAbs_Circle: {
            const gp_Circ circle = adaptor->Circle();
            special = conicCurve(conicOf(circle.Position(), circle.Radius(), circle.Radius()), first, last, view);
            break;
        }
        case GeomAbs_Ellipse: {
            const gp_Elips ellipse = adaptor->Ellipse();
            special = conicCurve(
                conicOf(ellipse.Position(), ellipse.MajorRadius(), ellipse.MinorRadius()), first, last, view);
            break;
        }
        default:
            // Importers store circles as splines exact only to the file's
            // precision: the same fit that measures them as circles. The
            // fitted circle runs forwards from the curve's first point.
            if (const auto fit = fitCircle(*adaptor, first, last, fitTolerance(edge))) {
                const double radius = fit->circle.Radius();
                special = conicCurve(conicOf(fit->circle.Position(), radius, radius), fit->first, fit->last, view);
            }
            break;
        }
    } catch (const Standard_Failure&) {
        special.reset();
    }
    // An arc must start where the edge does; a mirrored placement that turns
    // the circle's frame would not, and is sampled instead.
    if (special && special->kind == ViewCurve::Kind::Arc) {
        try {
            if (distance(special->arc.pointAt(special->arc.startAngle), projectToView(adaptor->Value(first), view))
                > 1e-6 * std::max(1.0, special->arc.radius))
                special.reset();
        } catch (const Standard_Failure&) {
            special.reset();
        }
    }
    if (special) {
        curve.kind = special->kind;
        curve.points = special->points;
        curve.arc = special->arc;
        return true;
    }

    ViewCurve chain;
    sampleChain(*adaptor, first, last, sampleStep, view, chain);
    if (const auto straight = straightChain(chain.points)) {
        curve.kind = ViewCurve::Kind::Line;
        curve.points = straight->points;
        return true;
    }
    bool anyInk = false;
    for (qsizetype i = 0; i + 1 < chain.points.size(); ++i)
        anyInk = anyInk || distance(chain.points[i], chain.points[i + 1]) > kMinSegmentLength;
    if (!anyInk)
        return false;
    curve.kind = ViewCurve::Kind::Polyline;
    curve.points = chain.points;
    curve.sagitta = chain.sagitta;
    return true;
}

void appendCurveSegments(const ViewCurve& curve, ProjectedView& target)
{
    auto append = [&](const QPointF& a, const QPointF& b, int arc) {
        if (distance(a, b) <= kMinSegmentLength)
            return false;
        ProjectedSegment segment;
        segment.start = a;
        segment.end = b;
        segment.visibility = curve.visibility;
        segment.role = curve.role;
        segment.sourcePartId = curve.sourcePartId;
        segment.arc = arc;
        target.segments.append(segment);
        return true;
    };
    switch (curve.kind) {
    case ViewCurve::Kind::Line:
        if (curve.points.size() == 2)
            append(curve.points[0], curve.points[1], -1);
        return;
    case ViewCurve::Kind::Arc: {
        ProjectedArc arc = curve.arc;
        arc.visibility = curve.visibility;
        arc.role = curve.role;
        arc.sourcePartId = curve.sourcePartId;
        const int index = int(target.arcs.size());
        const int pieces = std::max(8, int(std::ceil(std::abs(arc.sweep) / kCirclePieceAngle)));
        bool any = false;
        QPointF previous = arc.pointAt(arc.startAngle);
        for (int i = 1; i <= pieces; ++i) {
            const QPointF next = arc.pointAt(arc.startAngle + arc.sweep * double(i) / double(pieces));
            any = append(previous, next, index) || any;
            previous = next;
        }
        if (any)
            target.arcs.append(arc);
        return;
    }
    case ViewCurve::Kind::Polyline:
        for (qsizetype i = 0; i + 1 < curve.points.size(); ++i)
            append(curve.points[i], curve.points[i + 1], -1);
        return;
    }
}

} // namespace velto
