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
#include <QFileInfo>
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

// The 100 x 60 x 20 block with a through hole of radius 5 and a blind hole
// of radius 4 and depth 10 (makeBoxWithHoles), its 100 mm edge and its
// through hole measured. Every count below is worked out from that shape and
// from the export's forms:
// - the model's edges are written once per face they bound: the block's 12
//   straight edges twice (24 lines), each hole's seam twice in its own
//   cylinder (4 lines), each hole's two full circles twice (8 circles: the
//   rims on the top face, the through hole's rim on the bottom face, the
//   blind hole's rim on its floor);
// - a linear dimension is two extension lines, the dimension line and two
//   open arrowheads of two strokes (7 lines) and its text;
// - a radius is a leader and its landing and one open arrowhead (4 lines)
//   and its text.
TEST(DimensionExportHeadless, WritesDxfJsonAndCsvOfTheMeasuredDimensions)
{
    const QString step = velto::test::tempPath(QStringLiteral("block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts.front();
    const QString edge = firstEdge(part, false, 100);
    const QString circle = firstEdge(part, true, 5);

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    const QString partId = session.send("list").section(QLatin1Char(' '), 0, 0);
    const QString length = session.send("measure edge " + edge);
    ASSERT_TRUE(length.startsWith("Length: 100 [dimension ")) << length.toStdString();
    const QString radius = session.send("measure radius " + circle);
    ASSERT_TRUE(radius.startsWith("Radius: 5 [dimension ")) << radius.toStdString();

    EXPECT_EQ(session.send("dimension export json"), "Usage: dimension export json|csv|dxf <path>");
    EXPECT_EQ(session.send("dimension export xml a"), "Export format must be json, csv or dxf");

    // A path with a blank in it.
    const QString dxfPath = velto::test::tempPath("my dims.dxf");
    EXPECT_EQ(session.send("dimension export DXF " + dxfPath), "Exported 2 dimensions to " + dxfPath);
    const velto::test::DxfSummary dxf = velto::test::readDxfWithEzdxf(dxfPath);
    ASSERT_TRUE(dxf.error.isEmpty()) << dxf.error.toStdString();
    EXPECT_EQ(dxf.json.value("auditErrors").toArray(), QJsonArray());
    const QMap<QString, int> expected { { "Geometry/LINE", 28 }, { "Geometry/CIRCLE", 8 }, { "Dimensions/LINE", 11 },
        { "Dimensions/MTEXT", 2 } };
    EXPECT_EQ(dxf.countsByLayer(), expected);
    QStringList texts;
    for (const QJsonValue& text : dxf.entitiesOf("MTEXT", "Dimensions"))
        texts << text.toObject().value("text").toString();
    EXPECT_EQ(texts, (QStringList { "100", "5" }));

    const QString jsonPath = velto::test::tempPath("dims.json");
    EXPECT_EQ(session.send("dimension export json " + jsonPath), "Exported 2 dimensions to " + jsonPath);
    const QJsonObject json = QJsonDocument::fromJson(readFile(jsonPath)).object();
    EXPECT_EQ(json.keys(), (QStringList { "dimensions", "format" }));
    EXPECT_EQ(json.value("format").toString(), "Velto-dimensions");
    const QJsonArray records = json.value("dimensions").toArray();
    ASSERT_EQ(records.size(), 2);
    QStringList ids;
    for (const QJsonValue& value : records) {
        QJsonObject record = value.toObject();
        ids << record.take("id").toString();
        EXPECT_FALSE(ids.back().isEmpty());
        EXPECT_EQ(record.value("unit"), "mm");
        EXPECT_EQ(record.value("state"), "valid");
        EXPECT_EQ(record.value("groupId"), "");
        EXPECT_EQ(record.value("groupType"), "none");
        EXPECT_EQ(record.value("groupOrder"), -1);
    }
    EXPECT_EQ(records[0].toObject().value("type"), "edge_length");
    EXPECT_EQ(records[0].toObject().value("value"), 100);
    EXPECT_EQ(records[0].toObject().value("formatted"), "100");
    EXPECT_EQ(records[0].toObject().value("references"), QJsonArray { QString(partId + "/" + edge) });
    EXPECT_EQ(records[1].toObject().value("type"), "radius");
    EXPECT_EQ(records[1].toObject().value("value"), 5);
    EXPECT_EQ(records[1].toObject().value("formatted"), "5");
    EXPECT_EQ(records[1].toObject().value("references"), QJsonArray { QString(partId + "/" + circle) });

    const QString csvPath = velto::test::tempPath("dims.csv");
    EXPECT_EQ(session.send("dimension export csv " + csvPath), "Exported 2 dimensions to " + csvPath);
    EXPECT_EQ(QString::fromUtf8(readFile(csvPath)),
        "id,type,value,unit,formatted,state,group_id,group_type,group_order,references\n\"" + ids[0]
            + "\",\"edge_length\",100,\"mm\",\"100\",\"valid\",\"\",\"none\",-1,\"" + partId + "/" + edge + "\"\n\""
            + ids[1] + "\",\"radius\",5,\"mm\",\"5\",\"valid\",\"\",\"none\",-1,\"" + partId + "/" + circle + "\"\n");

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

    // Into a path with a run of blanks, kept as typed: the header, then one
    // line per record. The reply shows the tab, as every reply shows a
    // control character.
    const QString csvPath = folder + QStringLiteral("/my  dims\t.csv");
    EXPECT_EQ(session.send(QStringLiteral("dimension export csv ") + csvPath + QStringLiteral("  ")),
        QStringLiteral("Exported 3 dimensions to ") + folder + QStringLiteral("/my  dims\\t.csv"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/my dims .csv")));
    const QList<QByteArray> lines = readFile(csvPath).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(
        lines.front(), QByteArray("id,type,value,unit,formatted,state,group_id,group_type,group_order,references"));
    EXPECT_EQ(lines.back(), QByteArray());
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
