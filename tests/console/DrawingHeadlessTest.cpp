// "drawing report" and "drawing export" end to end through velto-headless:
// the drawing generated from the model and the dimensions made with
// "measure", the exported files read back by independent readers.
#include "core/PartIndex.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using velto::test::HeadlessSession;
using velto::test::vertexAt;

QJsonObject parseObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << text.left(400).toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

QStringList placedViewIds(const QJsonObject& report)
{
    QStringList ids;
    for (const QJsonValue& view : report["layout"].toObject()["views"].toArray())
        ids.append(view.toObject()["id"].toString());
    return ids;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(DrawingHeadless, WrongFormsAndNoModel)
{
    HeadlessSession session { QString() };
    ASSERT_TRUE(session.isRunning());
    const QString usage = "Usage: drawing report [json] | drawing export pdf|dxf <path>";
    const std::pair<const char*, QString> cases[] = {
        { "drawing", usage },
        { "DRAWING print", usage },
        { "drawing report json extra", usage },
        { "drawing report xml", usage },
        { "drawing export svg out.svg", "Drawing export format must be pdf or dxf" },
        { "drawing export pdf", "Usage: drawing export pdf|dxf <path>" },
        { "drawing report", "No model bounds available" },
        { "drawing report JSON", "No model bounds available" },
        { "drawing export dxf a.dxf", "No model loaded" },
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(session.send(line), reply) << line;
    EXPECT_EQ(session.finish(), 0);
}

// A 100 x 50 x 20 box: alone it shows the front view; a dimension placed in
// "top" brings the top view; the exports carry both. Scales are tried from
// the largest, 2:1, and A4 upright first: the front view alone (200 x 40 mm
// at 2:1) is too wide for an upright A4 and goes across it; with the top view
// the two fit only at 1:1, upright.
TEST(DrawingHeadless, ReportsAndExportsTheBoxDrawing)
{
    const QString step = velto::test::tempPath("box.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), step));
    velto::ModelIndex model;
    model.addPart("p", "p", velto::test::readStepShape(step));
    const QString a = vertexAt(model.parts[0], gp_Pnt(0, 0, 20));
    const QString b = vertexAt(model.parts[0], gp_Pnt(100, 0, 20));

    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    const QString alone = session.send("drawing report");
    EXPECT_TRUE(alone.startsWith("Drawing report: A4 landscape scale 2:1; views 1; ")) << alone.toStdString();
    EXPECT_TRUE(alone.endsWith("; projected dimensions 0; omitted dimensions 0")) << alone.toStdString();
    const QJsonObject aloneJson = parseObject(session.send("drawing report json"));
    EXPECT_EQ(aloneJson["success"], true);
    EXPECT_EQ(placedViewIds(aloneJson), QStringList { "front" });

    ASSERT_TRUE(session.send("measure distance " + a + " " + b + " x top").startsWith("Distance: 100"));
    EXPECT_EQ(session.send("drawing report"),
        "Drawing report: A4 portrait scale 1:1; views 2; projected dimensions 1; omitted dimensions 0");
    const QString json = session.send("drawing report json");
    const QJsonObject report = parseObject(json);
    QStringList ids = placedViewIds(report);
    ids.sort();
    EXPECT_EQ(ids, (QStringList { "front", "top" }));
    const QJsonObject dimensions = report["projectedDimensions"].toObject();
    EXPECT_EQ(dimensions["projectedCount"], 1);
    const QJsonArray list = dimensions["dimensions"].toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["viewId"], "top");
    EXPECT_EQ(session.send("drawing report json"), json);

    // A path with a blank, the format word in capitals.
    QDir(velto::test::tempDir()).mkpath("My Drawings");
    const QString pdf = velto::test::tempPath("My Drawings/a.pdf");
    EXPECT_EQ(session.send("drawing export PDF " + pdf), "Exported 2D drawing to " + pdf);
    const QString info = run("pdfinfo", { pdf });
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // A4 portrait, 210 x 297 mm; Qt writes the media box in whole points.
    EXPECT_TRUE(info.contains("Page size:       595 x 842 pts")) << info.toStdString();
    EXPECT_TRUE(run("pdftotext", { pdf, "-" }).contains("100")) << "the dimension text";

    const QString dxf = velto::test::tempPath("b  two blanks.dxf");
    EXPECT_EQ(session.send("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf);
    const velto::test::DxfSummary summary = velto::test::readDxfWithEzdxf(dxf);
    ASSERT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    EXPECT_EQ(summary.json.value("auditErrors").toArray(), QJsonArray());
    const QMap<QString, int> counts = summary.countsByLayer();
    // Both views draw the box's outline: four visible lines each at least.
    EXPECT_GE(counts.value("Visible/LINE"), 8);
    EXPECT_EQ(counts.value("Dimensions/MTEXT"), 1);

    // A writer that cannot write answers with its own message.
    const QString nowhere = velto::test::tempPath("no such folder/c.dxf");
    const QString refused = session.send("drawing export dxf " + nowhere);
    EXPECT_FALSE(refused.startsWith("Exported")) << refused.toStdString();
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // The format and the file's suffix must not contradict each other.
    const std::pair<QString, QString> mismatched[] = {
        { "drawing export dxf " + velto::test::tempPath("d.pdf"), "A .pdf file cannot hold a DXF drawing" },
        { "drawing export pdf " + velto::test::tempPath("e.DXF"), "A .dxf file cannot hold a PDF drawing" },
    };
    for (const auto& [line, reply] : mismatched)
        EXPECT_EQ(session.send(line), reply) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(velto::test::tempPath("d.pdf")));
    EXPECT_FALSE(QFileInfo::exists(velto::test::tempPath("e.DXF")));
    EXPECT_EQ(session.finish(), 0);
}

// A 170 x 120 x 70 block with twelve counterbored holes (Ø9 through, Ø15
// 8 deep from the top) every 30 degrees on a Ø80 bolt circle about the
// middle of the top face, the first at 15 degrees. Six hole positions along
// each axis, of which neighbours lie as close as 10.35 mm (5.2 mm at 1:2).
TopoDS_Shape makeBoltCircleBlock()
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(170, 120, 70)).Shape();
    for (int i = 0; i < 12; ++i) {
        const double angle = (30.0 * i + 15.0) * std::numbers::pi / 180.0;
        const double x = 85.0 + 40.0 * std::cos(angle);
        const double y = 60.0 + 40.0 * std::sin(angle);
        const TopoDS_Shape through
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), 4.5, 72).Shape();
        const TopoDS_Shape counterbore
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 62), gp_Dir(0, 0, 1)), 7.5, 9).Shape();
        block = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, through).Shape(), counterbore).Shape();
    }
    return block;
}

// Progressive hole positions too close for their values to stand side by
// side: every value still stands at the end of its own line, the lines of
// the crowded ones jogged apart, with no value on another and none counted
// away from its line.
TEST(DrawingHeadless, CrowdedProgressiveValuesStayAtTheirLines)
{
    const QString step = velto::test::tempPath("bolt-circle.step");
    ASSERT_TRUE(velto::test::writeStep(makeBoltCircleBlock(), step));
    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    EXPECT_EQ(session.send("holes dimension progressive"), "Created 1 size callout(s) and 12 progressive tick(s)");
    ASSERT_TRUE(session.send("dimension auto-arrange all").startsWith("Auto-arranged"));
    const QString text = session.send("drawing report");
    EXPECT_TRUE(text.startsWith("Drawing report: A4 portrait scale 1:2; views 2; projected dimensions 13; "))
        << text.toStdString();
    EXPECT_FALSE(text.contains("away")) << text.toStdString();

    const QJsonObject report = parseObject(session.send("drawing report json"));
    const QJsonObject dimensions = report["projectedDimensions"].toObject();
    const QJsonObject solver = dimensions["solver"].toObject();
    EXPECT_EQ(solver["textsAwayFromLines"], 0);
    EXPECT_EQ(solver["textOverlapsRemaining"], 0);
    auto point = [](const QJsonValue& v) { return QPointF(v["xMm"].toDouble(), v["yMm"].toDouble()); };
    int progressive = 0;
    int jogged = 0;
    for (const QJsonValue& value : dimensions["dimensions"].toArray()) {
        const QJsonObject work = value["lineWork"].toObject();
        if (work["kind"] != "progressive")
            continue;
        ++progressive;
        SCOPED_TRACE(value["text"].toString().toStdString());
        // The text stands past the end of its own line, in the line's
        // direction, its middle at most 7 mm on: "123.6" is about 10 mm long
        // at 3.5 mm, so its near end is at the line's end.
        const QJsonArray lines = work["extensionLinesMm"].toArray();
        ASSERT_GE(lines.size(), 2);
        const QPointF from = point(lines[lines.size() - 2]);
        const QPointF end = point(lines[lines.size() - 1]);
        const QPointF anchor = point(work["textAnchorMm"]);
        const QPointF along = end - from;
        const QPointF beyond = anchor - end;
        const double length = std::hypot(along.x(), along.y());
        ASSERT_GT(length, 0.5);
        EXPECT_NEAR((along.x() * beyond.y() - along.y() * beyond.x()) / length, 0.0, 1e-6) << "on the line";
        const double distance = (along.x() * beyond.x() + along.y() * beyond.y()) / length;
        EXPECT_GT(distance, 0.0);
        EXPECT_LE(distance, 7.0);
        // A jogged line has a third pair after the origin's and its own tick.
        jogged += lines.size() > 6 ? 1 : 0;
    }
    EXPECT_EQ(progressive, 12);
    EXPECT_GT(jogged, 0) << "some values do not fit beside their neighbours";
    EXPECT_EQ(session.finish(), 0);
}

// A model in metres, 60 m long, was drawn by no scale of the standard once
// its length and diameter were dimensioned (the right and top views then
// join the front view): the sheet now goes on to 1:200.
// A 270 x 40 x 174 plate (x, y, z), its four edges along y rounded R12,
// with nine through holes along y (Ø6, Ø8, Ø10 in turn) spread over its
// face: in the progressive style the front view gets a chain of nine
// values below and one of seven on the left, whose texts stand across the
// view's left side. The plate fills most of an A4 portrait sheet at 1:2.
TopoDS_Shape makeHolePlate()
{
    TopoDS_Shape plate = velto::test::makeBox(270, 40, 174);
    BRepFilletAPI_MakeFillet fillet(plate);
    for (TopExp_Explorer edges(plate, TopAbs_EDGE); edges.More(); edges.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(edge, a, b);
        if (std::abs(BRep_Tool::Pnt(a).Y() - BRep_Tool::Pnt(b).Y()) > 39.0)
            fillet.Add(12.0, edge);
    }
    plate = fillet.Shape();
    const double xs[] = { 0.1, 0.17, 0.26, 0.36, 0.5, 0.61, 0.73, 0.84, 0.9 };
    const double zs[] = { 0.12, 0.215, 0.356, 0.526, 0.678, 0.808, 0.885 };
    for (int i = 0; i < 9; ++i) {
        const gp_Pnt at(xs[i] * 270 + 0.25, -1, zs[i % 7] * 174 + 0.25);
        const double radius = 3.0 + i % 3;
        plate
            = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp_Dir(0, 1, 0)), radius, 42).Shape()).Shape();
    }
    return plate;
}

// Progressive values made wide (six decimals, then a text longer than any
// sheet) stand across the frame's left line: the sheet first takes the room
// they need; what no sheet holds makes it not fit and is named by the
// report, the audit and the export.
TEST(DrawingHeadless, ValuesPastTheFrameTakeRoomOrAreNamed)
{
    const QString step = velto::test::tempPath("hole-plate.step");
    ASSERT_TRUE(velto::test::writeStep(makeHolePlate(), step));
    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    EXPECT_EQ(session.send("holes dimension progressive"), "Created 3 size callout(s) and 16 progressive tick(s)");
    // The ticks of the left chain: their text positions lie left of the view.
    QStringList left;
    for (const QString& line : session.send("dimensions list").split('\n')) {
        if (line.contains(" coordinate ") && line.contains("@(-"))
            left.append(line.section(' ', 0, 0));
    }
    ASSERT_EQ(left.size(), 7);
    for (const QString& id : left)
        ASSERT_EQ(session.send("dimension set " + id + " precision 6"), "Dimension " + id + " updated");

    auto offSheet = [](const QJsonObject& report) {
        const QRectF inner = [&] {
            const QJsonObject r = report["layout"]["sheet"]["innerRect"].toObject();
            return QRectF(r["xMm"].toDouble(), r["yMm"].toDouble(), r["widthMm"].toDouble(), r["heightMm"].toDouble());
        }();
        QStringList ids;
        for (const QJsonValue& d : report["projectedDimensions"]["dimensions"].toArray()) {
            const QJsonObject bounds = d["sheetBoundsMm"].toObject();
            const QRectF box(bounds["xMm"].toDouble(), bounds["yMm"].toDouble(), bounds["widthMm"].toDouble(),
                bounds["heightMm"].toDouble());
            // A value of six decimals at 3.5 mm is about 22 mm long: its
            // anchor at least that far inside the frame.
            const QPointF anchor(
                d["lineWork"]["textAnchorMm"]["xMm"].toDouble(), d["lineWork"]["textAnchorMm"]["yMm"].toDouble());
            if (!inner.contains(box) || anchor.x() - inner.left() < 11.0)
                ids.append(d["sourceDimensionId"].toString());
        }
        return ids;
    };
    const QJsonObject fitted = parseObject(session.send("drawing report json"));
    EXPECT_EQ(fitted["layout"]["fitStatus"], "fit");
    EXPECT_EQ(fitted["projectedDimensions"]["solver"]["offSheetRemaining"], 0);
    EXPECT_EQ(offSheet(fitted), QStringList());
    EXPECT_FALSE(session.send("drawing report").contains("off the sheet"));

    // Every free text of one value at its longest: more than 700 characters,
    // wider than the largest paper.
    const QString id = left.front();
    for (const char* field : { "prefix", "suffix", "symbol" })
        ASSERT_EQ(session.send(QStringLiteral("dimension set %1 %2 %3").arg(id, field, QString(256, 'W'))),
            "Dimension " + id + " updated");
    const QJsonObject unfit = parseObject(session.send("drawing report json"));
    EXPECT_EQ(unfit["layout"]["fitStatus"], "manualRequired");
    EXPECT_EQ(unfit["projectedDimensions"]["solver"]["offSheetRemaining"], 1);
    // The list shows the first 8 characters of an id.
    const QStringList past = offSheet(unfit);
    ASSERT_EQ(past.size(), 1);
    EXPECT_TRUE(past[0].startsWith(id)) << past[0].toStdString();
    // The value cut to 40 characters in the note: 37 of the symbol's W, "...".
    // Wider than the paper, it runs over the view's lines too: named for both.
    const QString value = QString(37, 'W') + "... (" + id + ")";
    const QString named = "texts off the sheet 1: " + value + "; values crossed by lines 1: " + value;
    const QString text = session.send("drawing report");
    EXPECT_TRUE(text.endsWith("; " + named)) << text.toStdString();
    const QJsonObject layout = parseObject(session.send("dimension validate"))["layout"].toObject();
    EXPECT_EQ(layout["textsOffSheet"], 1);
    EXPECT_EQ(layout["offSheetDimensions"].toArray(), QJsonArray { past[0] });
    const QString pdf = velto::test::tempPath("past-the-frame.pdf");
    EXPECT_EQ(session.send("drawing export pdf " + pdf), "Exported 2D drawing to " + pdf + " (" + named + ")");
    const QString dxf = velto::test::tempPath("past-the-frame.dxf");
    EXPECT_EQ(session.send("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf + " (" + named + ")");
    EXPECT_EQ(session.finish(), 0);
}

// A 100 x 50 x 20 box stepped down to 10 mm high over its first 30 mm, seen
// from the top at 1:1: the 100 along x from the low corner, pinned 15 mm in
// front of the box, and the 70 along the back edge's upper part, pinned with
// its line 2.2 mm nearer the box, where the 100's value stands. The 70's
// line runs through the 100 (its value from x 45.85 to 54.15); the values
// stand apart and neither runs through the 70. The report, the audit and
// both exports name the 100. The 70 moved 10 mm nearer the box leaves the
// 100 clear but stands on the box's front edge, which is named as well;
// moved 15 mm further out instead it leaves every value clear.
TEST(DrawingHeadless, AValueWithAnotherDimensionsLineThroughItIsNamed)
{
    const TopoDS_Shape stepped = BRepAlgoAPI_Cut(
        velto::test::makeBox(100, 50, 20), BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, 10), gp_Pnt(30, 51, 21)).Shape())
                                     .Shape();
    const QString step = velto::test::tempPath("stepped-block.step");
    ASSERT_TRUE(velto::test::writeStep(stepped, step));
    velto::ModelIndex model;
    model.addPart("p", "p", velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts[0];

    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    auto measure = [&session](const QString& a, const QString& b) {
        const QString reply = session.send("measure distance " + a + " " + b + " x top");
        const QRegularExpressionMatch id = QRegularExpression("\\[dimension ([^\\]]+)\\]").match(reply);
        EXPECT_TRUE(id.hasMatch()) << reply.toStdString();
        return id.captured(1);
    };
    const QString hundred = measure(vertexAt(part, gp_Pnt(0, 0, 10)), vertexAt(part, gp_Pnt(100, 0, 20)));
    const QString seventy = measure(vertexAt(part, gp_Pnt(30, 50, 20)), vertexAt(part, gp_Pnt(100, 50, 20)));
    ASSERT_FALSE(hundred.isEmpty());
    ASSERT_FALSE(seventy.isEmpty());
    auto place = [&session](const QString& id, double x, double y) {
        EXPECT_EQ(session.send(QStringLiteral("dimension move %1 %2 %3 20").arg(id).arg(x).arg(y)),
            "Dimension " + id.left(8) + " updated");
    };
    place(hundred, 50, -15);
    place(seventy, 65, -12.8);
    for (const QString& id : { hundred, seventy })
        EXPECT_TRUE(session.send("dimension pin " + id).startsWith("Pinned")) << "the layout leaves them there";

    const QString named = "values crossed by lines 1: 100 (" + hundred.left(8) + ")";
    const QString text = session.send("drawing report");
    EXPECT_TRUE(text.endsWith("; " + named)) << text.toStdString();
    const QJsonObject report = parseObject(session.send("drawing report json"));
    const QJsonObject solver = report["projectedDimensions"]["solver"].toObject();
    EXPECT_EQ(solver["lineTextCollisions"], 1);
    EXPECT_EQ(solver["textOverlapsRemaining"], 0);
    const QJsonObject layout = parseObject(session.send("dimension validate"))["layout"].toObject();
    EXPECT_EQ(layout["valuesCrossedByLines"], 1);
    EXPECT_EQ(layout["dimensionsCrossedByLines"].toArray(), QJsonArray { hundred });
    const QString pdf = velto::test::tempPath("crossed.pdf");
    EXPECT_EQ(session.send("drawing export pdf " + pdf), "Exported 2D drawing to " + pdf + " (" + named + ")");
    const QString dxf = velto::test::tempPath("crossed.dxf");
    EXPECT_EQ(session.send("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf + " (" + named + ")");

    place(seventy, 65, -2.8);
    EXPECT_TRUE(session.send("drawing report").endsWith("; values crossed by lines 1: 70 (" + seventy.left(8) + ")"));
    const QJsonObject onEdge = parseObject(session.send("dimension validate"))["layout"].toObject();
    EXPECT_EQ(onEdge["dimensionsCrossedByLines"].toArray(), QJsonArray { seventy });

    place(seventy, 65, -27.8);
    EXPECT_FALSE(session.send("drawing report").contains("crossed"));
    const QJsonObject clear = parseObject(session.send("dimension validate"))["layout"].toObject();
    EXPECT_EQ(clear["valuesCrossedByLines"], 0);
    EXPECT_FALSE(clear.contains("dimensionsCrossedByLines"));
    EXPECT_EQ(session.send("drawing export dxf " + dxf), "Exported 2D drawing to " + dxf);
    EXPECT_EQ(session.finish(), 0);
}

TEST(DrawingHeadless, AModelInMetresGetsASheet)
{
    // A Ø40 m cylinder 60 m long along y, with a flat 4 m below its top.
    const TopoDS_Shape cylinder
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 20000.0, 60000.0).Shape();
    const TopoDS_Shape cut = BRepPrimAPI_MakeBox(gp_Pnt(-30000, -1000, 16000), gp_Pnt(30000, 61000, 30000)).Shape();
    const QString step = velto::test::tempPath("metres.step");
    ASSERT_TRUE(velto::test::writeStep(BRepAlgoAPI_Cut(cylinder, cut).Shape(), step, "M"));
    HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    EXPECT_EQ(session.send("drawing report"),
        "Drawing report: A1 landscape scale 1:100; views 1; projected dimensions 0; omitted dimensions 0");
    // Its length and, as no diameter gives it, the 36 m from the flat down.
    EXPECT_EQ(
        session.send("profile dimension"), "Created 1 diameter(s) and 0 step length(s), added 2 overall extent(s)");
    // Front, top and right at 1:100 need more than A0 holds.
    EXPECT_EQ(session.send("drawing report"),
        "Drawing report: A1 portrait scale 1:200; views 3; projected dimensions 3; omitted dimensions 0");
    const QString pdf = velto::test::tempPath("metres.pdf");
    EXPECT_EQ(session.send("drawing export pdf " + pdf), "Exported 2D drawing to " + pdf);
    const QString texts = run("pdftotext", { pdf, "-" });
    EXPECT_TRUE(texts.contains("Ø40000")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("60000")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("36000")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("1:200")) << texts.toStdString();
    EXPECT_EQ(session.finish(), 0);
}

// The sheet rectangles of the placed views, by id, in DXF coordinates (y up).
QMap<QString, QRectF> viewRectsInDxf(const QJsonObject& report)
{
    const QJsonObject layout = report["layout"].toObject();
    const double paperHeight = layout["sheet"].toObject()["heightMm"].toDouble();
    QMap<QString, QRectF> rects;
    for (const QJsonValue& value : layout["views"].toArray()) {
        const QJsonObject r = value.toObject()["sheetBoundsMm"].toObject();
        rects.insert(value.toObject()["id"].toString(),
            QRectF(r["x"].toDouble(), paperHeight - r["y"].toDouble() - r["height"].toDouble(), r["width"].toDouble(),
                r["height"].toDouble()));
    }
    return rects;
}

// The centre lines of the DXF by the view whose rectangle, grown by 3 mm,
// holds both their ends; those of no view under "".
QMap<QString, QList<QLineF>> centreLinesByView(const velto::test::DxfSummary& dxf, const QJsonObject& report)
{
    const QMap<QString, QRectF> views = viewRectsInDxf(report);
    QMap<QString, QList<QLineF>> lines;
    for (const QJsonValue& value : dxf.entitiesOf("LINE", "Centerline")) {
        const QJsonArray a = value["start"].toArray();
        const QJsonArray b = value["end"].toArray();
        const QLineF line(a[0].toDouble(), a[1].toDouble(), b[0].toDouble(), b[1].toDouble());
        QString owner;
        for (auto it = views.cbegin(); it != views.cend(); ++it) {
            const QRectF reach = it.value().adjusted(-3.01, -3.01, 3.01, 3.01);
            if (reach.contains(line.p1()) && reach.contains(line.p2()))
                owner = it.key();
        }
        lines[owner].append(line);
    }
    return lines;
}

// A Ø40 cylinder 60 long along y with a flat 4 deep over its first 20, in
// metres and in millimetres: its only full circle is the far end's rim. The
// front view sees that rim face-on and gets a cross 1.3 radii long each way;
// the right view sees the axis and gets a line 1.5 radii each side of the
// rim, half of it past the part's end. Drawn at 1:200 the metres part's
// lines reached 30 m past the outline, 150 mm on the sheet: into the front
// view and across the frame. At either scale s each centre line now ends at
// most 3 mm past its view: the cross 2 (20 s + 3) long, the axis line from 3
// mm past the rim's end of the view to 1.5 radii inside, 30 s + 3 long.
TEST(DrawingHeadless, CentreLinesLieOnTheirViewsAtEveryScale)
{
    for (const double metre : { 1000.0, 1.0 }) {
        const char* unit = metre == 1.0 ? "MM" : "M";
        SCOPED_TRACE(unit);
        const TopoDS_Shape cylinder
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 20.0 * metre, 60.0 * metre).Shape();
        const TopoDS_Shape flat = BRepPrimAPI_MakeBox(
            gp_Pnt(-30 * metre, -1 * metre, 16 * metre), gp_Pnt(30 * metre, 20 * metre, 30 * metre))
                                      .Shape();
        const QString step = velto::test::tempPath(QStringLiteral("flat-cylinder-%1.step").arg(unit));
        ASSERT_TRUE(velto::test::writeStep(BRepAlgoAPI_Cut(cylinder, flat).Shape(), step, unit));
        HeadlessSession session(step);
        ASSERT_TRUE(session.isRunning());
        ASSERT_EQ(
            session.send("profile dimension"), "Created 1 diameter(s) and 0 step length(s), added 1 overall extent(s)");
        const QJsonObject report = parseObject(session.send("drawing report json"));
        const QJsonObject layout = report["layout"].toObject();
        EXPECT_EQ(placedViewIds(report), QStringList({ "front", "top", "right" }));
        const double s = layout["scale"].toObject()["factor"].toDouble() * metre;
        if (metre > 1.0)
            EXPECT_EQ(layout["scale"].toObject()["label"], "1:200");
        const QString dxfPath = velto::test::tempPath(QStringLiteral("flat-cylinder-%1.dxf").arg(unit));
        ASSERT_EQ(session.send("drawing export dxf " + dxfPath), "Exported 2D drawing to " + dxfPath);
        const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(dxfPath);
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();

        const QMap<QString, QList<QLineF>> lines = centreLinesByView(dxf, report);
        EXPECT_FALSE(lines.contains(QString())) << "a centre line off its view";
        const QJsonObject inner = layout["sheet"].toObject()["innerRect"].toObject();
        const double paperHeight = layout["sheet"].toObject()["heightMm"].toDouble();
        const QRectF frame(inner["xMm"].toDouble(),
            paperHeight - inner["yMm"].toDouble() - inner["heightMm"].toDouble(), inner["widthMm"].toDouble(),
            inner["heightMm"].toDouble());
        for (const QList<QLineF>& ofView : lines) {
            for (const QLineF& line : ofView)
                EXPECT_TRUE(frame.contains(line.p1()) && frame.contains(line.p2())) << "inside the frame";
        }

        const QMap<QString, QRectF> views = viewRectsInDxf(report);
        const QList<QLineF> cross = lines.value("front");
        ASSERT_EQ(cross.size(), 2);
        for (const QLineF& line : cross) {
            EXPECT_NEAR(line.length(), 2.0 * (20.0 * s + 3.0), 0.01);
            EXPECT_NEAR(line.center().x(), views["front"].center().x(), 0.01);
        }
        const QList<QLineF> axis = lines.value("right");
        ASSERT_EQ(axis.size(), 1);
        EXPECT_NEAR(axis[0].length(), 30.0 * s + 3.0, 0.01);
        EXPECT_NEAR(axis[0].center().y(), views["right"].center().y(), 0.01);
        EXPECT_EQ(session.finish(), 0) << session.standardError().toStdString();
    }
}

// Exact hidden-line removal without a time budget while it lives, for the
// sessions started meanwhile: their drawings then do not depend on how fast
// the machine is, so two runs can be compared byte for byte.
struct NoProjectionBudget : velto::test::ScopedEnv {
    NoProjectionBudget()
        : ScopedEnv("VELTO_EXACT_PROJECTION_BUDGET", QByteArray("inf"))
    {
    }
};

// The total length (sheet mm) of hidden ink that lies on visible ink within
// `area` (DXF coordinates, y up): hidden lines along visible lines, hidden
// arcs along visible arcs and circles of the same circle, each within
// `tolerance`.
double hiddenOnVisibleLength(const velto::test::DxfSummary& dxf, const QRectF& area, double tolerance)
{
    struct Line {
        QPointF a;
        QPointF b;
    };
    struct Arc {
        QPointF centre;
        double radius;
        double from; // degrees, counter-clockwise
        double sweep;
    };
    auto point = [](const QJsonValue& v) { return QPointF(v.toArray()[0].toDouble(), v.toArray()[1].toDouble()); };
    QList<Line> visibleLines, hiddenLines;
    QList<Arc> visibleArcs, hiddenArcs;
    for (const QJsonValue& value : dxf.entities()) {
        const QJsonObject e = value.toObject();
        const QString layer = e["layer"].toString();
        if (layer != "Visible" && layer != "Hidden")
            continue;
        const bool hidden = layer == "Hidden";
        const QString type = e["type"].toString();
        if (type == "LINE") {
            const Line line { point(e["start"]), point(e["end"]) };
            if (!area.contains(line.a) || !area.contains(line.b))
                continue;
            (hidden ? hiddenLines : visibleLines).append(line);
        } else if (type == "ARC" || type == "CIRCLE") {
            Arc arc { point(e["center"]), e["radius"].toDouble(), 0.0, 360.0 };
            if (!area.contains(arc.centre))
                continue;
            if (type == "ARC") {
                arc.from = e["startAngle"].toDouble();
                arc.sweep = std::fmod(e["endAngle"].toDouble() - arc.from + 720.0, 360.0);
            }
            (hidden ? hiddenArcs : visibleArcs).append(arc);
        }
    }
    double overlap = 0.0;
    for (const Line& h : hiddenLines) {
        const QPointF d = h.b - h.a;
        const double length = std::hypot(d.x(), d.y());
        if (length <= 0.0)
            continue;
        const QPointF u = d / length;
        QList<std::pair<double, double>> covered;
        for (const Line& v : visibleLines) {
            auto off = [&](const QPointF& p) { return std::abs((p - h.a).x() * u.y() - (p - h.a).y() * u.x()); };
            if (off(v.a) > tolerance || off(v.b) > tolerance)
                continue;
            const double t0 = QPointF::dotProduct(v.a - h.a, u);
            const double t1 = QPointF::dotProduct(v.b - h.a, u);
            const double low = std::max(std::min(t0, t1), 0.0);
            const double high = std::min(std::max(t0, t1), length);
            if (high > low)
                covered.append({ low, high });
        }
        std::sort(covered.begin(), covered.end());
        double reach = 0.0;
        for (const auto& [low, high] : covered) {
            overlap += std::max(0.0, high - std::max(low, reach));
            reach = std::max(reach, high);
        }
    }
    for (const Arc& h : hiddenArcs) {
        for (const Arc& v : visibleArcs) {
            const QPointF c = h.centre - v.centre;
            if (std::hypot(c.x(), c.y()) > tolerance || std::abs(h.radius - v.radius) > tolerance)
                continue;
            // Degrees of h that v covers, sampled each tenth of a degree.
            int covered = 0;
            const int steps = int(h.sweep * 10);
            for (int i = 0; i < steps; ++i) {
                const double a = std::fmod(h.from + (i + 0.5) / 10.0 - v.from + 720.0, 360.0);
                covered += a < v.sweep ? 1 : 0;
            }
            overlap += covered / 10.0 * M_PI / 180.0 * h.radius;
        }
    }
    return overlap;
}

// The first part's id as "list" gives it: the text before the first blank.
QString firstPartId(const QString& listing)
{
    return listing.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 0, 0);
}

// Every real file: dimensions measured along x in "top", z in "front" and y
// in "right" between vertices of its first part, then the report twice as
// JSON and once as text. Each file is read once, by its own session.
TEST(DrawingHeadless, EveryRealFileReportsItsDimensionsInTheirViews)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const NoProjectionBudget exact;
    const std::pair<const char*, const char*> axes[] = { { "x", "top" }, { "z", "front" }, { "y", "right" } };
    for (const QString& path : velto::test::realStepFiles()) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        HeadlessSession session(path);
        ASSERT_TRUE(session.isRunning());
        const QString part = firstPartId(session.send("list"));
        ASSERT_FALSE(part.isEmpty());
        QStringList views;
        int made = 0;
        for (const auto& [axis, view] : axes) {
            // The first vertex pair that is apart along the axis.
            for (int second = 2; second <= 12; ++second) {
                const QString reply = session.send(QStringLiteral("measure distance %1/V1 %1/V%2 %3 %4")
                                                       .arg(part, QString::number(second), axis, view));
                if (reply.contains("[dimension ")) {
                    views.append(view);
                    ++made;
                    break;
                }
            }
        }
        EXPECT_GE(views.size(), 2) << "dimensions in several views";

        const QString json = session.send("drawing report json");
        const QJsonObject report = parseObject(json);
        ASSERT_EQ(report["success"], true) << json.left(400).toStdString();
        EXPECT_EQ(session.send("drawing report json"), json) << "a second run";
        QStringList placed = placedViewIds(report);
        views.append("front");
        for (const QString& view : views)
            EXPECT_TRUE(placed.contains(view)) << view.toStdString();
        views.removeDuplicates();
        EXPECT_EQ(placed.size(), views.size());
        const QJsonObject dimensions = report["projectedDimensions"].toObject();
        EXPECT_EQ(dimensions["projectedCount"].toInt() + dimensions["omittedCount"].toInt(), made);

        // The sheet as DXF: audited clean, with its extents; round edges as
        // circles and arcs where a view shows them face-on; in an assembly's
        // front view no hidden edge on a visible one (parts hide each other).
        const QString name = QFileInfo(path).fileName();
        const QString dxfPath = velto::test::tempPath(QFileInfo(path).completeBaseName() + ".dxf");
        EXPECT_EQ(session.send("drawing export dxf " + dxfPath), "Exported 2D drawing to " + dxfPath);
        const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(dxfPath);
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
        EXPECT_EQ(dxf.json.value("auditFixes").toArray(), QJsonArray());
        const QJsonObject header = dxf.json.value("header").toObject();
        EXPECT_TRUE(header.contains("$EXTMIN") && header.contains("$EXTMAX"));
        const QMap<QString, int> counts = dxf.countsByLayer();
        const int round = counts.value("Visible/CIRCLE") + counts.value("Visible/ARC") + counts.value("Hidden/CIRCLE")
            + counts.value("Hidden/ARC");
        if (name.startsWith("ANC101") || name.startsWith("nist_ctc") || name.startsWith("trj3"))
            EXPECT_GT(round, 0) << "a part with holes";
        EXPECT_FALSE(centreLinesByView(dxf, report).contains(QString())) << "a centre line off its view";
        if (name.startsWith("trj3")) {
            const QJsonObject layout = report["layout"].toObject();
            const double paperHeight = layout["sheet"].toObject()["heightMm"].toDouble();
            for (const QJsonValue& view : layout["views"].toArray()) {
                if (view.toObject()["id"].toString() != "front")
                    continue;
                const QJsonObject r = view.toObject()["sheetBoundsMm"].toObject();
                const QRectF sheet(r["x"].toDouble(), r["y"].toDouble(), r["width"].toDouble(), r["height"].toDouble());
                const QRectF inDxf(
                    sheet.left() - 0.1, paperHeight - sheet.bottom() - 0.1, sheet.width() + 0.2, sheet.height() + 0.2);
                EXPECT_GT(counts.value("Hidden/LINE"), 0) << "bolts hidden in the plate";
                EXPECT_LT(hiddenOnVisibleLength(dxf, inDxf, 0.01), 0.05);
            }
        }

        const QString text = session.send("drawing report");
        const QString expected
            = QStringLiteral("views %1; projected dimensions %2; omitted dimensions %3")
                  .arg(QString::number(placed.size()), QString::number(dimensions["projectedCount"].toInt()),
                      QString::number(dimensions["omittedCount"].toInt()));
        EXPECT_TRUE(text.startsWith("Drawing report: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
        EXPECT_EQ(session.finish(), 0);
    }
}

} // namespace
