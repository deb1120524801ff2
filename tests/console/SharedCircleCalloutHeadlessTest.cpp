// Coaxial holes of two parts drawn as one circle: one callout at it, through
// the whole dimensioning road in velto-headless, on an assembly written for
// the test.
#include "tests/console/QStringPrinter.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using velto::test::HeadlessSession;

// A box with Ø10 holes through it along z at the given (x, y).
TopoDS_Shape drilled(const gp_Pnt& corner, double dx, double dy, double dz, const std::vector<gp_Pnt2d>& holes)
{
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape();
    for (const gp_Pnt2d& hole : holes) {
        const gp_Ax2 axis(gp_Pnt(hole.X(), hole.Y(), corner.Z() - 1), gp_Dir(0, 0, 1));
        shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeCylinder(axis, 5, dz + 2).Shape()).Shape();
    }
    return shape;
}

QJsonObject parseObject(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    EXPECT_TRUE(document.isObject()) << text.left(400).toStdString();
    return document.object();
}

QPointF firstWitnessPoint(const QJsonObject& dimension)
{
    const QJsonObject point = dimension["witnessPointsMm"].toArray().first().toObject();
    return { point["xMm"].toDouble(), point["yMm"].toDouble() };
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A 120 x 80 x 10 plate with six Ø10 holes through it, at x 20, 60 and 100
// and y 20 and 60, and on it two 30 x 30 x 6 straps with one Ø10 hole
// each: one over the plate's hole at (20, 20), one over the hole at (100,
// 60). Seen from above, each strap's hole and the plate's under it are one
// circle. The straps come first in the file, so their callouts are made
// first. The sheet draws "6-Ø10" once, at one of its six circles: six
// holes, as the top view draws six circles; each strap's "Ø10" is left off
// as a size those circles already show, whichever circle the plate's
// leader points at, which the drawing report and the validation both say.
// Both hole styles, the whole road.
TEST(SharedCircleCalloutHeadless, CoaxialHolesOfTwoPartsGetOneCallout)
{
    const QString path = velto::test::tempPath(QStringLiteral("straps-on-plate.step"));
    const TopoDS_Shape plate = drilled(
        gp_Pnt(0, 0, 0), 120, 80, 10, { { 20, 20 }, { 60, 20 }, { 100, 20 }, { 20, 60 }, { 60, 60 }, { 100, 60 } });
    const TopoDS_Shape strap = drilled(gp_Pnt(5, 5, 10), 30, 30, 6, { { 20, 20 } });
    const TopoDS_Shape farStrap = drilled(gp_Pnt(85, 45, 10), 30, 30, 6, { { 100, 60 } });
    ASSERT_TRUE(velto::test::writeAssemblyStep(path, QStringLiteral("strapped plate"),
        { { QStringLiteral("strap"), strap, { gp_Vec(0, 0, 0) } },
            { QStringLiteral("far strap"), farStrap, { gp_Vec(0, 0, 0) } },
            { QStringLiteral("plate"), plate, { gp_Vec(0, 0, 0) } } }));

    for (const char* holes : { "holes dimension", "holes dimension progressive" }) {
        SCOPED_TRACE(holes);
        HeadlessSession session(path);
        ASSERT_TRUE(session.isRunning());
        EXPECT_TRUE(session.send(holes).startsWith("Created 3 size callout(s)"));
        for (const char* line : { "dimension assembly auto", "profile dimension", "blends dimension",
                 "dimension overall", "dimension auto-arrange all" })
            session.send(line);
        const QJsonObject validation = parseObject(session.send("dimension validate"));
        const QString report = session.send("drawing report");
        const QJsonObject sheet = parseObject(session.send("drawing report json"));

        // The callouts, by their texts: the plate's once, the straps' twice.
        QJsonObject plateCallout;
        QList<QJsonObject> strapCallouts;
        for (const QJsonValue& value : sheet["projectedDimensions"]["dimensions"].toArray()) {
            const QJsonObject d = value.toObject();
            if (d["type"] != "diameter_leader")
                continue;
            if (d["text"] == "6-Ø10") {
                ASSERT_TRUE(plateCallout.isEmpty());
                plateCallout = d;
            } else {
                EXPECT_EQ(d["text"].toString(), "Ø10");
                strapCallouts.append(d);
            }
        }
        ASSERT_FALSE(plateCallout.isEmpty());
        ASSERT_EQ(strapCallouts.size(), 2);
        EXPECT_EQ(plateCallout["viewId"].toString(), "top");
        EXPECT_EQ(plateCallout["status"].toString(), "projected");
        const QString plateId = plateCallout["sourceDimensionId"].toString();
        // The straps' holes lie 80 apart along x and 40 along y, at the
        // sheet's scale: two of the six circles, not one.
        const QPointF apart = firstWitnessPoint(strapCallouts[0]) - firstWitnessPoint(strapCallouts[1]);
        EXPECT_NEAR(std::abs(apart.x() / apart.y()), 2.0, 1e-6);
        QStringList strapIds;
        for (const QJsonObject& strapCallout : strapCallouts) {
            EXPECT_EQ(strapCallout["viewId"].toString(), "top");
            EXPECT_EQ(strapCallout["status"].toString(), "duplicate");
            EXPECT_EQ(strapCallout["omittedReason"].toString(), "duplicateDimension");
            strapIds << strapCallout["sourceDimensionId"].toString();
        }

        // The report counts the straps' callouts among the left-off ones
        // and the validation names them with the same reason, and only such
        // ones.
        const int omitted = sheet["projectedDimensions"]["omittedCount"].toInt();
        EXPECT_TRUE(report.contains(QStringLiteral("omitted dimensions %1 [duplicateDimension").arg(omitted)))
            << report.toStdString();
        const QJsonObject layout = validation["layout"].toObject();
        EXPECT_EQ(layout["dimensionsLeftOff"].toInt(-1), omitted);
        const QJsonObject leftOff = layout["leftOffDimensions"].toObject();
        EXPECT_EQ(leftOff.keys(), QStringList { "duplicateDimension" });
        const QJsonArray duplicates = leftOff["duplicateDimension"].toArray();
        EXPECT_EQ(duplicates.size(), omitted);
        for (const QString& strapId : strapIds)
            EXPECT_TRUE(duplicates.contains(strapId)) << strapId.toStdString();
        EXPECT_FALSE(duplicates.contains(plateId));

        // Both exports draw the one callout and not the others.
        const QString stem = velto::test::tempPath(QString(holes).replace(' ', '-'));
        EXPECT_TRUE(session.send("drawing export pdf " + stem + ".pdf").startsWith("Exported 2D drawing to "));
        EXPECT_TRUE(session.send("drawing export dxf " + stem + ".dxf").startsWith("Exported 2D drawing to "));
        const QStringList pdfTexts = run("pdftotext", { stem + ".pdf", "-" }).split(QRegularExpression("\\s+"));
        EXPECT_EQ(pdfTexts.count("6-Ø10"), 1);
        EXPECT_EQ(pdfTexts.count("Ø10"), 0);
        const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(stem + ".dxf");
        ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
        QStringList dxfTexts;
        for (const QJsonValue& value : dxf.entitiesOf("MTEXT", "Dimensions"))
            dxfTexts << value.toObject()["text"].toString();
        EXPECT_EQ(dxfTexts.count("6-Ø10"), 1);
        EXPECT_EQ(dxfTexts.count("Ø10"), 0);
        EXPECT_EQ(session.finish(), 0);
    }
}

} // namespace
