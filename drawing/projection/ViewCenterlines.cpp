#include "drawing/projection/ViewCenterlines.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "drawing/DrawingView.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {
namespace {

constexpr double kOneDegree = 0.017453292519943295;
constexpr double kCos15 = 0.9659258262890683;
constexpr double kSin15 = 0.25881904510252074;

bool holdsCentre(const CenterlineAxis& axis, const gp_Pnt& centre)
{
    if (axis.origin.SquareDistance(centre) < 1e-12)
        return true;
    return parallelEitherSense(gp_Dir(gp_Vec(axis.origin, centre)), axis.direction, kOneDegree);
}

gp_Pnt centroidOf(const QList<gp_Pnt>& points)
{
    gp_XYZ sum(0.0, 0.0, 0.0);
    for (const gp_Pnt& point : points)
        sum += point.XYZ();
    return gp_Pnt(sum / double(points.size()));
}

ProjectedSegment centerline(const QPointF& start, const QPointF& end, const QString& partId)
{
    ProjectedSegment segment;
    segment.start = start;
    segment.end = end;
    segment.visibility = SegmentVisibility::Visible;
    segment.role = ProjectedSegmentRole::Centerline;
    segment.sourcePartId = partId;
    return segment;
}

} // namespace

QPointF projectToView(const gp_Pnt& point, const DrawingView& view)
{
    const gp_Vec offset(view.frame.Location(), point);
    return QPointF(offset.Dot(gp_Vec(view.frame.XDirection())), -offset.Dot(gp_Vec(view.frame.YDirection())));
}

double CenterlineAxis::projectedRadius(const gp_Pnt& centroid, const DrawingView& view) const
{
    gp_Vec normal = gp_Vec(direction).Crossed(gp_Vec(1.0, 0.0, 0.0));
    if (normal.SquareMagnitude() < 1e-12)
        normal = gp_Vec(direction).Crossed(gp_Vec(0.0, 1.0, 0.0));
    normal.Normalize();
    const QPointF a = projectToView(centroid, view);
    const QPointF b = projectToView(centroid.Translated(normal * radius), view);
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QList<CenterlineAxis> collectCircleAxes(const PartIndex& part)
{
    QList<CenterlineAxis> axes;
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || !edge.closed || edge.circleRadius < 1e-6)
            continue;
        const gp_Dir direction = edge.circleAxis.Direction();
        auto group = std::find_if(axes.begin(), axes.end(), [&](const CenterlineAxis& axis) {
            return parallelEitherSense(axis.direction, direction, kOneDegree) && holdsCentre(axis, edge.circleCenter);
        });
        if (group != axes.end()) {
            group->centres.append(edge.circleCenter);
            group->radius = std::max(group->radius, edge.circleRadius);
            continue;
        }
        CenterlineAxis axis;
        axis.direction = direction;
        axis.origin = edge.circleCenter;
        axis.radius = edge.circleRadius;
        axis.centres.append(edge.circleCenter);
        axes.append(axis);
    }
    return axes;
}

void addAxisCenterline(QList<ProjectedSegment>& target, const CenterlineAxis& axis, const DrawingView& view,
    double projectedRadius, const QString& partId)
{
    const gp_Vec direction(axis.direction);
    QPointF d(direction.Dot(gp_Vec(view.frame.XDirection())), -direction.Dot(gp_Vec(view.frame.YDirection())));
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-9 || axis.centres.isEmpty())
        return;
    d /= length;

    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    QPointF smallestImage;
    QPointF largestImage;
    for (const gp_Pnt& centre : axis.centres) {
        const QPointF image = projectToView(centre, view);
        const double s = image.x() * d.x() + image.y() * d.y();
        if (s < smallest) {
            smallest = s;
            smallestImage = image;
        }
        if (s > largest) {
            largest = s;
            largestImage = image;
        }
    }
    if (largest - smallest < 1e-6) {
        const QPointF centre = projectToView(centroidOf(axis.centres), view);
        const double e = std::max(1.0, 1.5 * projectedRadius);
        target.append(centerline(centre - e * d, centre + e * d, partId));
        return;
    }
    const double e = std::max(0.15 * (largest - smallest), projectedRadius);
    target.append(centerline(smallestImage - e * d, largestImage + e * d, partId));
}

QList<ProjectedSegment> addCenterlines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings)
{
    QList<ProjectedSegment> segments;
    if (!settings.centerlines)
        return segments;
    for (const CenterlineAxis& axis : collectCircleAxes(part)) {
        const gp_Pnt centroid = centroidOf(axis.centres);
        const double r = axis.projectedRadius(centroid, view);
        const double a = std::abs(gp_Vec(axis.direction).Dot(gp_Vec(view.frame.Direction())));
        if (a >= kCos15 && r >= 1e-6) {
            const QPointF c = projectToView(centroid, view);
            const double h = 1.3 * r;
            segments.append(centerline(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()), part.id));
            segments.append(centerline(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h), part.id));
        } else if (a <= kSin15) {
            addAxisCenterline(segments, axis, view, r, part.id);
        }
    }
    return segments;
}

} // namespace velto
