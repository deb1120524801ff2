// "dimension export" end to end through velto-headless: dimensions made with
// "measure" on a real STEP file, the files read back by independent readers.
#include "core/PartIndex.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/DxfSummary.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString firstEdge(const velto::PartIndex& part, bool circle, double length)
{
    for (const velto::EdgeRecord& e : part.edges) {
        if (circle && e.isCircle && std::abs(e.circleRadius - length) < 1e-6)
            return QStringLiteral("E%1").arg(e.index);
        if (!circle && e.curveKind == velto::CurveKind::Line
            && std::abs(e.firstPoint.Distance(e.lastPoint) - length) < 1e-6)
            return QStringLiteral("E%1").arg(e.index);
    }
    ADD_FAILURE() << "no such edge";
    return QStringLiteral("E0");
}

TEST(DimensionExportHeadless, WritesDxfJsonAndCsvOfTheMeasuredDimensions)
{
    const QString step = velto::test::tempPath(QStringLiteral("block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts.front();

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.send("measure edge " + firstEdge(part, false, 100)).contains("[dimension "));
    ASSERT_TRUE(session.send("measure radius " + firstEdge(part, true, 5)).contains("[dimension "));

    EXPECT_EQ(session.send("dimension export json"), "Usage: dimension export json|csv|dxf <path>");
    EXPECT_EQ(session.send("dimension export xml a"), "Export format must be json, csv or dxf");

    // A path with a blank in it.
    const QString dxfPath = velto::test::tempPath("my dims.dxf");
    EXPECT_EQ(session.send("dimension export DXF " + dxfPath), "Exported 2 dimensions to " + dxfPath);
    const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(dxfPath);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    const QMap<QString, int> counts = dxf.countsByLayer();
    // Each edge once per face it bounds: the block's 12 straight edges twice,
    // and every hole edge.
    EXPECT_GE(counts.value("Geometry/LINE"), 24);
    EXPECT_GE(counts.value("Geometry/CIRCLE") + counts.value("Geometry/ARC"), 2);
    EXPECT_EQ(counts.value("Dimensions/MTEXT"), 2);
    QStringList texts;
    for (const QJsonValue& text : dxf.entitiesOf("MTEXT", "Dimensions"))
        texts << text.toObject().value("text").toString();
    EXPECT_EQ(texts.front(), "100");
    EXPECT_TRUE(texts.back().contains("5")) << texts.back().toStdString();

    const QString jsonPath = velto::test::tempPath("dims.json");
    EXPECT_EQ(session.send("dimension export json " + jsonPath), "Exported 2 dimensions to " + jsonPath);
    const QJsonObject json = QJsonDocument::fromJson(readFile(jsonPath)).object();
    EXPECT_EQ(json.value("format").toString(), "Velto-dimensions");

    const QString csvPath = velto::test::tempPath("dims.csv");
    EXPECT_EQ(session.send("dimension export csv " + csvPath), "Exported 2 dimensions to " + csvPath);
    EXPECT_EQ(readFile(csvPath).count('\n'), 3);

    // Exporting changes nothing.
    EXPECT_EQ(session.send("dimensions list").count('\n'), 1);
    EXPECT_EQ(session.send("dimension export dxf " + velto::test::tempPath("none/x.dxf")),
        "Failed to write DXF file: " + velto::test::tempPath("none/x.dxf"));
}

// A target that cannot be replaced (here a folder holding a file) gets the
// file system's error for every format; what was there stays, and no
// half-written temporary is left beside it.
TEST(DimensionExportHeadless, FailedExportLeavesTheTargetAndNoTemporary)
{
    const QString step = velto::test::tempPath(QStringLiteral("export-fail.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 60.0, 20.0), step));
    const QString folder = velto::test::tempPath(QStringLiteral("export target"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/taken")));
    const QString target = folder + QStringLiteral("/taken");
    {
        QFile keep(target + QStringLiteral("/keep.txt"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.send(QStringLiteral("dimension overall")).contains(QLatin1String("\"success\": true")));
    for (const char* format : { "json", "csv", "dxf" }) {
        SCOPED_TRACE(format);
        const QString reply = session.send(QStringLiteral("dimension export %1 %2").arg(QLatin1String(format), target));
        EXPECT_FALSE(reply.startsWith(QLatin1String("Exported"))) << reply.toStdString();
        EXPECT_FALSE(reply.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("taken") });
        EXPECT_EQ(readFile(target + QStringLiteral("/keep.txt")), QByteArray("old"));
    }

    // Into a path with blanks: the header, then one line per record.
    const QString csvPath = folder + QStringLiteral("/my  dims.csv");
    const QString written = folder + QStringLiteral("/my dims.csv");
    EXPECT_EQ(session.send(QStringLiteral("dimension export csv ") + csvPath),
        QStringLiteral("Exported 3 dimensions to ") + written);
    const QList<QByteArray> lines = readFile(written).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(
        lines.front(), QByteArray("id,type,value,unit,formatted,state,group_id,group_type,group_order,references"));
    EXPECT_EQ(lines.back(), QByteArray());
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
