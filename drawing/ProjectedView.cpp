/*
 * Supplies the geometry queries and the JSON form of a projected view. Arcs and ellipses are
 * evaluated from their parameters in the view plane, where v points down. The view's JSON is built
 * from its segments, each writing itself while the view counts it; the curves those segments may
 * be cut from are not written.
 */
#include "drawing/ProjectedView.h"

#include "drawing/sheet/SheetJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto {

QString segmentRoleName(ProjectedSegmentRole role)
{
    switch (role) {
    case ProjectedSegmentRole::Smooth:
        return QStringLiteral("smooth");
    case ProjectedSegmentRole::Outline:
        return QStringLiteral("outline");
    case ProjectedSegmentRole::Centerline:
        return QStringLiteral("centerline");
    // Sharp leaves the switch to share the final return with values outside the enumeration, so a
    // name always comes back.
    case ProjectedSegmentRole::Sharp:
        break;
    }
    return QStringLiteral("sharp");
}

QJsonObject point2dToJson(const QPointF& point)
{
    QJsonObject json;
    json.insert(QStringLiteral("x"), point.x());
    json.insert(QStringLiteral("y"), point.y());
    return json;
}

QJsonObject ProjectedSegment::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("start"), point2dToJson(start));
    json.insert(QStringLiteral("end"), point2dToJson(end));
    json.insert(QStringLiteral("visibility"),
        visibility == SegmentVisibility::Hidden ? QStringLiteral("hidden") : QStringLiteral("visible"));
    json.insert(QStringLiteral("role"), segmentRoleName(role));
    json.insert(QStringLiteral("sourcePartId"), sourcePartId);
    // The length is worked out from the end points at writing time, so for a piece of a curve it
    // is the chord and not the arc length.
    json.insert(QStringLiteral("length"), std::hypot(end.x() - start.x(), end.y() - start.y()));
    return json;
}

bool ProjectedArc::isFullCircle() const
{
    // The sweep may run either way round, hence the absolute value; the small slack accepts a
    // whole turn that rounding left just short.
    return std::abs(sweep) >= 2.0 * std::numbers::pi - 1e-9;
}

QPointF ProjectedArc::pointAt(double angle) const
{
    // Since v points down, an angle of a quarter turn gives the point below the centre on the
    // sheet.
    return centre + radius * QPointF(std::cos(angle), std::sin(angle));
}

QPointF ProjectedEllipse::pointAt(double t) const
{
    return centre + std::cos(t) * axisU + std::sin(t) * axisV;
}

double ProjectedEllipse::largestRadius() const
{
    // |axisU cos t + axisV sin t|² = m + d cos 2t + c sin 2t, largest
    // where the two waves add up.
    const double uu = QPointF::dotProduct(axisU, axisU);
    const double vv = QPointF::dotProduct(axisV, axisV);
    const double uv = QPointF::dotProduct(axisU, axisV);
    // The mean of the squared axes plus the amplitude of the combined wave is the largest squared
    // distance. Axes (2,1) and (1,2) give uu = vv = 5 and uv = 4, so the result is sqrt(5 + 4) =
    // 3, longer than either axis at about 2.24. Comparing the axis lengths alone would be right
    // only for axes at right angles.
    return std::sqrt(std::max(0.0, 0.5 * (uu + vv) + std::hypot(0.5 * (uu - vv), uv)));
}

QJsonObject ProjectedView::toJson() const
{
    int visible = 0;
    int hidden = 0;
    int outline = 0;
    int centerline = 0;
    QJsonArray segmentArray;
    for (const ProjectedSegment& segment : segments) {
        if (segment.visibility == SegmentVisibility::Visible)
            ++visible;
        else if (segment.visibility == SegmentVisibility::Hidden)
            ++hidden;
        // Role is counted independently of visibility, so a hidden outline adds to both counts.
        // Sharp and smooth pieces have no count of their own and show only in the total and the
        // visibility counts.
        if (segment.role == ProjectedSegmentRole::Outline)
            ++outline;
        else if (segment.role == ProjectedSegmentRole::Centerline)
            ++centerline;
        segmentArray.append(segment.toJson());
    }
    QJsonObject json;
    json.insert(QStringLiteral("viewId"), viewId);
    json.insert(QStringLiteral("sourcePartId"), sourcePartId);
    json.insert(QStringLiteral("bounds"), rectToJson(bounds));
    json.insert(QStringLiteral("segmentCount"), int(segments.size()));
    json.insert(QStringLiteral("visibleSegmentCount"), visible);
    json.insert(QStringLiteral("hiddenSegmentCount"), hidden);
    json.insert(QStringLiteral("outlineSegmentCount"), outline);
    json.insert(QStringLiteral("centerlineSegmentCount"), centerline);
    json.insert(QStringLiteral("segments"), segmentArray);
    return json;
}

} // namespace velto
