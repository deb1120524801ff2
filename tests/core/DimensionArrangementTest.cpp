/*
 * Checks how dimension texts are laid out in a view: a record gets an anchor, and its text is
 * moved away from it by a number of equal lane steps. arrangeDimensionsInView changes the records
 * in place and returns how many it placed, so the tests build a list, run a pass and compare text
 * positions and flyouts. Lanes are counted separately per group, with the ungrouped records
 * counted together.
 */
#include "core/DimensionArrangement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace velto;

namespace {

// The arrangement anchors such a record at the middle of a and b, so equal points put the anchor
// on that point.
DimensionRecord lengthAt(const QString& id, const gp_Pnt& a, const gp_Pnt& b, double value = 10.0)
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::PointDistance;
    r.measurementPoints = { a, b };
    r.modelValue = value;
    return r;
}

// Looking along -Z with +Y up; one pixel is 0.5 model units.
const DimensionViewFrame kFront { gp_Dir(0, 0, -1), gp_Dir(0, 1, 0), 0.5 };

// The flyout is the distance from anchor to text in model units, not pixels.
void expectText(const DimensionRecord& record, const gp_Pnt& expected, double flyout)
{
    EXPECT_TRUE(record.placement.hasTextPosition) << record.id.toStdString();
    EXPECT_TRUE(record.placement.hasFlyout) << record.id.toStdString();
    EXPECT_LT(record.placement.textPosition.Distance(expected), 1e-12)
        << record.id.toStdString() << " at " << record.placement.textPosition.X() << ", "
        << record.placement.textPosition.Y() << ", " << record.placement.textPosition.Z();
    EXPECT_DOUBLE_EQ(record.placement.flyout, flyout) << record.id.toStdString();
}

} // namespace

TEST(DimensionArrangement, UngroupedRecordsStackInLanesAndProgressiveShareTheFirst)
{
    // Lane step: max(8, 12) px * 0.5 = 6 model units. Sorted by value, so the
    // list order b, c, a becomes lanes 0, 1, 2.
    std::vector<DimensionRecord> records {
        lengthAt(QStringLiteral("a"), gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), 30.0),
        lengthAt(QStringLiteral("b"), gp_Pnt(0, 2, 0), gp_Pnt(0, 4, 0), 10.0),
        lengthAt(QStringLiteral("c"), gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1), 20.0),
    };
    // The three members have equal values and differ in order and x. They share lane 0, so each
    // text stands 6 above its own anchor instead of at 6, 12 and 18.
    for (int order = 0; order < 3; ++order) {
        DimensionRecord member = lengthAt(QStringLiteral("p%1").arg(order), gp_Pnt(order, 0, 0), gp_Pnt(order, 0, 0));
        member.groupId = QStringLiteral("P");
        member.groupType = DimensionGroupType::Progressive;
        member.groupOrder = order;
        records.push_back(member);
    }
    // All six are placed. Group P starts again at lane 0, which the ungrouped b uses as well.
    EXPECT_EQ(arrangeDimensionsInView(records, kFront, QString(), 12.0), 6);
    // b runs from y = 2 to y = 4, so its anchor is at y = 3 and one step adds 6.
    expectText(records[1], gp_Pnt(0, 3 + 6, 0), 6.0);
    expectText(records[2], gp_Pnt(1, 1 + 12, 1), 12.0);
    expectText(records[0], gp_Pnt(5, 0 + 18, 0), 18.0);
    for (int order = 0; order < 3; ++order)
        expectText(records[3 + order], gp_Pnt(order, 6, 0), 6.0);
}

TEST(DimensionArrangement, SelectionLeavesPinnedHiddenInvalidAndOtherGroupsAlone)
{
    std::vector<DimensionRecord> records(6, lengthAt(QStringLiteral("x"), gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)));
    records[0].placement.placementPinned = true;
    records[1].visible = false;
    records[2].state = DimensionState::Dangling;
    records[3].groupId = QStringLiteral("other");
    records[4].groupId = QStringLiteral("G");
    records[5].groupId = QStringLiteral("G");
    // The order runs against the list: record 5 has order 0 and takes the first lane, record 4 has
    // order 1 and takes the second.
    records[5].groupOrder = 0;
    records[5].id = QStringLiteral("second");
    records[4].groupOrder = 1;

    // Naming a group limits the pass to it: two of the six records are placed, and the others must
    // not even get their flags set.
    EXPECT_EQ(arrangeDimensionsInView(records, kFront, QStringLiteral("G"), 0.0), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(records[i].placement.hasTextPosition) << i;
        EXPECT_FALSE(records[i].placement.hasFlyout) << i;
    }
    // A spacing under 8 pixels counts as 8: steps of 4 units.
    expectText(records[5], gp_Pnt(1, 4, 0), 4.0);
    expectText(records[4], gp_Pnt(1, 8, 0), 8.0);

    std::vector<DimensionRecord> none;
    EXPECT_EQ(arrangeDimensionsInView(none, kFront, QString(), 10.0), 0);
}

// One record for each source of an anchor. The three with a group id are alone in their groups, so
// each starts at the first lane instead of stacking on the others.
TEST(DimensionArrangement, AnchorsAndDirections)
{
    DimensionRecord radius;
    radius.id = QStringLiteral("radius");
    radius.type = DimensionKind::Radius;
    radius.placement.hasPlane = true;
    radius.placement.plane = gp_Pln(gp_Pnt(10, 20, 30), gp_Dir(0, 0, 1));
    // The radius is anchored at the plane's origin (10, 20, 30), so this far-off point must have
    // no effect.
    radius.measurementPoints = { gp_Pnt(99, 99, 99) };

    DimensionRecord byReference;
    byReference.id = QStringLiteral("reference");
    byReference.groupId = QStringLiteral("r");
    GeometryReference withoutPoint;
    GeometryReference withPoint;
    withPoint.point = gp_Pnt(3, 4, 5);
    withPoint.hasPoint = true;
    // The first reference has no point and is passed over for the second.
    byReference.references = { withoutPoint, withPoint };

    DimensionRecord byText;
    byText.id = QStringLiteral("text");
    byText.groupId = QStringLiteral("t");
    byText.placement.hasTextPosition = true;
    // With no points to use, the old text position serves as the anchor and is then overwritten by
    // the new one.
    byText.placement.textPosition = gp_Pnt(-1, -2, -3);

    DimensionRecord atOrigin;
    atOrigin.id = QStringLiteral("origin");
    atOrigin.groupId = QStringLiteral("o");

    std::vector<DimensionRecord> records { radius, byReference, byText, atOrigin };
    // A world length per pixel of 0 counts as 1e-6: a step of 10e-6.
    DimensionViewFrame view = kFront;
    view.worldPerPixel = 0.0;
    EXPECT_EQ(arrangeDimensionsInView(records, view, QString(), 10.0), 4);
    // Up (0,1,0) x view (0,0,-1) = (-1,0,0): the text goes up and to the left.
    const double d = 10e-6 / std::sqrt(2.0);
    expectText(records[0], gp_Pnt(10 - d, 20 + d, 30), 10e-6);
    expectText(records[1], gp_Pnt(3, 4 + 10e-6, 5), 10e-6);
    expectText(records[2], gp_Pnt(-1, -2 + 10e-6, -3), 10e-6);
    expectText(records[3], gp_Pnt(0, 10e-6, 0), 10e-6);

    // Looking along the up axis there is no side: straight up.
    std::vector<DimensionRecord> top { radius };
    EXPECT_EQ(
        arrangeDimensionsInView(top, DimensionViewFrame { gp_Dir(0, -1, 0), gp_Dir(0, 1, 0), 1.0 }, QString(), 10.0),
        1);
    // View and up are opposite, so their cross product vanishes and the step of 10 px * 1.0 goes
    // into y alone: 20 + 10 = 30.
    expectText(top[0], gp_Pnt(10, 30, 30), 10.0);
}
