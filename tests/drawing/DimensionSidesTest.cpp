/*
 * Checks how dimensions are arranged around the bounds of a drawing view, from choosing a side to
 * writing the final text position. A record and a view go through makeDimensionLaneSlot, which
 * fills a slot with side, span, extent and depth. laneOffset turns a lane number into a distance
 * from the bounds, and applyDimensionLaneSlot writes text, flyout and end points back through the
 * slot's pointer to its record. viewSidePlacement goes the other way and reads side and offset
 * from a stored text position. Because a slot points at its record, the record must outlive it in
 * each test.
 */
#include "drawing/arrangement/DimensionSides.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryReference.h"
#include "drawing/DrawingView.h"

#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velto {
namespace {

// Looking down +Z at the origin: u is model x, v is model y.
DrawingView boxView(double uMin, double uMax, double vMin, double vMax)
{
    DrawingView view;
    view.id = QStringLiteral("top");
    view.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // Bounds count only with this flag set; viewSidePlacement refuses a view without it, even when
    // the four limits are filled in.
    view.hasBounds = true;
    view.uMin = uMin;
    view.uMax = uMax;
    view.vMin = vMin;
    view.vMax = vMax;
    return view;
}

// Builds a two-point record. The order of a and b is kept in measurementPoints, and tests rely on
// it: a comes back as end1 and b as end2, even when a has the larger coordinate.
DimensionRecord distance(const gp_Pnt& a, const gp_Pnt& b)
{
    DimensionRecord record;
    record.id = QStringLiteral("D1");
    record.type = DimensionKind::MinimumDistance;
    record.modelValue = a.Distance(b);
    record.measurementPoints = { a, b };
    return record;
}

// Builds a record with one reference point and no measurement points, which the arrangement treats
// as having no direction and a span of zero length. The default value matters: its text "12.5"
// sets the extent of 15 to each side that the slot test expects.
DimensionRecord label(const gp_Pnt& at, double value = 12.5)
{
    DimensionRecord record;
    record.id = QStringLiteral("L1");
    record.type = DimensionKind::Radius;
    record.modelValue = value;
    record.references = { GeometryReference::fromPoint(at, QStringLiteral("r")) };
    return record;
}

TEST(DimensionSides, NamesParseInAnyCaseButUntrimmed)
{
    struct Case {
        const char* text;
        bool accepted;
        DimensionSide side;
    };
    const std::vector<Case> cases = {
        { "top", true, DimensionSide::Top },
        { "BOTTOM", true, DimensionSide::Bottom },
        { "Right", true, DimensionSide::Right },
        { "lEfT", true, DimensionSide::Left },
        { " left", false, DimensionSide::Right },
        { "top ", false, DimensionSide::Right },
        { "up", false, DimensionSide::Right },
        { "", false, DimensionSide::Right },
    };
    for (const Case& c : cases) {
        // Preset to Right so that the rejected rows also show that a failed parse leaves the
        // output as it was.
        DimensionSide side = DimensionSide::Right;
        EXPECT_EQ(parseDimensionSide(QString::fromUtf8(c.text), side), c.accepted) << c.text;
        EXPECT_EQ(side, c.side) << c.text;
    }
    EXPECT_EQ(dimensionSideName(DimensionSide::Left), QStringLiteral("left"));
    // A value outside the enumeration falls back to the name "top".
    EXPECT_EQ(dimensionSideName(DimensionSide(7)), QStringLiteral("top"));
}

// Each side is scored by how far the text lies beyond it, negative when inside, and the largest
// score wins. The reported offset is that score, but not below 0. For (90, 25) right gives -10,
// top and bottom -25 and left -90, so the side is Right with offset 0.
TEST(DimensionSides, SidePlacementOfATextPosition)
{
    const DrawingView view = boxView(0, 100, 0, 50);
    struct Case {
        double u, v;
        DimensionSide side;
        double offset;
    };
    const std::vector<Case> cases = {
        { 50, 70, DimensionSide::Top, 20 }, { 50, -4, DimensionSide::Bottom, 4 },
        { 130, 60, DimensionSide::Right, 30 }, // right 30 beats top 10
        { -8, 20, DimensionSide::Left, 8 }, { 50, 25, DimensionSide::Top, 0 }, // inside, top and bottom tie: top first
        { 90, 25, DimensionSide::Right, 0 }, // inside: right is nearest (-10)
        { 110, 60, DimensionSide::Top, 10 }, // equal distances keep the earlier side
    };
    for (const Case& c : cases) {
        DimensionRecord record = distance(gp_Pnt(10, 0, 0), gp_Pnt(40, 0, 0));
        // The z of 7 must not affect the result, since the view looks along z and only u and v
        // count.
        record.placement.textPosition = gp_Pnt(c.u, c.v, 7);
        record.placement.hasTextPosition = true;
        ViewSidePlacement placement;
        ASSERT_TRUE(viewSidePlacement(record, view, placement));
        EXPECT_EQ(placement.side, c.side) << c.u << "," << c.v;
        EXPECT_DOUBLE_EQ(placement.offset, c.offset) << c.u << "," << c.v;
    }

    // The ends are given from right to left at different heights. On the top side only u matters:
    // end1 and end2 keep the record's order, 40 then 10, while the span is sorted to 10..40.
    DimensionRecord record = distance(gp_Pnt(40, 3, 0), gp_Pnt(10, 9, 0));
    record.placement.textPosition = gp_Pnt(25, 80, 0);
    record.placement.hasTextPosition = true;
    ViewSidePlacement top;
    ASSERT_TRUE(viewSidePlacement(record, view, top));
    EXPECT_DOUBLE_EQ(top.end1, 40);
    EXPECT_DOUBLE_EQ(top.end2, 10);
    EXPECT_DOUBLE_EQ(top.spanMin, 10);
    EXPECT_DOUBLE_EQ(top.spanMax, 40);
    EXPECT_DOUBLE_EQ(top.along, 25);
    EXPECT_FALSE(top.pointOnly);

    // On the right side positions run along v, so a single point at v 5 gives the span 5..5.
    DimensionRecord radius = label(gp_Pnt(60, 5, 0));
    radius.placement.textPosition = gp_Pnt(120, 5, 0);
    radius.placement.hasTextPosition = true;
    ViewSidePlacement right;
    ASSERT_TRUE(viewSidePlacement(radius, view, right));
    EXPECT_EQ(right.side, DimensionSide::Right);
    EXPECT_TRUE(right.pointOnly);
    EXPECT_DOUBLE_EQ(right.spanMin, 5);
    EXPECT_DOUBLE_EQ(right.spanMax, 5);

    // The offset of 99 is a marker: both refusals, one for a record without a text position and
    // one for a view without bounds, must leave the output unchanged.
    ViewSidePlacement untouched;
    untouched.offset = 99;
    DimensionRecord noText = distance(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    EXPECT_FALSE(viewSidePlacement(noText, view, untouched));
    DrawingView noBounds = view;
    noBounds.hasBounds = false;
    EXPECT_FALSE(viewSidePlacement(record, noBounds, untouched));
    EXPECT_DOUBLE_EQ(untouched.offset, 99);
}

// With no side given, a mostly horizontal pair goes to top or bottom and a mostly vertical pair to
// left or right, whichever its midpoint is nearer; exact ties go to Top and Right. Labels choose
// between left and right. anchorDepth is the distance from the anchor to the chosen boundary: the
// diagonal has its midpoint at v 20, so it goes to Bottom with depth 20.
TEST(DimensionSides, NaturalSideSpanAndExtent)
{
    const DrawingView view = boxView(0, 100, 0, 100);
    const DimensionStyle style;
    struct Case {
        const char* name;
        DimensionRecord record;
        DimensionSide side;
        double spanMin, spanMax, extentMin, extentMax, depth;
        bool noDirection;
    };
    // "12.5" has 4 characters: half width 10 x 0.6 x (4 + 1) x 0.5 = 15.
    const std::vector<Case> cases = {
        { "horizontal on the mid line", distance(gp_Pnt(20, 50, 0), gp_Pnt(70, 50, 0)), DimensionSide::Top, 20, 70, 20,
            70, 50, false },
        { "horizontal below", distance(gp_Pnt(70, 10, 0), gp_Pnt(20, 10, 0)), DimensionSide::Bottom, 20, 70, 20, 70, 10,
            false },
        { "vertical on the mid line", distance(gp_Pnt(50, 10, 0), gp_Pnt(50, 30, 0)), DimensionSide::Right, 10, 30, 10,
            30, 50, false },
        { "diagonal, equal parts, is horizontal", distance(gp_Pnt(10, 10, 0), gp_Pnt(30, 30, 0)), DimensionSide::Bottom,
            10, 30, 10, 30, 20, false },
        { "label on the mid line", label(gp_Pnt(50, 40, 0)), DimensionSide::Right, 40, 40, 25, 55, 50, true },
        { "label left", label(gp_Pnt(10, 40, 0)), DimensionSide::Left, 40, 40, 25, 55, 10, true },
    };
    for (const Case& c : cases) {
        // The slot keeps the address of the record it is given, so it needs a named, modifiable
        // copy that lives as long as the slot.
        DimensionRecord record = c.record;
        DimensionLaneSlot slot;
        ASSERT_TRUE(makeDimensionLaneSlot(record, view, style, std::nullopt, slot));
        EXPECT_EQ(slot.record, &record);
        EXPECT_EQ(slot.side, c.side) << c.name;
        EXPECT_DOUBLE_EQ(slot.spanMin, c.spanMin) << c.name;
        EXPECT_DOUBLE_EQ(slot.spanMax, c.spanMax) << c.name;
        EXPECT_DOUBLE_EQ(slot.extentMin, c.extentMin) << c.name;
        EXPECT_DOUBLE_EQ(slot.extentMax, c.extentMax) << c.name;
        EXPECT_DOUBLE_EQ(slot.anchorDepth, c.depth) << c.name;
        EXPECT_EQ(slot.noDirection, c.noDirection) << c.name;
        // The gap equals the default line spacing, and a new slot starts in lane 0 until a lane is
        // assigned.
        EXPECT_DOUBLE_EQ(slot.laneGap, 10);
        EXPECT_EQ(slot.lane, 0);
    }

    // Height 90 would lead to Top by the midpoint rule, so Left here proves that a given side
    // overrides it. The depth of 45 is the midpoint of u 20 and 70, measured from the left
    // boundary at 0.
    DimensionRecord forced = distance(gp_Pnt(20, 90, 0), gp_Pnt(70, 90, 0));
    forced.groupType = DimensionGroupType::Progressive;
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(forced, view, style, DimensionSide::Left, slot);
    EXPECT_EQ(slot.side, DimensionSide::Left);
    EXPECT_TRUE(slot.progressive);
    EXPECT_DOUBLE_EQ(slot.spanMin, 90); // along v on the left side
    EXPECT_DOUBLE_EQ(slot.anchorDepth, 45);
}

TEST(DimensionSides, OutlineSendsADimensionToTheNearerFace)
{
    // An L: the part is only 10 deep below the measured points, 40 above, so
    // the dimension goes below although its anchor is above the middle.
    DrawingView view = boxView(0, 100, 0, 100);
    const std::vector<QPointF> corners = { { 0, 50 }, { 50, 50 }, { 50, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    // The modulo joins the last corner to the first; without it the left edge from (0, 100) to (0,
    // 50) would be missing and the outline would stay open.
    for (std::size_t i = 0; i < corners.size(); ++i)
        view.outline.emplace_back(corners[i], corners[(i + 1) % corners.size()]);
    view.hasOutline = true;
    const DimensionStyle style;

    // Both points sit above the notch at the lower left. Upward the part ends at v 100, 40 away;
    // downward it ends at v 50, only 10 away. The bounds alone would give Top, because 60 is above
    // the middle.
    DimensionRecord record = distance(gp_Pnt(20, 60, 0), gp_Pnt(40, 60, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(record, view, style, std::nullopt, slot);
    EXPECT_EQ(slot.side, DimensionSide::Bottom);
    EXPECT_DOUBLE_EQ(outlinePathLength(view, record, DimensionSide::Top, { gp_Pnt(20, 60, 0) }), 40);
    EXPECT_DOUBLE_EQ(outlinePathLength(view, record, DimensionSide::Bottom, { gp_Pnt(20, 60, 0) }), 10);

    // Points at the corners of the bounds do not vote: the midpoint rule stays.
    DimensionRecord corner = distance(gp_Pnt(0, 100, 0), gp_Pnt(100, 100, 0));
    makeDimensionLaneSlot(corner, view, style, std::nullopt, slot);
    EXPECT_EQ(slot.side, DimensionSide::Top);

    // No crossing is reported for a zero direction, nor for a start at u 200 that heads further
    // right, away from the whole outline.
    EXPECT_FALSE(farthestOutlineCrossing(view, 20, 60, 0, 0).has_value());
    EXPECT_FALSE(farthestOutlineCrossing(view, 200, 60, 1, 0).has_value());
}

// The lane is the offset less the first line offset, divided by the spacing, rounded and clamped
// to 0..kMaxDimensionLane. For 35 that is (35 - 15) / 10 = 2. The huge, infinite and NaN rows
// matter because converting such a double straight to int is undefined in C++.
TEST(DimensionSides, LaneOfAnOffset)
{
    DimensionStyle style; // first line 15, spacing 10
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double offset;
        int lane;
    };
    const std::vector<Case> cases = {
        { 15, 0 },
        { 20, 1 }, // half a spacing rounds away from zero
        { 19.9, 0 },
        { 35, 2 },
        { 0, 0 },
        { -1e9, 0 },
        { 1e300, kMaxDimensionLane },
        { inf, kMaxDimensionLane },
        { -inf, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(laneIndexForOffset(c.offset, style), c.lane) << c.offset;
    // A spacing of 0 cannot be divided by, so even a far offset gives lane 0 rather than the
    // highest lane.
    style.lineSpacing = 0;
    EXPECT_EQ(laneIndexForOffset(500, style), 0);
}

// The offset starts at the first line offset and adds one step per lane. Each step is the larger
// gap of the two lanes it separates, counting only placed dimensions on the slot's side.
TEST(DimensionSides, LaneOffsetsMakeRoomForWideNeighbours)
{
    DimensionStyle style;
    DimensionLaneSlot slot;
    slot.side = DimensionSide::Top;
    slot.laneGap = 10;
    std::vector<PlacedDimension> placed(2);
    placed[0].side = DimensionSide::Top;
    placed[0].lane = 1;
    placed[0].laneGap = 30;
    placed[1].side = DimensionSide::Bottom; // another side never pushes
    placed[1].lane = 0;
    placed[1].laneGap = 50;

    slot.lane = 0;
    EXPECT_DOUBLE_EQ(laneOffset(0, placed, slot, style), 15);
    // Lane 1 holds a gap of 30, which widens the step before it and the step after it: 15 + 30 +
    // 30 = 75. The step from lane 2 to 3 no longer touches it and falls back to 10.
    slot.lane = 2;
    EXPECT_DOUBLE_EQ(laneOffset(2, placed, slot, style), 15 + 30 + 30);
    slot.lane = 3;
    EXPECT_DOUBLE_EQ(laneOffset(3, placed, slot, style), 15 + 30 + 30 + 10);
    // The slot's own gap widens the step up to its lane.
    slot.laneGap = 25;
    EXPECT_DOUBLE_EQ(laneOffset(3, placed, slot, style), 15 + 30 + 30 + 25);

    // A negative first offset counts as 0, so lane 0 lies on the boundary and lane 2 lies at 0 + 1
    // + 1 = 2.
    style.firstLineOffset = -5;
    style.lineSpacing = 0.5; // steps are at least 1
    slot.laneGap = 1;
    EXPECT_DOUBLE_EQ(laneOffset(0, {}, slot, style), 0);
    slot.lane = 2;
    EXPECT_DOUBLE_EQ(laneOffset(2, {}, slot, style), 2);
}

TEST(DimensionSides, WritingASlotIntoItsRecord)
{
    const DrawingView view = boxView(0, 40, -10, 10);
    const DimensionStyle style;

    DimensionRecord record = distance(gp_Pnt(0, -2, 0), gp_Pnt(40, -2, 0));
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(record, view, style, DimensionSide::Top, slot);
    // The arguments are the distance outside the boundary and a shift along the side. The midpoint
    // u 20 plus 3 gives 23, and the top boundary 10 plus 15 gives 25. The flyout is measured from
    // the points at v -2, so it is 25 + 2 = 27.
    applyDimensionLaneSlot(slot, 15, 3);
    ASSERT_TRUE(record.placement.hasTextPosition);
    EXPECT_TRUE(test::samePoint(record.placement.textPosition, gp_Pnt(23, 25, 0)));
    EXPECT_DOUBLE_EQ(record.placement.flyout, 27);
    // Without an outline the extension lines start on the side's boundary.
    ASSERT_TRUE(record.placement.hasSideEndPoints);
    EXPECT_TRUE(test::samePoint(record.placement.sideStartPoint, gp_Pnt(0, 10, 0)));
    EXPECT_TRUE(test::samePoint(record.placement.sideEndPoint, gp_Pnt(40, 10, 0)));

    // In a plane the flyout is signed across the measured direction, and the
    // text is moved along the view direction onto the plane.
    record.placement.hasPlane = true;
    record.placement.plane = gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
    // The slot has to be built again because it carries the side; applying it then overwrites the
    // text, flyout and end points left from the first pass.
    makeDimensionLaneSlot(record, view, style, DimensionSide::Bottom, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    EXPECT_TRUE(test::samePoint(record.placement.textPosition, gp_Pnt(20, -25, 5)));
    // w = x × z = −y: the text 23 below the anchor is +23 along w.
    EXPECT_DOUBLE_EQ(record.placement.flyout, 23);
    EXPECT_TRUE(test::samePoint(record.placement.sideStartPoint, gp_Pnt(0, -10, 0)));

    // A label is staggered along by min(first line offset, its distance
    // across), mirrored back when that passes the view's end.
    DimensionRecord near = label(gp_Pnt(38, 0, 0));
    makeDimensionLaneSlot(near, view, style, DimensionSide::Top, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    EXPECT_TRUE(test::samePoint(near.placement.textPosition, gp_Pnt(38 + 15 - 30, 25, 0)));
    EXPECT_FALSE(near.placement.hasSideEndPoints);
    DimensionRecord middle = label(gp_Pnt(10, 0, 0));
    // The stagger comes from the record's own style, not from the style passed to
    // makeDimensionLaneSlot: min(4, 25) = 4 puts the text at u 14.
    middle.style.firstLineOffset = 4;
    makeDimensionLaneSlot(middle, view, style, DimensionSide::Top, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    EXPECT_TRUE(test::samePoint(middle.placement.textPosition, gp_Pnt(14, 25, 0)));
}

// The record has no measurement points, only two vertical edges picked at mid height. The edges
// are built in opposite directions, so the expected ends cannot come from always taking an edge's
// first or last vertex; they depend on the side, v 10 for Top and v 0 for Bottom.
TEST(DimensionSides, EdgePairDistanceTakesTheEdgeEndsTowardTheSide)
{
    const DrawingView view = boxView(0, 20, 0, 10);
    DimensionRecord record;
    record.type = DimensionKind::PointDistance;
    record.modelValue = 20;
    record.references = {
        GeometryReference::fromShape(
            BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0)).Edge(), QStringLiteral("a"), gp_Pnt(0, 5, 0)),
        GeometryReference::fromShape(
            BRepBuilderAPI_MakeEdge(gp_Pnt(20, 10, 0), gp_Pnt(20, 0, 0)).Edge(), QStringLiteral("b"), gp_Pnt(20, 5, 0)),
    };
    DimensionLaneSlot slot;
    makeDimensionLaneSlot(record, view, DimensionStyle(), DimensionSide::Top, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    ASSERT_TRUE(record.placement.hasSideEndPoints);
    EXPECT_TRUE(test::samePoint(record.placement.sideStartPoint, gp_Pnt(0, 10, 0)));
    EXPECT_TRUE(test::samePoint(record.placement.sideEndPoint, gp_Pnt(20, 10, 0)));

    makeDimensionLaneSlot(record, view, DimensionStyle(), DimensionSide::Bottom, slot);
    applyDimensionLaneSlot(slot, 15, 0);
    EXPECT_TRUE(test::samePoint(record.placement.sideStartPoint, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(test::samePoint(record.placement.sideEndPoint, gp_Pnt(20, 0, 0)));
}

// A group takes the smallest extentMin, the largest extentMax and the largest laneGap of its
// members, here 10..60 and 24. It is lane based only when it has members and they all share one
// side.
TEST(DimensionSides, PlacedGroupsUniteTheirMembers)
{
    const DrawingView view = boxView(0, 100, 0, 100);
    DimensionLaneSlot a;
    a.view = &view;
    a.side = DimensionSide::Top;
    a.extentMin = 10;
    a.extentMax = 30;
    a.laneGap = 10;
    DimensionLaneSlot b = a;
    b.extentMin = 25;
    b.extentMax = 60;
    b.laneGap = 24;
    DimensionLaneSlot other = a;
    other.side = DimensionSide::Left;
    other.extentMin = -100;

    const PlacedDimension group = makePlacedGroup(DrawingDimensionGeometry(), { &a, &b }, 3);
    EXPECT_TRUE(group.laneBased);
    EXPECT_EQ(group.lane, 3);
    EXPECT_DOUBLE_EQ(group.extentMin, 10);
    EXPECT_DOUBLE_EQ(group.extentMax, 60);
    EXPECT_DOUBLE_EQ(group.laneGap, 24);

    // A member on another side ends the walk: later members add nothing.
    const PlacedDimension split = makePlacedGroup(DrawingDimensionGeometry(), { &a, &other, &b }, 0);
    EXPECT_FALSE(split.laneBased);
    EXPECT_DOUBLE_EQ(split.extentMin, 10);
    EXPECT_DOUBLE_EQ(split.extentMax, 30);

    // Without members there is no side to share, so the group is not lane based and asks for no
    // gap.
    const PlacedDimension empty = makePlacedGroup(DrawingDimensionGeometry(), {}, 0);
    EXPECT_FALSE(empty.laneBased);
    EXPECT_DOUBLE_EQ(empty.laneGap, 0);

    DimensionRecord record = distance(gp_Pnt(10, 0, 0), gp_Pnt(30, 0, 0));
    record.placement.textPosition = gp_Pnt(20, 125, 0);
    record.placement.hasTextPosition = true;
    // The record must be attached before this call, since the side placement is read from its text
    // position: v 125 is 25 above the top boundary at 100. Lane 2 with default spacing would be at
    // 35, so the offset does not come from the lane number.
    a.record = &record;
    const PlacedDimension single = makePlacedDimension(DrawingDimensionGeometry(), a, 2);
    EXPECT_TRUE(single.laneBased);
    ASSERT_EQ(single.sidePlacements.size(), 1u);
    EXPECT_DOUBLE_EQ(single.sidePlacements[0].offset, 25);
}

} // namespace
} // namespace velto
