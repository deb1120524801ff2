// Sizes that two commands both dimension, drawn once on the sheet, through
// velto-headless on assemblies written for the test.
#include "tests/console/QStringPrinter.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::HeadlessSession;

// A 120 x 80 x 10 plate from (x0, 0, 0) with two through holes, diameter 10
// at (x0 + 30, 20) and diameter 6 at (x0 + 30, 60): both 30 from the plate's
// left end.
TopoDS_Shape plateWithTwoHoles(double x0)
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 120, 80, 10).Shape();
    for (const auto& [y, r] : { std::pair { 20.0, 5.0 }, std::pair { 60.0, 3.0 } }) {
        const TopoDS_Shape hole
            = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x0 + 30, y, -1), gp_Dir(0, 0, 1)), r, 12).Shape();
        plate = BRepAlgoAPI_Cut(plate, hole).Shape();
    }
    return plate;
}

QJsonObject parseObject(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    EXPECT_TRUE(document.isObject()) << text.left(400).toStdString();
    return document.object();
}

// Record id -> its references, from the dimension export.
QMap<QString, QStringList> exportedReferences(HeadlessSession& session)
{
    const QString path = velto::test::tempPath(QStringLiteral("dimensions.json"));
    EXPECT_EQ(session.send("dimension export json " + path).left(8), QStringLiteral("Exported"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QStringList> references;
    for (const QJsonValue& value : parseObject(QString::fromUtf8(file.readAll()))["dimensions"].toArray()) {
        QStringList ids;
        for (const QJsonValue& id : value.toObject()["references"].toArray())
            ids << id.toString();
        references.insert(value.toObject()["id"].toString(), ids);
    }
    return references;
}

// Two of the plates side by side, dimensioned by their holes, their outer
// walls (from each plate's frame origin) and their overall sizes (corner to
// corner), in either order. A size on the same two extension lines as one
// drawn before it in its view is left off: the overall command (for several
// parts it writes every extent) repeats each plate's 80 that the wall
// position drew, and the plates share their 80, their thickness 10 and their
// holes' y positions 20 and 60, which therefore stand once for both, the
// first made. The x sizes differ from plate to plate (120 at x 0 and at 200,
// the holes at 30 and 230) and all stay. The x size, 120, is made as a wall
// position in the top view and as the overall size in the front view: one
// extent in two views, drawn in the view of the first made (the top view
// when the profile comes first) and left off in the other. With the overall
// sizes first, the profile makes no position that repeats one, and the 120
// shows in the front view only. The two holes of one plate share x = 30 (plate B's
// 230): their x positions are one size over one interval, drawn once; the
// holes' centre lines carry it to the second hole.
TEST(DrawingDuplicatesHeadless, ASizeOnTheSameExtensionLinesIsDrawnOnce)
{
    const QString path = velto::test::tempPath(QStringLiteral("two-plates.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
        { { QStringLiteral("Plate A"), plateWithTwoHoles(0) },
            { QStringLiteral("Plate B"), plateWithTwoHoles(200) } }));
    // Plate B's holes are positioned from plate A's corner: 200 + 30.
    const QStringList shared { "front 10", "top 20", "top 230", "top 30", "top 60", "top 80", "top Ø10", "top Ø10",
        "top Ø6", "top Ø6" };
    struct Case {
        const char* first;
        const char* second;
        const char* report;
        QStringList alsoProjected;
        QStringList leftOff;
        bool eightyFromTheOrigin; // the 80 drawn is plate A's wall position, not its overall size
    };
    const Case cases[] = {
        { "profile dimension", "dimension overall",
            "Drawing report: A3 landscape scale 1:2; views 2; projected dimensions 12; omitted dimensions 10 "
            "[duplicateDimension]",
            { "top 120", "top 120" },
            { "front 10", "front 120", "front 120", "top 20", "top 230", "top 30", "top 60", "top 80", "top 80",
                "top 80" },
            true },
        { "dimension overall", "profile dimension",
            "Drawing report: A3 landscape scale 1:2; views 2; projected dimensions 12; omitted dimensions 6 "
            "[duplicateDimension]",
            { "front 120", "front 120" }, { "front 10", "top 20", "top 230", "top 30", "top 60", "top 80" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        HeadlessSession session(path);
        ASSERT_TRUE(session.isRunning());
        for (const char* line : { "holes dimension", c.first, c.second })
            session.send(line);
        EXPECT_EQ(session.send("drawing report"), c.report);
        const QMap<QString, QStringList> references = exportedReferences(session);
        const QJsonObject report = parseObject(session.send("drawing report json"));
        QStringList projected;
        QStringList leftOff;
        for (const QJsonValue& value : report["projectedDimensions"].toObject()["dimensions"].toArray()) {
            const QJsonObject d = value.toObject();
            const QString shown = d["viewId"].toString() + ' ' + d["text"].toString();
            if (d["status"] != "projected") {
                leftOff << shown;
                EXPECT_EQ(d["omittedReason"], "duplicateDimension");
                continue;
            }
            projected << shown;
            if (shown == "top 80") {
                const QStringList ids = references.value(d["sourceDimensionId"].toString());
                ASSERT_EQ(ids.size(), 2);
                EXPECT_EQ(ids[0].startsWith("cs-"), c.eightyFromTheOrigin) << ids.join(' ').toStdString();
                EXPECT_TRUE(ids[1].startsWith("0:1:1:1/")) << "plate A's, " << ids.join(' ').toStdString();
            }
        }
        QStringList expected = shared + c.alsoProjected;
        expected.sort();
        projected.sort();
        leftOff.sort();
        EXPECT_EQ(projected, expected);
        EXPECT_EQ(leftOff, c.leftOff);
        EXPECT_EQ(session.finish(), 0);
    }
}

// The dimension texts of an exported DXF sheet, sorted, each as often as it
// is written.
QStringList dxfDimensionTexts(HeadlessSession& session, const QString& name)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_EQ(session.send("drawing export dxf " + path), "Exported 2D drawing to " + path);
    const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(path);
    EXPECT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    QStringList texts;
    for (const QJsonValue& value : dxf.entitiesOf("MTEXT", "Dimensions"))
        texts << value.toObject()["text"].toString();
    texts.sort();
    return texts;
}

// An assembly of one 30 x 20 x 6 block placed twice, 50 apart along x: the
// overall sizes of both instances. Each instance's 20 (y, top view) and 6
// (z, front view) stand on the same two extension lines as the other's: the
// sheet draws them once and leaves the second off as a duplicate. The two
// 30s (x, front view) span x 0-30 and 50-80, other lines: both are drawn.
TEST(DrawingDuplicatesHeadless, TheSameSizeOfTwoInstancesIsDrawnOnce)
{
    const QString path = velto::test::tempPath(QStringLiteral("two-blocks.step"));
    ASSERT_TRUE(velto::test::writeAssemblyStep(path, QStringLiteral("pair"),
        { { QStringLiteral("block"), BRepPrimAPI_MakeBox(30, 20, 6).Shape(),
            { gp_Vec(0, 0, 0), gp_Vec(50, 0, 0) } } }));
    HeadlessSession session(path);
    ASSERT_TRUE(session.isRunning());
    const QString made = session.send("dimension overall");
    ASSERT_TRUE(made.contains("0:1:1:1:2/overall/length/y")) << made.toStdString();
    const QJsonObject report = parseObject(session.send("drawing report json"));
    QStringList projected;
    QStringList leftOff;
    for (const QJsonValue& value : report["projectedDimensions"].toObject()["dimensions"].toArray()) {
        const QJsonObject d = value.toObject();
        const QString shown = d["viewId"].toString() + ' ' + d["text"].toString();
        if (d["status"] == "projected")
            projected << shown;
        else
            leftOff << shown + ' ' + d["omittedReason"].toString();
    }
    projected.sort();
    leftOff.sort();
    EXPECT_EQ(projected, QStringList({ "front 30", "front 30", "front 6", "top 20" }));
    EXPECT_EQ(leftOff, QStringList({ "front 6 duplicateDimension", "top 20 duplicateDimension" }));
    EXPECT_EQ(dxfDimensionTexts(session, QStringLiteral("two-blocks.dxf")), QStringList({ "20", "30", "30", "6" }));
    EXPECT_EQ(session.finish(), 0);
}

// A 60 x 40 x 5 plate with two Ø6 holes at (15, 20) and (45, 20), placed
// twice, the second 60 further along y. Each plate gets a progressive run
// of its holes' x positions and one of their y positions, all from the
// first plate's corner. Seen from above, the second plate's x run, 15 and
// 45, repeats the first one's on the same two lines x = 15 and x = 45 and
// is left off: the sheet holds each x value once, while the y positions,
// 20 and 80, stand on lines of their own and both stay.
TEST(DrawingDuplicatesHeadless, AProgressiveRunOfASecondInstanceOnTheSameLinesIsDrawnOnce)
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(60, 40, 5).Shape();
    for (const double x : { 15.0, 45.0 }) {
        const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 20, -1), gp_Dir(0, 0, 1)), 3, 7).Shape();
        plate = BRepAlgoAPI_Cut(plate, hole).Shape();
    }
    const QString path = velto::test::tempPath(QStringLiteral("side-by-side-plates.step"));
    ASSERT_TRUE(velto::test::writeAssemblyStep(
        path, QStringLiteral("pair"), { { QStringLiteral("plate"), plate, { gp_Vec(0, 0, 0), gp_Vec(0, 60, 0) } } }));
    HeadlessSession session(path);
    ASSERT_TRUE(session.isRunning());
    EXPECT_EQ(session.send("holes dimension progressive"), "Created 2 size callout(s) and 6 progressive tick(s)");
    EXPECT_EQ(session.send("drawing report"),
        "Drawing report: A4 portrait scale 1:1; views 2; projected dimensions 6; omitted dimensions 2 "
        "[duplicateDimension, dimensionExcessiveFlyout]");
    const QJsonObject report = parseObject(session.send("drawing report json"));
    QStringList projected;
    QStringList leftOff;
    for (const QJsonValue& value : report["projectedDimensions"].toObject()["dimensions"].toArray()) {
        const QJsonObject d = value.toObject();
        const QString shown = d["viewId"].toString() + ' ' + d["text"].toString();
        (d["status"] == "projected" ? projected : leftOff) << shown;
    }
    EXPECT_EQ(projected, QStringList({ "top 2-Ø6", "top 15", "top 45", "top 20", "top 2-Ø6", "top 80" }));
    EXPECT_EQ(leftOff, QStringList({ "top 15", "top 45" }));
    EXPECT_EQ(dxfDimensionTexts(session, QStringLiteral("side-by-side-plates.dxf")),
        QStringList({ "15", "2-Ø6", "2-Ø6", "20", "45", "80" }));
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
