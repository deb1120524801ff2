#include "drawing/projection/ViewCurve.h"

#include "core/AnalyticFit.h"
#include "core/GeometryTolerances.h"
#include "drawing/DrawingView.h"
#include "drawing/projection/ChordDistance.h"
#include "drawing/projection/CurvePieces.h"
#include "drawing/projection/ViewCenterlines.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace velto {
namespace {

constexpr double kMinSegmentLength = kCoincidentPointTolerance;
constexpr double kCirclePieceAngle = 0.35;
// How far an image may stray from a line or a circle and still be drawn as
// one: far below a pen's width at any scale.
constexpr double kImageTolerance = 1e-5;
// The long side of the largest paper (A0), in mm: no sheet shows a part
// larger than it.
constexpr double kLargestPaperMm = 1189.0;
// How far the points of a chain may stray on that paper.
constexpr double kChainPaperToleranceMm = 0.005;
// A chain is refined by halving its pieces at most this often, and holds at
// most this many points: limits that a sound curve never meets.
constexpr int kMostHalvings = 24;
constexpr qsizetype kMostChainPoints = 20000;
// A chain starts from a point at every knot of a spline (each span is
// refined on its own), up to this many.
constexpr int kMostKnotSeeds = 2048;
constexpr double kSagittaAllowance = 1.25;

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
    const auto [low, high] = waveRange(0.0, alpha, beta, first, last - first);
    const QPointF a = projectToView(conic.centre.Translated(low * across), view);
    const QPointF b = projectToView(conic.centre.Translated(high * across), view);
    if (planeDistance(a, b) <= kMinSegmentLength)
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

// The image of a conic seen any other way: the affine image of the conic,
// its parameter unchanged.
ViewCurve slantedEllipse(const Conic& conic, double first, double last, const DrawingView& view)
{
    const QPointF centre = projectToView(conic.centre, view);
    ViewCurve curve;
    curve.kind = ViewCurve::Kind::Ellipse;
    curve.ellipse.centre = centre;
    curve.ellipse.axisU = projectToView(conic.centre.Translated(conic.a * gp_Vec(conic.x)), view) - centre;
    curve.ellipse.axisV = projectToView(conic.centre.Translated(conic.b * gp_Vec(conic.y)), view) - centre;
    curve.ellipse.start = first;
    curve.ellipse.sweep = last - first;
    return curve;
}

// Whether the conic's image is drawn as a line, an arc or an ellipse.
std::optional<ViewCurve> conicCurve(const Conic& conic, double first, double last, const DrawingView& view)
{
    const double facing = std::abs(gp_Vec(conic.normal).Dot(gp_Vec(view.direction())));
    const double size = std::max(conic.a, conic.b);
    if (size * facing <= kImageTolerance)
        return edgeOnConicLine(conic, first, last, view);
    if (std::abs(conic.a - conic.b) <= kImageTolerance && size * (1.0 - facing) <= kImageTolerance)
        return faceOnArc(conic, first, last, view);
    return slantedEllipse(conic, first, last, view);
}

// Where the curve's image starts: an arc or ellipse must start where the
// edge does, which a mirrored placement that turns the conic's frame would
// not.
QPointF curveStart(const ViewCurve& curve)
{
    return curve.kind == ViewCurve::Kind::Arc ? curve.arc.pointAt(curve.arc.startAngle)
                                              : curve.ellipse.pointAt(curve.ellipse.start);
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Whether every number the curve is drawn from is a number.
bool finiteCurve(const ViewCurve& curve)
{
    switch (curve.kind) {
    case ViewCurve::Kind::Arc:
        return finitePoint(curve.arc.centre) && std::isfinite(curve.arc.radius) && std::isfinite(curve.arc.startAngle)
            && std::isfinite(curve.arc.sweep);
    case ViewCurve::Kind::Ellipse:
        return finitePoint(curve.ellipse.centre) && finitePoint(curve.ellipse.axisU) && finitePoint(curve.ellipse.axisV)
            && std::isfinite(curve.ellipse.start) && std::isfinite(curve.ellipse.sweep);
    case ViewCurve::Kind::Line:
    case ViewCurve::Kind::Polyline:
        break;
    }
    return std::all_of(curve.points.begin(), curve.points.end(), finitePoint);
}

double curveSize(const ViewCurve& curve)
{
    return curve.kind == ViewCurve::Kind::Arc ? curve.arc.radius : curve.ellipse.largestRadius();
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
        const double d = planeDistance(points[0], points[i]);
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

// Samples a curve into a chain whose chords stray from it by at most the
// tolerance: from the points where the piece rule cuts it (its anchors) and
// the knots of a spline, each piece halved until a chord passes within the
// tolerance of the curve at its quarter, middle and three-quarter points.
// What was sampled before a kernel failure stays.
class ChainSampler {
public:
    ChainSampler(const BRepAdaptor_Curve& curve, const DrawingView& view, double tolerance, ViewCurve& chain)
        : m_curve(curve)
        , m_view(view)
        , m_tolerance(tolerance)
        , m_chain(chain)
    {
    }

    void sample(double first, double last, int pieces)
    {
        m_chain.kind = ViewCurve::Kind::Polyline;
        m_chain.points.clear();
        m_chain.sagitta.clear();
        m_chain.anchors.clear();
        const double range = last - first;
        std::vector<std::pair<double, bool>> seeds; // parameter, anchor
        for (int i = 0; i <= pieces; ++i)
            seeds.emplace_back(first + range * double(i) / double(pieces), true);
        try {
            const int spans = m_curve.NbIntervals(GeomAbs_CN);
            if (spans > 1 && spans <= kMostKnotSeeds) {
                TColStd_Array1OfReal knots(1, spans + 1);
                m_curve.Intervals(knots, GeomAbs_CN);
                for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
                    if (knots(i) > first && knots(i) < last)
                        seeds.emplace_back(knots(i), false);
                }
            }
        } catch (const Standard_Failure&) {
            // The anchors alone, then.
        }
        std::sort(seeds.begin(), seeds.end());
        try {
            double t = seeds.front().first;
            QPointF p = at(t);
            m_chain.points.append(p);
            m_chain.anchors.append(true);
            for (std::size_t i = 1; i < seeds.size(); ++i) {
                const double next = seeds[i].first;
                if (next <= t) {
                    m_chain.anchors.back() = m_chain.anchors.back() || seeds[i].second;
                    continue;
                }
                const QPointF q = at(next);
                refine(t, p, next, q, 0);
                m_chain.anchors.back() = seeds[i].second;
                t = next;
                p = q;
            }
        } catch (const Standard_Failure&) {
            // The chain ends where the kernel gave up.
        }
    }

private:
    // A point the view cannot place (a curve that overflows) ends the chain
    // as a kernel failure does.
    QPointF at(double t) const
    {
        const QPointF p = projectToView(m_curve.Value(t), m_view);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            throw Standard_Failure("curve point out of range");
        return p;
    }

    // Appends the points after `pa` up to `pb`.
    void refine(double ta, const QPointF& pa, double tb, const QPointF& pb, int halvings)
    {
        const double tm = 0.5 * (ta + tb);
        const QPointF pm = at(tm);
        // Three points tell how far the curve strays from the chord up to
        // where its bend changes along the piece: a quarter more covers
        // what they miss.
        const double sagitta = kSagittaAllowance
            * std::max({ distanceToChord(at(ta + 0.25 * (tb - ta)), pa, pb), distanceToChord(pm, pa, pb),
                distanceToChord(at(ta + 0.75 * (tb - ta)), pa, pb) });
        if (sagitta > m_tolerance && halvings < kMostHalvings && m_chain.points.size() < kMostChainPoints) {
            refine(ta, pa, tm, pm, halvings + 1);
            refine(tm, pm, tb, pb, halvings + 1);
            return;
        }
        m_chain.points.append(pb);
        m_chain.sagitta.append(sagitta);
        m_chain.anchors.append(false);
    }

    const BRepAdaptor_Curve& m_curve;
    const DrawingView& m_view;
    double m_tolerance;
    ViewCurve& m_chain;
};

// How far the curve strays from the circle over [first, last], in space
// (which the view only shortens).
double distanceFromCircle(const BRepAdaptor_Curve& curve, double first, double last, const gp_Circ& circle)
{
    const int samples = std::clamp(4 * curve.NbIntervals(GeomAbs_CN), 64, 1024);
    const gp_Vec normal(circle.Axis().Direction());
    double farthest = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const gp_Vec r(circle.Location(), curve.Value(first + (last - first) * double(i) / double(samples)));
        const double along = r.Dot(normal);
        const double across = (r - along * normal).Magnitude() - circle.Radius();
        farthest = std::max(farthest, std::hypot(along, across));
    }
    return farthest;
}

} // namespace

ViewCurve ViewCurve::line(const QPointF& a, const QPointF& b)
{
    ViewCurve curve;
    curve.kind = Kind::Line;
    curve.points = { a, b };
    return curve;
}

double chainToleranceFor(double partDiagonal)
{
    const double size = std::isfinite(partDiagonal) && partDiagonal > 0.0 ? partDiagonal : 1.0;
    return std::max(size * kChainPaperToleranceMm / kLargestPaperMm, kMinSegmentLength);
}

int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep)
{
    const double span = std::abs(range);
    if (span <= 1e-9 || curveType == GeomAbs_Line)
        return 1;
    // Counted in doubles: a parameter range from a file may be far larger
    // than an int holds.
    if (curveType == GeomAbs_Circle || curveType == GeomAbs_Ellipse)
        return int(std::clamp(std::ceil(span / kCirclePieceAngle), 8.0, 4096.0));
    const double step = std::max(sampleStep, 0.05);
    return int(std::clamp(std::ceil(span / step), 4.0, 96.0));
}

bool projectEdgeCurve(
    const TopoDS_Edge& edge, const DrawingView& view, double sampleStep, double chainTolerance, ViewCurve& curve)
{
    curve.points.clear();
    curve.sagitta.clear();
    curve.anchors.clear();
    curve.fitDeviation = 0.0;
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
    const double tolerance = std::isfinite(chainTolerance) && chainTolerance > 0.0 ? chainTolerance : 1e-3;

    std::optional<ViewCurve> special;
    double fitDeviation = 0.0;
    try {
        switch (adaptor->GetType()) {
        case GeomAbs_Line: {
            const QPointF a = projectToView(adaptor->Value(first), view);
            const QPointF b = projectToView(adaptor->Value(last), view);
            if (planeDistance(a, b) <= kMinSegmentLength)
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
        default: {
            // Importers store circles as splines exact only to the file's
            // precision: within the edge's own tolerance of a circle, it
            // is that circle. The fitted circle runs forwards from the
            // curve's first point.
            const double own = BRep_Tool::Tolerance(edge);
            const double fitTolerance
                = std::clamp(std::isfinite(own) ? own : 0.0, kFitToleranceFloor, kDrawnFitToleranceCeiling);
            if (const auto fit = fitCircle(*adaptor, first, last, fitTolerance)) {
                const double radius = fit->circle.Radius();
                special = conicCurve(conicOf(fit->circle.Position(), radius, radius), fit->first, fit->last, view);
                fitDeviation = distanceFromCircle(*adaptor, first, last, fit->circle);
            }
            break;
        }
        }
    } catch (const Standard_Failure&) {
        special.reset();
    }
    if (special && !finiteCurve(*special))
        special.reset();
    const bool conic = special && special->kind != ViewCurve::Kind::Line;
    if (conic) {
        try {
            if (planeDistance(curveStart(*special), projectToView(adaptor->Value(first), view))
                > 1e-6 * std::max(1.0, curveSize(*special)))
                special.reset();
        } catch (const Standard_Failure&) {
            special.reset();
        }
    }
    const int pieces = projectedPieceCount(adaptor->GetType(), last - first, sampleStep);
    if (special) {
        curve.kind = special->kind;
        curve.points = special->points;
        curve.arc = special->arc;
        curve.ellipse = special->ellipse;
        curve.fitDeviation = conic ? fitDeviation : 0.0;
        // A fit that strays further than a chain would keeps the stored
        // curve, to be drawn where a sheet's scale would show the fit off it.
        if (conic && fitDeviation > tolerance) {
            ViewCurve stored;
            ChainSampler(*adaptor, view, tolerance, stored).sample(first, last, pieces);
            if (stored.points.size() >= 2) {
                curve.points = stored.points;
                curve.sagitta = stored.sagitta;
                curve.anchors = stored.anchors;
            }
        }
        return true;
    }

    ViewCurve chain;
    ChainSampler(*adaptor, view, tolerance, chain).sample(first, last, pieces);
    if (const auto straight = straightChain(chain.points)) {
        curve.kind = ViewCurve::Kind::Line;
        curve.points = straight->points;
        return true;
    }
    bool anyInk = false;
    for (qsizetype i = 0; i + 1 < chain.points.size(); ++i)
        anyInk = anyInk || planeDistance(chain.points[i], chain.points[i + 1]) > kMinSegmentLength;
    if (!anyInk)
        return false;
    curve.kind = ViewCurve::Kind::Polyline;
    curve.points = chain.points;
    curve.sagitta = chain.sagitta;
    curve.anchors = chain.anchors;
    return true;
}

void appendCurveSegments(const ViewCurve& curve, ProjectedView& target)
{
    if (curve.kind == ViewCurve::Kind::Line) {
        if (curve.points.size() == 2 && planeDistance(curve.points[0], curve.points[1]) > kMinSegmentLength) {
            ProjectedSegment segment;
            segment.start = curve.points[0];
            segment.end = curve.points[1];
            segment.visibility = curve.visibility;
            segment.role = curve.role;
            segment.sourcePartId = curve.sourcePartId;
            target.segments.append(segment);
        }
        return;
    }
    ProjectedCurve projected;
    switch (curve.kind) {
    case ViewCurve::Kind::Arc:
        projected.kind = ProjectedCurve::Kind::Arc;
        break;
    case ViewCurve::Kind::Ellipse:
        projected.kind = ProjectedCurve::Kind::Ellipse;
        break;
    default:
        projected.kind = ProjectedCurve::Kind::Chain;
        break;
    }
    projected.arc = curve.arc;
    projected.ellipse = curve.ellipse;
    projected.points = curve.points;
    projected.anchors = curve.anchors;
    for (const double sagitta : curve.sagitta)
        projected.chainTolerance = std::max(projected.chainTolerance, sagitta);
    projected.fitDeviation = curve.fitDeviation;
    projected.visibility = curve.visibility;
    projected.role = curve.role;
    projected.sourcePartId = curve.sourcePartId;

    const int index = int(target.curves.size());
    const QList<QPointF> points = cutCurvePoints(projected, 0.0);
    bool any = false;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        if (planeDistance(points[i], points[i + 1]) <= kMinSegmentLength)
            continue;
        ProjectedSegment segment;
        segment.start = points[i];
        segment.end = points[i + 1];
        segment.visibility = curve.visibility;
        segment.role = curve.role;
        segment.sourcePartId = curve.sourcePartId;
        segment.curve = index;
        target.segments.append(segment);
        any = true;
    }
    if (any)
        target.curves.append(projected);
}

} // namespace velto
