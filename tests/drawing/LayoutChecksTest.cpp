#include "drawing/layout/LayoutChecks.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/LeaderPlacement.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/layout/ViewInk.h"
#include "drawing/sheet/SheetLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

// A leader from (0, 0) along x to (20, 0), its landing to (30, 0) and the
// text "R5" centred on (25, -3): with 3.5 mm text its box is 8.3 x 6.2, from
// (20.85, -6.1) to (29.15, 0.1).
DimensionLineWork leaderWork()
{
    DimensionLineWork work;
    work.kind = LineWorkKind::Leader;
    work.lineStart = QPointF(0, 0);
    work.lineEnd = QPointF(20, 0);
    work.extensionLines = { QPointF(20, 0), QPointF(30, 0) };
    work.textAnchor = QPointF(25, -3);
    return work;
}

ProjectedDimension note()
{
    ProjectedDimension d;
    d.sourceDimensionId = "n";
    d.type = "leader";
    d.text = "R5";
    d.status = ProjectedDimensionStatus::Projected;
    d.witnessPoints = { QPointF(0, 0) };
    d.textPoint = QPointF(25, -3);
    d.lineWork = leaderWork();
    return d;
}

TEST(ScoreLeaderPlacement, EachTermAgainstAPlainBase)
{
    LeaderSearchContext context;
    context.textHeight = 3.5;
    context.viewBox = QRectF(-200, 100, 10, 10);
    context.drawingArea = QRectF(-500, -500, 1000, 1000);
    context.referencePoint = QPointF(0, 0); // no outward direction: no direction penalty
    const ProjectedDimension dimension = note();

    auto score
        = [&](const QList<SheetSegment>& segments, const QList<QRectF>& texts, const ViewInk* ink, const QRectF& area) {
              LeaderSearchContext c = context;
              c.ink = ink;
              c.drawingArea = area;
              LeaderSearch search;
              search.context = &c;
              search.dimension = &dimension;
              search.anchor = QPointF(0, 0);
              search.obstacleSegments = segments;
              search.obstacleTextBoxes = texts;
              scoreLeaderPlacement(search, leaderWork(), QPointF(25, -3), 0.0);
              EXPECT_TRUE(search.hasBest);
              return std::make_pair(search.bestScore, search.baselineHits);
          };
    const QRectF area = context.drawingArea;
    const auto [base, baseHits] = score({}, {}, nullptr, area);
    EXPECT_EQ(baseHits, 0);

    auto dimensionLine = [](double y) {
        return SheetSegment { QPointF(5, y), QPointF(15, y), SheetSegmentKind::DimensionLine };
    };
    const auto [nearMiss, nearHits] = score({ dimensionLine(0.5) }, {}, nullptr, area);
    EXPECT_NEAR(nearMiss - base, 1200, 1e-6);
    EXPECT_EQ(nearHits, 1);
    const auto [clear, clearHits] = score({ dimensionLine(0.8) }, {}, nullptr, area);
    EXPECT_NEAR(clear - base, 0, 1e-6);
    EXPECT_EQ(clearHits, 0);

    // Crossing a dimension line: crossed (2500) and counted as a baseline hit.
    const SheetSegment across { QPointF(10, -5), QPointF(10, 5), SheetSegmentKind::DimensionLine };
    const auto [crossed, crossedHits] = score({ across }, {}, nullptr, area);
    EXPECT_NEAR(crossed - base, 2500, 1e-6);
    EXPECT_EQ(crossedHits, 1);

    // A text box sharing the top edge does not overlap; 0.7 mm into it does.
    const auto [touching, h1] = score({}, { QRectF(20.85, -12.3, 8.3, 6.2) }, nullptr, area);
    EXPECT_NEAR(touching - base, 0, 1e-6);
    const auto [overlapping, h2] = score({}, { QRectF(20.85, -11.6, 8.3, 6.2) }, nullptr, area);
    EXPECT_NEAR(overlapping - base, 20000, 1e-6);

    // Inside the part costs more than leaving the drawing area.
    ViewInk ink;
    ink.bounds = QRectF(0, -10, 40, 20);
    ink.hasBounds = true;
    const auto [inside, h3] = score({}, {}, &ink, area);
    EXPECT_NEAR(inside - base, 100000, 1e-6);
    const auto [outside, h4] = score({}, {}, nullptr, QRectF(-100, -5, 200, 100));
    EXPECT_NEAR(outside - base, 50000, 1e-6);
}

TEST(PlaceLeaderDimension, MovesOffACoveredTextAndKeepsAGoodPlace)
{
    QList<ProjectedDimension> dimensions { note() };
    LeaderSearchContext context;
    context.dimensions = &dimensions;
    context.textHeight = 3.5;
    context.viewBox = QRectF(-60, -40, 50, 80); // the part lies left of the anchor
    context.drawingArea = QRectF(-200, -200, 400, 400);
    context.referencePoint = QPointF(-35, 0);
    context.spacing = 6.0;
    // Another note's text sits on the present text.
    context.fixedTextBoxes = { QRectF(20, -7, 10, 8) };

    LeaderEntry entry;
    placeLeaderDimension(context, 0, -1, entry);
    const ProjectedDimension& moved = dimensions[0];
    const QRectF box = projectedTextBox(moved, 3.5);
    EXPECT_FALSE(textBoxesOverlap(box, context.fixedTextBoxes[0]));
    EXPECT_FALSE(box.intersects(context.viewBox));
    EXPECT_NE(moved.textPoint, QPointF(25, -3));
    EXPECT_EQ(moved.lineWork.kind, LineWorkKind::Leader);
    EXPECT_EQ(entry.dimensionIndex, 0);
    EXPECT_EQ(entry.textBox, box);
    EXPECT_EQ(entry.segments.size(), 2);
    EXPECT_EQ(entry.insidePart, 0);
    EXPECT_EQ(moved.sheetBounds, projectedDimensionBounds(moved));

    // Every other candidate would leave a drawing area that just holds the
    // present text: the present placement stays, exactly.
    dimensions = { note() };
    context.fixedTextBoxes.clear();
    context.drawingArea = QRectF(-1, -7, 31, 8);
    placeLeaderDimension(context, 0, -1, entry);
    EXPECT_EQ(dimensions[0].textPoint, QPointF(25, -3));
    EXPECT_EQ(dimensions[0].lineWork.lineEnd, QPointF(20, 0));
}

// Three horizontal dimensions chained along y = 0, pushed up (normal (0, -1)).
class LinearPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double xs[] = { 0, 10, 25, 40 };
        for (int i = 0; i < 3; ++i) {
            ProjectedDimension d;
            d.sourceDimensionId = QString("c%1").arg(i);
            d.text = "15";
            d.status = ProjectedDimensionStatus::Projected;
            const QPointF p0(xs[i], 0);
            const QPointF p1(xs[i + 1], 0);
            d.witnessPoints = { p0, p1 };
            d.placeLinearAtOffset(p0, p1, QPointF(1, 0), QPointF(0, -1), 10);
            dimensions.append(d);
            push.entries.push_back({ i, QPointF(1, 0), QPointF(0, -1), p0, p1, 100, 7 });
        }
        push.dimensions = &dimensions;
        push.step = 6;
    }

    QList<ProjectedDimension> dimensions;
    LinearPush push;
};

TEST_F(LinearPushTest, TheChainMovesTogetherOrNotAtAll)
{
    // Each member's new dimension line: its text anchor's distance along the
    // normal plus one step.
    std::vector<double> target;
    for (const ProjectedDimension& d : dimensions) {
        ASSERT_NEAR(d.lineWork.lineStart.y(), -10, kEps);
        target.push_back(-d.lineWork.textAnchor.y() + 6);
    }

    push.entries[2].offsetLimit = target[2] - 0.1;
    EXPECT_FALSE(pushLinearDimensionOut(push, 0));
    for (const ProjectedDimension& d : dimensions)
        EXPECT_NEAR(d.lineWork.lineStart.y(), -10, kEps);

    push.entries[2].offsetLimit = 100;
    EXPECT_TRUE(pushLinearDimensionOut(push, 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dimensions[i].lineWork.lineStart.y(), -target[std::size_t(i)], kEps) << i;
        EXPECT_EQ(dimensions[i].textPoint, dimensions[i].lineWork.textAnchor);
    }

    // Out of its chain, one moves alone.
    push.entries[0].chainGroup = -1;
    EXPECT_TRUE(pushLinearDimensionOut(push, 0));
    EXPECT_LT(dimensions[0].lineWork.lineStart.y(), -target[0]);
    EXPECT_NEAR(dimensions[1].lineWork.lineStart.y(), -target[1], kEps);
    EXPECT_NEAR(dimensions[2].lineWork.lineStart.y(), -target[2], kEps);
}

TEST_F(LinearPushTest, TextSideConflictsCountWhatTheTextRunsInto)
{
    // A text too wide for its 15 mm, so that it goes beyond one end.
    dimensions[1].text = "150.25 mm";
    LinearTextSideCheck check;
    check.dimension = &dimensions[1];
    check.p0 = QPointF(10, 0);
    check.p1 = QPointF(25, 0);
    check.direction = QPointF(1, 0);
    check.textHeight = 3.5;

    int conflicts = -1;
    double distance = -1;
    scoreLinearTextSide(check, 1, conflicts, distance);
    const QRectF atStart = projectedTextBox(dimensions[1], 3.5);
    EXPECT_NEAR(dimensions[1].lineWork.lineStart.y(), -10, kEps); // the offset is kept
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(distance, 0.0);

    // Another text where the start side puts this one: one overlap, plus the
    // dimension line running into it.
    check.obstacleTextBoxes = { atStart };
    check.referenceBox = QRectF(10, 0, 15, 20);
    scoreLinearTextSide(check, 1, conflicts, distance);
    EXPECT_GE(conflicts, 1);
    EXPECT_NEAR(distance, rectGap(atStart, check.referenceBox), kEps);
    const int startConflicts = conflicts;
    scoreLinearTextSide(check, 2, conflicts, distance);
    EXPECT_LT(conflicts, startConflicts);
    EXPECT_GT(projectedTextBox(dimensions[1], 3.5).center().x(), atStart.center().x());

    // A segment through the text counts once.
    check.obstacleTextBoxes.clear();
    const QRectF atEnd = projectedTextBox(dimensions[1], 3.5);
    check.obstacleSegmentPoints = { atEnd.center() + QPointF(0, -20), atEnd.center() + QPointF(0, 20) };
    scoreLinearTextSide(check, 2, conflicts, distance);
    EXPECT_EQ(conflicts, 1);
}

TEST(CountLayoutOrderViolations, ChainBreaksAndContainmentPerSide)
{
    QList<ProjectedDimension> dimensions(4);
    for (int i = 0; i < 4; ++i)
        dimensions[i].sourceDimensionId = QString("d%1").arg(i);
    auto entry = [](int index, double lo, double hi, double across, int sign) {
        LayoutOrderEntry e;
        e.dimensionIndex = index;
        e.horizontal = true;
        e.outwardSign = sign;
        e.across = across;
        e.signedAcross = across * sign;
        e.interval = { lo, hi, lo, hi, true };
        return e;
    };
    DimensionSolverStats stats;
    LayoutOrderCheck check;
    check.dimensions = &dimensions;
    check.viewId = "front";
    check.stats = &stats;
    // Above the view (sign -1, y decreasing outwards): d0 spans 10-19 at
    // y = -10, d1 encloses it at y = -10.25, not further out. Below (sign
    // +1): d2 (10-20 at y = 50) and d3 (20-30 at y = 80) form a chain.
    check.entries
        = { entry(0, 10, 19, -10, -1), entry(1, 0, 40, -10.25, -1), entry(2, 10, 20, 50, 1), entry(3, 20, 30, 80, 1) };

    countLayoutOrderViolations(check, false);
    EXPECT_EQ(stats.containmentViolations, 1);
    ASSERT_EQ(stats.collisions.size(), 1);
    EXPECT_EQ(stats.collisions[0].kind, "containmentOrder");
    EXPECT_EQ(stats.collisions[0].a, "d1");
    EXPECT_EQ(stats.collisions[0].b, "d0");
    EXPECT_EQ(stats.collisions[0].view, "front");

    // The chain's members lie 30 mm apart; the containment above is not
    // counted again.
    countLayoutOrderViolations(check, true);
    EXPECT_EQ(stats.chainViolations, 1);
    ASSERT_EQ(stats.collisions.size(), 2);
    EXPECT_EQ(stats.collisions[1].kind, "chainBreak");
    EXPECT_EQ(stats.collisions[1].a, "d2");
    EXPECT_EQ(stats.collisions[1].b, "d3");
}

TEST(FindViewPlacement, ExactIdOnly)
{
    SheetLayout layout;
    layout.views.resize(2);
    layout.views[0].id = "front";
    layout.views[1].id = "top";
    EXPECT_EQ(findViewPlacement(layout, "top"), &layout.views[1]);
    EXPECT_EQ(findViewPlacement(layout, "Top"), nullptr);
}

} // namespace
} // namespace velto
