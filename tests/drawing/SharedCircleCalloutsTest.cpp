// One callout per drawn circle: the callouts of coaxial holes of several
// parts, seen along their axis, stand on one circle.
#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/dimensions/DimensionProjection.h"
#include "drawing/sheet/SheetLayout.h"

#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

DrawingViewPlacement placement(const QString& id, const QRectF& modelBounds, const QRectF& sheet)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = modelBounds;
    p.sheetBoundsMm = sheet;
    return p;
}

// A hole callout as the hole command makes it: a diameter leader at the
// hole's centre, its count in the style's quantity.
DimensionRecord callout(const QString& id, const gp_Pnt& centre, double diameter, int count)
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::DiameterLeader;
    r.measurementPoints = { centre };
    r.modelValue = diameter;
    r.style.quantity = count;
    r.placement.viewId = QStringLiteral("top");
    return r;
}

// A 100 x 50 x 20 box, its top view at scale 1 on the sheet at (20, 100): a model
// point (x, y, z) lands on (20 + x, 150 - y).
class SharedCircleCalloutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.addPart("p", "box", test::makeBox(100, 50, 20));
        layout.views = { placement("top", QRectF(-50, -25, 100, 50), QRectF(20, 100, 100, 50)) };
    }

    DimensionProjection project(const std::vector<DimensionRecord>& records)
    {
        return projectDimensionRecords(records, layout, views, model);
    }

    // "<id> <status>[ <reason>]" per dimension, in record order.
    static std::vector<std::string> outcome(const DimensionLayoutResult& result)
    {
        std::vector<std::string> lines;
        for (const ProjectedDimension& d : result.dimensions) {
            QString line = d.sourceDimensionId + ' ' + projectedDimensionStatusName(d.status);
            if (!d.omittedReason.isEmpty())
                line += ' ' + d.omittedReason;
            lines.push_back(line.toStdString());
        }
        return lines;
    }

    ModelIndex model;
    DrawingViewSet views { gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20) };
    SheetLayout layout;
};

// A nut's Ø10 over one hole of the plate's six: the six stays in either
// order, and the nut's is left off as a size that circle already shows. Its
// count is the six circles the view draws; the nut's hole is one of them.
TEST_F(SharedCircleCalloutsTest, TheCalloutCountingTheMostHolesStaysInEitherOrder)
{
    const DimensionRecord nut = callout("nut", gp_Pnt(30, 20, 20), 10, 1);
    const DimensionRecord plate = callout("plate", gp_Pnt(30, 20, 0), 10, 6);
    struct Case {
        std::vector<DimensionRecord> records;
        std::vector<std::string> expected;
        int drawn; // index of the drawn one
    };
    const Case cases[] = {
        { { nut, plate }, { "nut duplicate duplicateDimension", "plate projected" }, 1 },
        { { plate, nut }, { "plate projected", "nut duplicate duplicateDimension" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front());
        const DimensionProjection projection = project(c.records);
        const DimensionLayoutResult& result = projection.result;
        EXPECT_EQ(outcome(result), c.expected);
        EXPECT_EQ(result.projectedCount, 1);
        EXPECT_EQ(result.omittedCount, 1);
        EXPECT_EQ(result.warnings, QStringList { "duplicateDimension" });
        EXPECT_EQ(result.dimensions[c.drawn].text, "6-Ø10");
        // Only the drawn one goes on to the layout, and the one left off
        // draws nothing.
        ASSERT_EQ(projection.entries.size(), 1u);
        EXPECT_EQ(projection.entries.front().dimensionIndex, c.drawn);
        EXPECT_EQ(projection.entries.front().record->id, "plate");
        const ProjectedDimension& leftOff = result.dimensions[1 - c.drawn];
        EXPECT_EQ(leftOff.lineWork.kind, LineWorkKind::None);
        EXPECT_TRUE(leftOff.sheetBounds.isNull());
        ASSERT_EQ(leftOff.witnessPoints.size(), 1);
        EXPECT_EQ(leftOff.witnessPoints.front(), QPointF(50, 130));
        EXPECT_EQ(result.dimensions[c.drawn].lineWork.kind, LineWorkKind::Leader);
    }
}

// Three parts on one axis, counting 2, 4 and 1: the four stays, whichever
// comes where; the layout sees it once.
TEST_F(SharedCircleCalloutsTest, OfThreeCalloutsOnOneCircleTheLargestCountStays)
{
    const DimensionRecord two = callout("two", gp_Pnt(60, 30, 20), 10, 2);
    const DimensionRecord four = callout("four", gp_Pnt(60, 30, 10), 10, 4);
    const DimensionRecord one = callout("one", gp_Pnt(60, 30, 0), 10, 1);
    const std::vector<std::vector<DimensionRecord>> orders
        = { { two, four, one }, { one, two, four }, { four, one, two } };
    for (const std::vector<DimensionRecord>& records : orders) {
        SCOPED_TRACE(records.front().id.toStdString());
        const DimensionProjection projection = project(records);
        int drawn = 0;
        for (const ProjectedDimension& d : projection.result.dimensions) {
            if (d.isProjected()) {
                ++drawn;
                EXPECT_EQ(d.sourceDimensionId, "four");
            } else {
                EXPECT_EQ(d.omittedReason, "duplicateDimension");
            }
        }
        EXPECT_EQ(drawn, 1);
        EXPECT_EQ(projection.result.projectedCount, 1);
        EXPECT_EQ(projection.result.omittedCount, 2);
        ASSERT_EQ(projection.entries.size(), 1u);
        EXPECT_EQ(projection.entries.front().record->id, "four");
    }
}

// A larger count that replaced the kept callout is the one a later count
// is held against: of 2, 4 and then 3 on one circle the 4 stays, though the
// 3 counts more than the 2 the circle first had.
TEST_F(SharedCircleCalloutsTest, ACountBelowTheOneThatReplacedTheFirstLeavesItStanding)
{
    const DimensionRecord two = callout("two", gp_Pnt(60, 30, 20), 10, 2);
    const DimensionRecord four = callout("four", gp_Pnt(60, 30, 10), 10, 4);
    const DimensionRecord three = callout("three", gp_Pnt(60, 30, 0), 10, 3);
    const std::vector<DimensionRecord> records { two, four, three };
    const DimensionProjection projection = project(records);
    EXPECT_EQ(outcome(projection.result),
        (std::vector<std::string> {
            "two duplicate duplicateDimension", "four projected", "three duplicate duplicateDimension" }));
    EXPECT_EQ(projection.result.projectedCount, 1);
    EXPECT_EQ(projection.result.omittedCount, 2);
    ASSERT_EQ(projection.entries.size(), 1u);
    EXPECT_EQ(projection.entries.front().record->id, "four");
    EXPECT_EQ(projection.result.dimensions[1].text, "4-Ø10");
}

// Only one circle with one size is one callout's: another size, another
// text beside the count (a blind hole's depth), or a centre
// more than a quarter millimetre away on the sheet is a callout of its own.
// A free prefix is the user's text, not a count.
TEST_F(SharedCircleCalloutsTest, AnotherSizeTextOrCircleKeepsItsCallout)
{
    const DimensionRecord plate = callout("plate", gp_Pnt(30, 20, 0), 10, 6);
    DimensionRecord larger = callout("larger", gp_Pnt(30, 20, 20), 12, 1);
    DimensionRecord blind = callout("blind", gp_Pnt(30, 20, 20), 10, 1);
    blind.style.suffix = QStringLiteral(" ↧8");
    // 0.3 mm and 0.2 mm from the plate's centre along the sheet's x, and
    // 0.2 mm along its y.
    const DimensionRecord beside = callout("beside", gp_Pnt(30.3, 20, 20), 10, 1);
    const DimensionRecord within = callout("within", gp_Pnt(30.2, 20, 20), 10, 1);
    const DimensionRecord withinY = callout("withinY", gp_Pnt(30, 20.2, 20), 10, 1);
    DimensionRecord prefixed = callout("prefixed", gp_Pnt(30, 20, 20), 10, 1);
    prefixed.style.prefix = QStringLiteral("2x ");

    const DimensionProjection projection = project({ plate, larger, blind, beside, within, withinY, prefixed });
    EXPECT_EQ(outcome(projection.result),
        (std::vector<std::string> { "plate projected", "larger projected", "blind projected", "beside projected",
            "within duplicate duplicateDimension", "withinY duplicate duplicateDimension", "prefixed projected" }));
    const QStringList texts { projection.result.dimensions[1].text, projection.result.dimensions[2].text,
        projection.result.dimensions[6].text };
    EXPECT_EQ(texts, (QStringList { "Ø12", "Ø10 ↧8", "2x Ø10" }));
}

} // namespace
} // namespace velto
