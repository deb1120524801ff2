#include "drawing/projection/CurvePieces.h"

#include "core/GeometryTolerances.h"
#include "drawing/projection/ChordDistance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velto {
namespace {

constexpr double kMinSegmentLength = kCoincidentPointTolerance;
// The fixed count of a conic: one piece per this many radians, at least 8.
constexpr double kConicPieceAngle = 0.35;
constexpr int kLeastConicPieces = 8;
// However small the tolerance, a conic is cut into no more pieces than
// this: 0.0015 rad each, finer than any paper shows.
constexpr int kMostConicPieces = 4096;

// How many equal steps a conic of this largest radius takes over `sweep`:
// its fixed count, or more where a chord of a step, which strays from the
// curve by at most radius (1 - cos(step / 2)), would stray further than the
// tolerance. (An ellipse is the image of a circle of that radius under a map
// that stretches nothing, so its chords stray no further than the circle's.)
int conicPieceCount(double largestRadius, double sweep, double tolerance)
{
    const double span = std::abs(sweep);
    int pieces = std::max(kLeastConicPieces, int(std::ceil(span / kConicPieceAngle)));
    if (std::isfinite(tolerance) && tolerance > 0.0 && tolerance < largestRadius) {
        const double step = 2.0 * std::acos(1.0 - tolerance / largestRadius);
        if (step > 0.0)
            pieces = std::max(pieces, int(std::min(std::ceil(span / step), double(kMostConicPieces))));
    }
    return std::min(pieces, kMostConicPieces);
}

// Douglas-Peucker between two kept points: marks the points of [first, last]
// that keep every chord within `tolerance` of the points it passes.
void simplify(const QList<QPointF>& points, qsizetype first, qsizetype last, double tolerance, std::vector<bool>& keep)
{
    std::vector<std::pair<qsizetype, qsizetype>> stack { { first, last } };
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        double farthest = -1.0;
        qsizetype at = -1;
        for (qsizetype i = a + 1; i < b; ++i) {
            const double d = distanceToChord(points[i], points[a], points[b]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at < 0 || farthest <= tolerance)
            continue;
        keep[std::size_t(at)] = true;
        stack.emplace_back(a, at);
        stack.emplace_back(at, b);
    }
}

QList<QPointF> chainPoints(const ProjectedCurve& curve, double tolerance)
{
    const QList<QPointF>& points = curve.points;
    const qsizetype n = points.size();
    if (n < 2)
        return points;
    std::vector<bool> keep(std::size_t(n), false);
    keep.front() = true;
    keep.back() = true;
    if (std::isfinite(tolerance) && tolerance > 0.0) {
        // The chain's points stray from the curve by up to its own
        // tolerance; the pieces cut from them may stray by the rest. The
        // anchors of the fixed count are no points the sheet needs: where a
        // curve runs straight on paper, one piece draws it, however many
        // the fixed count put there (a spline whose parameter slows towards
        // an end crowds them into a string of specks).
        simplify(points, 0, n - 1, std::max(tolerance - curve.chainTolerance, 0.0), keep);
    } else {
        for (qsizetype i = 0; i < n && i < curve.anchors.size(); ++i)
            keep[std::size_t(i)] = keep[std::size_t(i)] || curve.anchors[i];
    }
    QList<QPointF> kept;
    for (qsizetype i = 0; i < n; ++i) {
        if (keep[std::size_t(i)])
            kept.append(points[i]);
    }
    return kept;
}

} // namespace

std::pair<double, double> waveRange(double c, double a, double b, double from, double sweep)
{
    const double to = from + sweep;
    const double low = std::min(from, to);
    const double high = std::max(from, to);
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    double least = std::min(at(low), at(high));
    double most = std::max(at(low), at(high));
    const double turning = std::atan2(b, a);
    const double pi = std::numbers::pi;
    for (double t = turning + std::ceil((low - turning) / pi) * pi; t <= high; t += pi) {
        least = std::min(least, at(t));
        most = std::max(most, at(t));
    }
    return { least, most };
}

QList<QPointF> cutCurvePoints(const ProjectedCurve& curve, double tolerance)
{
    if (curve.kind == ProjectedCurve::Kind::Chain || curve.drawnAsChain)
        return chainPoints(curve, tolerance);
    QList<QPointF> points;
    if (curve.kind == ProjectedCurve::Kind::Arc) {
        const ProjectedArc& arc = curve.arc;
        const int pieces = conicPieceCount(arc.radius, arc.sweep, tolerance);
        for (int i = 0; i <= pieces; ++i)
            points.append(arc.pointAt(arc.startAngle + arc.sweep * double(i) / double(pieces)));
        return points;
    }
    const ProjectedEllipse& ellipse = curve.ellipse;
    const int pieces = conicPieceCount(ellipse.largestRadius(), ellipse.sweep, tolerance);
    for (int i = 0; i <= pieces; ++i)
        points.append(ellipse.pointAt(ellipse.start + ellipse.sweep * double(i) / double(pieces)));
    return points;
}

void recutCurves(ProjectedView& view, double tolerance)
{
    if (view.curves.isEmpty())
        return;
    for (ProjectedCurve& curve : view.curves) {
        curve.drawnAsChain = curve.kind != ProjectedCurve::Kind::Chain && curve.points.size() >= 2
            && std::isfinite(tolerance) && curve.fitDeviation > tolerance;
    }
    QList<ProjectedSegment> segments;
    segments.reserve(view.segments.size());
    std::vector<bool> cut(std::size_t(view.curves.size()), false);
    for (const ProjectedSegment& segment : view.segments) {
        if (segment.curve < 0 || segment.curve >= view.curves.size()) {
            segments.append(segment);
            continue;
        }
        if (cut[std::size_t(segment.curve)])
            continue;
        cut[std::size_t(segment.curve)] = true;
        const ProjectedCurve& curve = view.curves[segment.curve];
        const QList<QPointF> points = cutCurvePoints(curve, tolerance);
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const QPointF d = points[i + 1] - points[i];
            if (std::hypot(d.x(), d.y()) <= kMinSegmentLength)
                continue;
            ProjectedSegment piece = segment;
            piece.start = points[i];
            piece.end = points[i + 1];
            segments.append(piece);
        }
    }
    view.segments = std::move(segments);
}

QRectF curveBounds(const ProjectedCurve& curve)
{
    switch (curve.kind) {
    case ProjectedCurve::Kind::Arc: {
        const ProjectedArc& arc = curve.arc;
        const auto [left, right] = waveRange(arc.centre.x(), arc.radius, 0.0, arc.startAngle, arc.sweep);
        const auto [top, bottom] = waveRange(arc.centre.y(), 0.0, arc.radius, arc.startAngle, arc.sweep);
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    case ProjectedCurve::Kind::Ellipse: {
        const ProjectedEllipse& e = curve.ellipse;
        const auto [left, right] = waveRange(e.centre.x(), e.axisU.x(), e.axisV.x(), e.start, e.sweep);
        const auto [top, bottom] = waveRange(e.centre.y(), e.axisU.y(), e.axisV.y(), e.start, e.sweep);
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    case ProjectedCurve::Kind::Chain:
        break;
    }
    if (curve.points.isEmpty())
        return {};
    double left = curve.points.front().x();
    double right = left;
    double top = curve.points.front().y();
    double bottom = top;
    for (const QPointF& p : curve.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace velto
