// The lane searches prune, index and walk the sides in parallel; none of that
// may change where a dimension goes. Here every candidate of the rules is
// tried and scored in the plainest way, straight from the rules (each tried
// on its own, plain loops over every placed dimension for the scores, every
// lane up to the searches' bound walked, no early stop other than the rules'
// own), and the searches must choose
// exactly the same, to the last bit of the text position, in a busy seeded
// view.

#include "drawing/arrangement/DimensionLaneFit.h"
#include "drawing/arrangement/DimensionLaneSearch.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryReference.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"

#include "tests/drawing/LaneScan.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace velto {
namespace {

// The frame makes u equal to x and v equal to y, so coordinates in the tests can be read directly
// against the ranges 0 to 100 and 0 to 50.
DrawingView boxView()
{
    DrawingView view;
    view.id = QStringLiteral("top");
    view.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    view.hasBounds = true;
    view.uMin = 0;
    view.uMax = 100;
    view.vMin = 0;
    view.vMax = 50;
    return view;
}

// Equal points give a value of 0 and no direction to measure along; the last label of the busy
// view is made that way.
DimensionRecord distance(const QString& id, const gp_Pnt& a, const gp_Pnt& b)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::MinimumDistance;
    record.modelValue = a.Distance(b);
    record.measurementPoints = { a, b };
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.viewId = QStringLiteral("top");
    return record;
}

// With a reference point but no measurement points, the slot made from this has no measured
// direction and is placed by the label search.
DimensionRecord radius(const QString& id, const gp_Pnt& at)
{
    DimensionRecord record;
    record.id = id;
    record.type = DimensionKind::Radius;
    record.modelValue = 4;
    record.references = { GeometryReference::fromPoint(at, QStringLiteral("p")) };
    record.placement.viewId = QStringLiteral("top");
    return record;
}

// Closed-box clipping, as the rule words it.
bool passesThrough(const QLineF& s, const Bounds2d& box)
{
    // The segment is start + t * delta with t from 0 to 1, and low to high is the part of t still
    // inside the box. For a segment from (0, 0) to (0, 20) and a box of -1 to 1 by 16 to 17, x
    // leaves 0 to 1 and y narrows it to 0.8 to 0.85, so it passes through.
    double low = 0.0;
    double high = 1.0;
    const double start[2] = { s.x1(), s.y1() };
    const double delta[2] = { s.x2() - s.x1(), s.y2() - s.y1() };
    const double lo[2] = { box.minX, box.minY };
    const double hi[2] = { box.maxX, box.maxY };
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this pair of sides lies between them over its whole length or not
        // at all. It is settled here because the divisions below need a delta other than zero.
        if (delta[axis] == 0.0) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        const double a = (lo[axis] - start[axis]) / delta[axis];
        const double b = (hi[axis] - start[axis]) / delta[axis];
        // Min and max put the entry before the exit also when the segment runs towards smaller
        // coordinates, where a is the larger one.
        low = std::max(low, std::min(a, b));
        high = std::min(high, std::max(a, b));
        // The comparison is strict, so a segment that only touches a corner or runs along a side,
        // where low equals high or the start lies on the limit, still counts as passing through.
        if (low > high)
            return false;
    }
    return true;
}

// A horizontal or vertical segment gives a box without height or width, which is still marked
// valid so that it takes part in the overlap checks.
Bounds2d boundsOf(const QLineF& s)
{
    return { true, std::min(s.x1(), s.x2()), std::max(s.x1(), s.x2()), std::min(s.y1(), s.y2()),
        std::max(s.y1(), s.y2()) };
}

// Only these two kinds take part in the crowding count; texts of other dimensions can be crossed
// by a leader but do not crowd a label.
bool isLabel(const DrawingDimensionGeometry& geometry)
{
    return geometry.kind == DrawingDimensionKind::Leader || geometry.kind == DrawingDimensionKind::Text;
}

// The placed line work and texts of one view, with each segment's role
// sorted into the rule's three classes once.
struct PlacedWork {
    // The classes differ in weight and in test: a dimension line already counts when it is near,
    // the other two only when crossed.
    enum class Role { DimensionLine, Extension, Other };
    std::vector<std::pair<QLineF, Role>> segments;
    std::vector<Bounds2d> texts;
    std::vector<Bounds2d> labelTexts;
};

// Only the given view is gathered, so the counting needs no further check of view ids. The result
// is a copy and does not follow later changes to placed.
PlacedWork placedWorkOf(const std::vector<PlacedDimension>& placed, const QString& viewId)
{
    PlacedWork work;
    for (const PlacedDimension& other : placed) {
        if (other.geometry.viewId != viewId)
            continue;
        for (const DrawingDimensionSegment& theirs : other.geometry.segments) {
            PlacedWork::Role role = PlacedWork::Role::Other;
            // The roles are compared as plain strings. Any role containing "extension" falls into
            // the extension class, and a role that matches nothing here, such as an arrow's, stays
            // in Other.
            if (theirs.role == QLatin1String("dimension") || theirs.role == QLatin1String("progressive-baseline"))
                role = PlacedWork::Role::DimensionLine;
            else if (theirs.role.contains(QLatin1String("extension")) || theirs.role == QLatin1String("auxiliary")
                || theirs.role == QLatin1String("progressive-origin")
                || theirs.role == QLatin1String("progressive-feature"))
                role = PlacedWork::Role::Extension;
            work.segments.emplace_back(QLineF(theirs.start, theirs.end), role);
        }
        for (const DrawingDimensionText& text : other.geometry.texts) {
            if (!text.box.valid)
                continue;
            work.texts.push_back(text.box);
            // Label texts are kept in both lists, because a label's text can be crossed by a line
            // and also crowded by another label.
            if (isLabel(other.geometry))
                work.labelTexts.push_back(text.box);
        }
    }
    return work;
}

LayoutConflictCounts conflictsByTheRule(
    const DrawingDimensionGeometry& candidate, const PlacedWork& work, double tolerance, double upp)
{
    LayoutConflictCounts counts;
    // The lower limit of 0.5 takes over for small tolerances: 0.1 would give only 0.4, while 0.3
    // gives 1.2.
    const double proximity = std::max(0.5, 4.0 * tolerance);
    // Boxes more than a unit farther apart than the proximity can neither
    // cross nor come near: skipping them only saves time.
    const auto apart = [&](const Bounds2d& a, const Bounds2d& b) { return !a.overlaps(b, proximity + 1.0); };
    for (const DrawingDimensionSegment& mine : candidate.segments) {
        const QLineF s(mine.start, mine.end);
        const Bounds2d around = boundsOf(s);
        for (const auto& [r, role] : work.segments) {
            if (apart(around, boundsOf(r)))
                continue;
            const bool crossing = segmentsCross(s, r);
            if (role == PlacedWork::Role::DimensionLine) {
                // When two segments do not cross, their shortest distance starts at an end of one
                // of them, so these four distances are enough. For a crossing pair they can all be
                // large, 5 each for two lines of length 10 crossing at their middles, which is why
                // crossing is tested on its own.
                const double gap = std::min({ pointSegmentDistance(s.p1(), r), pointSegmentDistance(s.p2(), r),
                    pointSegmentDistance(r.p1(), s), pointSegmentDistance(r.p2(), s) });
                if (crossing || gap <= proximity)
                    ++counts.dimensionLineConflicts;
            } else if (crossing) {
                // The conditional yields the counter itself, not a copy, so the increment reaches
                // the chosen field of counts.
                ++(role == PlacedWork::Role::Extension ? counts.extensionCrossings : counts.otherCrossings);
            }
        }
        for (const Bounds2d& box : work.texts) {
            // The count is by pairs: a text box passed by two of the candidate's segments adds
            // two.
            if (!apart(around, box) && passesThrough(s, box))
                ++counts.textCrossings;
        }
    }
    if (isLabel(candidate)) {
        // The margin is the larger of a distance in drawing units and one in pixels. A tolerance
        // of 0.3 with 0.01 units per pixel gives max(2.4, 0.18) = 2.4.
        const double margin = std::max(8.0 * tolerance, 18.0 * upp);
        for (const DrawingDimensionText& mine : candidate.texts) {
            for (const Bounds2d& theirs : work.labelTexts) {
                if (mine.box.valid && mine.box.overlaps(theirs, margin))
                    ++counts.labelCrowding;
            }
        }
    }
    return counts;
}

// Holds what is needed to repeat the winning trial later. The record cannot serve for that, since
// every further trial overwrites its text position.
struct RuleChoice {
    DimensionSide side = DimensionSide::Top;
    int lane = -1;
    double shift = 0.0;
    double score = 0.0;
};

// Every candidate of every side, in the rule's order, kept when cheaper by
// more than 1e-6; a conflict-free candidate ends its side after its lane.
std::optional<RuleChoice> labelByTheRule(DimensionRecord& record, const DrawingView& view, const DimensionStyle& style,
    const std::vector<PlacedDimension>& placed)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DimensionLaneSlot own;
    makeDimensionLaneSlot(record, view, style, std::nullopt, own);
    // The own side comes first because a later candidate has to be cheaper by more than 1e-6 to
    // win; at equal cost the own side stays chosen.
    std::vector<DimensionSide> sides = { own.side };
    for (DimensionSide side :
        { DimensionSide::Top, DimensionSide::Bottom, DimensionSide::Right, DimensionSide::Left }) {
        if (side != own.side)
            sides.push_back(side);
    }
    const double w = style.lineSpacing;
    // Placed dimensions do not change during the search, so their lines and the index for the
    // trials are gathered once for all candidates.
    const PlacedWork work = placedWorkOf(placed, view.id);
    const PlacedLayoutIndex trials(placed, view.id, metrics, PlacedLayoutIndex::Trials);
    // The limits keep the clearance from turning negative: a negative padding counts as 0 and the
    // size of a pixel is at least 1e-6. A text may therefore touch the view's edge at most, but
    // not reach into it.
    const double clearance = std::max(1e-6, metrics.unitsPerPixel) * std::max(0.0, metrics.paddingPixels);
    std::optional<RuleChoice> best;
    for (DimensionSide side : sides) {
        DimensionLaneSlot sideSlot;
        makeDimensionLaneSlot(record, view, style, side, sideSlot);
        // Slots with a measured direction belong to the linear search. If every side is skipped
        // here, the function returns no choice at all.
        if (!sideSlot.noDirection)
            continue;
        const std::vector<double> shifts = labelShiftCandidates(sideSlot, style, placed);
        for (int lane = 0; lane <= lastSearchLane(side, placed); ++lane) {
            bool conflictFree = false;
            for (double shift : shifts) {
                // Each candidate starts from an untouched copy of the side's slot. The copies
                // share one record, so the text position read further down is the one this trial
                // has just written.
                DimensionLaneSlot trial = sideSlot;
                DrawingDimensionGeometry geometry;
                // A label is not refused for a held lane, only for what its geometry hits; sharing
                // a stretch of the side is charged in the score instead.
                if (!tryDimensionLane(trial, lane, shift, style, metrics, trials, geometry))
                    continue;
                // Every text has to lie wholly beyond the edge of its side: at the top its lower
                // edge must reach vMax = 50 plus the clearance. The comparisons are negated so
                // that a coordinate that is not a number also counts as not clear.
                bool clear = true;
                for (const DrawingDimensionText& text : geometry.texts) {
                    if (!text.box.valid)
                        continue;
                    if ((side == DimensionSide::Top && !(text.box.minY >= view.vMax + clearance))
                        || (side == DimensionSide::Bottom && !(text.box.maxY <= view.vMin - clearance))
                        || (side == DimensionSide::Right && !(text.box.minX >= view.uMax + clearance))
                        || (side == DimensionSide::Left && !(text.box.maxX <= view.uMin - clearance)))
                        clear = false;
                }
                if (!clear)
                    continue;
                const LayoutConflictCounts counts
                    = conflictsByTheRule(geometry, work, metrics.tolerance, metrics.unitsPerPixel);
                ViewSidePlacement placement;
                const int laneCrossings = viewSidePlacement(record, view, placement)
                    ? countSideCrossings(placement, geometry.viewId, placed)
                    : 0;
                // This is a yes or no, not a count, so several neighbours on the side cost no more
                // than one.
                int overlap = 0;
                // Stretches that share no more than 1e-6 count as merely touching.
                const auto overlapping
                    = [&](double lo, double hi) { return trial.extentMin < hi - 1e-6 && trial.extentMax > lo + 1e-6; };
                // The lane is not compared: a dimension on any lane of this side overlaps if its
                // stretch does, because a leader has to pass the other lanes on its way to the
                // view.
                for (const PlacedDimension& other : placed) {
                    if (other.laneBased && other.side == side && overlapping(other.extentMin, other.extentMax))
                        overlap = 1;
                    for (const ViewSidePlacement& theirs : other.sidePlacements) {
                        if (theirs.side == side && overlapping(theirs.spanMin, theirs.spanMax))
                            overlap = 1;
                    }
                }
                const gp_Pnt text = record.placement.textPosition;
                const double leader = text.Distance(leaderAttachPoint(record, text));
                // With the spacing w at 10, one text crossing costs 10,000,000 and even the
                // lightest conflict 5,000, far more than the leaders in this view are long. Leader
                // length therefore decides between candidates with equal conflicts, and shift and
                // lane only settle what is nearly equal.
                const double score = 1000000.0 * w * counts.textCrossings + 200000.0 * w * counts.labelCrowding
                    + 100000.0 * w * (overlap + laneCrossings) + 10000.0 * w * counts.dimensionLineConflicts
                    + 1000.0 * w * counts.extensionCrossings + 500.0 * w * counts.otherCrossings + leader
                    + 0.01 * std::abs(shift) + 0.001 * lane;
                // The margin keeps the earlier candidate when two scores differ only by rounding,
                // so the order of sides, lanes and shifts is part of the rule.
                if (!best || score < best->score - 1e-6)
                    best = RuleChoice { side, lane, shift, score };
                if (counts.textCrossings == 0 && counts.labelCrowding == 0 && counts.dimensionLineConflicts == 0
                    && counts.extensionCrossings == 0 && counts.otherCrossings == 0 && overlap == 0
                    && laneCrossings == 0)
                    conflictFree = true;
            }
            // The remaining shifts of this lane have been tried by now, since one of them may have
            // a shorter leader. Only the lanes farther out are given up; the other sides are still
            // walked.
            if (conflictFree)
                break;
        }
    }
    return best;
}

// Either lane or fallbackLane tells the result: lane stays at -1 unless a free place was found,
// and the fallback is the cheapest of the lanes that failed before that.
struct LinearOutcome {
    bool found = false;
    int lane = -1;
    int fallbackLane = -1;
    double fallbackScore = 0.0;
    DimensionSide side = DimensionSide::Top;
    gp_Pnt text;
    double flyout = 0.0;
};

// One side's lanes walked to the last as the rule words them.
LinearOutcome linearByTheRule(
    DimensionLaneSlot slot, const DimensionStyle& style, const std::vector<PlacedDimension>& placed)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    const PlacedLayoutIndex trials(placed, slot.view->id, metrics, PlacedLayoutIndex::Trials);
    LinearOutcome outcome;
    const std::vector<double> shifts = linearTextShiftCandidates(slot, style);
    // The position is read from the record, so finish() has to be called before another trial
    // writes to it.
    const auto finish = [&](const DimensionLaneSlot& at) {
        outcome.side = at.side;
        outcome.text = at.record->placement.textPosition;
        outcome.flyout = at.record->placement.flyout;
        return outcome;
    };
    for (int lane = 0; lane <= lastSearchLane(slot.side, placed); ++lane) {
        DrawingDimensionGeometry geometry;
        // The unshifted text is tried first on every lane; a shift is used only when that fails.
        if (tryDimensionLane(slot, lane, 0.0, style, metrics, trials, geometry)) {
            outcome.found = true;
            outcome.lane = lane;
            return finish(slot);
        }
        // On a held lane the shifts are not tried at all, because moving the text does not free
        // the lane. The check walks the placed dimensions directly instead of asking the index
        // that the searches use.
        const bool occupied = test::isLaneOccupied(slot.side, slot.extentMin, slot.extentMax, lane, placed);
        if (!occupied) {
            for (double shift : shifts) {
                // The candidates can contain 0, for a text exactly as wide as its span, and that
                // case has just failed above.
                if (std::abs(shift) < 1e-9)
                    continue;
                // The copy keeps the slot free of the shift's effects, though the record is shared
                // and does change.
                DimensionLaneSlot copy = slot;
                if (!tryDimensionLane(copy, lane, shift, style, metrics, trials, geometry))
                    continue;
                ViewSidePlacement side;
                // A shift can move the text so far that the dimension counts as standing on
                // another side. Such a place is not one of this side's lanes and is passed over.
                if (viewSidePlacement(*copy.record, *copy.view, side) && side.side != copy.side)
                    continue;
                outcome.found = true;
                outcome.lane = lane;
                return finish(copy);
            }
        }
        slot.lane = lane;
        // The failed shifts have left their text position in the shared record. The unshifted
        // position is written again so that the fallback is scored for the lane itself.
        applyDimensionLaneSlot(slot, laneOffset(lane, placed, slot, style), 0.0);
        if (!buildLaneSlotGeometry(slot, metrics, geometry))
            continue;
        ViewSidePlacement side;
        const int crossings
            = viewSidePlacement(*slot.record, *slot.view, side) ? countSideCrossings(side, geometry.viewId, placed) : 0;
        // A held lane already settles the overlap, so the geometry is compared with the placed
        // dimensions only when the lane is free.
        const int overlap = occupied || collidesWithPlaced(geometry, placed, metrics) ? 1 : 0;
        // One crossing on lane 2 gives 1000.002, a held lane 0 without crossings gives 1. With
        // lanes up to 128 the last term stays at 0.128 or less, so a nearer lane never makes up
        // for an overlap, nor an overlap for a crossing.
        const double score = crossings * 1000.0 + overlap + lane * 0.001;
        if (outcome.fallbackLane < 0 || score < outcome.fallbackScore - 1e-9) {
            outcome.fallbackLane = lane;
            outcome.fallbackScore = score;
        }
    }
    return finish(slot);
}

void expectLinearSearchFollowsTheRule(const DimensionRecord& record, const DrawingView& view, DimensionSide side,
    const DimensionStyle& style, const std::vector<PlacedDimension>& placed)
{
    SCOPED_TRACE(record.id.toStdString());
    // The rule and the search each get their own copy of the record, because both write the text
    // position and flyout into it while they try lanes.
    DimensionRecord byRule = record;
    DimensionLaneSlot ruleSlot;
    makeDimensionLaneSlot(byRule, view, style, side, ruleSlot);
    const LinearOutcome expected = linearByTheRule(ruleSlot, style, placed);

    DimensionRecord searched = record;
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(searched, view, style, side, slot);
    int lane = -1;
    int fallbackLane = -1;
    double fallbackScore = 0.0;
    DrawingDimensionGeometry geometry;
    DrawingDimensionGeometry fallbackGeometry;
    const bool found = searchLinearLane(slot, style, makePlanarTextMetrics(style), placed, lane, geometry, fallbackLane,
        fallbackGeometry, fallbackScore);
    // Whether a place was found decides which values mean anything, so nothing more is compared
    // after a mismatch.
    ASSERT_EQ(found, expected.found);
    // This also holds for a failed search: both start from -1, so the search must leave lane alone
    // when it finds nothing.
    EXPECT_EQ(lane, expected.lane);
    if (found) {
        // Where the search stopped, the record stands as the rule left it.
        EXPECT_EQ(slot.side, expected.side);
        EXPECT_EQ(searched.placement.textPosition.X(), expected.text.X());
        EXPECT_EQ(searched.placement.textPosition.Y(), expected.text.Y());
        EXPECT_EQ(searched.placement.flyout, expected.flyout);
    } else {
        EXPECT_EQ(fallbackLane, expected.fallbackLane);
        // The scores are compared exactly, so the search has to add up the same terms to the same
        // rounding as the rule.
        EXPECT_EQ(fallbackScore, expected.fallbackScore);
    }
}

// Linear dimensions crowding the top and the right of the view, nested and
// overlapping, placed one by one as the arranger does; the bottom and the
// left stay free.
std::vector<PlacedDimension> busyView(std::deque<DimensionRecord>& records, const DrawingView& view,
    const DimensionStyle& style, unsigned seed, int count)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    // A fixed seed gives the same view on every run of a build, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<PlacedDimension> placed;
    for (int i = 0; i < count; ++i) {
        // Even numbers make horizontal spans for the top, odd ones vertical spans for the right.
        // The starts end at u = 80 and v = 40, so the caps at 100 and 50 still leave a length of
        // at least 10 and 5, and no span collapses into a label.
        const gp_Pnt from = i % 2 == 0 ? gp_Pnt(80 * unit(random), 30 + 20 * unit(random), 0)
                                       : gp_Pnt(60 + 40 * unit(random), 40 * unit(random), 0);
        const gp_Pnt to = i % 2 == 0 ? gp_Pnt(std::min(100.0, from.X() + 10 + 50 * unit(random)), from.Y(), 0)
                                     : gp_Pnt(from.X(), std::min(50.0, from.Y() + 5 + 30 * unit(random)), 0);
        // Slots refer to their record. A deque keeps references to its elements valid when more
        // are added at the end, which a vector would not.
        records.push_back(distance(QStringLiteral("D%1").arg(i), from, to));
        const DimensionSide side = i % 2 == 0 ? DimensionSide::Top : DimensionSide::Right;
        // The comparison runs before the dimension is placed, so the rule and the search see the
        // same neighbours, and each further one is checked in a fuller view.
        expectLinearSearchFollowsTheRule(records.back(), view, side, style, placed);
        DimensionLaneSlot slot;
        makeDimensionLaneSlot(records.back(), view, style, side, slot);
        DrawingDimensionGeometry geometry;
        int lane = -1;
        // The result is not looked at: a fallback on a crowded lane is placed as well, as long as
        // it has geometry, and this adds to the crowding.
        placeLinearDimension(slot, style, metrics, placed, geometry, lane);
        if (geometry.bounds.valid)
            placed.push_back(makePlacedDimension(geometry, slot, lane));
    }
    return placed;
}

void expectSearchFollowsTheRule(DimensionRecord label, const DrawingView& view, const DimensionStyle& style,
    std::vector<PlacedDimension>& placed, std::deque<DimensionRecord>& keep)
{
    SCOPED_TRACE(label.id.toStdString());
    DimensionRecord byRule = label;
    const std::optional<RuleChoice> expected = labelByTheRule(byRule, view, style, placed);

    // The unchanged label goes into the deque, not the copy the rule has worked on, so the search
    // starts from the same record as the rule did.
    keep.push_back(label);
    DimensionRecord& searched = keep.back();
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(searched, view, style, std::nullopt, slot);
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DrawingDimensionGeometry geometry;
    int lane = -1;
    const bool found = placeDimensionLabel(slot, style, metrics, placed, geometry, lane);
    ASSERT_EQ(found, expected.has_value());
    if (!found)
        return;
    EXPECT_EQ(slot.side, expected->side);
    EXPECT_EQ(lane, expected->lane);

    // The rule's choice written into a copy of the record: the same text
    // position to the last bit.
    DimensionLaneSlot chosen;
    // By now byRule holds the position of the last candidate tried, not of the best one. The slot
    // is made again for the chosen side, and the trial below writes the winning position back into
    // the record.
    makeDimensionLaneSlot(byRule, view, style, expected->side, chosen);
    DrawingDimensionGeometry chosenGeometry;
    // The index must be built before the label joins placed, or the label would collide with
    // itself.
    tryDimensionLane(chosen, expected->lane, expected->shift, style, metrics,
        PlacedLayoutIndex(placed, view.id, metrics, PlacedLayoutIndex::Trials), chosenGeometry);
    EXPECT_EQ(searched.placement.textPosition.X(), byRule.placement.textPosition.X());
    EXPECT_EQ(searched.placement.textPosition.Y(), byRule.placement.textPosition.Y());
    EXPECT_EQ(searched.placement.textPosition.Z(), byRule.placement.textPosition.Z());
    EXPECT_EQ(searched.placement.flyout, byRule.placement.flyout);
    EXPECT_EQ(geometry.bounds.minX, chosenGeometry.bounds.minX);
    EXPECT_EQ(geometry.bounds.maxY, chosenGeometry.bounds.maxY);

    // Later labels see this one.
    placed.push_back(makePlacedDimension(geometry, slot, lane));
}

TEST(DimensionLaneSearchRule, SearchesChooseWhatTheRulesChooseInABusyView)
{
    const DrawingView view = boxView();
    DimensionStyle style;
    std::deque<DimensionRecord> records;
    std::vector<PlacedDimension> placed = busyView(records, view, style, 11, 10);
    // Every dimension has to have produced valid geometry; with fewer the view would be less
    // crowded than the labels below are meant to face.
    ASSERT_EQ(placed.size(), std::size_t(10));

    // A point leader under the crowded corner, one on a circular edge (its
    // leader starts on the arc) and a label without any measured direction;
    // each placed before the next.
    expectSearchFollowsTheRule(radius(QStringLiteral("R1"), gp_Pnt(85, 40, 0)), view, style, placed, records);
    DimensionRecord onArc = radius(QStringLiteral("R2"), gp_Pnt(70, 30, 0));
    onArc.references = { GeometryReference::fromShape(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(70, 30, 0), gp_Dir(0, 0, 1)), 6)).Edge(), QStringLiteral("c")) };
    onArc.references.front().type = ReferenceKind::Edge;
    expectSearchFollowsTheRule(onArc, view, style, placed, records);
    // Both points are the same, so there is no direction to measure along and the record is placed
    // as a label.
    expectSearchFollowsTheRule(
        distance(QStringLiteral("T1"), gp_Pnt(75, 48, 0), gp_Pnt(75, 48, 0)), view, style, placed, records);
}

TEST(DimensionLaneSearchRule, WithoutSpacingOnlyTheLeaderShiftAndLaneCount)
{
    // No conflict can rule a candidate out when conflicts weigh nothing.
    const DrawingView view = boxView();
    DimensionStyle style;
    // Every conflict weight in the score is multiplied by the spacing, so with 0 the score shrinks
    // to the leader length plus 0.01 per unit of shift and 0.001 per lane. A search that drops
    // candidates because of their conflicts alone would choose differently here.
    style.lineSpacing = 0;
    std::deque<DimensionRecord> records;
    std::vector<PlacedDimension> placed = busyView(records, view, style, 5, 6);
    expectSearchFollowsTheRule(radius(QStringLiteral("R1"), gp_Pnt(85, 40, 0)), view, style, placed, records);
}

} // namespace
} // namespace velto
