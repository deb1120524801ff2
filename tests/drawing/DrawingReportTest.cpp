/*
 * Pins the exact wording of the one-line drawing summary and the content of the JSON form of a
 * DrawingReport. Several tests start from the same filled report, change a few fields and compare
 * the complete output string, so a changed word, separator or order fails. A failed report is
 * reduced to its error in the text, while its JSON still carries the layout and the dimension
 * results. Findings of the dimension solver become notes behind the counts, and the last test
 * covers how warnings from several calls are merged. The tests share no state, since each one
 * builds its own report.
 */
#include "drawing/DrawingReport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// Puts the JSON on one line without spaces, so that a whole object can be compared as one string.
// QJsonObject keeps its keys sorted, which makes that string independent of the order in which the
// keys were inserted.
std::string compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// Every placement gets the same model bounds whatever its sheet rectangle is. At 1:2 the 80 by 40
// model rectangle becomes the 40 by 20 that the front and top views take on the sheet.
DrawingViewPlacement placement(const QString& id, const QRectF& sheetBounds)
{
    DrawingViewPlacement p;
    p.id = id;
    p.modelBounds = QRectF(0, 0, 80, 40);
    p.sheetBoundsMm = sheetBounds;
    return p;
}

// A successful A3 landscape drawing at 1:2: three placed views, two projected
// views, twelve dimensions drawn and two omitted, distinct line weights and
// sizes, and a projection fallback among the report's warnings.
DrawingReport filledReport()
{
    DrawingReport report;
    // There are two success flags, one for the report and one for its layout. The failure cases
    // below clear only this one, which is enough to reduce the text to the error.
    report.success = true;
    report.layout.success = true;
    SheetLayout& sheet = report.layout.sheetLayout;
    sheet.id = "jis-mechanical";
    sheet.displayName = "JIS Mechanical";
    sheet.sheetRects = computeSheetRects(DrawingStandard(), PaperSize::A3, SheetOrientation::Landscape);
    sheet.scale = { 1, 2 };
    sheet.fitStatus = DrawingFitStatus::Fit;
    // The three placements are what the text counts as views. The report holds only two projected
    // views, so a count taken from the wrong list would read 2 instead of 3.
    sheet.views = { placement("front", QRectF(40, 120, 40, 20)), placement("top", QRectF(40, 60, 40, 20)),
        placement("right", QRectF(110, 120, 20, 20)) };
    // The 14 dimensions are the 12 projected and 2 omitted ones set further down.
    sheet.validation.totalDimensions = 14;
    // This warning belongs to the layout's validation. It shows up in the JSON under layout and
    // must not leak into the bracket of the text.
    sheet.validation.warnings = { "missingGeometry:2" };

    ProjectedView front;
    front.viewId = "front";
    front.sourcePartId = "all";
    front.bounds = QRectF(0, 0, 80, 40);
    // One segment here and none in the top view give the segment counts 1 and 0, so the JSON test
    // can tell the two views apart.
    front.segments = { ProjectedSegment {
        QPointF(0, 0), QPointF(80, 0), SegmentVisibility::Visible, ProjectedSegmentRole::Outline, "p1" } };
    ProjectedView top;
    top.viewId = "top";
    top.sourcePartId = "all";
    report.projectedViews = { front, top };

    report.projectedDimensions.projectedCount = 12;
    report.projectedDimensions.omittedCount = 2;
    report.projectedDimensions.warnings = { "dimensionTextOverlap", "dimensionOffSheet" };
    report.projectedDimensions.solver.textOverlapsRemaining = 1;
    report.projectedDimensions.crossViewCollisions = { "d1|d7" };

    // The two text heights, the arrow size and the font are set although the JSON leaves them out.
    // Their absence there is then a real omission and not the result of an unset value.
    report.textHeightMm = 5.0;
    report.toleranceTextHeightMm = 2.5;
    report.arrowSizeMm = 3.0;
    // The four line weights differ from each other and from the default of 0.25, so a weight
    // written under the wrong key, or not copied at all, is noticed.
    report.textLineWeightMm = 0.35;
    report.dimensionLineWeightMm = 0.18;
    report.visibleLineWeightMm = 0.5;
    report.hiddenLineWeightMm = 0.13;
    report.fontFamily = "DejaVu Sans";
    // The report's own warnings are a separate list from those of the projected dimensions. The
    // bracket in the text comes from the dimensions' list, which is why the mesh warning is
    // missing there. The mesh note does not come from this line either, but from meshViewIds.
    report.warnings = { "View top: drawn from a mesh", "dimensionTextOverlap" };
    return report;
}

TEST(DrawingReportText, SuccessfulReportSummarisesSheetViewsAndDimensions)
{
    EXPECT_EQ(drawingReportText(filledReport()).toStdString(),
        "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 2 "
        "[dimensionTextOverlap, dimensionOffSheet]; overlapping texts 1");
}

// The bracket needs both an omitted dimension and a warning; either one alone gives none. A scale
// whose numerator or denominator is not positive is written as 1:1 instead of its raw numbers, so
// 0:5 and 2:-1 both read 1:1.
TEST(DrawingReportText, BracketScaleAndFailureCases)
{
    // Each case edits a fresh filled report through a plain function pointer. The lambdas must
    // therefore capture nothing, as only such lambdas convert to one.
    struct Case {
        const char* name;
        void (*change)(DrawingReport&);
        const char* text;
    };
    const Case cases[] = {
        { "warnings without omissions have no bracket",
            [](DrawingReport& r) { r.projectedDimensions.omittedCount = 0; },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1" },
        { "omissions without warnings have no bracket",
            [](DrawingReport& r) { r.projectedDimensions.warnings.clear(); },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 2; "
            "overlapping texts 1" },
        { "a zero numerator reads 1:1",
            [](DrawingReport& r) {
                r.layout.sheetLayout.scale = { 0, 5 };
                // Without omissions the bracket disappears, which keeps the expected text of this
                // case down to the scale it is about.
                r.projectedDimensions.omittedCount = 0;
            },
            "Drawing report: A3 landscape scale 1:1; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1" },
        { "a negative denominator reads 1:1",
            [](DrawingReport& r) {
                r.layout.sheetLayout.scale = { 2, -1 };
                r.projectedDimensions.omittedCount = 0;
            },
            "Drawing report: A3 landscape scale 1:1; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1" },
        { "a portrait sheet without views",
            [](DrawingReport& r) {
                // Paper size and orientation in the text come from these rectangles, so replacing
                // them is enough to turn A3 landscape into A4 portrait.
                r.layout.sheetLayout.sheetRects
                    = computeSheetRects(DrawingStandard(), PaperSize::A4, SheetOrientation::Portrait);
                r.layout.sheetLayout.scale = { 5, 1 };
                // Only the placements are cleared. The projected views are still there, and the
                // text must nevertheless say views 0.
                r.layout.sheetLayout.views.clear();
                r.projectedDimensions.projectedCount = 0;
                r.projectedDimensions.omittedCount = 0;
            },
            "Drawing report: A4 portrait scale 5:1; views 0; projected dimensions 0; omitted dimensions 0; overlapping "
            "texts 1" },
        // A failed report is its error and nothing else, however much of the
        // layout it still holds.
        { "a failure is its error",
            [](DrawingReport& r) {
                r.success = false;
                r.error = "Drawing auto layout failed";
            },
            "Drawing auto layout failed" },
        { "a failure without error is empty", [](DrawingReport& r) { r.success = false; }, "" },
        // A sheet worse than its counts say says so after them.
        { "texts left overlapping are counted",
            [](DrawingReport& r) { r.projectedDimensions.solver.textOverlapsRemaining = 9; },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 2 "
            "[dimensionTextOverlap, dimensionOffSheet]; overlapping texts 9" },
        { "views from a mesh are named in view order",
            [](DrawingReport& r) {
                r.projectedDimensions.omittedCount = 0;
                // A count of zero drops its note entirely, where the counts of projected and
                // omitted dimensions are written even when they are 0.
                r.projectedDimensions.solver.textOverlapsRemaining = 0;
                r.meshViewIds = QStringList { "top", "right" };
            },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; views "
            "drawn from a mesh: top, right" },
        { "both notes, overlaps first",
            [](DrawingReport& r) {
                r.projectedDimensions.omittedCount = 0;
                r.projectedDimensions.solver.textOverlapsRemaining = 1;
                r.meshViewIds = QStringList { "front" };
            },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1; views drawn from a mesh: front" },
        { "all three notes, texts away from their lines after overlaps",
            [](DrawingReport& r) {
                r.projectedDimensions.omittedCount = 0;
                r.projectedDimensions.solver.textsAwayFromLines = 53;
                r.meshViewIds = QStringList { "front" };
            },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1; texts away from their lines 53; views drawn from a mesh: front" },
        { "every note, shared leaders after texts away from their lines",
            [](DrawingReport& r) {
                r.projectedDimensions.omittedCount = 0;
                r.projectedDimensions.solver.textsAwayFromLines = 53;
                // With this the full order of notes is fixed: overlapping texts, texts away from
                // their lines, shared leaders, then views drawn from a mesh.
                r.projectedDimensions.solver.sharedLeaders = 2;
                r.meshViewIds = QStringList { "front" };
            },
            "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; "
            "overlapping texts 1; texts away from their lines 53; shared leaders 2; views drawn from a mesh: "
            "front" },
        { "a failure has no notes",
            [](DrawingReport& r) {
                r.success = false;
                r.error = "Drawing auto layout failed";
                // Both values would produce notes on a successful report, so the bare error shows
                // that notes are suppressed and not merely absent.
                r.projectedDimensions.solver.textOverlapsRemaining = 3;
                r.meshViewIds = QStringList { "front" };
            },
            "Drawing auto layout failed" },
    };
    for (const Case& c : cases) {
        DrawingReport report = filledReport();
        c.change(report);
        EXPECT_EQ(drawingReportText(report).toStdString(), c.text) << c.name;
    }
}

// Builds a dimension that counts as drawn, because its status is Projected. Only the id, view,
// text and status are set, which is all that naming a crossed value needs here.
ProjectedDimension drawnValue(const QString& id, const QString& text, const QString& view = "top")
{
    ProjectedDimension d;
    d.sourceDimensionId = id;
    d.viewId = view;
    d.text = text;
    d.status = ProjectedDimensionStatus::Projected;
    return d;
}

// Each value with another dimension's line through it is named once, by
// its value and the first 8 characters of its id, in the order the layout
// found them: 426.3 is crossed by two lines, one of another view, and a
// long value is cut as values past the frame are. Findings of other kinds,
// and values no longer drawn, are not values crossed by lines.
TEST(DrawingReportText, ValuesCrossedByLinesAreNamedOnceEach)
{
    DrawingReport report = filledReport();
    report.projectedDimensions.omittedCount = 0;
    report.projectedDimensions.solver.textOverlapsRemaining = 0;
    // With 45 digits this text is too long for the summary, which therefore shows its beginning
    // followed by three dots.
    const QString longValue = QString(45, QLatin1Char('9'));
    ProjectedDimension left = drawnValue("0badcafe-left", "R5");
    // Duplicate means that this value is not on the drawing any more. The last finding below still
    // refers to it and has to be ignored.
    left.status = ProjectedDimensionStatus::Duplicate;
    report.projectedDimensions.dimensions = { drawnValue("1d7d42e9-333a", "426.3"),
        drawnValue("502951c2-28c7", "263.5", "front"), drawnValue("77aa0000-long", longValue), left };
    DimensionSolverStats& solver = report.projectedDimensions.solver;
    // This counts the four lineText findings. The text must say 2 all the same: 426.3 is found
    // twice, and one finding belongs to the value that is not drawn.
    solver.lineTextCollisions = 4;
    // In a lineText finding the first id is the value that is crossed and the second is the
    // dimension whose line crosses it. 263.5 occurs there only as the second id, and its
    // textOverlap entry is of another kind, so it is not named.
    solver.collisions = { { "textOverlap", "502951c2-28c7", "1d7d42e9-333a", "front" },
        { "lineText", "1d7d42e9-333a", "502951c2-28c7", "top" },
        { "lineText", "77aa0000-long", "1d7d42e9-333a", "top" },
        { "lineText", "1d7d42e9-333a", "77aa0000-long", "top" },
        { "lineText", "0badcafe-left", "1d7d42e9-333a", "top" } };

    const QList<const ProjectedDimension*> crossed = dimensionsCrossedByLines(report);
    ASSERT_EQ(crossed.size(), 2);
    EXPECT_EQ(crossed[0]->sourceDimensionId, "1d7d42e9-333a");
    EXPECT_EQ(crossed[1]->sourceDimensionId, "77aa0000-long");
    EXPECT_EQ(drawingReportText(report).toStdString(),
        "Drawing report: A3 landscape scale 1:2; views 3; projected dimensions 12; omitted dimensions 0; values "
        "crossed by lines 2: 426.3 (1d7d42e9), 9999999999999999999999999999999999999... (77aa0000)");
    // Two crossed values still make a single note, since a note stands for a kind of finding and
    // not for one value.
    EXPECT_EQ(drawingReportNotes(report).size(), 1);

    // The findings stay in the report, but a failed report names no crossed values.
    report.success = false;
    EXPECT_TRUE(dimensionsCrossedByLines(report).isEmpty());
}

TEST(DrawingReportJson, FilledReportWritesEverySectionAndNoOther)
{
    const QJsonObject json = filledReport().toJson();
    // The keys come out in alphabetical order, so the joined string fixes the exact set: a missing
    // key and an extra one both fail. There is no error key because the error is empty.
    EXPECT_EQ(json.keys().join(' ').toStdString(),
        "dimensionLineWeightMm hiddenLineWeightMm layout projectedDimensions projectedViews success "
        "textLineWeightMm visibleLineWeightMm warnings");

    EXPECT_TRUE(json["success"].toBool());
    EXPECT_EQ(json["textLineWeightMm"].toDouble(), 0.35);
    EXPECT_EQ(json["dimensionLineWeightMm"].toDouble(), 0.18);
    EXPECT_EQ(json["visibleLineWeightMm"].toDouble(), 0.5);
    EXPECT_EQ(json["hiddenLineWeightMm"].toDouble(), 0.13);
    EXPECT_EQ(QJsonDocument(json["warnings"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
        R"(["View top: drawn from a mesh","dimensionTextOverlap"])");

    const QJsonObject layout = json["layout"].toObject();
    EXPECT_TRUE(layout["success"].toBool());
    EXPECT_EQ(layout["fitStatus"].toString().toStdString(), "fit");
    EXPECT_EQ(layout["scale"].toObject()["label"].toString().toStdString(), "1:2");
    EXPECT_EQ(layout["sheet"].toObject()["paperSize"].toString().toStdString(), "A3");
    EXPECT_EQ(layout["sheet"].toObject()["orientation"].toString().toStdString(), "landscape");
    EXPECT_EQ(layout["views"].toArray().size(), 3);
    EXPECT_EQ(layout["validation"].toObject()["warnings"].toArray()[0].toString().toStdString(), "missingGeometry:2");

    const QJsonArray views = json["projectedViews"].toArray();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0].toObject()["viewId"].toString().toStdString(), "front");
    // The JSON gives the number of segments of a view, in the order of the projected views.
    EXPECT_EQ(views[0].toObject()["segmentCount"].toInt(), 1);
    EXPECT_EQ(views[1].toObject()["viewId"].toString().toStdString(), "top");
    EXPECT_EQ(views[1].toObject()["segmentCount"].toInt(), 0);

    const QJsonObject dimensions = json["projectedDimensions"].toObject();
    EXPECT_EQ(dimensions["projectedCount"].toInt(), 12);
    EXPECT_EQ(dimensions["omittedCount"].toInt(), 2);
    EXPECT_EQ(dimensions["solver"].toObject()["textOverlapsRemaining"].toInt(), 1);
    EXPECT_EQ(QJsonDocument(dimensions["warnings"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
        R"(["dimensionTextOverlap","dimensionOffSheet"])");
    EXPECT_EQ(QJsonDocument(dimensions["crossViewCollisions"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
        R"(["d1|d7"])");

    // Only the line weights of the style reach programs.
    for (const char* hidden : { "textHeightMm", "toleranceTextHeightMm", "arrowSizeMm", "fontFamily" })
        EXPECT_FALSE(json.contains(QLatin1String(hidden))) << hidden;
}

TEST(DrawingReportJson, FailedReportKeepsItsErrorAndDefaults)
{
    // Nothing but the error is set, so the string below also records the default of every field
    // that is written. Success is false without being assigned.
    DrawingReport report;
    report.error = "Drawing auto layout failed";
    // An unset sheet has the size -1 by -1 while its rectangles are all zeros, and the unset scale
    // is 1:1. The report's empty warnings list writes no key at the top level, whereas the empty
    // lists inside validation and projectedDimensions appear as empty arrays.
    EXPECT_EQ(compact(report.toJson()),
        R"({"dimensionLineWeightMm":0.25,"error":"Drawing auto layout failed","hiddenLineWeightMm":0.25,)"
        R"("layout":{"fitStatus":"manualRequired","modelUnit":"mm",)"
        R"("scale":{"denominator":1,"factor":1,"label":"1:1","numerator":1},)"
        R"("sheet":{"heightMm":-1,"innerRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},)"
        R"("orientation":"portrait","paperSize":"A4",)"
        R"("titleBlockRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},)"
        R"("usableViewRect":{"heightMm":0,"widthMm":0,"xMm":0,"yMm":0},"widthMm":-1},)"
        R"("standard":{"displayName":"","id":"","projectionMethod":"third-angle"},"success":false,)"
        R"("validation":{"assignedDimensions":0,"hiddenDimensions":0,"totalDimensions":0,)"
        R"("unassignedDimensions":0,"warnings":[]},"views":[]},)"
        R"("projectedDimensions":{"crossViewCollisions":[],"dimensions":[],"omittedCount":0,"projectedCount":0,)"
        R"("solver":{"chainViolations":0,"collisions":[],"containmentViolations":0,"denseViews":0,)"
        R"("dimensionLineThroughInk":0,"excessiveFlyouts":0,"leaderBaselineCrossings":0,"leaderCrossings":0,)"
        R"("leaderTextClearanceViolations":0,"leaderTextInsidePart":0,"lineTextCollisions":0,)"
        R"("linearTextInsidePart":0,"offSheetRemaining":0,"sharedLeaders":0,"textOverlapsRemaining":0,)"
        R"("textsAwayFromLines":0},"warnings":[]},)"
        R"("projectedViews":[],"success":false,"textLineWeightMm":0.25,"visibleLineWeightMm":0.25})");

    // An empty error writes no key, failed or not.
    report.error.clear();
    EXPECT_FALSE(report.toJson().contains("error"));
    EXPECT_FALSE(filledReport().toJson().contains("error"));
}

TEST(DrawingReport, WarningsAreKeptOnceInOrderOfFirstOccurrence)
{
    DrawingReport report;
    report.addWarnings({ "View right: mesh", "dimensionOffSheet" });
    // Only dimensionTextOverlap is new in this second call. The other two are dropped although
    // they arrive in the reverse order, so the first call decides their places.
    report.addWarnings({ "dimensionOffSheet", "dimensionTextOverlap", "View right: mesh" });
    EXPECT_EQ(report.warnings.join('|').toStdString(), "View right: mesh|dimensionOffSheet|dimensionTextOverlap");
}

} // namespace
} // namespace velto
