/*
 * Pins down how a dimension finds its place around a drawing view, first for one lane at a time
 * and then for the searches that walk the lanes. Small builders at the top make a 100 by 50 view,
 * records and already placed dimensions. The placing tests share one path: a slot is made from a
 * record and a view, a lane offset is applied, geometry is built, and the result is weighed
 * against the placed dimensions. A slot writes the text position into the record it was made from,
 * so outcomes are read from the record, and record and view must outlive the slot.
 */
#include "drawing/arrangement/DimensionLaneFit.h"
#include "drawing/arrangement/DimensionLaneSearch.h"
#include "drawing/arrangement/PlacedLayoutIndex.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryReference.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velto {
namespace {

// The frame's normal is z and its first axis x, so u runs along x and v along y: the point (x, y,
// 0) has the view coordinates (x, y). The default id is the one linear() and radiusAt() write into
// their records; collisions and conflicts are only looked for between equal view ids.
DrawingView boxView(const char* id = "top")
{
    DrawingView view;
    view.id = QString::fromUtf8(id);
    view.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    view.hasBounds = true;
    view.uMin = 0;
    view.uMax = 100;
    view.vMin = 0;
    view.vMax = 50;
    return view;
}

// The value is taken from the two points, so equal points give 0 and, with no direction to measure
// along, a record that can only be drawn as a label.
DimensionRecord linear(const gp_Pnt& a, const gp_Pnt& b)
{
    DimensionRecord record;
    record.id = QStringLiteral("D1");
    record.type = DimensionKind::MinimumDistance;
    record.modelValue = a.Distance(b);
    record.measurementPoints = { a, b };
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    record.placement.viewId = QStringLiteral("top");
    return record;
}

// There are no measurement points, only one reference point to lead from. A slot made from this
// record therefore has no measured direction and goes by the rules for labels.
DimensionRecord radiusAt(const gp_Pnt& at)
{
    DimensionRecord record;
    record.id = QStringLiteral("R1");
    record.type = DimensionKind::Radius;
    record.modelValue = 5;
    record.references = { GeometryReference::fromPoint(at, QStringLiteral("r")) };
    record.placement.viewId = QStringLiteral("top");
    return record;
}

// With asText false the list of texts stays empty and only the bounds are set, which is how the
// collision test reaches the case where the bounds stand in for missing texts.
DrawingDimensionGeometry boxGeometry(const char* viewId, Bounds2d box, bool asText = true)
{
    DrawingDimensionGeometry geometry;
    geometry.viewId = QString::fromUtf8(viewId);
    geometry.kind = DrawingDimensionKind::Text;
    if (asText)
        geometry.texts.push_back({ box, QPointF(), QStringLiteral("x"), QString() });
    geometry.bounds = box;
    return geometry;
}

// The order is the x range and then the y range, not corner by corner. The leading true marks the
// box as valid.
Bounds2d box(double minX, double maxX, double minY, double maxY)
{
    return { true, minX, maxX, minY, maxY };
}

// The geometry gets a view id but no segments, texts or bounds. Such a dimension can hold a lane
// yet gives nothing to collide with, which lets the tests tell occupancy from collision. With
// laneBased false it does not hold its lane either.
PlacedDimension placedAt(
    DimensionSide side, int lane, double extentMin, double extentMax, bool laneBased = true, double laneGap = 10)
{
    PlacedDimension placed;
    placed.geometry.viewId = QStringLiteral("top");
    placed.side = side;
    placed.lane = lane;
    placed.extentMin = extentMin;
    placed.extentMax = extentMax;
    placed.laneBased = laneBased;
    placed.laneGap = laneGap;
    return placed;
}

// The kind follows from what the slot finds in the record: a measured direction gives a linear
// dimension, a reference to lead from gives a leader, and neither gives plain text. One slot and
// one geometry serve all the cases, since makeDimensionLaneSlot fills the slot anew for each
// record.
TEST(DimensionLaneFit, GeometryKindFollowsTheRecord)
{
    const DrawingView view = boxView();
    const PlanarTextMetrics metrics = makePlanarTextMetrics(DimensionStyle());
    DimensionLaneSlot slot;
    DrawingDimensionGeometry geometry;

    DimensionRecord distance = linear(gp_Pnt(10, 0, 0), gp_Pnt(40, 0, 0));
    makeDimensionLaneSlot(distance, view, DimensionStyle(), std::nullopt, slot);
    EXPECT_FALSE(buildLaneSlotGeometry(slot, metrics, geometry)) << "no text position yet";
    // The 15 is the distance from the view's edge and the 0 the shift along it. This call writes
    // the text position, so it has to come before the geometry is built.
    applyDimensionLaneSlot(slot, 15, 0);
    ASSERT_TRUE(buildLaneSlotGeometry(slot, metrics, geometry));
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Linear);
    EXPECT_EQ(geometry.viewId, QStringLiteral("top"));

    // Coincident ends and no direction: only a label can be drawn.
    DimensionRecord collapsed = linear(gp_Pnt(10, 0, 0), gp_Pnt(10, 0, 0));
    makeDimensionLaneSlot(collapsed, view, DimensionStyle(), DimensionSide::Top, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    ASSERT_TRUE(buildLaneSlotGeometry(slot, metrics, geometry));
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Text);

    // A diameter on a straight edge leads from its anchor, the middle of its
    // first and last reference points.
    DimensionRecord diameter = radiusAt(gp_Pnt(30, 20, 0));
    diameter.type = DimensionKind::Diameter;
    // The edge goes in front, so the first reference point is (2, 0) and the last is still the
    // (30, 20) from radiusAt().
    diameter.references.insert(diameter.references.begin(),
        GeometryReference::fromShape(
            BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 0, 0)).Edge(), QStringLiteral("e"), gp_Pnt(2, 0, 0)));
    // The middle is ((2 + 30) / 2, (0 + 20) / 2) = (16, 10). The text position passed in has no
    // influence here, unlike on the circular edge below.
    EXPECT_TRUE(test::samePoint(leaderAttachPoint(diameter, gp_Pnt(80, 80, 0)), gp_Pnt(16, 10, 0)));
    makeDimensionLaneSlot(diameter, view, DimensionStyle(), DimensionSide::Top, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    ASSERT_TRUE(buildLaneSlotGeometry(slot, metrics, geometry));
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Leader);

    // On a circular edge the leader starts on the arc, nearest the text.
    DimensionRecord onArc = radiusAt(gp_Pnt(0, 0, 0));
    onArc.references = { GeometryReference::fromShape(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5)).Edge(), QStringLiteral("c")) };
    onArc.references.front().type = ReferenceKind::Edge;
    // The text lies straight above the centre, so the nearest point of the circle of radius 5 is
    // (0, 5).
    EXPECT_TRUE(test::samePoint(leaderAttachPoint(onArc, gp_Pnt(0, 20, 0)), gp_Pnt(0, 5, 0), 1e-7));
}

// Boxes collide when the gap between them is within the tolerance, not only when they overlap.
// With 0.3, a gap of 0.2 collides and one of 0.4 does not.
TEST(DimensionLaneFit, CollisionsWithinTheTolerance)
{
    PlanarTextMetrics metrics;
    metrics.tolerance = 0.3;
    const Bounds2d a = box(0, 10, 0, 5);
    struct Case {
        const char* name;
        DrawingDimensionGeometry other;
        bool collides;
    };
    // All boxes are compared with a, which covers 0 to 10 by 0 to 5. The touching box shares only
    // the corner (10, 5). The box in the front view is the same as a, so nothing but the view id
    // can keep it from colliding.
    const std::vector<Case> cases = {
        { "0.2 apart", boxGeometry("top", box(10.2, 20, 1, 4)), true },
        { "0.4 apart", boxGeometry("top", box(10.4, 20, 1, 4)), false },
        { "touching", boxGeometry("top", box(10, 20, 5, 9)), true },
        { "other view", boxGeometry("front", box(0, 10, 0, 5)), false },
        { "bounds only when texts are missing", boxGeometry("top", box(10.2, 20, 1, 4), false), true },
    };
    for (const Case& c : cases) {
        PlacedDimension placed;
        placed.geometry = c.other;
        EXPECT_EQ(collidesWithPlaced(boxGeometry("top", a), { placed }, metrics), c.collides) << c.name;
    }
    // Nothing placed means nothing to collide with, even for a geometry that has no view, texts or
    // valid bounds.
    EXPECT_FALSE(collidesWithPlaced(DrawingDimensionGeometry(), {}, metrics));
}

// Two separate checks: whether a lane is already held over a stretch of a side, and how often the
// extension lines of one dimension cut the dimension line of another on the same side.
TEST(DimensionLaneFit, LaneOccupancyAndSideCrossings)
{
    // Both dimensions cover 0 to 40 on the top side, but only the one on lane 1 holds its lane.
    const std::vector<PlacedDimension> placed
        = { placedAt(DimensionSide::Top, 1, 0, 40), placedAt(DimensionSide::Top, 2, 0, 40, false) };
    const PlanarTextMetrics metrics = makePlanarTextMetrics(DimensionStyle());
    struct LaneCase {
        const char* name;
        DimensionSide side;
        double extentMin;
        int lane;
        bool occupied;
    };
    // Each trial runs from extentMin to 80. From 39 it shares one unit with the held stretch that
    // ends at 40. From 40 - 1e-7 the shared part is too small to count, so dimensions may follow
    // each other end to end on one lane.
    const std::vector<LaneCase> lanes = {
        { "overlapping by 1", DimensionSide::Top, 39, 1, true },
        { "touching ends", DimensionSide::Top, 40 - 1e-7, 1, false },
        { "other side", DimensionSide::Bottom, 0, 1, false },
        { "other lane", DimensionSide::Top, 0, 0, false },
        { "not lane based", DimensionSide::Top, 0, 2, false },
    };
    // The placed dimensions are of the top view; their lanes are held for a
    // trial in any view.
    for (const char* viewId : { "top", "front" }) {
        const PlacedLayoutIndex index(placed, QString::fromUtf8(viewId), metrics, PlacedLayoutIndex::Trials);
        for (const LaneCase& c : lanes)
            EXPECT_EQ(index.laneOccupied(c.side, c.extentMin, 80, c.lane), c.occupied) << c.name << " in " << viewId;
    }

    // The inner line stands 15 off the edge over 0 to 100, the outer one 25 off over 0 to 60. The
    // outer dimension's extension lines have to pass the level of 15 on their way out, which is
    // where a crossing can arise.
    ViewSidePlacement inner;
    inner.side = DimensionSide::Top;
    inner.offset = 15;
    inner.end1 = inner.spanMin = 0;
    inner.end2 = inner.spanMax = 100;
    ViewSidePlacement outer = inner;
    outer.offset = 25;
    outer.end1 = 0;
    outer.end2 = 60;
    outer.spanMin = 0;
    outer.spanMax = 60;
    PlacedDimension holder = placedAt(DimensionSide::Top, 0, 0, 100);
    holder.sidePlacements = { inner };
    // The outer end at 60 cuts the inner line; the end at 0 is on its end.
    EXPECT_EQ(countSideCrossings(outer, QStringLiteral("top"), { holder }), 1);
    EXPECT_EQ(countSideCrossings(outer, QStringLiteral("front"), { holder }), 0);
    // The roles are swapped: the outer dimension is now the placed one and the inner one the
    // trial. The same crossing must be found, so the count does not depend on which of the two
    // came first.
    holder.sidePlacements = { outer };
    EXPECT_EQ(countSideCrossings(inner, QStringLiteral("top"), { holder }), 1);
    ViewSidePlacement level = inner;
    // The holder still carries the outer line at 25. A difference of 1e-7 counts as the same
    // level, and with lines on one level neither dimension's extension lines reach past the
    // other's line.
    level.offset = 25 + 1e-7;
    EXPECT_EQ(countSideCrossings(level, QStringLiteral("top"), { holder }), 0);
    ViewSidePlacement point = outer;
    // The same ends that gave one crossing above give none once the placement is marked as a point
    // only.
    point.pointOnly = true;
    holder.sidePlacements = { inner };
    EXPECT_EQ(countSideCrossings(point, QStringLiteral("top"), { holder }), 0);
}

// A label may sit on a lane that others hold, as long as its text hits nothing, while a linear
// dimension is refused on a held lane whatever its geometry. The two halves of the test show the
// two rules with the same helper.
TEST(DimensionLaneFit, LabelsIgnoreOccupancyButNotCollisions)
{
    const DrawingView view = boxView();
    const DimensionStyle style;
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DimensionRecord label = radiusAt(gp_Pnt(50, 45, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(label, view, style, DimensionSide::Top, slot);
    DrawingDimensionGeometry geometry;
    std::vector<PlacedDimension> placed = { placedAt(DimensionSide::Top, 0, -1000, 1000) };
    // The index is built again on each call because the test changes placed between calls, and
    // captures it by reference to see those changes.
    const auto tryLane = [&](DimensionLaneSlot& trial, int lane) {
        const PlacedLayoutIndex index(placed, QStringLiteral("top"), metrics, PlacedLayoutIndex::Trials);
        return tryDimensionLane(trial, lane, 0, style, metrics, index, geometry);
    };
    EXPECT_TRUE(tryLane(slot, 0));
    // Lane 0 lies 15 above the top edge at 50, hence 65. The trial succeeds although the lane is
    // held from -1000 to 1000.
    EXPECT_DOUBLE_EQ(label.placement.textPosition.Y(), 65);

    placed.front().geometry = geometry; // the same texts again
    // The copied slot still refers to the same record, so the second trial writes to label as
    // well; only the slot's own state is separate.
    DimensionLaneSlot again = slot;
    EXPECT_FALSE(tryLane(again, 0));

    DimensionRecord distance = linear(gp_Pnt(10, 0, 0), gp_Pnt(40, 0, 0));
    makeDimensionLaneSlot(distance, view, style, DimensionSide::Top, slot);
    placed = { placedAt(DimensionSide::Top, 0, 0, 100) };
    EXPECT_FALSE(tryLane(slot, 0));
    // A refused trial still leaves the lane it was tried on in the slot.
    EXPECT_EQ(slot.lane, 0);
    EXPECT_TRUE(tryLane(slot, 1));
    // Lane 1 lies one spacing of 10 farther out than lane 0: 15 + 10 = 25 above the edge.
    EXPECT_DOUBLE_EQ(distance.placement.textPosition.Y(), 50 + 25);
}

// Shifts are offered only when the text is at least as wide as its span. They move it by half the
// excess width, and by that plus one arrow length, to either side.
TEST(DimensionLaneSearch, TextShiftCandidates)
{
    const DrawingView view = boxView();
    const DimensionStyle style; // spacing 10, arrow 1.75
    struct Case {
        const char* name;
        double value; // "v.v" texts are 3 or 4 characters: half widths 12 and 15
        double spanHalf;
        std::vector<double> shifts;
    };
    // In the first case the text and the span both have a half width of 15, so the excess is 0 and
    // appears once, not as -0 and 0. In the second the half widths are 12 and 10: the excess is 2,
    // and 2 + 1.75 = 3.75. In the third, 12 fits well within 50 and no shift is needed.
    const std::vector<Case> cases = {
        { "text as wide as its span", 40, 15, { 0, -1.75, 1.75 } },
        { "slightly wider text", 5, 10, { -2, 2, -3.75, 3.75 } },
        { "short text on a long span", 5, 50, {} },
    };
    for (const Case& c : cases) {
        DimensionRecord record = linear(gp_Pnt(50 - c.spanHalf, 0, 0), gp_Pnt(50 + c.spanHalf, 0, 0));
        // The value is replaced so that the width of the text can be chosen apart from the length
        // of the span.
        record.modelValue = c.value;
        DimensionLaneSlot slot;
        makeDimensionLaneSlot(record, view, style, DimensionSide::Top, slot);
        const std::vector<double> shifts = linearTextShiftCandidates(slot, style);
        ASSERT_EQ(shifts.size(), c.shifts.size()) << c.name;
        for (std::size_t i = 0; i < shifts.size(); ++i)
            EXPECT_NEAR(shifts[i], c.shifts[i], 1e-12) << c.name << " #" << i;
    }
    // A slot that was never filled has nothing to measure and must give an empty list.
    EXPECT_TRUE(linearTextShiftCandidates(DimensionLaneSlot(), style).empty());
}

// Candidates are sorted by distance from 0, with the negative one first among equals, and a value
// reached in two ways appears once.
TEST(DimensionLaneSearch, LabelShiftCandidates)
{
    const DrawingView view = boxView();
    const DimensionStyle style;
    DimensionRecord label = radiusAt(gp_Pnt(40, 45, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(label, view, style, DimensionSide::Top, slot);
    PlacedDimension other;
    other.geometry = boxGeometry("top", box(50, 70, 60, 65));
    PlacedDimension elsewhere;
    elsewhere.geometry = boxGeometry("front", box(0, 1, 0, 1));
    // Steps of 10, the view's ends (0 and 100, 15 beyond them) from 40, and
    // 7.5 clear of the placed box from 50 to 70.
    const std::vector<double> expected = { 0, 2.5, -10, 10, -20, 20, -30, 30, 37.5, -40, 40, -55, 60, 75 };
    // Worked from u = 40: the box gives 50 - 7.5 - 40 = 2.5 and 70 + 7.5 - 40 = 37.5, the view's
    // ends give -40 and 60, and 15 beyond them -55 and 75. The -40 is also a step of 10. The front
    // view's box would have added -47.5 and -31.5, so their absence shows that other views are
    // left out.
    EXPECT_EQ(labelShiftCandidates(slot, style, { other, elsewhere }), expected);
    EXPECT_EQ(labelShiftCandidates(DimensionLaneSlot(), style, {}), std::vector<double> { 0 });
}

// A crossing needs a point inside both segments; meeting at an end does not count. This keeps
// lines that merely start on one another from being scored as conflicts.
TEST(DimensionLaneSearch, SegmentHelpers)
{
    struct Case {
        QLineF a, b;
        bool cross;
    };
    const std::vector<Case> cases = {
        { { 0, 0, 10, 10 }, { 0, 10, 10, 0 }, true },
        { { 0, 0, 10, 0 }, { 5, 0, 5, 10 }, false }, // touches at an end
        { { 0, 0, 10, 0 }, { 0, 1, 10, 1 }, false }, // parallel
        { { 0, 0, 10, 0 }, { 5, -1, 5, 1 }, true },
        { { 0, 0, 10, 0 }, { 11, -1, 11, 1 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsCross(c.a, c.b), c.cross) << c.b.x1() << "," << c.b.y1();
    EXPECT_DOUBLE_EQ(pointSegmentDistance({ 5, 3 }, { 0, 0, 10, 0 }), 3);
    // The foot of the perpendicular would fall beyond the end at (10, 0), so the distance runs to
    // that end: 3 along and 4 across give 5.
    EXPECT_DOUBLE_EQ(pointSegmentDistance({ 13, 4 }, { 0, 0, 10, 0 }), 5);
    // A segment of no length is treated as a point, which must not lead to a division by zero.
    EXPECT_DOUBLE_EQ(pointSegmentDistance({ 3, 4 }, { 0, 0, 0, 0 }), 5);
}

// One leader from (0, 0) to (0, 20) with its text on top is held against segments of each role, so
// every counter has its own known contributors.
TEST(DimensionLaneSearch, ConflictCountsByRole)
{
    PlanarTextMetrics metrics;
    metrics.tolerance = 0.3;
    metrics.unitsPerPixel = 0.01;
    DrawingDimensionGeometry candidate;
    candidate.viewId = QStringLiteral("top");
    candidate.kind = DrawingDimensionKind::Leader;
    candidate.segments = { { { 0, 0 }, { 0, 20 }, QString(kSegmentRoleLeader), QString() } };
    candidate.texts.push_back({ box(-2, 2, 20, 22), QPointF(), QStringLiteral("R5"), QString() });
    candidate.bounds = box(-2, 2, 0, 22);

    PlacedDimension placed;
    placed.geometry.viewId = QStringLiteral("top");
    // The kind matters for the crowding count, which looks only at texts of leaders and plain
    // labels on both sides.
    placed.geometry.kind = DrawingDimensionKind::Text;
    // The lines at y = 5, 8 and 21.1 make up the three dimension line conflicts. The corner
    // extension and the progressive origin are the two extension crossings, and the arrow is the
    // other crossing. The segment with NaN coordinates must fail every comparison and add nothing.
    placed.geometry.segments = {
        { { -5, 5 }, { 5, 5 }, QString(kSegmentRoleDimension), QString() }, // crossed
        { { 0.4, 8 }, { 5, 8 }, QString(kSegmentRoleDimension), QString() }, // 0.4 away
        { { -5, 10 }, { 5, 10 }, QString(kSegmentRoleCornerExtension), QString() },
        { { -5, 12 }, { 5, 12 }, QString(kSegmentRoleProgressiveOrigin), QString() },
        { { -5, 14 }, { 5, 14 }, QString(kSegmentRoleArrow), QString() },
        { { 3, -5 }, { 3, 25 }, QString(kSegmentRoleExtension), QString() }, // parallel, never crossed
        { { -5, 21.1 }, { 5, 21.1 }, QString(kSegmentRoleDimension), QString() }, // 1.1 past the end
        { { -5, 21.3 }, { 5, 21.3 }, QString(kSegmentRoleDimension), QString() }, // 1.3 past: too far
        { { std::nan(""), 0 }, { std::nan(""), 20 }, QString(kSegmentRoleDimension), QString() }, // nowhere
    };
    // The leader runs through this box, which makes the one text crossing. The box is 3 below the
    // text R5, too far to crowd it as well; the next box is 2 above R5 and crowds it, but lies
    // beyond the leader's end.
    placed.geometry.texts.push_back({ box(-1, 1, 16, 17), QPointF(), QStringLiteral("a"), QString() });
    placed.geometry.texts.push_back({ box(0, 1, 24, 25), QPointF(), QStringLiteral("b"), QString() }); // crowds R5
    const LayoutConflictCounts counts = countLayoutConflicts(candidate, { placed }, metrics);
    // Dimension lines count when crossed or within 4 x 0.3 = 1.2 of the leader.
    EXPECT_EQ(counts.dimensionLineConflicts, 3);
    EXPECT_EQ(counts.extensionCrossings, 2);
    EXPECT_EQ(counts.otherCrossings, 1);
    EXPECT_EQ(counts.textCrossings, 1);
    EXPECT_EQ(counts.labelCrowding, 1);

    // Only the view id changes, so the same geometry that filled every counter must now leave all
    // of them at 0.
    placed.geometry.viewId = QStringLiteral("front");
    const LayoutConflictCounts none = countLayoutConflicts(candidate, { placed }, metrics);
    EXPECT_EQ(none.dimensionLineConflicts + none.extensionCrossings + none.otherCrossings + none.textCrossings
            + none.labelCrowding,
        0);
}

// The first part takes the next free lane; the second shows that a search without any free lane
// reports false but still hands back geometry that can be drawn.
TEST(DimensionLaneSearch, LinearSearchSkipsHeldLanesAndFallsBackToTheOwnSide)
{
    const DrawingView view = boxView();
    const DimensionStyle style;
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DimensionRecord record = linear(gp_Pnt(10, 40, 0), gp_Pnt(60, 40, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(record, view, style, std::nullopt, slot);
    // The points at v = 40 are 10 from the top edge and 40 from the bottom one, so the top is the
    // own side.
    ASSERT_EQ(slot.side, DimensionSide::Top);

    DrawingDimensionGeometry geometry;
    int lane = -1;
    std::vector<PlacedDimension> placed = { placedAt(DimensionSide::Top, 0, 0, 100) };
    ASSERT_TRUE(placeLinearDimension(slot, style, metrics, placed, geometry, lane));
    EXPECT_EQ(lane, 1);
    EXPECT_EQ(slot.side, DimensionSide::Top);
    EXPECT_DOUBLE_EQ(record.placement.textPosition.Y(), 75);

    // Every lane of both sides held: equal fallbacks keep the own side's lane 0.
    placed.clear();
    // Every lane gets the same overlap penalty and lanes farther out cost slightly more, so lane 0
    // is the cheapest on both sides and the tie between the sides falls to the own one.
    for (int i = 0; i <= kLastDimensionLane; ++i) {
        placed.push_back(placedAt(DimensionSide::Top, i, 0, 100));
        placed.push_back(placedAt(DimensionSide::Bottom, i, 0, 100));
    }
    // The earlier search has moved the slot and the record's text, so the slot is made anew before
    // the next one.
    makeDimensionLaneSlot(record, view, style, std::nullopt, slot);
    EXPECT_FALSE(placeLinearDimension(slot, style, metrics, placed, geometry, lane));
    EXPECT_EQ(lane, 0);
    EXPECT_EQ(slot.side, DimensionSide::Top);
    EXPECT_TRUE(geometry.bounds.valid);
    EXPECT_DOUBLE_EQ(record.placement.textPosition.Y(), 65);

    DimensionRecord label = radiusAt(gp_Pnt(10, 10, 0));
    makeDimensionLaneSlot(label, view, style, std::nullopt, slot);
    // Held lanes do not stop a label, so they are not the reason for this refusal: the linear
    // search does not take a slot without a measured direction.
    EXPECT_FALSE(placeLinearDimension(slot, style, metrics, placed, geometry, lane));
}

// The searches walk four lanes past the outermost lane held on their side,
// counting held lanes only while each is within four of the one before, so a
// dimension left far out does not stretch them; at most to lane 128.
TEST(DimensionLaneSearch, SearchesStopFourLanesPastTheHeldOnes)
{
    // The list goes on to 130 so that the cap at 128 decides the last case, not the end of the
    // list.
    std::vector<int> everyLane;
    for (int i = 0; i <= 130; ++i)
        everyLane.push_back(i);
    struct Case {
        const char* name;
        std::vector<int> topLanes;
        int last;
    };
    // In the gap of four, lane 4 is within reach of lane 0, and 4 + 4 = 8. In the gap of five,
    // lane 5 is out of reach and only 0 + 4 = 4 remains. With lanes 5 and 6 alone nothing is in
    // reach of the start, so the result is 3, as with nothing held.
    const Case cases[] = {
        { "nothing held", {}, 3 },
        { "lanes 0 to 2", { 0, 1, 2 }, 6 },
        { "held out of order", { 2, 0, 1 }, 6 },
        { "a gap of four", { 0, 4 }, 8 },
        { "a gap of five", { 0, 5 }, 4 },
        { "first held lane beyond reach", { 5, 6 }, 3 },
        { "left on the last lane", { 0, 1, 128 }, 5 },
        { "every lane held", everyLane, 128 },
    };
    for (const Case& c : cases) {
        std::vector<PlacedDimension> placed;
        for (int lane : c.topLanes)
            placed.push_back(placedAt(DimensionSide::Top, lane, 0, 100));
        // Other sides never count.
        placed.push_back(placedAt(DimensionSide::Bottom, 40, 0, 100));
        // Lane 40 at the bottom and lane 0 on the left would both change the results if the side
        // were not compared.
        placed.push_back(placedAt(DimensionSide::Left, 0, 0, 100));
        EXPECT_EQ(lastSearchLane(DimensionSide::Top, placed), c.last) << c.name;
    }
}

TEST(DimensionLaneSearch, LinearSearchWalksPastCrossingsThatEndFartherOut)
{
    const DrawingView view = boxView();
    const DimensionStyle style;
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DimensionRecord record = linear(gp_Pnt(10, 40, 0), gp_Pnt(60, 40, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(record, view, style, std::nullopt, slot);
    ASSERT_EQ(slot.side, DimensionSide::Top);

    // A dimension line 35 above the top over u 50..100, not holding a lane:
    // on lanes 0 and 1 (offsets 15 and 25) its end at 50 cuts the line of
    // this 10..60 dimension; on lane 2 the two lines are level and nothing
    // crosses, so the own side's lane 2 wins over the free opposite side.
    PlacedDimension outer = placedAt(DimensionSide::Top, 2, 50, 100, false);
    // Crossings are counted from the side placements, not from the geometry, so this line has to
    // be given by hand; placedAt() leaves the list empty.
    ViewSidePlacement line;
    line.side = DimensionSide::Top;
    line.offset = 35;
    line.end1 = line.spanMin = 50;
    line.end2 = line.spanMax = 100;
    outer.sidePlacements = { line };

    DrawingDimensionGeometry geometry;
    int lane = -1;
    ASSERT_TRUE(placeLinearDimension(slot, style, metrics, { outer }, geometry, lane));
    EXPECT_EQ(slot.side, DimensionSide::Top);
    EXPECT_EQ(lane, 2);
    // Lane 2 is 15 + 2 * 10 = 35 off the edge, hence 50 + 35 = 85.
    EXPECT_DOUBLE_EQ(record.placement.textPosition.Y(), 85);
}

TEST(DimensionLaneSearch, LabelTakesTheShortestClearLeader)
{
    const DrawingView view = boxView();
    const DimensionStyle style;
    const PlanarTextMetrics metrics = makePlanarTextMetrics(style);
    DimensionRecord label = radiusAt(gp_Pnt(90, 25, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(label, view, style, std::nullopt, slot);
    // The anchor is 10 from the right edge and 25 from the top and the bottom, so the right is the
    // own side.
    ASSERT_EQ(slot.side, DimensionSide::Right);
    DrawingDimensionGeometry geometry;
    int lane = -1;
    ASSERT_TRUE(placeDimensionLabel(slot, style, metrics, {}, geometry, lane));
    // Right of the view at 115; staggered 15 along; the shift -10 brings the
    // text to v = 30, 25.5 from the anchor, nearer than any other candidate.
    EXPECT_EQ(slot.side, DimensionSide::Right);
    EXPECT_EQ(lane, 0);
    // Without the shift the text would stand at v = 40, about 29.2 from the anchor, so a clear
    // candidate at shift 0 does not end the choice within its lane.
    EXPECT_TRUE(test::samePoint(label.placement.textPosition, gp_Pnt(115, 30, 0)));
}

} // namespace
} // namespace velto
