/*
 * Draws centre marks for a part's round edges. addCenterlines has collectCircleAxes put arcs
 * together into full circles and group these by axis line; each group's angle to the line of sight
 * then decides between a cross, an axis line and nothing. Both collecting steps compare a newcomer
 * with the first member of its circle or group, so the result depends on edge order.
 */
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
constexpr double kFullTurn = 6.283185307179586;
// Arcs that fall short of a full turn by less than this (radians, a tenth of
// a degree) close their circle: their lengths carry the fit's error.
constexpr double kTurnTolerance = 0.0017453292519943296;

// How far apart two arcs' centres and radii may be and still lie on one
// circle: fitted arcs of a B-spline circle agree to the fit, not exactly.
double sameCircleTolerance(double radius)
{
    // The floor takes over below radius 0.1: radius 5 allows 0.005, radius 0.05 still allows
    // 0.0001.
    return std::max(1e-4, 1e-3 * radius);
}

bool holdsCentre(const CenterlineAxis& axis, const gp_Pnt& centre)
{
    // The value is squared, so this means within 1e-6. It has to come first, because gp_Dir throws
    // on a zero vector.
    if (axis.origin.SquareDistance(centre) < 1e-12)
        return true;
    // An angle seen from the origin, so the sideways room grows with distance: about 1.75 at 100
    // away.
    return parallelEitherSense(gp_Dir(gp_Vec(axis.origin, centre)), axis.direction, kOneDegree);
}

// Needs at least one point, or the division is by zero; collectCircleAxes starts each group with a
// centre.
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

// Drops the depth along the line of sight: a point 3 along the frame's X and 2 along its Y lands
// at (3, -2).
QPointF projectToView(const gp_Pnt& point, const DrawingView& view)
{
    const gp_Vec offset(view.frame.Location(), point);
    return QPointF(offset.Dot(gp_Vec(view.frame.XDirection())), -offset.Dot(gp_Vec(view.frame.YDirection())));
}

double CenterlineAxis::projectedRadius(const gp_Pnt& centroid, const DrawingView& view) const
{
    // Crossing with X gives zero for an axis along X, which Normalize would reject, so Y stands in
    // there. For an axis in the view plane the result runs from zero, when this normal points
    // along the line of sight, up to the full radius.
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
    // A file may store a hole's edge as one closed circle or split into arcs
    // (two halves, or B-spline pieces the part index fits as arcs): arcs of
    // one circle that together go all the way round count as that circle, at
    // the place of the first of them. A lone arc (a rounded corner) is no
    // circle.
    struct Circle {
        gp_Dir direction;
        gp_Pnt centre;
        double radius = 0.0;
        double turn = 0.0; // radians covered so far
    };
    QList<Circle> circles;
    for (const EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || edge.circleRadius < 1e-6)
            continue;
        const gp_Dir direction = edge.circleAxis.Direction();
        // An arc's angle is its length over its radius: a half circle of radius 5 is 15.708 long
        // and turns 3.1416, so two of them make a full turn.
        const double turn = edge.closed ? kFullTurn : edge.length / edge.circleRadius;
        if (!std::isfinite(turn) || turn <= 0.0)
            continue;
        // A closed edge starts a circle of its own, and a circle already complete takes no more
        // arcs, so a further arc starts a new entry.
        if (!edge.closed) {
            auto same = std::find_if(circles.begin(), circles.end(), [&](const Circle& circle) {
                // Cheapest first: a part may have thousands of lone arcs.
                return circle.turn < kFullTurn - kTurnTolerance
                    && std::abs(circle.radius - edge.circleRadius) <= sameCircleTolerance(circle.radius)
                    && circle.centre.Distance(edge.circleCenter) <= sameCircleTolerance(circle.radius)
                    && parallelEitherSense(circle.direction, direction, kOneDegree);
            });
            if (same != circles.end()) {
                same->turn += turn;
                continue;
            }
        }
        circles.append(Circle { direction, edge.circleCenter, edge.circleRadius, turn });
    }

    QList<CenterlineAxis> axes;
    for (const Circle& circle : circles) {
        if (circle.turn < kFullTurn - kTurnTolerance)
            continue;
        // The first axis that fits takes the circle and keeps its own direction and origin; only
        // the centres and the largest radius are updated.
        auto group = std::find_if(axes.begin(), axes.end(), [&](const CenterlineAxis& axis) {
            return parallelEitherSense(axis.direction, circle.direction, kOneDegree)
                && holdsCentre(axis, circle.centre);
        });
        if (group != axes.end()) {
            group->centres.append(circle.centre);
            group->radius = std::max(group->radius, circle.radius);
            continue;
        }
        CenterlineAxis axis;
        axis.direction = circle.direction;
        axis.origin = circle.centre;
        axis.radius = circle.radius;
        axis.centres.append(circle.centre);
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
    // An axis along the line of sight projects to a point and has no direction to draw.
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
    // All centres share one place along the line, as for a single circle, so the radius sets the
    // length: 4 gives 6 each way. The floor of 1 keeps a line when the projected radius is zero.
    if (largest - smallest < 1e-6) {
        const QPointF centre = projectToView(centroidOf(axis.centres), view);
        const double e = std::max(1.0, 1.5 * projectedRadius);
        target.append(centerline(centre - e * d, centre + e * d, partId));
        return;
    }
    // Centres 40 apart with projected radius 4 give max(6, 4) = 6 beyond each outer centre, 52 in
    // all.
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
        // The cosine of the angle to the line of sight, without sign because an axis may point
        // either way. Between the two limits nothing is drawn.
        const double a = std::abs(gp_Vec(axis.direction).Dot(gp_Vec(view.frame.Direction())));
        if (a >= kCos15 && r >= 1e-6) {
            const QPointF c = projectToView(centroid, view);
            // Radius 10 gives arms of 13, which pass the rim by 3.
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
