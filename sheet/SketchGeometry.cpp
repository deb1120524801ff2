/*
 * Finds crossings of line segments and builds point snapping and line cutting on them. Both
 * callers pass raw end points to segmentIntersection and use its result only when it returns true;
 * outputs are written only on success.
 */
#include "sheet/SketchGeometry.h"

#include <cmath>
#include <optional>

namespace velto {

namespace {

double squaredDistance(const QPointF& p, const QPointF& q)
{
    const QPointF d = p - q;
    return d.x() * d.x() + d.y() * d.y();
}

bool isLine(const SketchEntity& entity)
{
    return entity.kind == static_cast<int>(SketchEntityKind::Line);
}

} // namespace

bool segmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2, QPointF& point)
{
    const QPointF d = p2 - p1;
    const QPointF e = q2 - q1;
    const QPointF w = q1 - p1;
    // Solves p1 + t*d = q1 + u*e by cross products. For (0,0)-(10,0) and (4,-2)-(4,2), den is 40,
    // t is 0.4 and u is 0.5, so the point is (4,0).
    const double den = d.x() * e.y() - e.x() * d.y();
    // Negated so that a NaN determinant is refused as well.
    if (!(std::abs(den) > 1e-12))
        return false;
    const double t = (w.x() * e.y() - w.y() * e.x()) / den;
    if (t < 0.0 || t > 1.0)
        return false;
    const double u = (w.x() * d.y() - w.y() * d.x()) / den;
    if (u < 0.0 || u > 1.0)
        return false;
    point = p1 + t * d;
    return true;
}

bool snapSketchPoint(const std::vector<SketchEntity>& entities, const QPointF& point, double radius, QPointF& snapped)
{
    const double limit = radius * radius;
    std::optional<QPointF> best;
    double bestDistance = 0.0;
    const auto consider = [&](const QPointF& candidate) {
        const double distance = squaredDistance(candidate, point);
        // Both comparisons are strict: a candidate exactly at the radius is out, and an equal
        // distance never displaces an earlier candidate.
        if (distance < limit && (!best || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    };

    for (const SketchEntity& entity : entities) {
        if (isLine(entity)) {
            consider(entity.a);
            consider(entity.b);
        } else if (entity.kind == static_cast<int>(SketchEntityKind::Circle)) {
            consider(entity.a);
        }
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (!isLine(entities[i]))
            continue;
        // Starting at i + 1 tests each pair once and no line against itself.
        for (std::size_t j = i + 1; j < entities.size(); ++j) {
            QPointF crossing;
            if (isLine(entities[j])
                && segmentIntersection(entities[i].a, entities[i].b, entities[j].a, entities[j].b, crossing))
                consider(crossing);
        }
    }
    if (!best)
        return false;
    snapped = *best;
    return true;
}

bool splitSketchLine(const SketchEntity& line, const SketchEntity& cutter, SketchEntity& first, SketchEntity& second)
{
    if (!isLine(line) || !isLine(cutter))
        return false;
    QPointF crossing;
    if (!segmentIntersection(line.a, line.b, cutter.a, cutter.b, crossing))
        return false;
    // Squared millimetres: 1e-6 is 0.001 mm squared. This prevents pieces of almost no length.
    if (squaredDistance(crossing, line.a) < 1e-6 || squaredDistance(crossing, line.b) < 1e-6)
        return false;
    // `first` must not be the same object as `line`, since its end is changed before `line` is
    // copied again.
    first = line;
    first.b = crossing;
    second = line;
    second.a = crossing;
    return true;
}

} // namespace velto
