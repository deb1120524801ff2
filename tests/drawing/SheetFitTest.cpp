#include "drawing/fit/SheetFit.h"
#include "core/DimensionRecord.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "drawing/fit/ViewArrangement.h"
#include "drawing/fit/ViewMargins.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

constexpr double kEps = 1e-9;

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), kEps);
    EXPECT_NEAR(actual.y(), expected.y(), kEps);
    EXPECT_NEAR(actual.width(), expected.width(), kEps);
    EXPECT_NEAR(actual.height(), expected.height(), kEps);
}

DimensionRecord onView(const QString& view)
{
    DimensionRecord record;
    record.id = "d";
    record.placement.viewId = view;
    return record;
}

const gp_Pnt kMin(0, 0, 0);
const gp_Pnt kMax(100, 50, 20);

TEST(PlanDrawingLayout, BoxWithoutDimensionsGoesOnA4PortraitAtHalfSize)
{
    // At 1:1 the block (12 mm around every view, 18 mm gaps) is 216 wide
    // against 180 in portrait and 136 high against 130 in landscape. At 1:2:
    // 141 x 101 centred in (20, 10, 180, 217) from (39.5, 68).
    const DrawingLayout layout = planDrawingLayout(kMin, kMax, "mm", {}, DrawingOptions());
    ASSERT_TRUE(layout.success);
    const SheetLayout& sheet = layout.sheetLayout;
    EXPECT_EQ(sheet.sheetRects.sheet.paperSize, PaperSize::A4);
    EXPECT_EQ(sheet.sheetRects.sheet.orientation, SheetOrientation::Portrait);
    EXPECT_EQ(sheet.scale.numerator, 1);
    EXPECT_EQ(sheet.scale.denominator, 2);
    EXPECT_EQ(sheet.fitStatus, DrawingFitStatus::Fit);
    EXPECT_EQ(sheet.id, "jis-mechanical");
    EXPECT_EQ(sheet.validation.warnings, QStringList { "unverifiedStandardSource" });
    ASSERT_EQ(sheet.views.size(), 3);
    EXPECT_EQ(sheet.views[0].id, "front");
    expectRect(sheet.views[0].sheetBoundsMm, QRectF(51.5, 147, 50, 10));
    expectRect(sheet.views[0].modelBounds, QRectF(-50, -10, 100, 20));
    EXPECT_TRUE(sheet.views[0].projectedBounds.isNull());
    expectRect(sheet.views[1].sheetBoundsMm, QRectF(51.5, 80, 50, 25));
    expectRect(sheet.views[2].sheetBoundsMm, QRectF(143.5, 147, 25, 10));
    EXPECT_TRUE(layout.toJson().value("success").toBool());

    // A paper override tries only that paper: A3 portrait fits at 1:1.
    DrawingOptions a3;
    a3.paperOverride = PaperSize::A3;
    a3.orientationOverride = SheetOrientation::Portrait;
    const DrawingLayout onA3 = planDrawingLayout(kMin, kMax, "mm", {}, a3);
    ASSERT_TRUE(onA3.success);
    EXPECT_EQ(onA3.sheetLayout.sheetRects.sheet.paperSize, PaperSize::A3);
    EXPECT_EQ(onA3.sheetLayout.sheetRects.sheet.orientation, SheetOrientation::Portrait);
    EXPECT_EQ(onA3.sheetLayout.scale.denominator, 1);

    // A manual offset moves only that view, after the fit.
    DrawingOptions offset;
    offset.viewOffsets.insert("top", QPointF(5, -3));
    const DrawingLayout moved = planDrawingLayout(kMin, kMax, "mm", {}, offset);
    expectRect(moved.sheetLayout.views[1].sheetBoundsMm, QRectF(56.5, 77, 50, 25));
    expectRect(moved.sheetLayout.views[0].sheetBoundsMm, QRectF(51.5, 147, 50, 10));
    EXPECT_EQ(moved.sheetLayout.scale.denominator, 2);
}

TEST(PlanDrawingLayout, FailuresCarryTheirCodeAndSayWhy)
{
    struct Case {
        const char* name;
        gp_Pnt max;
        QStringList viewIds;
        const char* code;
        const char* reason;
    };
    const Case cases[] = {
        { "no front view", kMax, { "top" }, "manualRequired", "no front view was asked for (views: top)" },
        { "flat box", gp_Pnt(100, 50, 0), { "front" }, "missingModelBounds",
            "the model box has no extent along every axis" },
        { "only auxiliary views", kMax, { "aux-1" }, "missingRequiredViews", "no view has an extent to draw" },
        // 2000 km: at 1:1000000 the views are 2000 x 500, 2000 x 1000 and
        // 1000 x 500 mm; with 12 mm around each and 18 mm gaps the block is
        // 2000 + 24 + 18 + 1024 = 3066 wide and 1042 + 524 = 1566 tall, far
        // beyond the 1159 x 761 mm of A0 landscape (portrait is worse).
        { "too large for A0 at 1:1000000", gp_Pnt(2e9, 1e9, 5e8), { "front", "top", "right" }, "manualRequired",
            "the views front, top, right need 3066 x 1566 mm at 1:1000000, the smallest scale tried, with the room "
            "kept around them for dimensions (view top: 2000 x 1000 mm drawn, margins 12, 12, 12, 12 mm left, top, "
            "right, bottom); A0 landscape leaves 1159 x 761 mm for views" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingOptions options;
        options.viewIds = c.viewIds;
        const DrawingLayout layout = planDrawingLayout(kMin, c.max, "in", { onView("") }, options);
        EXPECT_FALSE(layout.success);
        EXPECT_EQ(layout.sheetLayout.fitStatus, DrawingFitStatus::ManualRequired);
        EXPECT_EQ(layout.sheetLayout.modelUnit, "in");
        EXPECT_EQ(layout.sheetLayout.validation.warnings,
            (QStringList { "unassignedView", "unverifiedStandardSource", c.code }));
        EXPECT_EQ(layout.sheetLayout.validation.unassignedDimensions, 1);
        EXPECT_FALSE(layout.sheetLayout.sheetRects.sheet.size.isValid());
        EXPECT_TRUE(layout.sheetLayout.views.isEmpty());
        EXPECT_EQ(layout.failureReason.toStdString(), c.reason);
    }
}

TEST(PlanDrawingLayout, AModelTooLargeForTheStandardsScalesGoesOnToSmallerOnes)
{
    // 200 x 100 x 50 m with 12 mm around each view and 18 mm gaps: the block
    // is 300000 s + 66 wide and 150000 s + 66 tall. At 1:100 and 1:200 no
    // paper holds it; at 1:500 it is 666 x 366 mm, which A1 landscape (811 x
    // 514 mm for views) holds, and A1 is tried before A0.
    const gp_Pnt large(200000, 100000, 50000);
    DrawingOptions options;
    options.viewIds = { "front", "top", "right" };
    const DrawingLayout layout = planDrawingLayout(kMin, large, "m", {}, options);
    ASSERT_TRUE(layout.success) << layout.failureReason.toStdString();
    EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.paperSize, PaperSize::A1);
    EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.orientation, SheetOrientation::Landscape);
    EXPECT_EQ(scaleLabel(layout.sheetLayout.scale), "1:500");
    EXPECT_TRUE(layout.failureReason.isEmpty());

    // On a paper the user fixed, the search goes on from that paper's own
    // scales: A4 portrait leaves 180 x 217 mm, landscape 267 x 130 mm. At
    // 1:2000 the block is 216 x 141, at 1:5000 it is 126 x 96.
    options.paperOverride = PaperSize::A4;
    const DrawingLayout onA4 = planDrawingLayout(kMin, large, "m", {}, options);
    ASSERT_TRUE(onA4.success) << onA4.failureReason.toStdString();
    EXPECT_EQ(onA4.sheetLayout.sheetRects.sheet.paperSize, PaperSize::A4);
    EXPECT_EQ(onA4.sheetLayout.sheetRects.sheet.orientation, SheetOrientation::Portrait);
    EXPECT_EQ(scaleLabel(onA4.sheetLayout.scale), "1:5000");

    // A standard of A4 alone does the same without a fixed paper.
    DrawingOptions a4Only;
    a4Only.viewIds = options.viewIds;
    a4Only.standard.paperSizes = { PaperSize::A4 };
    const DrawingLayout onlyA4 = planDrawingLayout(kMin, large, "m", {}, a4Only);
    ASSERT_TRUE(onlyA4.success) << onlyA4.failureReason.toStdString();
    EXPECT_EQ(scaleLabel(onlyA4.sheetLayout.scale), "1:5000");
}

TEST(PlanDrawingLayout, ModelsOfTensOfKilometresTakeEveryStepOfTheReductionsToTheSmallest)
{
    // A model 4 L x 2 L x L: its views front, top and right are 4 L x L,
    // 4 L x 2 L and 2 L x L, so with 12 mm around each and 18 mm gaps the
    // block is 6 L s + 66 wide and 3 L s + 66 tall at scale s. A1 landscape
    // leaves 811 x 514 mm for views, A1 portrait less than 666 mm across, and
    // A1 is tried on every reduction before A0. Each L below needs 666 x 366
    // mm at its scale and 1266 x 666 at the one before it, so it lands on
    // A1 landscape at that scale exactly: the last decade of the series is
    // walked step by step down to the smallest reduction.
    const struct {
        double length; // L in millimetres
        const char* scale;
    } cases[] = {
        { 1e7, "1:100000" }, // 40 km long
        { 2e7, "1:200000" },
        { 5e7, "1:500000" },
        { 1e8, "1:1000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        DrawingOptions options;
        options.viewIds = { "front", "top", "right" };
        const DrawingLayout layout
            = planDrawingLayout(kMin, gp_Pnt(4 * c.length, 2 * c.length, c.length), "m", {}, options);
        ASSERT_TRUE(layout.success) << layout.failureReason.toStdString();
        EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.paperSize, PaperSize::A1);
        EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.orientation, SheetOrientation::Landscape);
        EXPECT_EQ(scaleLabel(layout.sheetLayout.scale).toStdString(), c.scale);
    }
}

TEST(SearchSheetFit, CrowdedEverywhereTakesTheLastPapersFirstFit)
{
    // A front view at 5:1 on A0 holds at most 2 x 600 / 14 = 85 dimensions.
    std::vector<DimensionRecord> records(100, onView("front"));
    DimensionRecord hidden = onView("top");
    hidden.visible = false;
    records.push_back(hidden);
    const DrawingLayout layout
        = searchSheetFit(estimateViewsFromBounds({ "front", "top", "right" }, kMin, kMax), "mm", records, {});
    ASSERT_TRUE(layout.success);
    EXPECT_EQ(layout.sheetLayout.fitStatus, DrawingFitStatus::Fit);
    EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.paperSize, PaperSize::A0);
    EXPECT_EQ(layout.sheetLayout.sheetRects.sheet.orientation, SheetOrientation::Landscape);
    EXPECT_EQ(layout.sheetLayout.scale.numerator, 5);
    EXPECT_EQ(
        layout.sheetLayout.validation.warnings, (QStringList { "unverifiedStandardSource", "dimensionDenseView" }));
    EXPECT_EQ(layout.sheetLayout.validation.totalDimensions, 101);
    EXPECT_EQ(layout.sheetLayout.validation.hiddenDimensions, 1);
    EXPECT_EQ(layout.sheetLayout.validation.assignedDimensions, 101);
}

TEST(CheckViewDensity, CapacityOfTheViewsPerimeter)
{
    SheetViewCandidate small;
    small.id = "front";
    small.sheetRect = QRectF(0, 0, 10, 10); // capacity max(8, 40 / 14) = 8
    const std::vector<DimensionRecord> eight(8, onView("front"));
    std::vector<DimensionRecord> nine = eight;
    nine.push_back(onView("front"));
    EXPECT_TRUE(checkViewDensity({ small }, eight, DimensionStyle()));
    EXPECT_FALSE(checkViewDensity({ small }, nine, DimensionStyle()));
    // Hidden and dangling records do not count.
    nine.back().state = DimensionState::Dangling;
    EXPECT_TRUE(checkViewDensity({ small }, nine, DimensionStyle()));
}

TEST(ReserveViewMargins, ReserveOverridesAndRecordsWithoutLanes)
{
    SheetViewCandidates candidates(2);
    candidates[0].id = "front";
    candidates[1].id = "top";
    DrawingOptions options;
    options.viewMargins.insert("front", QMarginsF(30, 1, 1, 1));

    // No view set: the reserve on every side, raised by the override.
    reserveViewMargins(candidates, { onView("front") }, DrawingScale { 1, 1 }, options);
    EXPECT_EQ(candidates[0].margins, QMarginsF(30, 12, 12, 12));
    EXPECT_EQ(candidates[1].margins, QMarginsF(12, 12, 12, 12));

    // A record whose lane cannot be read reserves 12 mm around its own view;
    // views without records keep 2 mm.
    const DrawingViewSet views(kMin, kMax);
    options.viewSet = &views;
    reserveViewMargins(candidates, { onView("front") }, DrawingScale { 1, 1 }, options);
    EXPECT_EQ(candidates[0].margins, QMarginsF(30, 12, 12, 12));
    EXPECT_EQ(candidates[1].margins, QMarginsF(2, 2, 2, 2));
}

TEST(ReserveViewMargins, RoomBeyondTheSideAndTheTextPastTheViewsEnd)
{
    // 10 mm along x at the right end of the front view's top edge (u 40 to
    // 50 of -50 to 50), placed 10 beyond the top side. Its text "10.0" counts
    // 5 characters: half its length at 10 mm line spacing is 10 x 0.6 x 5 / 2
    // = 15, so from its centre u = 45 it runs to 60, 10 past the view.
    const DrawingViewSet views(kMin, kMax);
    DimensionRecord record = onView("front");
    record.type = DimensionKind::PointDistance;
    record.measurementPoints = { gp_Pnt(90, 0, 20), gp_Pnt(100, 0, 20) };
    record.modelValue = 10;
    record.placement.direction = gp_Dir(1, 0, 0);
    record.placement.hasDirection = true;
    QString error;
    ASSERT_TRUE(placeDimensionOnViewSide(record, views, DimensionStyle(), "top", 10, 0, error)) << error.toStdString();

    DrawingOptions options;
    options.viewSet = &views;
    SheetViewCandidates candidates = estimateViewsFromBounds({ "front", "top" }, kMin, kMax);
    reserveViewMargins(candidates, { record }, DrawingScale { 1, 1 }, options);
    EXPECT_EQ(candidates[0].margins, QMarginsF(2, 15, 15, 2)); // top 10 + 5; right (60 - 50) + 5
    EXPECT_EQ(candidates[1].margins, QMarginsF(2, 2, 2, 2));

    // At 1:2 the sheet room halves, the 5 mm stays.
    reserveViewMargins(candidates, { record }, DrawingScale { 1, 2 }, options);
    EXPECT_EQ(candidates[0].margins, QMarginsF(2, 10, 10, 2));
}

class FoldedViewTest : public ::testing::Test {
protected:
    // Front 100 x 20, top 100 x 50, right 50 x 20 and aux-1 30 x 30 without
    // margins at 1:1; the block is 168 x 136 with its row. aux-1 looks along
    // (1, 1, 0): perpendicular to top, leaning toward top's Y, so it folds
    // off top towards the upper right of the sheet.
    void SetUp() override
    {
        views.addAuxiliaryView("aux-1", gp_Dir(1, 1, 0), "slanted");
        options.viewSet = &views;
        const std::pair<const char*, QSizeF> sizes[]
            = { { "front", { 100, 20 } }, { "top", { 100, 50 } }, { "right", { 50, 20 } }, { "aux-1", { 30, 30 } } };
        for (const auto& [id, size] : sizes) {
            SheetViewCandidate c;
            c.id = id;
            c.size = size;
            candidates.append(c);
        }
    }

    DrawingViewSet views { kMin, kMax };
    DrawingOptions options;
    SheetViewCandidates candidates;
};

TEST_F(FoldedViewTest, FoldsOffItsParentWhereThereIsRoom)
{
    ASSERT_TRUE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(0, 0, 1000, 1000)));
    // Block from (416, 432): top (416, 432), front (416, 500), right (534, 500).
    expectRect(candidates[1].sheetRect, QRectF(416, 432, 100, 50));
    expectRect(candidates[0].sheetRect, QRectF(416, 500, 100, 20));
    expectRect(candidates[2].sheetRect, QRectF(534, 500, 50, 20));
    // Along d = (1, -1)/sqrt2 from top's centre (466, 457) by 15 sqrt2 + 18 +
    // 75 / sqrt2.
    const SheetViewCandidate& aux = candidates[3];
    EXPECT_EQ(aux.foldParentId, "top");
    const double a = 15 * std::sqrt(2.0) + 18 + 75 / std::sqrt(2.0);
    EXPECT_NEAR(aux.slotRect.center().x(), 466 + a / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(aux.slotRect.center().y(), 457 - a / std::sqrt(2.0), 1e-6);
    expectRect(aux.sheetRect, aux.slotRect);
}

TEST_F(FoldedViewTest, GoesDownwardThenToTheRowWhenThereIsNoRoom)
{
    // 50 mm above the block, where the view needs 55: it folds the other
    // way, down and to the left of top, clear of front.
    ASSERT_TRUE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(0, 382, 1000, 236)));
    const SheetViewCandidate& below = candidates[3];
    EXPECT_EQ(below.foldParentId, "top");
    const double a = 15 * std::sqrt(2.0) + 18 + 75 / std::sqrt(2.0);
    EXPECT_NEAR(below.slotRect.center().x(), 466 - a / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(below.slotRect.center().y(), 457 + a / std::sqrt(2.0), 1e-6);

    // The block exactly fills the usable rectangle: the view joins the row.
    ASSERT_TRUE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(416, 432, 168, 136)));
    const SheetViewCandidate& row = candidates[3];
    EXPECT_TRUE(row.foldParentId.isEmpty());
    expectRect(row.slotRect, QRectF(416, 538, 30, 30));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(candidates[i].slotRect.intersects(row.slotRect)) << i;

    // One millimetre less and nothing fits.
    EXPECT_FALSE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(416, 432, 167, 136)));
}

TEST_F(FoldedViewTest, AViewThatCannotFoldIsNeverDrawnOverOneThatDid)
{
    // aux-2 looks up (along -z): it folds straight down off front, into the
    // band of the row, at (451, 538). aux-1, now 40 wide, folds nowhere in
    // the block's own rectangle and joins the row, which starts at x 416:
    // there it would cover aux-2, so it goes on past it, 18 mm further.
    views.addAuxiliaryView("aux-2", gp_Dir(0, 0, -1), "below");
    candidates[3].size = QSizeF(40, 30);
    SheetViewCandidate below;
    below.id = "aux-2";
    below.size = QSizeF(30, 30);
    candidates.insert(3, below);
    ASSERT_TRUE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(416, 432, 168, 136)));
    EXPECT_EQ(candidates[3].foldParentId, "front");
    expectRect(candidates[3].slotRect, QRectF(451, 538, 30, 30));
    EXPECT_TRUE(candidates[4].foldParentId.isEmpty());
    expectRect(candidates[4].slotRect, QRectF(499, 538, 40, 30));

    // 100 wide, it would end past the usable rectangle: nothing fits.
    candidates[4].size = QSizeF(100, 30);
    EXPECT_FALSE(arrangeDrawingViews(candidates, DrawingScale { 1, 1 }, options, QRectF(416, 432, 168, 136)));
}

TEST(EstimateViews, FromTheBoxAndFromProjections)
{
    EXPECT_EQ(estimateViewSize("right", kMin, kMax), QSizeF(50, 20));
    EXPECT_EQ(estimateViewSize("top", kMin, gp_Pnt(100, 0.5, 20)), QSizeF(100, 1));
    const QSizeF iso = estimateViewSize("isometric", kMin, kMax);
    EXPECT_NEAR(iso.width(), 150 * 0.707, kEps);
    EXPECT_NEAR(iso.height(), 150 * 0.408 + 20 * 0.816, kEps);
    EXPECT_FALSE(estimateViewSize("Front", kMin, kMax).isValid());

    ProjectedView front;
    front.viewId = "front";
    front.bounds = QRectF(QPointF(50, 10), QPointF(-50, -10)); // not normalised
    front.segments
        = { { QPointF(-50, -10), QPointF(50, -10), SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, "p" },
              { QPointF(-50, 10), QPointF(50, 10), SegmentVisibility::Hidden, ProjectedSegmentRole::Sharp, "p" },
              { QPointF(0, -10), QPointF(0, 10), SegmentVisibility::Visible, ProjectedSegmentRole::Sharp, "p" } };
    ProjectedView empty;
    empty.viewId = "top";
    empty.bounds = QRectF(0, 0, 10, 10);
    ProjectedView flat = front;
    flat.viewId = "right";
    flat.bounds = QRectF(0, 0, 10, 0);
    const SheetViewCandidates candidates
        = estimateViewsFromProjections({ "right", "front", "top", "left" }, { empty, flat, front });
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0].id, "front");
    EXPECT_EQ(candidates[0].size, QSizeF(100, 20));
    EXPECT_EQ(candidates[0].projectedBounds, QRectF(-50, -10, 100, 20));
    EXPECT_EQ(candidates[0].projectedSegmentCount, 3);
    EXPECT_EQ(candidates[0].visibleSegmentCount, 2);
    EXPECT_EQ(candidates[0].hiddenSegmentCount, 1);
}

} // namespace
} // namespace velto
