/*
 * Works out on which side of a view a dimension belongs, how far out its line lies and where its
 * extension lines leave the outline. A record and view are first condensed into a lane slot
 * holding side, span and outline feet; a lane number is turned into an offset from the gaps of
 * dimensions already placed, and applying the slot writes text position, flyout and end points
 * into the record. The placed entry is made from the slot afterwards, because it reads the text
 * position back. Geometry is handled in view coordinates (u, v) and converted to model points at
 * the end.
 */
#include "drawing/arrangement/DimensionSides.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"
#include "drawing/DrawingView.h"

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velto {

namespace {

// Compared with squared lengths, so it corresponds to a length of 1e-7.
constexpr double kNoDirectionSquared = 1e-14;

// The vector is in view coordinates, with X as u and Y as v, and not in model space.
gp_Vec outwardNormal(DimensionSide side)
{
    switch (side) {
    case DimensionSide::Top:
        return { 0.0, 1.0, 0.0 };
    case DimensionSide::Bottom:
        return { 0.0, -1.0, 0.0 };
    case DimensionSide::Right:
        return { 1.0, 0.0, 0.0 };
    case DimensionSide::Left:
        return { -1.0, 0.0, 0.0 };
    }
    return { 0.0, 1.0, 0.0 };
}

bool isHorizontalSide(DimensionSide side)
{
    return side == DimensionSide::Top || side == DimensionSide::Bottom;
}

// The direction, in (u, v), in which extension lines run out of the view
// toward `side`: the side's normal, or square to the record's direction and
// turned toward the side when the record has one in this view.
void extensionRay(const DrawingView& view, const DimensionRecord& record, DimensionSide side, double& ru, double& rv)
{
    // The normal is written first so that the early return below still leaves a usable unit ray.
    const gp_Vec normal = outwardNormal(side);
    ru = normal.X();
    rv = normal.Y();
    // A stored direction is used here even for radial kinds, for which measuredDirection returns a
    // zero vector.
    const gp_Vec d = record.placement.hasDirection ? gp_Vec(record.placement.direction) : measuredDirection(record);
    const double du = d.Dot(gp_Vec(view.frame.XDirection()));
    const double dv = d.Dot(gp_Vec(view.frame.YDirection()));
    const double length = std::hypot(du, dv);
    // A zero direction, or one that points straight along the viewing direction, has no length in
    // the view and keeps the normal. The negated test also sends NaN this way.
    if (!(length > 1e-9))
        return;
    double pu = -dv / length;
    double pv = du / length;
    // Of the two perpendiculars, the one facing the side is kept. Direction (0.8, 0.6) gives
    // (-0.6, 0.8); for the bottom side its product with (0, -1) is -0.8, so it is turned to (0.6,
    // -0.8).
    if (pu * normal.X() + pv * normal.Y() < 0.0) {
        pu = -pu;
        pv = -pv;
    }
    ru = pu;
    rv = pv;
}

// Inverse of viewU, viewV and viewDepth taken together; with the default depth the point lies in
// the plane of the view frame.
gp_Pnt viewPoint(const DrawingView& view, double u, double v, double depth = 0.0)
{
    return view.frame.Location().Translated(gp_Vec(view.frame.XDirection()) * u + gp_Vec(view.frame.YDirection()) * v
        + gp_Vec(view.frame.Direction()) * depth);
}

// Both coordinates must be near a bound, so a point in the middle of an edge does not qualify.
bool atBoundsCorner(const DrawingView& view, double u, double v, double tolerance)
{
    const bool atU = std::abs(u - view.uMin) <= tolerance || std::abs(u - view.uMax) <= tolerance;
    const bool atV = std::abs(v - view.vMin) <= tolerance || std::abs(v - view.vMax) <= tolerance;
    return atU && atV;
}

} // namespace

// Radial kinds yield no measured direction and no end points, so their slots have noDirection set
// and a span reduced to one point.
bool isRadialKind(DimensionKind kind)
{
    return kind == DimensionKind::Radius || kind == DimensionKind::Diameter || kind == DimensionKind::DiameterLeader;
}

// These names are what parseDimensionSide accepts and what manual placements store, so changing
// one would make stored sides unreadable. A value outside the enum reads as top.
QString dimensionSideName(DimensionSide side)
{
    switch (side) {
    case DimensionSide::Bottom:
        return QStringLiteral("bottom");
    case DimensionSide::Right:
        return QStringLiteral("right");
    case DimensionSide::Left:
        return QStringLiteral("left");
    case DimensionSide::Top:
        break;
    }
    return QStringLiteral("top");
}

// Case is ignored but blanks are not trimmed, so "Left" is accepted and " left" is not. On failure
// side keeps its value.
bool parseDimensionSide(const QString& text, DimensionSide& side)
{
    const QString lower = text.toLower();
    for (DimensionSide candidate :
        { DimensionSide::Top, DimensionSide::Bottom, DimensionSide::Right, DimensionSide::Left }) {
        if (lower == dimensionSideName(candidate)) {
            side = candidate;
            return true;
        }
    }
    return false;
}

DimensionSide oppositeDimensionSide(DimensionSide side)
{
    switch (side) {
    case DimensionSide::Top:
        return DimensionSide::Bottom;
    case DimensionSide::Bottom:
        return DimensionSide::Top;
    case DimensionSide::Right:
        return DimensionSide::Left;
    case DimensionSide::Left:
        return DimensionSide::Right;
    }
    return DimensionSide::Bottom;
}

// The result is not normalised: between two points it carries their distance, and a zero vector
// means that no direction is known. Chains of more than two points count from the first to the
// last.
gp_Vec measuredDirection(const DimensionRecord& record)
{
    if (isRadialKind(record.type))
        return {};
    if (record.placement.hasDirection)
        return gp_Vec(record.placement.direction);
    if (record.measurementPoints.size() >= 2)
        return gp_Vec(record.measurementPoints.front(), record.measurementPoints.back());
    if (record.references.size() >= 2 && record.references.front().hasPoint && record.references.back().hasPoint)
        return gp_Vec(record.references.front().point, record.references.back().point);
    return {};
}

bool hasNoMeasuredDirection(const DimensionRecord& record)
{
    // The comparison is negated so that a NaN magnitude also counts as having no direction.
    return !(measuredDirection(record).SquareMagnitude() >= kNoDirectionSquared);
}

// Tries sources from the most to the least specific: the plane location for radial kinds, then the
// midpoint of the outer measurement points, then that of the outer references. It always returns a
// point, so a record without geometry is anchored at the model origin.
gp_Pnt dimensionAnchorPoint(const DimensionRecord& record)
{
    if (isRadialKind(record.type) && record.placement.hasPlane)
        return record.placement.plane.Location();
    if (record.measurementPoints.size() >= 2)
        return gp_Pnt((record.measurementPoints.front().XYZ() + record.measurementPoints.back().XYZ()) * 0.5);
    if (record.references.size() >= 2 && record.references.front().hasPoint && record.references.back().hasPoint)
        return gp_Pnt((record.references.front().point.XYZ() + record.references.back().point.XYZ()) * 0.5);
    // With fewer than two usable ends, a single referenced point still locates the dimension
    // better than its plane does.
    for (const GeometryReference& reference : record.references) {
        if (reference.hasPoint)
            return reference.point;
    }
    if (record.placement.hasPlane)
        return record.placement.plane.Location();
    return gp_Pnt(0.0, 0.0, 0.0);
}

// Points are chosen in the same order as in measuredDirection, though a stored direction has no
// influence here. When it returns false, first and second are left as they were.
bool measuredEndPoints(const DimensionRecord& record, gp_Pnt& first, gp_Pnt& second)
{
    if (isRadialKind(record.type))
        return false;
    if (record.measurementPoints.size() >= 2) {
        first = record.measurementPoints.front();
        second = record.measurementPoints.back();
        return true;
    }
    if (record.references.size() >= 2 && record.references.front().hasPoint && record.references.back().hasPoint) {
        first = record.references.front().point;
        second = record.references.back().point;
        return true;
    }
    return false;
}

double halfTextWidthEstimate(const DimensionRecord& record, const DimensionStyle& style)
{
    // A precision below 1 is counted as two decimals.
    const int decimals = record.precision < 1 ? 2 : record.precision;
    const QString value = QString::number(record.modelValue, 'f', decimals);
    const double characters = double(style.prefix.size() + style.suffix.size() + value.size() + 1);
    // With line spacing 8, no prefix or suffix and a value printed as 25.40, there are 5 + 1
    // characters and the half width is 8 * 0.6 * 3 = 14.4.
    return style.lineSpacing * 0.6 * (characters * 0.5);
}

// Projects onto the frame's X axis, which drops the depth; points behind one another in the view
// share the same u and v.
double viewU(const DrawingView& view, const gp_Pnt& point)
{
    return gp_Vec(view.frame.Location(), point).Dot(gp_Vec(view.frame.XDirection()));
}

double viewV(const DrawingView& view, const gp_Pnt& point)
{
    return gp_Vec(view.frame.Location(), point).Dot(gp_Vec(view.frame.YDirection()));
}

// Needed to bring a point back to its own depth after it has been moved in (u, v).
double viewDepth(const DrawingView& view, const gp_Pnt& point)
{
    return gp_Vec(view.frame.Location(), point).Dot(gp_Vec(view.frame.Direction()));
}

// Runs parallel to the side's dimension lines. For (30, 55) the top side gives along 30 and across
// 55, the right side along 55 and across 30.
double alongCoordinate(DimensionSide side, double u, double v)
{
    return isHorizontalSide(side) ? u : v;
}

double acrossCoordinate(DimensionSide side, double u, double v)
{
    return isHorizontalSide(side) ? v : u;
}

// Recovers side, offset and span from where the text stands, so it reflects a slot only after
// applyDimensionLaneSlot has run on the record. On failure placement is left unchanged.
bool viewSidePlacement(const DimensionRecord& record, const DrawingView& view, ViewSidePlacement& placement)
{
    if (!record.placement.hasTextPosition || !view.hasBounds)
        return false;
    const double u = viewU(view, record.placement.textPosition);
    const double v = viewV(view, record.placement.textPosition);
    // The same side rule as placeDimensionAtViewPoint, and the two must agree for a dropped
    // dimension to read back on its side. The order of entries follows DimensionSide, as the index
    // is cast to it.
    const double distances[4] = { v - view.vMax, view.vMin - v, u - view.uMax, view.uMin - u };
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (distances[i] > distances[best])
            best = i;
    }
    ViewSidePlacement result;
    result.side = DimensionSide(best);
    // Text inside the view gets offset 0 at its nearest bound.
    result.offset = std::max(0.0, distances[best]);
    result.along = alongCoordinate(result.side, u, v);
    gp_Pnt first;
    gp_Pnt second;
    // end1 and end2 keep the order of the measured points, while the span is sorted.
    if (measuredEndPoints(record, first, second)) {
        result.end1 = alongCoordinate(result.side, viewU(view, first), viewV(view, first));
        result.end2 = alongCoordinate(result.side, viewU(view, second), viewV(view, second));
        result.spanMin = std::min(result.end1, result.end2);
        result.spanMax = std::max(result.end1, result.end2);
        result.pointOnly = false;
    } else {
        const gp_Pnt anchor = dimensionAnchorPoint(record);
        const double along = alongCoordinate(result.side, viewU(view, anchor), viewV(view, anchor));
        // Without two ends the span collapses to the anchor, and pointOnly keeps it out of the
        // crossing count.
        result.end1 = result.end2 = result.spanMin = result.spanMax = along;
        result.pointOnly = true;
    }
    placement = result;
    return true;
}

// Returns the ray parameter, which is a distance because extensionRay supplies a unit direction.
// The result is empty if no segment lies ahead of the point.
std::optional<double> farthestOutlineCrossing(const DrawingView& view, double u, double v, double ru, double rv)
{
    std::optional<double> farthest;
    for (const QLineF& segment : view.outline) {
        const double ua = segment.x1();
        const double va = segment.y1();
        const double eu = segment.x2() - ua;
        const double ev = segment.y2() - va;
        const double m = eu * rv - ev * ru;
        // Parallel and zero-length segments have no single crossing, and dividing by this value
        // would blow up.
        if (std::abs(m) < 1e-9)
            continue;
        // (u, v) + t (ru, rv) = (ua, va) + s (eu, ev)
        const double wu = ua - u;
        const double wv = va - v;
        // Example: from (2, 1) along (0, 1) to the segment (0, 5)-(10, 5), m is 10, wu is -2 and
        // wv is 4, so t = -40 / -10 = 4 and s = -2 / -10 = 0.2.
        const double t = (wu * ev - wv * eu) / -m;
        const double s = (wu * rv - wv * ru) / -m;
        // The slack on s keeps a ray through a shared corner from slipping between two segments. A
        // positive t is required so that a point lying on the outline does not meet its own
        // segment; the negated form also rejects NaN.
        if (s < -kSegmentParameterSlack || s > 1.0 + kSegmentParameterSlack || !(t > kCoincidentPointTolerance))
            continue;
        // The last crossing counts, not the first, since the extension line must clear the whole
        // outline, including any recesses on its way.
        if (!farthest || t > *farthest)
            farthest = t;
    }
    return farthest;
}

// The crossings found so far, by ray: a slot's record has two end points, a
// slot one side and one ray, so the list stays short.
struct ExtensionFootMemo {
    struct Entry {
        const DrawingView* view = nullptr;
        double u = 0.0;
        double v = 0.0;
        double ru = 0.0;
        double rv = 0.0;
        // Empty when the ray meets nothing; that answer is remembered too, so a miss is not
        // searched for again.
        std::optional<double> crossing;
    };
    std::vector<Entry> entries;

    std::optional<double> crossing(const DrawingView& view, double u, double v, double ru, double rv)
    {
        // Exact comparison is enough: the same point and ray compute the same numbers, and a near
        // match only costs another search. Views are told apart by address, so a view must stay in
        // place with its outline unchanged while the memo is in use.
        for (const Entry& entry : entries) {
            if (entry.view == &view && entry.u == u && entry.v == v && entry.ru == ru && entry.rv == rv)
                return entry.crossing;
        }
        const std::optional<double> found = farthestOutlineCrossing(view, u, v, ru, rv);
        entries.push_back({ &view, u, v, ru, rv, found });
        return found;
    }
};

// Adds up how far the extension lines from these points would run before leaving the outline
// toward side. A point with no crossing ahead adds nothing.
double outlinePathLength(
    const DrawingView& view, const DimensionRecord& record, DimensionSide side, const std::vector<gp_Pnt>& points)
{
    if (!view.hasOutline || points.empty())
        return 0.0;
    double ru = 0.0;
    double rv = 0.0;
    extensionRay(view, record, side, ru, rv);
    double total = 0.0;
    for (const gp_Pnt& point : points) {
        if (const std::optional<double> t
            = farthestOutlineCrossing(view, viewU(view, point), viewV(view, point), ru, rv))
            total += *t;
    }
    return total;
}

// The record is not changed here, but the slot keeps plain pointers to it and to the view, so both
// must outlive the slot.
bool makeDimensionLaneSlot(DimensionRecord& record, const DrawingView& view, const DimensionStyle& style,
    std::optional<DimensionSide> forcedSide, DimensionLaneSlot& slot)
{
    DimensionLaneSlot result;
    result.record = &record;
    result.view = &view;
    const gp_Pnt anchor = dimensionAnchorPoint(record);
    const double au = viewU(view, anchor);
    const double av = viewV(view, anchor);
    const gp_Vec d = measuredDirection(record);
    result.noDirection = !(d.SquareMagnitude() >= kNoDirectionSquared);
    result.progressive = record.groupType == DimensionGroupType::Progressive;
    // A floor of 1 keeps lanes apart when the style's line spacing is zero or negative.
    result.laneGap = std::max(1.0, style.lineSpacing);
    result.fixed = false;
    result.lane = 0;

    const double du = d.Dot(gp_Vec(view.frame.XDirection()));
    const double dv = d.Dot(gp_Vec(view.frame.YDirection()));
    // A direction that runs mostly along v, such as (3, 40), needs a vertical dimension line and
    // so the left or right side. Dimensions with no direction go there as well.
    const bool vertical = result.noDirection || std::abs(du) < std::abs(dv);
    const bool rightOfMiddle = au >= (view.uMin + view.uMax) / 2.0;
    gp_Pnt first;
    gp_Pnt second;
    const bool hasEnds = measuredEndPoints(record, first, second);
    // Without a forced side, the half of the view that holds the anchor decides; the exact middle
    // counts as right or top.
    if (forcedSide) {
        result.side = *forcedSide;
    } else if (vertical) {
        result.side = rightOfMiddle ? DimensionSide::Right : DimensionSide::Left;
    } else {
        result.side = av >= (view.vMin + view.vMax) / 2.0 ? DimensionSide::Top : DimensionSide::Bottom;
    }
    // Refines that first choice by comparing extension line lengths on the two sides. A forced
    // side is never overruled.
    if (!forcedSide && !result.noDirection && view.hasOutline) {
        const DimensionSide firstSide = vertical ? DimensionSide::Right : DimensionSide::Top;
        const DimensionSide secondSide = vertical ? DimensionSide::Left : DimensionSide::Bottom;
        // Two percent of the larger view dimension: about 4 for a view of 200 by 100.
        const double tolerance = std::max(view.uMax - view.uMin, view.vMax - view.vMin) * 0.02 + 1e-6;
        std::vector<gp_Pnt> points;
        if (hasEnds) {
            for (const gp_Pnt& end : { first, second }) {
                // Ends near a corner of the bounds take no part in the comparison. If no point is
                // left, the side chosen from the middle stands.
                if (!atBoundsCorner(view, viewU(view, end), viewV(view, end), tolerance))
                    points.push_back(end);
            }
        }
        if (record.hasCornerExtension)
            points.push_back(record.apex);
        if (!points.empty()) {
            const double toFirst = outlinePathLength(view, record, firstSide, points);
            const double toSecond = outlinePathLength(view, record, secondSide, points);
            // The side with the shorter path through the outline wins: 12 toward the first and 30
            // toward the second picks the first. Differences up to 0.001 keep the earlier choice,
            // so rounding cannot flip a symmetric view.
            if (toSecond > toFirst + 0.001)
                result.side = firstSide;
            else if (toFirst > toSecond + 0.001)
                result.side = secondSide;
        }
    }
    // Despite its name this is a (u, v) coordinate, the anchor's position across the side, and not
    // the distance given by viewDepth.
    result.anchorDepth = acrossCoordinate(result.side, au, av);
    if (hasEnds) {
        const double a = alongCoordinate(result.side, viewU(view, first), viewV(view, first));
        const double b = alongCoordinate(result.side, viewU(view, second), viewV(view, second));
        result.spanMin = std::min(a, b);
        result.spanMax = std::max(a, b);
    } else {
        result.spanMin = result.spanMax = alongCoordinate(result.side, au, av);
    }
    // The span covers the measured ends and the extent covers what the dimension occupies along
    // its lane. They differ only without a direction: a span at 50 with half width 14.4 gives an
    // extent from 35.6 to 64.4.
    result.extentMin = result.spanMin;
    result.extentMax = result.spanMax;
    if (result.noDirection) {
        const double middle = (result.spanMin + result.spanMax) / 2.0;
        const double half = halfTextWidthEstimate(record, style);
        result.extentMin = std::min(middle - half, result.spanMin);
        result.extentMax = std::max(middle + half, result.spanMax);
    }
    // Must be set before the feet are computed, because extensionFootOnOutline looks for it in the
    // slot. Copies of the slot share the one memo.
    result.feet = std::make_shared<ExtensionFootMemo>();
    if (hasEnds) {
        result.outlineFoot1 = extensionFootOnOutline(result, first);
        result.outlineFoot2 = extensionFootOnOutline(result, second);
        // Remembers the side these feet belong to, so that applyDimensionLaneSlot can tell whether
        // slot.side has been changed since.
        result.outlineFeetSide = result.side;
        result.hasOutlineFeet = true;
    }
    slot = result;
    return true;
}

// Rounds to the nearest lane: with a first offset of 10 and spacing 8, an offset of 27 gives 17 /
// 8 = 2.125, lane 2.
int laneIndexForOffset(double offset, const DimensionStyle& style)
{
    // Guards the division, and catches negative and NaN spacing along with zero.
    if (!(style.lineSpacing > 1e-9))
        return 0;
    const double lane = std::round((offset - style.firstLineOffset) / style.lineSpacing);
    // Offsets come from commands and project files: NaN and anything below the
    // first lane is lane 0, anything huge the last lane we ever count to.
    if (!(lane > 0.0))
        return 0;
    // The limit is applied while the value is still a double, because converting one too large for
    // int is undefined.
    if (lane >= double(kMaxDimensionLane))
        return kMaxDimensionLane;
    return int(lane);
}

// Sums the gaps from the first lane outward. With first offset 10, spacing 8, a placed gap of 12
// on lane 1 and a slot gap of 8, lane 1 lies at 22 and lane 2 at 34, since lane 1 widens the gap
// on both of its sides.
double laneOffset(
    int lane, const std::vector<PlacedDimension>& placed, const DimensionLaneSlot& slot, const DimensionStyle& style)
{
    double offset = std::max(0.0, style.firstLineOffset);
    if (lane < 1)
        return offset;
    // The widest gap placed on each lane up to this one, gathered in one pass
    // so that the walk below stays linear in lanes plus placed dimensions.
    // Taking maxima in another order gives the same numbers (std::max keeps
    // its first argument against NaN either way).
    std::vector<double> widest(std::size_t(lane) + 1, -std::numeric_limits<double>::infinity());
    for (const PlacedDimension& other : placed) {
        // Only dimensions on the slot's side matter; the range test also keeps the index inside
        // the vector.
        if (other.side == slot.side && other.lane >= 0 && other.lane <= lane)
            widest[std::size_t(other.lane)] = std::max(widest[std::size_t(other.lane)], other.laneGap);
    }
    for (int i = 1; i <= lane; ++i) {
        double gap = std::max(1.0, style.lineSpacing);
        gap = std::max(gap, widest[std::size_t(i - 1)]);
        gap = std::max(gap, widest[std::size_t(i)]);
        // The slot is not among the placed dimensions, so its own gap is added on both sides of
        // the lane it stands on.
        if (slot.lane == i - 1 || slot.lane == i)
            gap = std::max(gap, slot.laneGap);
        offset += gap;
    }
    return offset;
}

// Entry i equals what laneOffset returns for lane i with slot.lane set to i, so trying many lanes
// takes one pass rather than one call each.
std::vector<double> laneOffsetsUpTo(int lastLane, const std::vector<PlacedDimension>& placed,
    const DimensionLaneSlot& slot, const DimensionStyle& style)
{
    if (lastLane < 0)
        return {};
    std::vector<double> offsets(std::size_t(lastLane) + 1);
    const double first = std::max(0.0, style.firstLineOffset);
    offsets[0] = first;
    std::vector<double> widest(std::size_t(lastLane) + 1, -std::numeric_limits<double>::infinity());
    for (const PlacedDimension& other : placed) {
        if (other.side == slot.side && other.lane >= 0 && other.lane <= lastLane)
            widest[std::size_t(other.lane)] = std::max(widest[std::size_t(other.lane)], other.laneGap);
    }
    // laneOffset adds the gaps below a lane one by one; only the last of
    // them sees the slot's own gap, as the slot stands on that lane.
    double below = first;
    for (int lane = 1; lane <= lastLane; ++lane) {
        double gap = std::max(1.0, style.lineSpacing);
        gap = std::max(gap, widest[std::size_t(lane - 1)]);
        gap = std::max(gap, widest[std::size_t(lane)]);
        // The slot's gap enters this entry but not the running sum, as the slot would leave the
        // lower lanes once it moves on. With first offset 10, spacing 8, slot gap 12 and nothing
        // placed, the entries are 10, 22, 30.
        offsets[std::size_t(lane)] = below + std::max(gap, slot.laneGap);
        below += gap;
    }
    return offsets;
}

// For a distance between two edges, picks from each edge the end that lies farther toward side.
// The ends come in reference order, and both outputs stay untouched on failure.
bool edgePairEndsTowardSide(
    const DimensionRecord& record, const DrawingView& view, DimensionSide side, gp_Pnt& first, gp_Pnt& second)
{
    if (!isEdgePairDistance(record))
        return false;
    gp_Vec toward;
    switch (side) {
    case DimensionSide::Top:
        toward = gp_Vec(view.frame.YDirection());
        break;
    case DimensionSide::Bottom:
        toward = -gp_Vec(view.frame.YDirection());
        break;
    case DimensionSide::Right:
        toward = gp_Vec(view.frame.XDirection());
        break;
    case DimensionSide::Left:
        toward = -gp_Vec(view.frame.XDirection());
        break;
    }
    gp_Pnt ends[2];
    // Open CASCADE reports bad geometry by throwing Standard_Failure; here that only means no ends
    // were found.
    try {
        for (std::size_t i = 0; i < 2; ++i) {
            const TopoDS_Edge edge = referenceEdge(record, i);
            double f = 0.0;
            double l = 0.0;
            // Curve also fills f and l with the edge's parameter range, and returns a null handle
            // for an edge without a 3D curve.
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, f, l);
            if (curve.IsNull())
                return false;
            const gp_Pnt a = curve->Value(f);
            const gp_Pnt b = curve->Value(l);
            // Only the difference of the two products matters, so measuring from the model origin
            // is fine. Ends at equal height, as on an edge parallel to the side, give the start of
            // the curve.
            ends[i] = gp_Vec(b.XYZ()).Dot(toward) > gp_Vec(a.XYZ()).Dot(toward) ? b : a;
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    first = ends[0];
    second = ends[1];
    return true;
}

// Moves a measured point along its extension ray to where it leaves the view. The depth is carried
// through, so the foot stays level with the measured point.
gp_Pnt extensionFootOnOutline(const DimensionLaneSlot& slot, const gp_Pnt& point)
{
    const DrawingView& view = *slot.view;
    double b = viewU(view, point);
    double c = viewV(view, point);
    const double a = viewDepth(view, point);
    if (view.hasOutline) {
        double ru = 0.0;
        double rv = 0.0;
        extensionRay(view, *slot.record, slot.side, ru, rv);
        // Every point of the outline, tried on every lane, was most of what
        // an arrangement of a large model's dimensions cost.
        const std::optional<double> t
            = slot.feet ? slot.feet->crossing(view, b, c, ru, rv) : farthestOutlineCrossing(view, b, c, ru, rv);
        // With no crossing ahead the foot is the measured point itself.
        if (t) {
            b += *t * ru;
            c += *t * rv;
        }
    } else {
        // Without an outline the point goes straight to the bound, and a slanted direction is not
        // taken into account.
        switch (slot.side) {
        case DimensionSide::Top:
            c = view.vMax;
            break;
        case DimensionSide::Bottom:
            c = view.vMin;
            break;
        case DimensionSide::Right:
            b = view.uMax;
            break;
        case DimensionSide::Left:
            b = view.uMin;
            break;
        }
    }
    return viewPoint(view, b, c, a);
}

// Writes text position, flyout and side end points into the slot's record. The offset is counted
// from the view bound, the shift from the span centre.
void applyDimensionLaneSlot(const DimensionLaneSlot& slot, double offset, double shift)
{
    if (!slot.record || !slot.view)
        return;
    DimensionRecord& record = *slot.record;
    const DrawingView& view = *slot.view;
    double along = (slot.spanMin + slot.spanMax) / 2.0 + shift;
    double laneCoordinate = 0.0;
    // Along limits start as those of top and bottom; the left and right cases replace them with
    // the v bounds.
    double alongMin = view.uMin;
    double alongMax = view.uMax;
    bool known = true;
    switch (slot.side) {
    case DimensionSide::Top:
        laneCoordinate = view.vMax + offset;
        break;
    case DimensionSide::Bottom:
        laneCoordinate = view.vMin - offset;
        break;
    case DimensionSide::Right:
        laneCoordinate = view.uMax + offset;
        alongMin = view.vMin;
        alongMax = view.vMax;
        break;
    case DimensionSide::Left:
        laneCoordinate = view.uMin - offset;
        alongMin = view.vMin;
        alongMax = view.vMax;
        break;
    default:
        known = false;
        break;
    }
    if (known && slot.noDirection) {
        // The stagger never exceeds the distance between lane and anchor, so an offset that places
        // the line at the anchor's own level adds none.
        const double stagger
            = std::min(std::max(1.0, record.style.firstLineOffset), std::abs(laneCoordinate - slot.anchorDepth));
        along += stagger;
        // Past the far bound the text flips to the other side of its starting point: start 95,
        // stagger 10 and limit 100 give 105, then 85. The next test flips it back if that falls
        // below the near bound.
        if (along > alongMax)
            along -= 2.0 * stagger;
        if (along < alongMin)
            along += 2.0 * stagger;
    }
    double u = 0.0;
    double v = 0.0;
    if (known) {
        u = isHorizontalSide(slot.side) ? along : laneCoordinate;
        v = isHorizontalSide(slot.side) ? laneCoordinate : along;
    }
    gp_Pnt p = viewPoint(view, u, v);
    if (record.placement.hasPlane) {
        const gp_Vec n(record.placement.plane.Axis().Direction());
        const gp_Vec viewDirection(view.frame.Direction());
        const double nn = viewDirection.Dot(n);
        // Slides the point along the viewing direction onto the dimension's plane, which leaves
        // its u and v unchanged. A plane seen edge-on is skipped, since the division would throw
        // the point far away.
        if (std::abs(nn) > 1e-6) {
            const double t = -gp_Vec(record.placement.plane.Location(), p).Dot(n) / nn;
            p.Translate(viewDirection * t);
        }
    }
    record.placement.textPosition = p;
    record.placement.hasTextPosition = true;

    // Unsigned fallback, kept when there is no direction or no plane to measure in.
    double flyout = std::abs(laneCoordinate - slot.anchorDepth);
    if (!slot.noDirection && record.placement.hasPlane) {
        gp_Vec d = measuredDirection(record);
        if (d.SquareMagnitude() > kNoDirectionSquared) {
            d.Normalize();
            const gp_Vec w = d.Crossed(gp_Vec(record.placement.plane.Axis().Direction()));
            // Signed distance from anchor to text along direction x plane axis. With direction (1,
            // 0, 0), axis (0, 0, 1) and the text 15 above the anchor in Y, w is (0, -1, 0) and the
            // flyout is -15. Dividing by the length matters when the direction is not square to
            // the axis.
            if (w.SquareMagnitude() > kNoDirectionSquared)
                flyout = gp_Vec(dimensionAnchorPoint(record), p).Dot(w) / w.Magnitude();
        }
    }
    record.placement.flyout = flyout;
    record.placement.hasFlyout = true;

    // Cleared first, so that end points from an earlier placement do not survive on a record that
    // now yields none.
    record.placement.hasSideEndPoints = false;
    gp_Pnt first;
    gp_Pnt second;
    // Edge pairs are tried first because their best ends depend on the side; other records use the
    // measured points moved to the outline.
    if (record.type == DimensionKind::PointDistance && edgePairEndsTowardSide(record, view, slot.side, first, second)) {
        record.placement.sideStartPoint = first;
        record.placement.sideEndPoint = second;
        record.placement.hasSideEndPoints = true;
    } else if (measuredEndPoints(record, first, second)) {
        // The feet stored in the slot are valid only for the side they were computed for; after a
        // change of side they are worked out again.
        const bool kept = slot.hasOutlineFeet && slot.outlineFeetSide == slot.side;
        record.placement.sideStartPoint = kept ? slot.outlineFoot1 : extensionFootOnOutline(slot, first);
        record.placement.sideEndPoint = kept ? slot.outlineFoot2 : extensionFootOnOutline(slot, second);
        record.placement.hasSideEndPoints = true;
    }
}

// Call this after the slot has been applied: the side placement is read from the record's text
// position, and without one the list stays empty. The lane and laneGap stored here are what
// laneOffset later uses to space its neighbours.
PlacedDimension makePlacedDimension(const DrawingDimensionGeometry& geometry, const DimensionLaneSlot& slot, int lane)
{
    PlacedDimension placed;
    placed.geometry = geometry;
    placed.lane = lane;
    placed.side = slot.side;
    placed.extentMin = slot.extentMin;
    placed.extentMax = slot.extentMax;
    placed.laneGap = slot.laneGap;
    placed.laneBased = !slot.noDirection;
    ViewSidePlacement side;
    if (slot.record && slot.view && viewSidePlacement(*slot.record, *slot.view, side))
        placed.sidePlacements.push_back(side);
    return placed;
}

// Treats several slots as one entry on a single lane, with the union of their extents and the
// widest of their gaps.
PlacedDimension makePlacedGroup(
    const DrawingDimensionGeometry& geometry, const std::vector<const DimensionLaneSlot*>& members, int lane)
{
    PlacedDimension placed;
    placed.geometry = geometry;
    placed.lane = lane;
    if (members.empty())
        return placed;
    if (members.front()) {
        placed.side = members.front()->side;
        placed.extentMin = members.front()->extentMin;
        placed.extentMax = members.front()->extentMax;
        placed.laneGap = members.front()->laneGap;
    }
    placed.laneBased = true;
    for (const DimensionLaneSlot* member : members) {
        // A null member, or one on another side than the first, means the group has no common
        // lane. The loop stops there, so later members add neither extents nor side placements.
        if (!member || member->side != placed.side) {
            placed.laneBased = false;
            break;
        }
        placed.extentMin = std::min(placed.extentMin, member->extentMin);
        placed.extentMax = std::max(placed.extentMax, member->extentMax);
        placed.laneGap = std::max(placed.laneGap, member->laneGap);
        ViewSidePlacement side;
        if (member->record && member->view && viewSidePlacement(*member->record, *member->view, side))
            placed.sidePlacements.push_back(side);
    }
    return placed;
}

} // namespace velto
