#include "drawing/DrawingGeneration.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/PartIndex.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewChoice.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/projection/HiddenLineProjection.h"

#include "tests/support/ShapeFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

std::string text(const QStringList& list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

std::string compactJson(const DrawingReport& report)
{
    return QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

DimensionRecord linear(const QString& id, const gp_Pnt& a, const gp_Pnt& b, const QString& view)
{
    DimensionRecord r;
    r.id = id;
    r.type = DimensionKind::PointDistance;
    r.measurementPoints = { a, b };
    r.modelValue = a.Distance(b);
    r.placement.viewId = view;
    r.placement.direction = gp_Dir(b.XYZ() - a.XYZ());
    r.placement.hasDirection = true;
    return r;
}

// Along x on the front face (y = 0), 100 long: shown by "front" and "top".
DimensionRecord alongX(const QString& id, const QString& view)
{
    return linear(id, gp_Pnt(0, 0, 20), gp_Pnt(100, 0, 20), view);
}

// Along y on the top face (z = 20), 50 long: shown by "top" and "right".
DimensionRecord alongY(const QString& id, const QString& view)
{
    return linear(id, gp_Pnt(100, 0, 20), gp_Pnt(100, 50, 20), view);
}

QStringList placedIds(const DrawingReport& report)
{
    QStringList ids;
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views)
        ids.append(placement.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList projectedIds(const DrawingReport& report)
{
    QStringList ids;
    for (const ProjectedView& view : report.projectedViews)
        ids.append(view.viewId);
    return ids;
}

// A 100 x 50 x 20 box with its corner at the origin.
class DrawingGenerationTest : public ::testing::Test {
protected:
    void SetUp() override { model.addPart("p", "box", test::makeBox(100, 50, 20)); }

    DrawingReport generate(const std::vector<DimensionRecord>& records, const DrawingOptions& options = {},
        const DimensionStyle& style = {}, DrawingGenerationTimes* times = nullptr)
    {
        return generateDrawing(model, records, options, ProjectionSettings(), style, times);
    }

    ModelIndex model;
};

TEST_F(DrawingGenerationTest, ShowsFrontAndOnlyTheViewsThatDimensionsOrFoldsNeed)
{
    DimensionRecord hidden = alongX("h", "top");
    hidden.visible = false;
    DimensionRecord dangling = alongX("d", "top");
    dangling.state = DimensionState::Dangling;
    // Looking along (1, 1, 0): perpendicular to "top" only, so it folds from
    // "top" and brings it along although no dimension sits in "top".
    DimensionRecord oblique = linear("o", gp_Pnt(100, 0, 0), gp_Pnt(100, 0, 20), "aux-1");
    oblique.placement.hasPlane = true;
    oblique.placement.plane = gp_Pln(gp_Pnt(100, 0, 10), gp_Dir(1, 1, 0));

    struct Case {
        const char* name;
        std::vector<DimensionRecord> records;
        QStringList requested;
        QStringList projected; // in projection order
    };
    const QStringList defaults = DrawingOptions().viewIds;
    const Case cases[] = {
        { "no dimensions", {}, defaults, { "front" } },
        { "a dimension in top", { alongX("t", "top") }, defaults, { "front", "top" } },
        { "a dimension in right", { alongY("r", "right") }, defaults, { "front", "right" } },
        { "hidden and dangling records place nothing", { hidden, dangling }, defaults, { "front" } },
        { "a view named by a dimension only", { alongY("b", "bottom") }, { "front" }, { "front", "bottom" } },
        { "an unknown request is dropped", {}, { "nowhere", "front" }, { "front" } },
        { "an auxiliary view with its fold parent", { oblique }, defaults, { "front", "top", "aux-1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingOptions options;
        options.viewIds = c.requested;
        const DrawingReport report = generate(c.records, options);
        ASSERT_TRUE(report.success) << report.error.toStdString();
        EXPECT_EQ(text(projectedIds(report)), text(c.projected));
        QStringList sorted = c.projected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(text(placedIds(report)), text(sorted));
    }

    // Lined up with "top": the box's edges along x and y run along the fold
    // line, those along z across it, so every line of the view runs at 45
    // degrees, as the fold line does in "top".
    const DrawingReport folded = generate({ oblique });
    ASSERT_EQ(folded.projectedViews.size(), 3);
    const ProjectedView& aux = folded.projectedViews[2];
    ASSERT_FALSE(aux.segments.isEmpty());
    for (const ProjectedSegment& segment : aux.segments) {
        const QPointF d = segment.end - segment.start;
        EXPECT_NEAR(std::abs(d.x()), std::abs(d.y()), 1e-6 * std::hypot(d.x(), d.y()));
    }
}

TEST(DrawingViewChoice, KeepsRepetitionsAndRecordOrder)
{
    const DrawingViewSet views(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 20));
    DimensionRecord right = alongY("r", "right");
    DimensionRecord unknown = alongY("u", "nowhere");
    DimensionRecord noView = alongY("n", "");
    const std::vector<DimensionRecord> records { right, unknown, alongX("t", "top"), right, noView };

    const QStringList collected = collectDrawingViewIds({ "front", "front" }, records, views);
    EXPECT_EQ(text(collected), "front,front,right,top");
    EXPECT_EQ(text(resolveDrawingViews(collected, records, views)), "front,front,right,top");
    // "back" is known but unused; "right" is used by a record.
    EXPECT_EQ(text(resolveDrawingViews({ "back", "right", "back" }, records, views)), "right");
    EXPECT_EQ(text(resolveDrawingViews({ "back", "left" }, {}, views)), "back");
    EXPECT_TRUE(resolveDrawingViews({}, records, views).isEmpty());
}

TEST_F(DrawingGenerationTest, FailuresSayWhichStepFailedAndKeepWhatWasMade)
{
    DimensionStyle style;
    style.textHeightMm = 5.0;
    style.fontFamily = "Courier";

    ModelIndex empty;
    const DrawingReport noModel = generateDrawing(empty, {}, {}, ProjectionSettings(), style);
    ModelIndex boxless;
    boxless.addPart("e", "empty", TopoDS_Compound());
    const DrawingReport noBox = generateDrawing(boxless, {}, {}, ProjectionSettings(), style);
    DrawingOptions nowhere;
    nowhere.viewIds = { "nowhere" };
    const DrawingReport noView = generate({}, nowhere, style);
    DrawingOptions crowded;
    crowded.titleBlockSizeMm = QSizeF(5000, 5000); // leaves no room for a view on any paper
    const DrawingReport noFit = generate({ alongX("t", "top") }, crowded, style);

    struct Case {
        const char* name;
        const DrawingReport& report;
        const char* error;
        int projectedViews;
    };
    const Case cases[] = {
        { "no part", noModel, "No model bounds available", 0 },
        { "no part with a box", noBox, "No model bounds available", 0 },
        { "no view projects", noView, "No drawing projections were generated", 0 },
        { "no sheet fits", noFit,
            "Drawing auto layout failed: the title block leaves no room for views on A0 landscape", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.report.success);
        EXPECT_EQ(c.report.error.toStdString(), c.error);
        EXPECT_EQ(c.report.projectedViews.size(), c.projectedViews);
        EXPECT_FALSE(c.report.layout.success);
        EXPECT_EQ(c.report.layout.sheetLayout.fitStatus, DrawingFitStatus::ManualRequired);
        EXPECT_TRUE(c.report.layout.sheetLayout.views.isEmpty());
        EXPECT_TRUE(c.report.projectedDimensions.dimensions.isEmpty());
        // The style reaches the report only with success.
        EXPECT_EQ(c.report.textHeightMm, 3.5);
        EXPECT_EQ(c.report.fontFamily, "Arial");
    }
}

TEST_F(DrawingGenerationTest, APartWithoutABoxChangesNothing)
{
    const std::vector<DimensionRecord> records { alongX("t", "top") };
    const DrawingReport alone = generate(records);
    model.addPart("e", "empty", TopoDS_Compound());
    const DrawingReport withEmpty = generate(records);
    ASSERT_TRUE(alone.success);
    EXPECT_EQ(compactJson(withEmpty), compactJson(alone));
}

// A loose wireframe and a stray face beside the block in its part, and a
// stray one-face part beside it in the model, are no bodies: the drawing
// and a part's scratch views are those of the block alone.
TEST(DrawnBodies, LooseGeometryIsNeitherDrawnNorWidensTheViews)
{
    ModelIndex plain;
    plain.addPart("p", "block", test::makeBoxWithHoles());
    ModelIndex loose;
    loose.addPart("p", "block", test::makeBlockWithLooseGeometry());
    loose.addPart("s", "stray",
        BRepBuilderAPI_MakeFace(
            BRepBuilderAPI_MakePolygon(gp_Pnt(-500, 0, 0), gp_Pnt(-400, 0, 0), gp_Pnt(-400, 0, 90), true).Wire())
            .Face());
    ASSERT_FALSE(loose.parts[1].hasSolidBody());

    const std::vector<DimensionRecord> records { alongX("t", "top") };
    const DrawingReport expected = generateDrawing(plain, records, {}, ProjectionSettings(), {});
    const DrawingReport drawn = generateDrawing(loose, records, {}, ProjectionSettings(), {});
    ASSERT_TRUE(expected.success) << expected.error.toStdString();
    ASSERT_TRUE(drawn.success) << drawn.error.toStdString();
    EXPECT_EQ(compactJson(drawn), compactJson(expected));

    const DrawingViewSet views = buildDrawingViewSet(loose.parts.front());
    const DrawingView* front = views.findView("front");
    ASSERT_NE(front, nullptr);
    EXPECT_NEAR(front->uMax - front->uMin, 100.0, 1e-6);
    EXPECT_NEAR(front->vMax - front->vMin, 20.0, 1e-6);
    ASSERT_FALSE(front->outline.empty());
    for (const QLineF& segment : front->outline) {
        EXPECT_GE(std::min(segment.x1(), segment.x2()), -50.0 - 1e-6);
        EXPECT_LE(std::max(segment.x1(), segment.x2()), 50.0 + 1e-6);
    }
}

TEST_F(DrawingGenerationTest, CountsOmittedReasonsInTextOrderLeavingOutHiddenOnes)
{
    std::vector<DimensionRecord> records;
    for (int i = 0; i < 3; ++i) {
        DimensionRecord hidden = alongX(QStringLiteral("h%1").arg(i), "top");
        hidden.visible = false;
        records.push_back(hidden);
    }
    DimensionRecord pointless = alongX("m", "front");
    pointless.measurementPoints.clear(); // nothing left to place
    records.push_back(pointless);
    for (int i = 0; i < 2; ++i) {
        DimensionRecord dangling = alongY(QStringLiteral("d%1").arg(i), "right");
        dangling.state = DimensionState::Dangling;
        records.push_back(dangling);
    }
    records.push_back(alongX("ok", "front"));

    const DrawingReport report = generate(records);
    ASSERT_TRUE(report.success) << report.error.toStdString();
    EXPECT_EQ(report.projectedDimensions.projectedCount, 1);
    EXPECT_EQ(report.projectedDimensions.omittedCount, 6);
    const QStringList& warnings = report.layout.sheetLayout.validation.warnings;
    ASSERT_GE(warnings.size(), 2);
    EXPECT_EQ(text(warnings.mid(warnings.size() - 2)), "danglingReference:2,missingGeometry:1");
    EXPECT_FALSE(warnings.join(',').contains("hiddenDimension:")) << text(warnings);
    // The dimension codes reach the report's own list once each, in the
    // order they first occurred.
    EXPECT_EQ(text(report.warnings), "hiddenDimension,missingGeometry,danglingReference");
}

TEST_F(DrawingGenerationTest, TakesSizesAndWeightsFromTheStyleOrTheirDefaults)
{
    DimensionStyle style;
    style.textHeightMm = 0.0;
    style.toleranceTextHeightMm = 2.5;
    style.arrowSizeMm = -1.0;
    style.textLineWeightMm = 0.35;
    style.dimensionLineWeightMm = 0.0;
    style.visibleLineWeightMm = 0.7;
    style.hiddenLineWeightMm = 0.18;
    style.fontFamily = "   ";
    const DrawingReport defaults = generate({}, {}, style);
    ASSERT_TRUE(defaults.success);
    EXPECT_EQ(defaults.textHeightMm, 3.5);
    EXPECT_EQ(defaults.toleranceTextHeightMm, 2.5);
    EXPECT_EQ(defaults.arrowSizeMm, 1.75);
    EXPECT_EQ(defaults.textLineWeightMm, 0.35);
    EXPECT_EQ(defaults.dimensionLineWeightMm, 0.25);
    EXPECT_EQ(defaults.visibleLineWeightMm, 0.7);
    EXPECT_EQ(defaults.hiddenLineWeightMm, 0.18);
    EXPECT_EQ(defaults.fontFamily, "Arial");

    style.fontFamily = "  DejaVu Sans\t";
    EXPECT_EQ(generate({}, {}, style).fontFamily, "DejaVu Sans");
}

TEST_F(DrawingGenerationTest, ViewsDrawnFromAMeshAreReported)
{
    ProjectionSettings meshOnly;
    meshOnly.exactTimeBudgetSeconds = 1e-9;
    const DrawingReport report = generateDrawing(model, { alongX("t", "top") }, {}, meshOnly, DimensionStyle());
    ASSERT_TRUE(report.success) << report.error.toStdString();
    ASSERT_EQ(report.projectedViews.size(), 2);
    ASSERT_GE(report.warnings.size(), 2);
    EXPECT_EQ(report.warnings[0], projectionFallbackWarning("front"));
    EXPECT_EQ(report.warnings[1], projectionFallbackWarning("top"));
    // Both are placed like exactly drawn views, and the report names them.
    QStringList placed;
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views)
        placed.append(placement.id);
    placed.sort();
    EXPECT_EQ(placed, (QStringList { "front", "top" }));
    EXPECT_EQ(report.meshViewIds, (QStringList { "front", "top" }));
    EXPECT_TRUE(drawingReportText(report).endsWith("; views drawn from a mesh: front, top"))
        << drawingReportText(report).toStdString();
    EXPECT_EQ(runningExactProjections(), 0);
}

TEST_F(DrawingGenerationTest, TextsLeftOverlappingAreCountedAndSaid)
{
    // The front edge of the top face, 100, and 90 of its back edge, both
    // pinned with their text at the same point beside "top": the layout
    // keeps pinned texts where they are, so the one pair overlaps on the
    // sheet. (Two 100s would stand on the same extension lines: the second
    // would be left off as the same size drawn again.)
    auto pinned = [](const QString& id, double y) {
        DimensionRecord r = linear(id, gp_Pnt(0, y, 20), gp_Pnt(y > 0.0 ? 90 : 100, y, 20), "top");
        r.placement.hasTextPosition = true;
        r.placement.placementPinned = true;
        r.placement.textPosition = gp_Pnt(50, -15, 20);
        return r;
    };
    const DrawingReport report = generate({ pinned("a", 0), pinned("b", 50) });
    ASSERT_TRUE(report.success) << report.error.toStdString();
    EXPECT_EQ(report.projectedDimensions.solver.textOverlapsRemaining, 1);
    EXPECT_TRUE(report.layout.sheetLayout.validation.warnings.contains("dimensionTextOverlap:1"))
        << text(report.layout.sheetLayout.validation.warnings);
    // Both dimension lines run 2.2 under the two values, clear of their
    // characters: the texts overlap, no line cuts them.
    EXPECT_TRUE(drawingReportText(report).endsWith("omitted dimensions 0; overlapping texts 1"))
        << drawingReportText(report).toStdString();

    // Apart, nothing is said.
    DimensionRecord apart = pinned("b", 50);
    apart.placement.textPosition = gp_Pnt(50, -40, 20);
    const DrawingReport clean = generate({ pinned("a", 0), apart });
    ASSERT_TRUE(clean.success);
    EXPECT_EQ(clean.projectedDimensions.solver.textOverlapsRemaining, 0);
    EXPECT_FALSE(drawingReportText(clean).contains("overlapping")) << drawingReportText(clean).toStdString();
    EXPECT_FALSE(drawingReportText(clean).contains("crossed")) << drawingReportText(clean).toStdString();
    EXPECT_FALSE(clean.layout.sheetLayout.validation.warnings.join(",").contains("dimensionTextOverlap"));
}

TEST_F(DrawingGenerationTest, FitsAgainWithRoomForADimensionThatSpillsIntoAnotherView)
{
    // Pinned with its text 60 mm above the box: the fit keeps only its
    // standard room around "front", so at 1:1 the text lands inside "top".
    DimensionRecord spilling = alongX("f", "front");
    spilling.placement.hasTextPosition = true;
    spilling.placement.placementPinned = true;
    spilling.placement.textPosition = gp_Pnt(50, 0, 80);
    DrawingOptions options;
    options.viewMargins.insert("right", QMarginsF(1, 2, 3, 4));
    const DrawingOptions before = options;
    DrawingGenerationTimes times;
    const DrawingReport report = generate({ alongY("t", "top"), spilling }, options, {}, &times);
    ASSERT_TRUE(report.success) << report.error.toStdString();

    EXPECT_EQ(times.fits, 2);
    EXPECT_TRUE(report.projectedDimensions.crossViewCollisions.isEmpty())
        << text(report.projectedDimensions.crossViewCollisions);
    EXPECT_FALSE(report.layout.sheetLayout.validation.warnings.contains("crossViewDimensionOverlap"));
    const DrawingViewPlacement* front = report.layout.sheetLayout.findPlacement("front");
    const DrawingViewPlacement* top = report.layout.sheetLayout.findPlacement("top");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(report.layout.sheetLayout.scale.denominator, 1);
    // "front" gained at least the 60 mm overflow plus 5.5 above it.
    EXPECT_GE(front->sheetBoundsMm.top() - top->sheetBoundsMm.bottom(), 65.5);
    const ProjectedDimension& moved = report.projectedDimensions.dimensions[1];
    EXPECT_NEAR(moved.textPoint.y(), front->sheetBoundsMm.top() - 60.0, 1e-9);
    EXPECT_GT(moved.textPoint.y(), top->sheetBoundsMm.bottom());

    // The caller's options are as they were.
    EXPECT_EQ(text(options.viewIds), text(before.viewIds));
    EXPECT_EQ(options.viewMargins, before.viewMargins);
    EXPECT_EQ(options.viewSet, nullptr);
}

// Four sizes from x = 0 along the box's front edge in "top", 100, 80, 60
// and 40 long, their texts asked for 10 mm in front of it, and the 90 from
// x = 10 along the top edge in "front", its text asked for 10 mm above it.
// The fit keeps 15 mm beside each view for them, 48 between the two views
// with its own gap; the layout stacks the four 15, 25, 35 and 45 mm under
// "top" and the 90 15 mm over "front", 2 mm from the third of the stack:
// the 90 runs through the 80's value. The re-fit gives each view room for
// what it drew: the views move apart and every value is clear.
TEST_F(DrawingGenerationTest, FitsAgainWhenAValueStandsOnTheLineOfAnotherView)
{
    std::vector<DimensionRecord> records;
    for (const double span : { 100.0, 80.0, 60.0, 40.0 }) {
        DimensionRecord r = linear(QString::number(span), gp_Pnt(0, 0, 20), gp_Pnt(span, 0, 20), "top");
        r.placement.hasTextPosition = true;
        r.placement.textPosition = gp_Pnt(span / 2, -10, 20);
        records.push_back(r);
    }
    DimensionRecord over = linear("90", gp_Pnt(10, 0, 20), gp_Pnt(100, 0, 20), "front");
    over.placement.hasTextPosition = true;
    over.placement.textPosition = gp_Pnt(55, 0, 30);
    records.push_back(over);
    DrawingGenerationTimes times;
    const DrawingReport report = generate(records, {}, {}, &times);
    ASSERT_TRUE(report.success) << report.error.toStdString();

    EXPECT_EQ(times.fits, 2);
    EXPECT_EQ(report.projectedDimensions.solver.lineTextCollisions, 0);
    EXPECT_TRUE(dimensionsCrossedByLines(report).isEmpty());
    EXPECT_FALSE(drawingReportText(report).contains("crossed")) << drawingReportText(report).toStdString();
    EXPECT_TRUE(report.projectedDimensions.crossViewCollisions.isEmpty());
    // The stack under "top" ends 45 mm under it, the 90 stands 15 over
    // "front": more than a value's height and its gap apart.
    const SheetLayout& sheet = report.layout.sheetLayout;
    const double topBottom = sheet.findPlacement("top")->sheetBoundsMm.bottom();
    const double frontTop = sheet.findPlacement("front")->sheetBoundsMm.top();
    double lowestOfTop = 0.0;
    double frontLine = 0.0;
    for (const ProjectedDimension& d : report.projectedDimensions.dimensions) {
        if (d.viewId == "top")
            lowestOfTop = std::max(lowestOfTop, d.lineWork.lineStart.y());
        else
            frontLine = d.lineWork.lineStart.y();
    }
    EXPECT_NEAR(lowestOfTop - topBottom, 45.0, 1e-6);
    EXPECT_NEAR(frontTop - frontLine, 15.0, 1e-6);
    EXPECT_GT(frontLine - lowestOfTop, 5.8);
}

// The 100 mm along x in "front" with its text pinned `below` mm under the
// box (model millimetres): the fit keeps only the standard room around a
// pinned text.
DimensionRecord pinnedBelow(const QString& id, double below)
{
    DimensionRecord r = alongX(id, "front");
    r.placement.hasTextPosition = true;
    r.placement.placementPinned = true;
    r.placement.textPosition = gp_Pnt(50, 0, -below);
    return r;
}

TEST(DrawingGeneration, ATextPastTheFrameMakesTheFitTryTheNextPaper)
{
    // A 150 x 50 x 20 box goes on A4 portrait at 1:1 first (174 mm wide
    // with its margins, 2:1 would be 324): the view's bottom at 128.5 mm,
    // the text 200 below at 328.5, past the frame's 287. The re-fit keeps
    // 200 + 3.1 (half the text's height) + 5.5 below "front": 20 + 12 +
    // 208.6 = 240.6 mm, taller than A4's 217 and 130 at 1:1 and 1:2, than A3
    // landscape's 217 at 2:1 and 1:1; A3 portrait is too narrow at 2:1 (324
    // against 267) and has 340 at 1:1.
    ModelIndex model;
    model.addPart("p", "box", test::makeBox(150, 50, 20));
    DrawingGenerationTimes times;
    const DrawingReport report
        = generateDrawing(model, { pinnedBelow("a", 200) }, {}, ProjectionSettings(), {}, &times);
    ASSERT_TRUE(report.success) << report.error.toStdString();
    const SheetLayout& sheet = report.layout.sheetLayout;
    EXPECT_EQ(sheet.sheetRects.sheet.paperSize, PaperSize::A3);
    EXPECT_EQ(sheet.sheetRects.sheet.orientation, SheetOrientation::Portrait);
    EXPECT_EQ(scaleLabel(sheet.scale), "1:1");
    EXPECT_EQ(times.fits, 2);
    EXPECT_EQ(report.projectedDimensions.solver.offSheetRemaining, 0);
    EXPECT_EQ(sheet.fitStatus, DrawingFitStatus::Fit);
    EXPECT_TRUE(sheet.sheetRects.innerRect.contains(projectedTextBox(report.projectedDimensions.dimensions[0], 3.5)));
    EXPECT_FALSE(drawingReportText(report).contains("off the sheet")) << drawingReportText(report).toStdString();
}

TEST_F(DrawingGenerationTest, ATextNoSheetTakesIsNamedAndTheSheetDoesNotFit)
{
    // The paper fixed to A4 and the text 400 mm under the box: no scale of
    // A4 has room for it, so the first fit stands (A4 portrait 1:1) with
    // the text past the frame.
    DrawingOptions options;
    options.paperOverride = PaperSize::A4;
    const DrawingReport report = generate({ pinnedBelow("a1b2c3d4-e5f6", 400), alongY("inside", "top") }, options);
    ASSERT_TRUE(report.success) << report.error.toStdString();
    const SheetLayout& sheet = report.layout.sheetLayout;
    EXPECT_EQ(sheet.sheetRects.sheet.paperSize, PaperSize::A4);
    EXPECT_EQ(report.projectedDimensions.solver.offSheetRemaining, 1);
    EXPECT_EQ(sheet.fitStatus, DrawingFitStatus::ManualRequired);
    EXPECT_TRUE(report.layout.success) << "the sheet is drawn, it only does not fit";
    EXPECT_TRUE(sheet.validation.warnings.contains("dimensionOffSheet:1")) << text(sheet.validation.warnings);
    const QList<const ProjectedDimension*> off = dimensionsOffSheet(report);
    ASSERT_EQ(off.size(), 1);
    EXPECT_EQ(off[0]->sourceDimensionId, "a1b2c3d4-e5f6");
    EXPECT_TRUE(drawingReportText(report).endsWith("omitted dimensions 0; texts off the sheet 1: 100 (a1b2c3d4)"))
        << drawingReportText(report).toStdString();
    const QJsonObject json = report.toJson();
    EXPECT_EQ(json["layout"].toObject()["fitStatus"], "manualRequired");
    EXPECT_EQ(json["projectedDimensions"].toObject()["solver"].toObject()["offSheetRemaining"], 1);
}

TEST_F(DrawingGenerationTest, AViewMovedPastTheFrameIsNamedAndTheSheetDoesNotFit)
{
    // The box alone on A4 landscape at 2:1 (200 x 40 mm): moved 150 mm to
    // the left by hand, it starts far left of the frame at x = 20.
    DrawingOptions options;
    options.viewOffsets.insert("front", QPointF(-150, 0));
    const DrawingReport report = generate({}, options);
    ASSERT_TRUE(report.success) << report.error.toStdString();
    const SheetLayout& sheet = report.layout.sheetLayout;
    EXPECT_LT(sheet.findPlacement("front")->sheetBoundsMm.left(), sheet.sheetRects.innerRect.left());
    EXPECT_EQ(viewsOffSheet(report), QStringList { "front" });
    EXPECT_EQ(sheet.fitStatus, DrawingFitStatus::ManualRequired);
    EXPECT_TRUE(sheet.validation.warnings.contains("viewOffSheet:1")) << text(sheet.validation.warnings);
    EXPECT_TRUE(drawingReportText(report).endsWith("; views off the sheet: front"))
        << drawingReportText(report).toStdString();

    // Moved within the frame, it fits.
    options.viewOffsets.insert("front", QPointF(-10, 0));
    const DrawingReport inside = generate({}, options);
    EXPECT_TRUE(viewsOffSheet(inside).isEmpty());
    EXPECT_EQ(inside.layout.sheetLayout.fitStatus, DrawingFitStatus::Fit);
}

TEST(DrawingRefit, RaisesTheMarginsOfSpilledSidesOnly)
{
    // A view 100 x 50 at (10, 10); growth 5.5 (text height 3.5 plus 2).
    DrawingReport base;
    DrawingViewPlacement placement;
    placement.id = "front";
    placement.sheetBoundsMm = QRectF(10, 10, 100, 50);
    base.layout.sheetLayout.views = { placement };
    auto dimension = [](const QString& view, const QRectF& bounds, bool projected = true) {
        ProjectedDimension d;
        d.viewId = view;
        d.sheetBounds = bounds;
        d.status = projected ? ProjectedDimensionStatus::Projected : ProjectedDimensionStatus::Dangling;
        return d;
    };
    auto texted = [&dimension](const QString& view, const QRectF& bounds, const QString& value, const QPointF& at) {
        ProjectedDimension d = dimension(view, bounds);
        d.text = value;
        d.textPoint = at;
        return d;
    };

    struct Case {
        const char* name;
        QList<ProjectedDimension> dimensions;
        QMarginsF before;
        bool changed;
        QMarginsF after; // left, top, right, bottom
    };
    const Case cases[] = {
        { "4 mm past the left edge", { dimension("front", QRectF(6, 20, 10, 5)) }, {}, true, { 9.5, 0, 0, 0 } },
        { "left margin already 9.4", { dimension("front", QRectF(6, 20, 10, 5)) }, { 9.4, 0, 0, 0 }, false,
            { 9.4, 0, 0, 0 } },
        { "left margin 9.3", { dimension("front", QRectF(6, 20, 10, 5)) }, { 9.3, 1, 0, 0 }, true, { 9.5, 1, 0, 0 } },
        { "a larger margin stays", { dimension("front", QRectF(6, 20, 10, 5)) }, { 20, 0, 0, 0 }, false,
            { 20, 0, 0, 0 } },
        { "0.01 mm or less is no spill", { dimension("front", QRectF(9.99, 20, 10, 5)) }, {}, false, {} },
        { "right and bottom at once", { dimension("front", QRectF(100, 50, 13, 12)) }, {}, true, { 0, 0, 8.5, 7.5 } },
        { "above the view", { dimension("front", QRectF(50, 7, 10, 5)) }, {}, true, { 0, 8.5, 0, 0 } },
        { "the union of two dimensions",
            { dimension("front", QRectF(8, 20, 1, 1)), dimension("front", QRectF(5, 30, 1, 1)) }, {}, true,
            { 10.5, 0, 0, 0 } },
        // "12345" at 3.5 mm is 12.85 wide: centred at x = 12 it reaches
        // 5.575, 4.425 past the view, though its line work stays inside.
        { "a text past the edge", { texted("front", QRectF(12, 20, 10, 5), "12345", QPointF(12, 30)) }, {}, true,
            { 9.925, 0, 0, 0 } },
        { "omitted and other views' dimensions",
            { dimension("front", QRectF(-50, 20, 1, 1), false), dimension("top", QRectF(-50, 20, 1, 1)) }, {}, false,
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingReport report = base;
        report.projectedDimensions.dimensions = c.dimensions;
        DrawingOptions options;
        if (!c.before.isNull())
            options.viewMargins.insert("front", c.before);
        EXPECT_EQ(widenSpilledViewMargins(report, 5.5, options), c.changed);
        const QMarginsF m = options.viewMargins.value("front");
        EXPECT_NEAR(m.left(), c.after.left(), 1e-12);
        EXPECT_NEAR(m.top(), c.after.top(), 1e-12);
        EXPECT_NEAR(m.right(), c.after.right(), 1e-12);
        EXPECT_NEAR(m.bottom(), c.after.bottom(), 1e-12);
        EXPECT_FALSE(options.viewMargins.contains("top"));
    }
}

} // namespace
} // namespace velto
