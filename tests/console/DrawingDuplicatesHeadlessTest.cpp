// Sizes that two commands both dimension, drawn once on the sheet, through
// velto-headless on assemblies written for the test.
#include "tests/console/QStringPrinter.h"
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
// corner), in either order. With the walls first, the overall command (for
// several parts it writes every extent) repeats them, and the top view shows
// each plate's 80 once: the wall position and the overall size span the same
// two extension lines, and the overall one is left off. The x size, 120, is
// drawn as a wall position in the top view and as the overall size in the
// front view: the same size in two views is drawn in both. With the overall
// sizes first, the profile makes no position that repeats one, so nothing is
// left off and the 120 shows in the front view only. Each plate keeps its own
// sizes, and the two holes that share x = 30 keep both positions.
TEST(DrawingDuplicatesHeadless, AWallPositionAndTheOverallSizeOfOnePlateAreDrawnOnce)
{
    const QString path = velto::test::tempPath(QStringLiteral("two-plates.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
        { { QStringLiteral("Plate A"), plateWithTwoHoles(0) },
            { QStringLiteral("Plate B"), plateWithTwoHoles(200) } }));
    // Plate B's holes are positioned from plate A's corner: 200 + 30.
    const QStringList shared { "front 10", "front 10", "front 120", "front 120", "top 20", "top 20", "top 230",
        "top 230", "top 30", "top 30", "top 60", "top 60", "top 80", "top 80", "top Ø10", "top Ø10", "top Ø6",
        "top Ø6" };
    struct Case {
        const char* first;
        const char* second;
        const char* report;
        QStringList alsoProjected;
        int leftOff;
    };
    const Case cases[] = {
        { "profile dimension", "dimension overall",
            "Drawing report: A3 landscape scale 1:2; views 2; projected dimensions 20; omitted dimensions 2 "
            "[duplicateDimension]",
            { "top 120", "top 120" }, 2 },
        { "dimension overall", "profile dimension",
            "Drawing report: A3 landscape scale 1:2; views 2; projected dimensions 18; omitted dimensions 0", {}, 0 },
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
        int leftOff = 0;
        for (const QJsonValue& value : report["projectedDimensions"].toObject()["dimensions"].toArray()) {
            const QJsonObject d = value.toObject();
            const QString shown = d["viewId"].toString() + ' ' + d["text"].toString();
            if (d["status"] == "projected") {
                projected << shown;
                continue;
            }
            ++leftOff;
            EXPECT_EQ(shown, "top 80");
            EXPECT_EQ(d["omittedReason"], "duplicateDimension");
            const QStringList ids = references.value(d["sourceDimensionId"].toString());
            ASSERT_EQ(ids.size(), 2);
            EXPECT_FALSE(ids[0].startsWith("cs-")) << "the overall size is left off, " << ids.join(' ').toStdString();
        }
        QStringList expected = shared + c.alsoProjected;
        expected.sort();
        projected.sort();
        EXPECT_EQ(projected, expected);
        EXPECT_EQ(leftOff, c.leftOff);
        EXPECT_EQ(session.finish(), 0);
    }
}

} // namespace
