#include "sheet/export/SheetDxfExport.h"
#include "sheet/export/SheetExportCommon.h"

#include "drawing/dimensions/ProjectedDimension.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expectPoint(const QJsonValue& value, double x, double y)
{
    const QJsonArray p = value.toArray();
    ASSERT_EQ(p.size(), 3);
    EXPECT_NEAR(p[0].toDouble(), x, 1e-9);
    EXPECT_NEAR(p[1].toDouble(), y, 1e-9);
    EXPECT_NEAR(p[2].toDouble(), 0.0, 1e-12);
}

// Files left in the folder besides the given ones: a failed or successful
// export must not leave its temporary file behind.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : expected)
        files.removeAll(name);
    return files;
}

TEST(DxfLineWeight, NearestRowOfTheFifteenWidths)
{
    struct Case {
        double mm;
        int dxf;
    };
    const Case cases[] = { { 0.0, 25 }, { -1.0, 25 }, { std::numeric_limits<double>::quiet_NaN(), 25 }, { 0.01, 5 },
        { 0.05, 5 }, { 0.11, 9 }, { 0.25, 25 }, { 0.35, 35 }, { 0.6, 50 }, { 0.61, 70 }, { 1.2, 100 }, { 1.7, 140 },
        { 1.71, 200 }, { 3.0, 200 }, { std::numeric_limits<double>::infinity(), 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(dxfLineWeightForMm(c.mm), c.dxf);
    }
}

TEST(SheetDxfExport, EzdxfReadsEveryLayerWithTheSheetsEntities)
{
    const DrawingReport report = test::sampleSheetReport();
    const std::vector<SketchEntity> frame = test::sampleFrameEntities();
    const std::vector<SketchEntity> sketch = test::sampleSketchEntities();
    const QString path = test::tempPath("sheet.dxf");
    QString error;
    ASSERT_TRUE(exportDrawingDxf(report, &frame, &sketch, TitleBlockState(), path, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(strayFiles(test::tempDir(), { "sheet.dxf" }), QStringList());

    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("version").toString(), "AC1015");
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    EXPECT_EQ(dxf.json.value("auditFixes").toArray(), QJsonArray());

    const QMap<QString, int> expected {
        { "Border/LINE", 8 }, // paper and inner frame
        { "Visible/LINE", 8 }, // four outline lines, the aux view's line, the arrow and its two head lines
        { "Hidden/LINE", 1 },
        { "Centerline/LINE", 1 },
        { "Text/MTEXT", 2 }, // the letter of the auxiliary view at its arrow and over it
        { "Dimensions/LINE", 9 }, // 2 extension + 1 line + 4 head lines; 1 line; 1 baseline
        { "Dimensions/CIRCLE", 1 },
        { "Dimensions/MTEXT", 4 },
        { "TitleBlock/LINE", 8 }, // outline, three rules, one column line
        { "TitleBlock/MTEXT", 8 },
        { "FrameTemplate/LINE", 1 },
        { "FrameTemplate/CIRCLE", 1 },
        { "FrameTemplate/MTEXT", 1 },
        { "Sketch/LINE", 1 },
        { "Sketch/MTEXT", 1 },
    };
    EXPECT_EQ(dxf.countsByLayer(), expected);

    const QJsonObject header = dxf.json.value("header").toObject();
    EXPECT_EQ(header.value("$INSUNITS").toInt(), 4);
    EXPECT_EQ(header.value("$MEASUREMENT").toInt(), 1);
    // The paper's border holds everything else.
    expectPoint(header.value("$EXTMIN"), 0, 0);
    expectPoint(header.value("$EXTMAX"), 420, 297);

    // ezdxf adds its own "Defpoints" layer when it loads a file.
    QStringList layerNames;
    for (const QJsonValue& layer : dxf.json.value("layers").toArray())
        layerNames << layer.toObject().value("name").toString();
    layerNames.removeAll("Defpoints");
    EXPECT_EQ(layerNames,
        QStringList({ "0", "Border", "Visible", "Hidden", "Centerline", "Dimensions", "Text", "TitleBlock",
            "FrameTemplate", "Sketch" }));
    EXPECT_EQ(dxf.layer("Hidden").value("linetype").toString(), "DASHED");
    EXPECT_EQ(dxf.layer("Hidden").value("color").toInt(), 8);
    EXPECT_EQ(dxf.layer("Centerline").value("linetype").toString(), "CENTER");
    EXPECT_EQ(dxf.layer("Centerline").value("color").toInt(), 1);
    EXPECT_EQ(dxf.layer("Dimensions").value("color").toInt(), 2);
    EXPECT_EQ(dxf.layer("Visible").value("lineweight").toInt(), 25);

    QStringList linetypes;
    for (const QJsonValue& linetype : dxf.json.value("linetypes").toArray()) {
        const QJsonObject object = linetype.toObject();
        linetypes << object.value("name").toString();
        if (object.value("name").toString() == "CENTER") {
            EXPECT_EQ(object.value("pattern").toArray(), QJsonArray({ 8.0, -2.0, 1.5, -2.0 }));
        }
    }
    EXPECT_EQ(linetypes, QStringList({ "BYLAYER", "BYBLOCK", "CONTINUOUS", "DASHED", "CENTER" }));
    EXPECT_EQ(dxf.json.value("styles").toArray().at(0).toObject().value("font").toString(), "Arial");
    EXPECT_EQ(dxf.json.value("appids").toArray(), QJsonArray({ "ACAD" }));
}

TEST(SheetDxfExport, SheetPointsAreFlippedAndTextsKeepTheirContent)
{
    const DrawingReport report = test::sampleSheetReport();
    const std::vector<SketchEntity> frame = test::sampleFrameEntities();
    const QString path = test::tempPath("flip.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, &frame, nullptr, TitleBlockState(), path, nullptr));
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();

    // Frame line (10, 20)-(30, 20) on a sheet 297 high.
    const QJsonObject frameLine = dxf.entitiesOf("LINE", "FrameTemplate").at(0).toObject();
    expectPoint(frameLine.value("start"), 10, 277);
    expectPoint(frameLine.value("end"), 30, 277);
    const QJsonObject frameCircle = dxf.entitiesOf("CIRCLE", "FrameTemplate").at(0).toObject();
    expectPoint(frameCircle.value("center"), 380, 257);
    EXPECT_EQ(frameCircle.value("radius").toDouble(), 8.0);
    const QJsonObject frameText = dxf.entitiesOf("MTEXT", "FrameTemplate").at(0).toObject();
    expectPoint(frameText.value("insert"), 25, 17);
    EXPECT_EQ(frameText.value("attachment").toInt(), 7);
    EXPECT_EQ(frameText.value("height").toDouble(), 5.0);

    // The first outline line of "front": view (0, 0)-(100, 0) is sheet
    // (50, 50)-(150, 50).
    const QJsonObject outline = dxf.entitiesOf("LINE", "Visible").at(0).toObject();
    expectPoint(outline.value("start"), 50, 247);
    expectPoint(outline.value("end"), 150, 247);

    // Arrow of the auxiliary view: tail (163, 75), tip (153, 75); its letter
    // 3 mm beyond the tail.
    const QJsonArray visible = dxf.entitiesOf("LINE", "Visible");
    const QJsonObject arrow = visible.at(5).toObject();
    expectPoint(arrow.value("start"), 163, 222);
    expectPoint(arrow.value("end"), 153, 222);
    const QJsonObject head = visible.at(6).toObject();
    expectPoint(head.value("start"), 153, 222);
    const double l = 1.4 * 1.75;
    expectPoint(head.value("end"), 153 + l, 222 + l * std::tan(15.0 * M_PI / 180.0));
    const QJsonObject letter = dxf.entitiesOf("MTEXT", "Text").at(0).toObject();
    EXPECT_EQ(letter.value("text").toString(), "A");
    expectPoint(letter.value("insert"), 166, 222);
    EXPECT_EQ(letter.value("attachment").toInt(), 5);
    // The view itself carries its letter, centred 2 mm above it: the view
    // spans x 200..260 from y 50 down, and a 3.5 mm letter's box is 6.2 high.
    const QJsonObject viewLetter = dxf.entitiesOf("MTEXT", "Text").at(1).toObject();
    EXPECT_EQ(viewLetter.value("text").toString(), "A");
    expectPoint(viewLetter.value("insert"), 230, 297 - (50 - 2 - 3.1));
    EXPECT_EQ(viewLetter.value("attachment").toInt(), 5);

    const QJsonArray texts = dxf.entitiesOf("MTEXT", "Dimensions");
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0].toObject().value("text").toString(), "100");
    expectPoint(texts[0].toObject().value("insert"), 100, 191);
    EXPECT_EQ(texts[0].toObject().value("attachment").toInt(), 5);
    EXPECT_EQ(texts[0].toObject().value("height").toDouble(), 3.5);
    EXPECT_EQ(texts[0].toObject().value("lineweight").toInt(), 25);
    // A sheet angle of 90 (clockwise, y down) reads as -90 in the DXF.
    EXPECT_NEAR(std::fmod(texts[1].toObject().value("rotation").toDouble() + 360.0, 360.0), 270.0, 1e-9);
    EXPECT_EQ(texts[2].toObject().value("text").toString(), "R5");
    expectPoint(texts[2].toObject().value("insert"), 0, 296.999);
    // Line breaks, braces and backslashes survive as text, not as MTEXT
    // formatting or as broken group values.
    EXPECT_EQ(texts[3].toObject().value("text").toString(), QString::fromUtf8(test::kSampleToleranceText));

    const QJsonObject circle = dxf.entitiesOf("CIRCLE", "Dimensions").at(0).toObject();
    expectPoint(circle.value("center"), 50, 177);
    EXPECT_EQ(circle.value("radius").toDouble(), 1.5);
}

// Ticks of progressive groups stacked on one side that meet at one position
// show their value once, where the row holds it: the sample's progressive
// value again at its place (another group's tick) is not written a second
// time, while another value there, and the same value elsewhere, are.
TEST(SheetDxfExport, AValueStackedGroupsShareIsWrittenOnce)
{
    DrawingReport report = test::sampleSheetReport();
    QList<ProjectedDimension>& dimensions = report.projectedDimensions.dimensions;
    const ProjectedDimension progressive = dimensions[5];
    ProjectedDimension sameValue = progressive;
    sameValue.sourceDimensionId = "d6";
    sameValue.lineWork.extensionLines = { { 120, 140 }, { 120, 127 } };
    ProjectedDimension otherValue = sameValue;
    otherValue.sourceDimensionId = "d7";
    otherValue.text = "37.5";
    ProjectedDimension elsewhere = sameValue;
    elsewhere.sourceDimensionId = "d8";
    elsewhere.lineWork.textAnchor = { 130, 125 };
    dimensions << sameValue << otherValue << elsewhere;

    const QString path = test::tempPath("stacked.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, path, nullptr));
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    QStringList texts;
    for (const QJsonValue& text : dxf.entitiesOf("MTEXT", "Dimensions"))
        texts << text.toObject().value("text").toString();
    const QString value = QString::fromUtf8(test::kSampleToleranceText);
    EXPECT_EQ(texts, QStringList({ "100", "50", "R5", value, "37.5", value }));
    // Every tick keeps its lines: each added member its tick and its
    // baseline.
    const QString alone = test::tempPath("alone.dxf");
    ASSERT_TRUE(exportDrawingDxf(test::sampleSheetReport(), alone, nullptr));
    EXPECT_EQ(dxf.countsByLayer().value("Dimensions/LINE"),
        test::readDxfWithEzdxf(alone).countsByLayer().value("Dimensions/LINE") + 3 * 2);
}

// The sample's front view (view plane 0..100 x 0..50 on the sheet at
// (50, 50), scale 1) with a visible circle of radius 10 about (70, 25) and a
// hidden quarter of radius 5 about (30, 25) from angle 0 to 90 degrees (v
// downwards), each with the chords that stand for it.
DrawingReport reportWithArcs()
{
    DrawingReport report = test::sampleSheetReport();
    ProjectedView& front = report.projectedViews[0];
    auto addArc = [&front](QPointF centre, double radius, double sweep, SegmentVisibility visibility, int pieces) {
        ProjectedCurve curve;
        curve.kind = ProjectedCurve::Kind::Arc;
        ProjectedArc& arc = curve.arc;
        arc.centre = centre;
        arc.radius = radius;
        arc.startAngle = 0.0;
        arc.sweep = sweep;
        curve.visibility = visibility;
        const int index = int(front.curves.size());
        front.curves.append(curve);
        for (int i = 0; i < pieces; ++i) {
            ProjectedSegment chord;
            chord.start = arc.pointAt(sweep * i / pieces);
            chord.end = arc.pointAt(sweep * (i + 1) / pieces);
            chord.visibility = visibility;
            chord.curve = index;
            front.segments.append(chord);
        }
    };
    addArc({ 70, 25 }, 10, 2 * M_PI, SegmentVisibility::Visible, 18);
    addArc({ 30, 25 }, 5, M_PI / 2, SegmentVisibility::Hidden, 8);
    return report;
}

TEST(SheetDxfExport, ArcsOfTheViewsAreCirclesAndArcsNotTheirChords)
{
    const QString path = test::tempPath("arcs.dxf");
    ASSERT_TRUE(exportDrawingDxf(reportWithArcs(), path, nullptr));
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    const QMap<QString, int> counts = dxf.countsByLayer();
    EXPECT_EQ(counts.value("Visible/LINE"), 8) << "no chords";
    EXPECT_EQ(counts.value("Hidden/LINE"), 1) << "no chords";
    ASSERT_EQ(counts.value("Visible/CIRCLE"), 1);
    ASSERT_EQ(counts.value("Hidden/ARC"), 1);

    // Sheet (120, 75) on a sheet 297 high.
    const QJsonObject circle = dxf.entitiesOf("CIRCLE", "Visible").at(0).toObject();
    expectPoint(circle.value("center"), 120, 222);
    EXPECT_NEAR(circle.value("radius").toDouble(), 10, 1e-9);
    // The quarter runs on the sheet from (85, 75) down to (80, 80); with y
    // up it turns clockwise, so the DXF arc (counter-clockwise) starts at
    // (80, 217) and ends at (85, 222).
    const QJsonObject arc = dxf.entitiesOf("ARC", "Hidden").at(0).toObject();
    expectPoint(arc.value("center"), 80, 222);
    EXPECT_NEAR(arc.value("radius").toDouble(), 5, 1e-9);
    expectPoint(arc.value("startPoint"), 80, 217);
    expectPoint(arc.value("endPoint"), 85, 222);
    expectPoint(arc.value("midPoint"), 80 + 5 * std::cos(M_PI / 4), 222 - 5 * std::sin(M_PI / 4));

    // A view stretched unevenly onto the sheet would turn circles into
    // ellipses: there the chords are written.
    DrawingReport stretched = reportWithArcs();
    stretched.layout.sheetLayout.views[0].sheetBoundsMm = QRectF(50, 50, 100, 60);
    ASSERT_TRUE(exportDrawingDxf(stretched, path, nullptr));
    const QMap<QString, int> chords = test::readDxfWithEzdxf(path).countsByLayer();
    EXPECT_EQ(chords.value("Visible/LINE"), 8 + 18);
    EXPECT_EQ(chords.value("Hidden/LINE"), 1 + 8);
    EXPECT_EQ(chords.value("Visible/CIRCLE") + chords.value("Hidden/ARC"), 0);
}

// The sample's front view (sheet = view + (50, 50), DXF y = 297 - sheet y)
// with one hidden ellipse, centre + u cos t + v sin t from `start` through
// `start + sweep`, and the 18 pieces that stand for it.
DrawingReport reportWithEllipse(QPointF centre, QPointF u, QPointF v, double start, double sweep)
{
    DrawingReport report = test::sampleSheetReport();
    ProjectedView& front = report.projectedViews[0];
    ProjectedCurve curve;
    curve.kind = ProjectedCurve::Kind::Ellipse;
    curve.ellipse = { centre, u, v, start, sweep };
    curve.visibility = SegmentVisibility::Hidden;
    front.curves.append(curve);
    for (int i = 0; i < 18; ++i) {
        ProjectedSegment piece;
        piece.start = curve.ellipse.pointAt(start + sweep * i / 18.0);
        piece.end = curve.ellipse.pointAt(start + sweep * (i + 1) / 18.0);
        piece.visibility = SegmentVisibility::Hidden;
        piece.curve = 0;
        front.segments.append(piece);
    }
    return report;
}

// An ELLIPSE holds its long axis, the ratio of its short one and the
// parameters where it starts and ends, counted counter-clockwise from the
// long axis: none of them is how the view keeps an ellipse (any two
// conjugate axes, a parameter that may run either way). What ezdxf reads
// back must be the view's ellipse, over the view's stretch of it.
TEST(SheetDxfExport, EllipsesOfTheViewsAreEllipsesOverTheirOwnStretch)
{
    // Axes (10, 0) and (3, 4) about (25, 25): on the sheet |u cos t + v sin
    // t|² = 62.5 + 37.5 cos 2t + 30 sin 2t, from 62.5 - 48.023 to 62.5 +
    // 48.023 (48.023 = sqrt(37.5² + 30²)): a long radius of 10.513 and a
    // short one of 3.8049, a ratio of 0.36193.
    const QPointF centre(25, 25);
    const QPointF u(10, 0);
    const QPointF v(3, 4);
    struct Case {
        const char* what;
        double start;
        double sweep;
    };
    const Case cases[] = {
        { "a stretch run forwards", 0.4, 2.0 },
        { "the same stretch run backwards", 2.4, -2.0 },
        { "a stretch over the parameter's seam", 5.5, 1.5 },
        { "the whole ellipse", 1.0, 2 * M_PI },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const QString path = test::tempPath("ellipse.dxf");
        ASSERT_TRUE(exportDrawingDxf(reportWithEllipse(centre, u, v, row.start, row.sweep), path, nullptr));
        const test::DxfSummary dxf = test::readDxfWithEzdxf(path, true);
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
        EXPECT_EQ(dxf.countsByLayer().value("Hidden/LINE"), 1) << "the sample's own hidden line, no pieces";
        const QJsonArray ellipses = dxf.entitiesOf("ELLIPSE", "Hidden");
        ASSERT_EQ(ellipses.size(), 1);
        const QJsonObject ellipse = ellipses.at(0).toObject();
        expectPoint(ellipse.value("center"), 75, 222);
        const QJsonArray major = ellipse.value("majorAxis").toArray();
        EXPECT_NEAR(std::hypot(major.at(0).toDouble(), major.at(1).toDouble()), 10.513, 1e-3);
        EXPECT_NEAR(ellipse.value("ratio").toDouble(), 0.36193, 1e-4);

        // The view's ellipse in DXF coordinates.
        auto exact = [&](double t) {
            const QPointF p = centre + std::cos(t) * u + std::sin(t) * v;
            return QPointF(p.x() + 50, 247 - p.y());
        };
        const QJsonArray points = ellipse.value("points").toArray();
        ASSERT_EQ(points.size(), 65);
        auto at = [&](int i) {
            const QJsonArray p = points.at(i).toArray();
            return QPointF(p.at(0).toDouble(), p.at(1).toDouble());
        };
        auto near = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6; };
        // Its ends are the stretch's ends, either way round, and its middle
        // the stretch's middle, not that of the rest of the ellipse.
        const QPointF first = exact(row.start);
        const QPointF last = exact(row.start + row.sweep);
        if (std::abs(row.sweep) < 2 * M_PI) {
            EXPECT_TRUE((near(at(0), first) && near(at(64), last)) || (near(at(0), last) && near(at(64), first)));
            EXPECT_TRUE(near(at(32), exact(row.start + row.sweep / 2)));
        } else {
            // A whole one from its long axis round.
            EXPECT_NEAR(ellipse.value("startParam").toDouble(), 0.0, 1e-12);
            EXPECT_NEAR(ellipse.value("endParam").toDouble(), 2 * M_PI, 1e-12);
        }
        // Every point lies on the ellipse: (c, s) from u c + v s = p - centre
        // has c² + s² = 1.
        for (int i = 0; i < 65; ++i) {
            const QPointF r = QPointF(at(i).x() - 50, 247 - at(i).y()) - centre;
            const double det = u.x() * v.y() - u.y() * v.x();
            const double c = (r.x() * v.y() - r.y() * v.x()) / det;
            const double s = (u.x() * r.y() - u.y() * r.x()) / det;
            EXPECT_NEAR(c * c + s * s, 1.0, 1e-9) << i;
        }
    }

    // An ellipse thinner than a millionth of its length is drawn as its
    // pieces.
    const QString path = test::tempPath("thin.dxf");
    ASSERT_TRUE(exportDrawingDxf(reportWithEllipse(centre, { 20, 0 }, { 0, 1e-8 }, 0.0, M_PI), path, nullptr));
    const QMap<QString, int> counts = test::readDxfWithEzdxf(path).countsByLayer();
    EXPECT_EQ(counts.value("Hidden/ELLIPSE"), 0);
    EXPECT_EQ(counts.value("Hidden/LINE"), 1 + 18);
}

TEST(SheetDxfExport, TheArrowsLetterMovesOffADimensionLine)
{
    // A dimension line through the letter's usual spot 3 mm beyond the
    // arrow's tail (166, 75), and its text box over the spot beyond that:
    // the letter goes beside the arrow's shaft instead.
    DrawingReport report = test::sampleSheetReport();
    ProjectedDimension across;
    across.sourceDimensionId = "across";
    across.viewId = "front";
    across.text = "40";
    across.status = ProjectedDimensionStatus::Projected;
    across.lineWork.kind = LineWorkKind::Linear;
    across.lineWork.lineStart = QPointF(166, 60);
    across.lineWork.lineEnd = QPointF(166, 90);
    across.lineWork.textAnchor = QPointF(175, 75);
    across.lineWork.textAngleDeg = 0;
    report.projectedDimensions.dimensions.append(across);
    const QString path = test::tempPath("letter.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, path, nullptr));
    const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    const QJsonArray letters = dxf.entitiesOf("MTEXT", "Text");
    ASSERT_EQ(letters.size(), 2);
    const QJsonArray at = letters[0].toObject().value("insert").toArray();
    const QPointF letter(at[0].toDouble(), 297 - at[1].toDouble());
    // Beside the shaft (tail 163, tip 153 on y = 75), above or below it.
    EXPECT_GE(letter.x(), 153 - 1e-9);
    EXPECT_LE(letter.x(), 163 + 1e-9);
    EXPECT_GT(std::abs(letter.y() - 75), 3.0);
}

TEST(SheetDxfExport, TitleBlockIsTheTemplatesOrTheStandardOneOrNone)
{
    DrawingReport report = test::sampleSheetReport();
    TitleBlockState state;
    TitleBlockField name;
    name.id = "name";
    name.x = 10;
    name.y = 4;
    name.width = 100;
    name.height = 10;
    name.fontSize = 12; // more than 0.7 x the field height
    name.align = TitleBlockFieldAlign::Right;
    TitleBlockField number = name;
    number.id = "number";
    number.y = 20;
    number.fontSize = 3;
    number.align = TitleBlockFieldAlign::Left;
    number.defaultValue = "NO-001";
    state.titleTemplate.fields = { name, number };
    setTitleBlockValue(state.values, "name", "Bracket");
    setTitleBlockValue(state.values, "number", "");
    state.templateActive = true;
    state.showTitleBlock = false;

    struct Case {
        const char* name;
        bool templateActive;
        bool showTitleBlock;
        bool withFields;
        double titleHeight;
        int lines;
        int texts;
        const char* templateId = "";
    };
    // A template neither chosen nor saved (no id) is a draft: the standard
    // block stays beside its fields until a template replaces it.
    const Case cases[] = {
        { "template", true, false, true, 56, 8, 2 },
        { "template without fields", true, true, false, 56, 8, 8 },
        { "inactive template", false, true, true, 56, 8, 8 },
        { "nothing", false, false, true, 56, 0, 0 },
        { "no title-block room", true, true, true, 0, 0, 0 },
        { "draft beside the standard block", true, true, true, 56, 16, 10 },
        { "chosen template", true, true, true, 56, 8, 2, "shop" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleBlockState s = state;
        s.templateId = QString::fromLatin1(c.templateId);
        s.templateActive = c.templateActive;
        s.showTitleBlock = c.showTitleBlock;
        if (!c.withFields)
            s.titleTemplate.fields.clear();
        DrawingReport r = report;
        r.layout.sheetLayout.sheetRects.titleBlockRect.setHeight(c.titleHeight);
        const QString path = test::tempPath("title.dxf");
        ASSERT_TRUE(exportDrawingDxf(r, nullptr, nullptr, s, path, nullptr));
        const test::DxfSummary dxf = test::readDxfWithEzdxf(path);
        ASSERT_TRUE(dxf.error.isEmpty());
        EXPECT_EQ(dxf.entitiesOf("LINE", "TitleBlock").size(), c.lines);
        EXPECT_EQ(dxf.entitiesOf("MTEXT", "TitleBlock").size(), c.texts);
    }

    const QString path = test::tempPath("template.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, nullptr, nullptr, state, path, nullptr));
    const QJsonArray texts = test::readDxfWithEzdxf(path).entitiesOf("MTEXT", "TitleBlock");
    ASSERT_EQ(texts.size(), 2);
    // Title block at (230, 231): field "name" spans (240, 235)-(340, 245).
    const QJsonObject first = texts[0].toObject();
    EXPECT_EQ(first.value("text").toString(), "Bracket");
    expectPoint(first.value("insert"), 338.5, 297 - 240);
    EXPECT_EQ(first.value("attachment").toInt(), 6);
    EXPECT_NEAR(first.value("height").toDouble(), 7.0, 1e-12);
    const QJsonObject second = texts[1].toObject();
    EXPECT_EQ(second.value("text").toString(), "NO-001");
    expectPoint(second.value("insert"), 241.5, 297 - 256);
    EXPECT_EQ(second.value("attachment").toInt(), 4);
    EXPECT_EQ(second.value("height").toDouble(), 3.0);

    // The standard block's rows.
    const QString standardPath = test::tempPath("standard.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, standardPath, nullptr));
    QStringList standardTexts;
    for (const QJsonValue& text : test::readDxfWithEzdxf(standardPath).entitiesOf("MTEXT", "TitleBlock"))
        standardTexts << text.toObject().value("text").toString();
    EXPECT_EQ(standardTexts,
        QStringList({ "STANDARD", "JIS Mechanical", "SCALE", "1:1", "SHEET", "A3 landscape", "UNIT", "mm" }));
}

TEST(SheetDxfExport, ConsoleFormHasBorderAndStandardBlockButNoFrameOrSketch)
{
    DrawingReport report = test::sampleSheetReport();
    report.layout.sheetLayout.sheetRects.innerRect.setWidth(0);
    const QString path = test::tempPath("console.dxf");
    ASSERT_TRUE(exportDrawingDxf(report, path, nullptr));
    const QMap<QString, int> counts = test::readDxfWithEzdxf(path).countsByLayer();
    EXPECT_EQ(counts.value("Border/LINE"), 4); // the inner frame of no width is skipped
    EXPECT_EQ(counts.value("TitleBlock/LINE"), 8);
    EXPECT_EQ(counts.value("FrameTemplate/LINE") + counts.value("Sketch/LINE"), 0);

    TitleBlockState noBorder;
    noBorder.showBorder = false;
    ASSERT_TRUE(exportDrawingDxf(report, nullptr, nullptr, noBorder, path, nullptr));
    EXPECT_EQ(test::readDxfWithEzdxf(path).countsByLayer().value("Border/LINE"), 0);
}

TEST(SheetDxfExport, FailuresLeaveTheOldFileAsItWas)
{
    const DrawingReport report = test::sampleSheetReport();
    const QString path = test::tempPath("keep.dxf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\n");
    }
    QString error;

    DrawingReport failed = report;
    failed.success = false;
    EXPECT_FALSE(exportDrawingDxf(failed, path, &error));
    EXPECT_EQ(error, "No 2D drawing to export");

    const QString missing = test::tempPath("no/such/folder/out.dxf");
    EXPECT_FALSE(exportDrawingDxf(report, missing, &error));
    EXPECT_EQ(error, "Export folder does not exist: " + QDir::toNativeSeparators(test::tempPath("no/such/folder")));

    // The disk fills up while the file is written.
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(exportDrawingDxf(report, path, &error));
    }
    EXPECT_EQ(error, "Failed to write DXF file: " + path);
    EXPECT_EQ(readFile(path), "old content\n");

    // A folder in the target's place.
    const QString folderTarget = test::tempPath("folder.dxf");
    QDir().mkpath(folderTarget);
    EXPECT_FALSE(exportDrawingDxf(report, folderTarget, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());

    EXPECT_EQ(strayFiles(test::tempDir(), { "keep.dxf" }), QStringList());

    // And a successful export replaces it.
    ASSERT_TRUE(exportDrawingDxf(report, path, &error));
    EXPECT_TRUE(readFile(path).startsWith("999\nVelto\n  0\nSECTION\n"));
}

TEST(SheetDxfExport, ReadOnlyTargetIsRefusedAndKept)
{
    const QString path = test::tempPath("readonly.dxf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QString error;
    const bool written = exportDrawingDxf(test::sampleSheetReport(), path, &error);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), "old");
}

} // namespace
} // namespace velto
