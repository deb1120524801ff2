/*
 * Measures a finished dimension layout and records what is wrong with it, without moving anything.
 * auditDimensionLayout goes view by view: it builds one text box per dimension, compares the boxes
 * in pairs, then tests each dimension against the sheet, its own lines and the part, and last the
 * leaders, the lane order and the crowding. Lines through texts are counted once after that loop,
 * because there the lines of all views count together. The results go into the caller's
 * DimensionSolverStats, which is added to and not reset, so a second run on the same object would
 * count everything twice.
 */
#include "drawing/layout/DimensionLayoutAudit.h"

#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/LayoutChecks.h"
#include "drawing/layout/LeaderSharing.h"
#include "drawing/layout/ProgressiveLabels.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/ViewInk.h"
#include "drawing/sheet/SheetLayout.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velto {
namespace {

// Gives an empty rectangle when the view has no placement on the sheet. The audit relies on that:
// an empty rectangle switches off the fly-out, order and crowding checks for the view.
QRectF viewRectOf(const SheetLayout& layout, const QString& viewId)
{
    const DrawingViewPlacement* placement = layout.findPlacement(viewId);
    return placement == nullptr ? QRectF() : placement->sheetBoundsMm.normalized();
}

// Only appends the record; the matching counter is raised by the caller, so the two belong side by
// side. A null b leaves the second id empty, which is how findings about a single dimension, or
// about a line of a view, are stored.
void addFinding(DimensionSolverStats& stats, const char* kind, const ProjectedDimension& a, const ProjectedDimension* b,
    const QString& view)
{
    stats.collisions.append(
        { QString::fromLatin1(kind), a.sourceDimensionId, b == nullptr ? QString() : b->sourceDimensionId, view });
}

// Linear dimensions of the view as the chain and containment checks read them.
LayoutOrderCheck orderCheckOf(const QList<ProjectedDimension>& dimensions, const DimensionViewGroup& group,
    const QRectF& viewRect, DimensionSolverStats& stats)
{
    LayoutOrderCheck check;
    check.dimensions = &dimensions;
    check.viewId = group.viewId;
    // The check keeps pointers to the dimensions and the stats, so it must not outlive the
    // arguments of this call.
    check.stats = &stats;
    const QPointF centre = viewRect.center();
    for (const int index : group.indices) {
        const ProjectedDimension& d = dimensions[index];
        if (d.lineWork.kind != LineWorkKind::Linear || d.witnessPoints.size() < 2) {
            continue;
        }
        const QPointF direction = normalizedOrZero(d.lineWork.lineEnd - d.lineWork.lineStart);
        if (isZeroVector(direction)) {
            continue;
        }
        // A line at exactly 45 degrees counts as horizontal. sideOf in the solver breaks the tie
        // the same way, so both assign a dimension to the same kind of side.
        const bool horizontal = std::abs(direction.x()) >= std::abs(direction.y());
        const QPointF& anchor = d.lineWork.textAnchor;
        const int sign = (horizontal ? anchor.y() >= centre.y() : anchor.x() >= centre.x()) ? 1 : -1;
        const double across = horizontal ? d.lineWork.lineStart.y() : d.lineWork.lineStart.x();
        const double a = horizontal ? d.witnessPoints[0].x() : d.witnessPoints[0].y();
        const double b = horizontal ? d.witnessPoints[1].x() : d.witnessPoints[1].y();
        LayoutOrderEntry entry;
        entry.dimensionIndex = index;
        entry.horizontal = horizontal;
        entry.outwardSign = sign;
        entry.across = across;
        // Multiplying by the sign makes a larger number mean farther out on either side. Left of
        // the view, lines at x = 20 and x = 10 become -20 and -10, so the one at 10 is rightly the
        // outer one.
        entry.signedAcross = sign * across;
        entry.interval.lo = std::min(a, b);
        entry.interval.hi = std::max(a, b);
        // The second pair of bounds is the bare witness span here. The solver's laneInterval
        // widens it by the text, so the two fill the same type differently.
        entry.interval.lo2 = entry.interval.lo;
        entry.interval.hi2 = entry.interval.hi;
        // 0.99 is the cosine of about 8 degrees: a dimension line tilted more than that from its
        // axis is marked as not valid, since its span along the axis would no longer describe it.
        entry.interval.valid = horizontal ? std::abs(direction.x()) > 0.99 : std::abs(direction.y()) > 0.99;
        entry.exempt = d.placementPinned;
        check.entries.push_back(entry);
    }
    return check;
}

// The distance is zero inside the rectangle or on its edge. For a rectangle from (0, 0) to (10,
// 10) and the point (13, 14), dx is 3 and dy is 4, which gives 5. The rectangle must be
// normalized, or left and right would change places.
double pointRectDistance(const QPointF& p, const QRectF& r)
{
    const double dx = std::max({ r.left() - p.x(), 0.0, p.x() - r.right() });
    const double dy = std::max({ r.top() - p.y(), 0.0, p.y() - r.bottom() });
    return std::hypot(dx, dy);
}

double segmentRectGap(const QPointF& a, const QPointF& b, const QRectF& r)
{
    if (segmentTouchesRect(a, b, r)) {
        return 0.0;
    }
    // Apart, so the nearest pair has an end of the segment or a corner of
    // the rectangle in it.
    double gap = std::min(pointRectDistance(a, r), pointRectDistance(b, r));
    // The corners matter when the segment passes the rectangle diagonally. From (0, 24) to (24, 0)
    // past a rectangle from (0, 0) to (10, 10), both ends are 14 away, but the corner (10, 10) is
    // only about 2.83 from the line.
    for (const QPointF& corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() }) {
        gap = std::min(gap, distanceToSegment(corner, a, b));
    }
    return gap;
}

// Each pair of callouts of the view whose leaders share a line, or where
// one's leader runs through the other's text, once.
void countSharedLeaders(const QList<ProjectedDimension>& dimensions, const DimensionViewGroup& group,
    const QList<QRectF>& boxes, DimensionSolverStats& stats)
{
    // Holds positions within group.indices, not dimension indices, because boxes runs parallel to
    // group.indices. The segments list in turn runs parallel to this one.
    QList<qsizetype> leaders;
    QList<QList<SheetSegment>> segments;
    for (qsizetype l = 0; l < group.indices.size(); ++l) {
        const ProjectedDimension& d = dimensions[group.indices[l]];
        if (d.lineWork.kind == LineWorkKind::Leader) {
            leaders.append(l);
            segments.append(lineWorkSegments(d.lineWork));
        }
    }
    for (qsizetype i = 0; i < leaders.size(); ++i) {
        for (qsizetype j = i + 1; j < leaders.size(); ++j) {
            if (leadersShareALine(segments[i], boxes[leaders[i]], segments[j], boxes[leaders[j]])) {
                stats.sharedLeaders += 1;
                addFinding(stats, "sharedLeader", dimensions[group.indices[leaders[i]]],
                    &dimensions[group.indices[leaders[j]]], group.viewId);
            }
        }
    }
}

// Every line that cuts a value where the sheet draws it, leaving out the
// value's own dimension line, extension lines, leader and landing: another
// dimension's lines, of its view or of another (the room between two views
// is shared, and a value there reads as easily as the other view's), each
// dimension once; and the lines of the views themselves, visible, hidden
// and centre lines, and the arrows of folded views, once for all. Named for the value's view. A line that
// only passes near the characters cuts nothing.
void countLinesThroughTexts(const QList<ProjectedDimension>& dimensions, const QList<DimensionViewGroup>& groups,
    const SheetLayout& layout, const QHash<QString, ViewInk>& inks, double textHeight, DimensionSolverStats& stats)
{
    // The arrows that show where a folded view looks from stand between the
    // views, among the values, as lines of the sheet.
    QList<SheetSegment> arrows;
    // A view without a fold parent, or whose parent is not placed on this sheet, adds no arrow.
    for (const DrawingViewPlacement& placement : layout.views) {
        const DrawingViewPlacement* parent
            = placement.foldParentId.isEmpty() ? nullptr : layout.findPlacement(placement.foldParentId);
        QPointF tail;
        QPointF tip;
        if (parent != nullptr && viewDirectionArrow(*parent, placement, tail, tip)) {
            arrows.append({ tail, tip, SheetSegmentKind::ModelLine });
        }
    }
    struct Drawn {
        int index = -1;
        qsizetype group = 0;
        DrawnText text;
        QList<SheetSegment> lines;
        QRectF reach; // of the line work, for a quick miss
    };
    // Texts and lines of all views are prepared once, since each text is compared with the lines
    // of every other dimension below. The group number is kept so that a finding can be named for
    // the value's view.
    std::vector<Drawn> drawn;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const int index : groups[g].indices) {
            Drawn d { index, g, DrawnText(dimensions[index], textHeight), lineWorkSegments(dimensions[index].lineWork),
                QRectF() };
            // A dimension without lines keeps an empty reach. It is skipped as a cutting line
            // further down, but its text is still tested.
            if (!d.lines.isEmpty()) {
                d.reach = pointsBounds(lineWorkPoints(dimensions[index].lineWork), d.lines.front().start);
            }
            drawn.push_back(std::move(d));
        }
    }
    for (const Drawn& text : drawn) {
        const ProjectedDimension& value = dimensions[text.index];
        // The half millimetre only widens the quick rejection; whether a line really cuts the
        // value is decided by meets on the drawn text.
        const QRectF near = text.text.bounds().adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const Drawn& other : drawn) {
            if (other.index == text.index || other.lines.isEmpty() || !near.intersects(other.reach)
                || sharesProgressiveValue(value, dimensions[other.index])) {
                continue;
            }
            const bool cut = std::any_of(other.lines.begin(), other.lines.end(),
                [&text](const SheetSegment& s) { return text.text.meets(s.start, s.end); });
            if (cut) {
                stats.lineTextCollisions += 1;
                addFinding(stats, "lineText", value, &dimensions[other.index], groups[text.group].viewId);
            }
        }
        // The inks of all views are searched, not just that of the value's own view, because a
        // text can stand over a neighbouring view.
        const bool onViewLine = std::any_of(inks.begin(), inks.end(), [&text](const ViewInk& ink) {
            const QList<SheetSegment>& lines = ink.drawn.segments();
            for (const int i : ink.drawn.near(text.text.bounds())) {
                if (text.text.meets(lines[i].start, lines[i].end)) {
                    return true;
                }
            }
            return false;
        });
        const bool onArrow = std::any_of(arrows.begin(), arrows.end(),
            [&text](const SheetSegment& arrow) { return text.text.meets(arrow.start, arrow.end); });
        // Adds at most one however many view lines and arrows cross the value. A value cut by two
        // other dimensions and by three view lines therefore counts three times: once for each
        // dimension and once for the views.
        if (onViewLine || onArrow) {
            stats.lineTextCollisions += 1;
            addFinding(stats, "lineText", value, nullptr, groups[text.group].viewId);
        }
    }
}

} // namespace

double textGapToOwnLines(const ProjectedDimension& dimension, const QRectF& textBox)
{
    const DimensionLineWork& work = dimension.lineWork;
    const QRectF box = textBox.normalized();
    // Stays infinite when no line is found, which the audit then reads as farther than the text
    // height.
    double gap = std::numeric_limits<double>::infinity();
    if (work.kind == LineWorkKind::Progressive) {
        // The baseline and the origin's extension belong to the whole group;
        // a member's own line is its tick, from the feature out to the text.
        const QPointF originMark = work.circles.isEmpty() ? QPointF() : work.circles.front().center;
        for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2) {
            // The origin's extension is recognised by its end on the first circle's centre. If it
            // were counted, a text near the shared origin line would pass as close to its own
            // tick.
            if (!work.circles.isEmpty() && work.extensionLines[i + 1] == originMark) {
                continue;
            }
            gap = std::min(gap, segmentRectGap(work.extensionLines[i], work.extensionLines[i + 1], box));
        }
        return gap;
    }
    for (const SheetSegment& segment : lineWorkSegments(work)) {
        gap = std::min(gap, segmentRectGap(segment.start, segment.end, box));
    }
    return gap;
}

double progressiveLeaderShift(const ProjectedDimension& dimension)
{
    const DimensionLineWork& work = dimension.lineWork;
    if (work.kind != LineWorkKind::Progressive || work.arrows.isEmpty()) {
        return 0.0;
    }
    // The tick is the line through the arrow's tip, on the baseline.
    const QPointF tip = work.arrows.front().tip;
    for (qsizetype i = 0; i + 1 < work.extensionLines.size(); i += 2) {
        const QPointF a = work.extensionLines[i];
        const QPointF b = work.extensionLines[i + 1];
        const QPointF u = normalizedOrZero(b - a);
        // Skips extension lines without length and those that miss the arrow tip by more than a
        // millionth of a millimetre. The first one through the tip is taken as the tick.
        if (isZeroVector(u) || distanceToSegment(tip, a, b) > 1e-6) {
            continue;
        }
        const QPointF v = work.textAnchor - tip;
        // The cross product with a unit vector is the distance square to the tick; the distance
        // along it drops out. With u = (0, 1) and v = (3, 7) the result is 3, however far out the
        // text stands.
        return std::abs(u.x() * v.y() - u.y() * v.x());
    }
    return 0.0;
}

QList<DimensionViewGroup> groupProjectedDimensionsByView(const QList<ProjectedDimension>& dimensions)
{
    QList<DimensionViewGroup> groups;
    // Stores positions and not pointers, because appending to groups can move its elements.
    QHash<QString, qsizetype> groupOfView;
    for (int i = 0; i < dimensions.size(); ++i) {
        if (!dimensions[i].isProjected()) {
            continue;
        }
        const QString& view = dimensions[i].viewId;
        auto found = groupOfView.constFind(view);
        if (found == groupOfView.constEnd()) {
            groupOfView.insert(view, groups.size());
            groups.append({ view, { i } });
        } else {
            groups[*found].indices.append(i);
        }
    }
    return groups;
}

bool textBoxInsidePart(const QRectF& textBox, const ViewInk* ink, const QRectF& viewRect)
{
    const QRectF r = textBox.normalized();
    if (ink == nullptr || !ink->hasBounds) {
        return r.intersects(viewRect.normalized());
    }
    // The centre alone decides here, so a text in an empty corner of the bounds, for example in
    // the notch of an L-shaped part, counts as inside even when no line touches it.
    if (ink->bounds.contains(r.center())) {
        return true;
    }
    return std::any_of(ink->segments.begin(), ink->segments.end(),
        [&r](const SheetSegment& s) { return segmentTouchesRect(s.start, s.end, r); });
}

void auditDimensionLayout(const QList<ProjectedDimension>& dimensions, const QList<DimensionViewGroup>& groups,
    const SheetLayout& layout, const QHash<QString, ViewInk>& inks, double textHeight, DimensionSolverStats& stats)
{
    // The same fallback of 3.5 mm as in DimensionSolverContext, so that a direct call without a
    // usable text height measures by the size the solver would use.
    const double h = textHeight > 0.0 ? textHeight : 3.5;
    const QRectF inner = layout.sheetRects.innerRect.normalized();
    for (const DimensionViewGroup& group : groups) {
        const QRectF viewRect = viewRectOf(layout, group.viewId);
        const auto inkFound = inks.constFind(group.viewId);
        const ViewInk* ink = inkFound == inks.constEnd() ? nullptr : &*inkFound;
        const QList<int>& list = group.indices;
        const qsizetype n = list.size();
        // Runs parallel to list: boxes[l] belongs to dimensions[list[l]]. The checks below and
        // countSharedLeaders depend on this order.
        QList<QRectF> boxes;
        for (const int index : list) {
            boxes.append(projectedTextBox(dimensions[index], h));
        }

        for (qsizetype i = 0; i < n; ++i) {
            for (qsizetype j = i + 1; j < n; ++j) {
                if (textBoxesOverlap(boxes[i], boxes[j])
                    && !sharesProgressiveValue(dimensions[list[i]], dimensions[list[j]])) {
                    stats.textOverlapsRemaining += 1;
                    addFinding(stats, "textOverlap", dimensions[list[i]], &dimensions[list[j]], group.viewId);
                }
            }
        }

        for (qsizetype l = 0; l < n; ++l) {
            const ProjectedDimension& d = dimensions[list[l]];
            // The text box is joined to the sheet bounds, so a dimension is off the sheet when
            // either its lines or its text leave the inner rectangle.
            if (!containsRect(inner, d.sheetBounds.normalized().united(boxes[l]))) {
                stats.offSheetRemaining += 1;
                addFinding(stats, "offSheet", d, nullptr, group.viewId);
            }
            // The limit grows with the view's shorter side but is at least 25 mm. A view of 40 x
            // 20 gives 18 and so uses 25; one of 100 x 60 allows 54. This raises a counter only
            // and names no dimension.
            if (!viewRect.isEmpty()
                && rectGap(boxes[l], viewRect) > std::max(0.9 * std::min(viewRect.height(), viewRect.width()), 25.0)) {
                stats.excessiveFlyouts += 1;
            }
            if (d.lineWork.kind != LineWorkKind::None
                && (textGapToOwnLines(d, boxes[l]) > h || progressiveLeaderShift(d) > progressiveLeaderLimit(h))) {
                stats.textsAwayFromLines += 1;
                addFinding(stats, "textAwayFromLine", d, nullptr, group.viewId);
            }
            // The tests from here to the end of the loop read a straight dimension line and apply
            // to linear dimensions alone.
            if (d.lineWork.kind != LineWorkKind::Linear) {
                continue;
            }
            if (textBoxInsidePart(boxes[l], ink, viewRect)) {
                stats.linearTextInsidePart += 1;
                addFinding(stats, "linearTextInsidePart", d, nullptr, group.viewId);
            }
            // Without ink there are no part lines to cross, and the view rectangle is not used in
            // their place as it is for texts.
            if (ink != nullptr && ink->hasBounds) {
                const bool throughInk
                    = std::any_of(ink->segments.begin(), ink->segments.end(), [&d](const SheetSegment& s) {
                          return segmentsCross(d.lineWork.lineStart, d.lineWork.lineEnd, s.start, s.end);
                      });
                if (throughInk) {
                    stats.dimensionLineThroughInk += 1;
                    addFinding(stats, "dimensionLineThroughInk", d, nullptr, group.viewId);
                }
            }
        }

        countSharedLeaders(dimensions, group, boxes, stats);

        // Without a view rectangle there is no centre to tell the sides apart and no perimeter to
        // measure, so the order and crowding checks are left out. The group still takes part in
        // the line check after the loop.
        if (viewRect.isEmpty()) {
            continue;
        }
        LayoutOrderCheck check = orderCheckOf(dimensions, group, viewRect, stats);
        countLayoutOrderViolations(check, true);
        countLayoutOrderViolations(check, false);

        // With a text height of 3.5 the divisor is 14. A view of 60 x 45 has a perimeter of 210
        // and room for 15, so the sixteenth dimension makes it dense. For 40 x 10 the result is 7,
        // and the minimum of 8 applies.
        const double room = std::floor(2.0 * (viewRect.width() + viewRect.height()) / std::max(4.0 * h, 8.0));
        if (double(n) > std::max(8.0, room)) {
            stats.denseViews += 1;
        }
    }
    countLinesThroughTexts(dimensions, groups, layout, inks, h, stats);
}

} // namespace velto
