/*
 * Moves the projected dimensions of a sheet to readable places. solveDimensionLayout groups them
 * by view and runs each stage over all views before the next begins: linear dimensions go onto
 * lanes and are pushed off obstacles, leaders are placed, texts with outside arrows choose an end,
 * and texts are separated. Last, the audit measures the outcome. The stages share one
 * DimensionSolverContext, which holds the sizes, the sheet rectangles, the view ink and the chain
 * numbers, and they change the caller's dimensions in place, so each stage sees what the earlier
 * ones left. Pinned dimensions keep their place in the lane and text end stages and act there as
 * fixed obstacles.
 */
#include "drawing/layout/DimensionLayoutSolver.h"

#include "core/DimensionStyle.h"
#include "core/DimensionStylePresets.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/DimensionLayoutAudit.h"
#include "drawing/layout/DimensionSolverContext.h"
#include "drawing/layout/LaneOrder.h"
#include "drawing/layout/LayoutChecks.h"
#include "drawing/layout/ProgressivePlacement.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/TextSeparation.h"
#include "drawing/sheet/SheetLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velto {
namespace {

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// One linear dimension of a view side while lanes are assigned.
struct LaneEntry {
    int index = -1;
    QPointF direction;
    QPointF normal; // outward
    int side = 0; // 0 H+, 1 H-, 2 V+, 3 V-
    bool horizontal = true;
    QPointF p0;
    QPointF p1;
    // The witness span along the sheet axis the dimension measures: x for a horizontal one, y for
    // a vertical one.
    double lo = 0.0;
    double hi = 0.0;
    double absValue = 0.0;
    bool pinned = false;
    // Position of the dimension line along the outward normal, counted from the sheet origin and
    // not from the view edge, so it can be handed to placeLinearAtOffset as it is.
    double offset = 0.0;
};

// Which of the four sides a direction and a text on one side of the view's
// centre make, with the outward normal.
int sideOf(const QPointF& direction, const QPointF& text, const QPointF& centre, QPointF& normal, bool& horizontal)
{
    horizontal = std::abs(direction.x()) >= std::abs(direction.y());
    const QPointF axis = horizontal ? QPointF(0.0, 1.0) : QPointF(1.0, 0.0);
    // A text exactly level with the centre goes to the positive side. For a vertical line with its
    // text left of the centre, the axis is (1, 0), the sign -1, the normal (-1, 0) and the
    // returned side 3.
    const double sign = dot(axis, text - centre) >= 0.0 ? 1.0 : -1.0;
    normal = axis * sign;
    return (horizontal ? 0 : 2) + (sign > 0.0 ? 0 : 1);
}

// The outermost reach of the view's progressive dimensions per side.
std::array<double, 4> progressiveExtents(
    const DimensionSolverContext& context, const DimensionViewGroup& group, const QPointF& centre)
{
    std::array<double, 4> extents;
    // A side without progressive dimensions keeps the lowest possible value, so the comparison
    // with the view edge in assignSideLanes fails and the base offset is used.
    extents.fill(std::numeric_limits<double>::lowest());
    const QList<ProjectedDimension>& dims = *context.dimensions;
    for (const int index : group.indices) {
        const ProjectedDimension& d = dims[index];
        if (d.lineWork.kind != LineWorkKind::Progressive) {
            continue;
        }
        const QPointF direction = normalizedOrZero(d.lineWork.lineEnd - d.lineWork.lineStart);
        if (isZeroVector(direction)) {
            continue;
        }
        QPointF normal;
        bool horizontal = true;
        const int side = sideOf(direction, d.lineWork.textAnchor, centre, normal, horizontal);
        const QRectF reach = d.sheetBounds.normalized().united(context.textBox(index));
        extents[std::size_t(side)] = std::max(extents[std::size_t(side)], rectExtentAlong(reach, normal));
    }
    return extents;
}

// The unit direction of a linear dimension: along its dimension line, or
// from its first to its second witness point when the line has no length;
// zero when neither gives one. Needs two witness points.
QPointF linearDirection(const ProjectedDimension& d)
{
    const QPointF direction = normalizedOrZero(d.lineWork.lineEnd - d.lineWork.lineStart);
    return isZeroVector(direction) ? normalizedOrZero(d.witnessPoints[1] - d.witnessPoints[0]) : direction;
}

std::vector<LaneEntry> laneEntries(
    const DimensionSolverContext& context, const DimensionViewGroup& group, const QPointF& centre)
{
    std::vector<LaneEntry> entries;
    const QList<ProjectedDimension>& dims = *context.dimensions;
    for (const int index : group.indices) {
        const ProjectedDimension& d = dims[index];
        // Two witness points are required here because linearDirection and the lines below read
        // both without checking.
        if (d.lineWork.kind != LineWorkKind::Linear || d.witnessPoints.size() < 2) {
            continue;
        }
        const QPointF direction = linearDirection(d);
        if (isZeroVector(direction)) {
            continue;
        }
        LaneEntry entry;
        entry.index = index;
        entry.direction = direction;
        // The side follows from where the text stands now, before any lane is assigned. Lane
        // placement then keeps the dimension on that side.
        entry.side = sideOf(direction, d.lineWork.textAnchor, centre, entry.normal, entry.horizontal);
        entry.p0 = d.witnessPoints[0];
        entry.p1 = d.witnessPoints[1];
        const double a = entry.horizontal ? entry.p0.x() : entry.p0.y();
        const double b = entry.horizontal ? entry.p1.x() : entry.p1.y();
        entry.lo = std::min(a, b);
        entry.hi = std::max(a, b);
        entry.absValue = std::abs(d.modelValue);
        entry.pinned = d.placementPinned;
        entry.offset = dot(entry.normal, d.lineWork.lineStart);
        entries.push_back(entry);
    }
    return entries;
}

LayoutInterval laneInterval(const DimensionSolverContext& context, const LaneEntry& entry)
{
    const ProjectedDimension& d = (*context.dimensions)[entry.index];
    const double w = estimateTextWidth(d.text, context.textHeight);
    const double m = (entry.lo + entry.hi) / 2.0;
    LayoutInterval interval;
    interval.lo = entry.lo;
    interval.hi = entry.hi;
    // The outer bounds cover the span and a text centred on it, with 2 mm to spare at each end.
    // For a span from 10 to 14 and a text 8 wide, the middle is 12, the text runs from 8 to 16,
    // and the bounds become 6 and 18.
    interval.lo2 = std::min(m - w / 2.0, entry.lo) - 2.0;
    interval.hi2 = std::max(m + w / 2.0, entry.hi) + 2.0;
    interval.valid = entry.horizontal ? std::abs(entry.direction.x()) > 0.99 : std::abs(entry.direction.y()) > 0.99;
    return interval;
}

// Puts the free dimensions of one side on lanes beyond the view edge, the
// first lane at the base offset (or a spacing beyond the side's progressive
// dimensions), squeezing the lanes toward the view when the usable rect ends
// first.
void assignSideLanes(DimensionSolverContext& context, const std::vector<const LaneEntry*>& side, const QRectF& viewRect,
    double progressiveExtent)
{
    QList<ProjectedDimension>& dims = *context.dimensions;
    std::vector<LayoutInterval> intervals;
    for (const LaneEntry* entry : side) {
        intervals.push_back(laneInterval(context, *entry));
    }
    // The result runs parallel to side; a negative number means the dimension belongs to no chain.
    const std::vector<int> chains = clusterIntervals(intervals, 0.05);
    int chainCount = 0;
    for (std::size_t i = 0; i < side.size(); ++i) {
        if (chains[i] >= 0) {
            // Chain numbers start at zero again on every side, so the running count is added to
            // keep them apart across sides and views. With a count of 3, chain 1 of this side
            // becomes 4. The count may be raised only after this loop, or members of one chain
            // would get different numbers.
            context.chainOfDimension[side[i]->index] = context.chainCount + chains[i];
            chainCount = std::max(chainCount, chains[i] + 1);
        }
    }
    context.chainCount += chainCount;

    std::vector<bool> handled(side.size(), false);
    for (int chain = 0; chain < chainCount; ++chain) {
        const LaneEntry* pinned = nullptr;
        // The first pinned member sets the line for its whole chain. Further pinned members are
        // left where they are, even at another offset.
        for (std::size_t i = 0; i < side.size() && pinned == nullptr; ++i) {
            if (chains[i] == chain && side[i]->pinned) {
                pinned = side[i];
            }
        }
        if (pinned == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < side.size(); ++i) {
            if (chains[i] != chain) {
                continue;
            }
            handled[i] = true;
            const LaneEntry& e = *side[i];
            if (!e.pinned) {
                dims[e.index].placeLinearAtOffset(e.p0, e.p1, e.direction, e.normal, pinned->offset);
                // Marks the dimension as settled: pushOffObstacles will not move it, since that
                // would break its alignment with the pinned member.
                context.aligned.insert(e.index);
            }
        }
    }

    // What remains are dimensions outside any chain and chains without a pinned member. Only these
    // receive lanes.
    std::vector<const LaneEntry*> free;
    std::vector<LayoutInterval> freeIntervals;
    for (std::size_t i = 0; i < side.size(); ++i) {
        if (!handled[i] && !side[i]->pinned) {
            free.push_back(side[i]);
            freeIntervals.push_back(intervals[i]);
        }
    }
    if (free.empty()) {
        return;
    }
    const LaneAssignment lanes = assignDimensionLanes(freeIntervals, 0.05);
    // One normal serves the whole side, because sideOf returns an axis direction that depends on
    // the side alone. The list cannot be empty here, as free has at least one entry.
    const QPointF normal = side.front()->normal;
    const double h = context.textHeight;
    const double e = rectExtentAlong(viewRect, normal);
    const double u = rectExtentAlong(context.usableRect, normal);
    // Distance of the first lane from the view edge. With the edge at 100, progressive dimensions
    // reaching 118 and a spacing of 8, it is 26, unless the base offset is larger.
    const double first = progressiveExtent > e
        ? std::max(progressiveExtent - e + context.laneSpacing, context.baseOffset)
        : context.baseOffset;
    // The width between the view edge and the end of the usable rectangle, less the text height
    // and 4 mm kept free beyond the outermost lane.
    const double room = u - e - (h + 4.0);
    const int k = std::max(lanes.laneCount - 1, 0);
    double spacing = context.laneSpacing;
    if (k > 0 && k * spacing + first > room) {
        // Spreads the lanes over the width that is left, but never closer than leastLaneSpacing.
        // With room 30, first 10 and four lanes at spacing 8, the last would stand at 34, so the
        // spacing drops to 20 / 3, about 6.67, if the minimum allows it.
        spacing = std::max((room - first) / k, leastLaneSpacing(h));
    }
    const double limit = room - k * spacing;
    // When the minimum spacing still leaves too little width, the whole stack moves toward the
    // view. With room 20, first 10, three gaps and a least spacing of 4, the limit is 8 and the
    // stack starts there. It stops 3 mm from the edge, even if the outer lanes then pass the
    // usable rectangle.
    const double start = first <= limit ? e + first : e + std::max(limit, 3.0);
    for (std::size_t i = 0; i < free.size(); ++i) {
        const LaneEntry& entry = *free[i];
        dims[entry.index].placeLinearAtOffset(
            entry.p0, entry.p1, entry.direction, entry.normal, start + lanes.laneOfItem[i] * spacing);
    }
}

void pushOffObstacles(
    DimensionSolverContext& context, const DimensionViewGroup& group, const std::vector<LaneEntry>& entries)
{
    QList<ProjectedDimension>& dims = *context.dimensions;
    const double h = context.textHeight;
    LinearPush push;
    push.dimensions = &dims;
    push.step = context.pushStep;
    // Runs parallel to push.entries and decides which of two colliding dimensions gives way.
    std::vector<double> absValues;
    QSet<int> moving;
    for (const LaneEntry& e : entries) {
        if (e.pinned || context.aligned.contains(e.index)) {
            continue;
        }
        LinearPushEntry entry;
        entry.dimensionIndex = e.index;
        entry.direction = e.direction;
        entry.normal = e.normal;
        entry.p0 = e.p0;
        entry.p1 = e.p1;
        // The farthest offset allowed for a push, which leaves the text height and 3 mm inside the
        // usable rectangle.
        entry.offsetLimit = rectExtentAlong(context.usableRect, e.normal) - (h + 3.0);
        const auto chain = context.chainOfDimension.find(e.index);
        entry.chainGroup = chain == context.chainOfDimension.end() ? -1 : chain->second;
        push.entries.push_back(entry);
        absValues.push_back(e.absValue);
        moving.insert(e.index);
    }
    if (push.entries.empty()) {
        return;
    }

    const bool noInk = context.inkOf(group.viewId) == nullptr;
    QList<QRectF> obstacleBoxes;
    QList<QPointF> obstaclePoints;
    for (const int index : group.indices) {
        const ProjectedDimension& d = dims[index];
        // Leaders that can still be adjusted are no obstacles, because placeViewLeaders places
        // them after this step. The exception is a leader with a preferred direction in a view
        // without ink, which the lanes have to respect.
        if (moving.contains(index) || (d.isAdjustableLeader() && !(noInk && d.hasPreferredLeaderDirection))) {
            continue;
        }
        obstacleBoxes.append(context.textBox(index));
        obstaclePoints.append(lineWorkPoints(d.lineWork));
    }

    // Each entry's text box and line points, refreshed for every entry a push moves.
    const std::size_t count = push.entries.size();
    std::vector<QRectF> boxes(count);
    std::vector<QList<QPointF>> points(count);
    auto refresh = [&](std::size_t i) {
        const int index = push.entries[i].dimensionIndex;
        boxes[i] = context.textBox(index);
        points[i] = lineWorkPoints(dims[index].lineWork);
    };
    for (std::size_t i = 0; i < count; ++i) {
        refresh(i);
    }
    // Returns whether anything moved and then refreshes the cached boxes and points of the entry
    // and its chain. Without the refresh, the tests that follow would compare against old
    // positions.
    auto pushOut = [&](std::size_t e) {
        if (!pushLinearDimensionOut(push, int(e))) {
            return false;
        }
        const int chain = push.entries[e].chainGroup;
        for (std::size_t i = 0; i < count; ++i) {
            if (i == e || (chain >= 0 && push.entries[i].chainGroup == chain)) {
                refresh(i);
            }
        }
        return true;
    };
    auto touches = [](const QList<QPointF>& line, const QRectF& box) {
        // Points come in pairs, each pair one separate segment, so the step is two and no line is
        // assumed between one pair and the next.
        for (qsizetype p = 0; p + 1 < line.size(); p += 2) {
            if (segmentTouchesRect(line[p], line[p + 1], box)) {
                return true;
            }
        }
        return false;
    };

    // Moving one dimension can push it into another, so the tests repeat until a round moves
    // nothing. Ten rounds are the limit, which ends the loop even where two dimensions keep
    // displacing each other.
    for (int iteration = 0; iteration < 10; ++iteration) {
        bool moved = false;
        for (std::size_t l = 0; l < count; ++l) {
            for (const QRectF& box : obstacleBoxes) {
                if (textBoxesOverlap(boxes[l], box)) {
                    // pushOut stands before the || on purpose: the other way round, a moved flag
                    // that is already true would skip the push itself.
                    moved = pushOut(l) || moved;
                }
                if (touches(points[l], box)) {
                    moved = pushOut(l) || moved;
                }
            }
            for (qsizetype p = 0; p + 1 < obstaclePoints.size(); p += 2) {
                if (segmentTouchesRect(obstaclePoints[p], obstaclePoints[p + 1], boxes[l])) {
                    moved = pushOut(l) || moved;
                    break;
                }
            }
            for (std::size_t j = l + 1; j < count; ++j) {
                const int chain = push.entries[l].chainGroup;
                // Members of one chain share a lane, and pushing one against another would pull
                // the chain apart.
                if (chain >= 0 && chain == push.entries[j].chainGroup) {
                    continue;
                }
                if (textBoxesOverlap(boxes[l], boxes[j])) {
                    // The larger value goes outward so that shorter dimensions stay nearer the
                    // view. Of 40 and 25 the 40 moves; for equal values it is the earlier entry.
                    moved = pushOut(absValues[j] > absValues[l] ? j : l) || moved;
                }
            }
        }
        if (!moved) {
            break;
        }
    }
}

} // namespace

// The tightest spacing assignSideLanes may squeeze to: the lift of a linear text, half the height
// of its box and half a millimetre. Only the height of the box is used, so the length of the text
// plays no part.
double leastLaneSpacing(double textHeight)
{
    return kLinearTextLift + estimateTextBox(QString(), textHeight).height() / 2.0 + 0.5;
}

// Keeps pointers to the dimensions and the layout, so both must outlive the context. The sizes
// have lower bounds: a text height of 3.5 gives a base offset of at least 7.7, lanes are at least
// 6 mm apart before any squeezing, and one push moves 6.5.
DimensionSolverContext::DimensionSolverContext(QList<ProjectedDimension>& dims, const SheetLayout& sheetLayout,
    const DimensionStyle& style, const QList<ProjectedView>& views)
    : dimensions(&dims)
    , layout(&sheetLayout)
{
    textHeight = style.textHeightMm > 0.0 ? style.textHeightMm : 3.5;
    baseOffset = std::max({ 5.0, style.firstLineOffset, 2.2 * textHeight });
    laneSpacing = std::max(dimensionArrangeSpacing(style, style.lineSpacing), 6.0);
    pushStep = textHeight + 3.0;
    innerRect = sheetLayout.sheetRects.innerRect.normalized();
    usableRect = sheetLayout.sheetRects.usableViewRect.normalized();
    inks = buildViewInk(sheetLayout, views);
}

// The pointer leads into the context's own hash and is good only while inks is left unchanged.
const ViewInk* DimensionSolverContext::inkOf(const QString& viewId) const
{
    const auto found = inks.constFind(viewId);
    return found == inks.constEnd() ? nullptr : &*found;
}

// Computed anew from the dimension's present state at each call, so it follows every move. Callers
// that store the box, as pushOffObstacles does, must renew it themselves.
QRectF DimensionSolverContext::textBox(int index) const
{
    return projectedTextBox((*dimensions)[index], textHeight);
}

void layOutViewLanes(DimensionSolverContext& context, const DimensionViewGroup& group)
{
    const DrawingViewPlacement* placement = context.layout->findPlacement(group.viewId);
    // A view that is not on the sheet has no edge to measure lanes from, so its dimensions stay as
    // they were.
    if (placement == nullptr) {
        return;
    }
    const QRectF viewRect = placement->sheetBoundsMm.normalized();
    const QPointF centre = viewRect.center();
    const std::array<double, 4> extents = progressiveExtents(context, group, centre);
    const std::vector<LaneEntry> entries = laneEntries(context, group, centre);

    std::vector<int> sideOrder;
    for (const LaneEntry& entry : entries) {
        if (std::find(sideOrder.begin(), sideOrder.end(), entry.side) == sideOrder.end()) {
            sideOrder.push_back(entry.side);
        }
    }
    for (const int side : sideOrder) {
        // These pointers lead into entries, which must therefore not grow or be reordered while
        // the lanes are assigned.
        std::vector<const LaneEntry*> members;
        for (const LaneEntry& entry : entries) {
            if (entry.side == side) {
                members.push_back(&entry);
            }
        }
        assignSideLanes(context, members, viewRect, extents[std::size_t(side)]);
    }
    // Runs after all sides have their lanes, because dimensions of different sides can meet at the
    // corners of the view.
    pushOffObstacles(context, group, entries);
}

void chooseViewTextEnds(DimensionSolverContext& context, const DimensionViewGroup& group)
{
    QList<ProjectedDimension>& dims = *context.dimensions;
    const DrawingViewPlacement* placement = context.layout->findPlacement(group.viewId);
    const QRectF viewRect = placement == nullptr ? QRectF() : placement->sheetBoundsMm.normalized();
    for (const int index : group.indices) {
        ProjectedDimension& d = dims[index];
        // Only texts of dimensions with outside arrows have an end to choose.
        if (d.placementPinned || !d.hasOutsideArrows() || d.witnessPoints.size() < 2) {
            continue;
        }
        const QPointF direction = linearDirection(d);
        if (isZeroVector(direction)) {
            continue;
        }
        LinearTextSideCheck check;
        check.dimension = &d;
        check.p0 = d.witnessPoints[0];
        check.p1 = d.witnessPoints[1];
        check.direction = direction;
        check.textHeight = context.textHeight;
        check.referenceBox = viewRect;
        for (const int other : group.indices) {
            if (other != index) {
                // Obstacles are read in their present state. Dimensions earlier in the group have
                // already been switched to their chosen end, so the result depends on the order of
                // the indices.
                check.obstacleTextBoxes.append(context.textBox(other));
                check.obstacleSegmentPoints.append(lineWorkPoints(dims[other].lineWork));
            }
        }
        int firstConflicts = 0;
        int secondConflicts = 0;
        double firstGap = 0.0;
        double secondGap = 0.0;
        scoreLinearTextSide(check, 1, firstConflicts, firstGap);
        scoreLinearTextSide(check, 2, secondConflicts, secondGap);
        // Fewer conflicts win; with equal conflicts the larger gap wins, and a full tie goes to
        // the second end. One conflict each with gaps of 4 and 4 therefore gives end 2.
        const bool second
            = secondConflicts < firstConflicts || (secondConflicts == firstConflicts && secondGap >= firstGap);
        d.rebuildLinearLineWork(check.p0, check.p1, direction, second ? 2 : 1);
    }
}

DimensionSolverStats solveDimensionLayout(QList<ProjectedDimension>& dimensions, const SheetLayout& layout,
    const DimensionStyle& style, const QList<ProjectedView>& views)
{
    DimensionSolverStats stats;
    const QList<DimensionViewGroup> groups = groupProjectedDimensionsByView(dimensions);
    if (groups.isEmpty()) {
        return stats;
    }
    DimensionSolverContext context(dimensions, layout, style, views);
    for (const DimensionViewGroup& group : groups) {
        layOutViewLanes(context, group);
    }
    // Leaders come after the lanes of all views, since the lane step mostly ignores them and they
    // have to find their place around the settled linear dimensions.
    for (const DimensionViewGroup& group : groups) {
        placeViewLeaders(context, group, stats);
    }
    for (const DimensionViewGroup& group : groups) {
        chooseViewTextEnds(context, group);
    }
    for (const DimensionViewGroup& group : groups) {
        separateViewTexts(context, group);
    }
    // Must stay last, as it counts what the stages above could not resolve. It takes the ink and
    // text height from the context, so it measures with the same values the solver worked with.
    auditDimensionLayout(dimensions, groups, layout, context.inks, context.textHeight, stats);
    return stats;
}

// The returned functions hold references to the layout, view set, style and views, not copies. All
// four must stay alive and in place until the last stage has run, so passing a temporary would
// leave a dangling reference.
DimensionLayoutStages drawingDimensionLayoutStages(const SheetLayout& layout, const DrawingViewSet& viewSet,
    const DimensionStyle& style, const QList<ProjectedView>& views)
{
    DimensionLayoutStages stages;
    stages.placeProgressive
        = [&viewSet, &style](DimensionLayoutResult& result, const std::vector<DimensionProjectionEntry>& pending) {
              placeProgressiveDimensions(result.dimensions, pending, viewSet, style);
          };
    stages.solve = [&layout, &style, &views](DimensionLayoutResult& result) {
        return solveDimensionLayout(result.dimensions, layout, style, views);
    };
    return stages;
}

} // namespace velto
