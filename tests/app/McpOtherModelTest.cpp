// A project opened through `velto --mcp` on another part's STEP file put in
// its model's place: the open says so, and the project file is left as it
// was, so that the model it was made on opens it whole again, with no note.
// Something made on the other model makes that model the project's; the
// first model then opens it with what the project gained dangling, said as
// it is.
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/frames/PartFrames.h"
#include "project/SourceIdentity.h"
#include "session/ModelSession.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

std::string shown(const QJsonObject& result)
{
    return QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject jsonOf(const QString& path)
{
    return QJsonDocument::fromJson(bytesOf(path)).object();
}

// `from` copied over `to`, byte for byte.
bool putInPlace(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The ids the server gives on the block of makeBoxWithHoles: the same reader
// and index in this process.
struct BlockIds {
    QString face; // x = 0, 60 x 20
    QString edge; // a straight edge
    QString hole; // an arc of the through hole's top circle (diameter 10 at (25, 30))
    QString frame; // the part's automatic frame
};

BlockIds blockIds(const QString& step)
{
    BlockIds ids;
    velto::ModelSession local;
    QString error;
    EXPECT_TRUE(local.openStepFile(step, error)) << error.toStdString();
    if (local.model().parts.size() != 1u)
        return ids;
    const velto::PartIndex& part = local.model().parts.front();
    for (const velto::FaceRecord& face : part.faces) {
        if (face.surfaceKind == velto::SurfaceKind::Plane && face.centroid().Distance(gp_Pnt(0, 30, 10)) < 1e-6)
            ids.face = velto::scopedSubShapeId(part, QLatin1Char('F'), face.index);
    }
    for (const velto::EdgeRecord& edge : part.edges) {
        if (edge.curveKind == velto::CurveKind::Line && ids.edge.isEmpty())
            ids.edge = velto::scopedSubShapeId(part, QLatin1Char('E'), edge.index);
        if (edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-9
            && edge.circleCenter.Distance(gp_Pnt(25, 30, 20)) < 1e-6 && ids.hole.isEmpty())
            ids.hole = velto::scopedSubShapeId(part, QLatin1Char('E'), edge.index);
    }
    ids.frame = velto::findPartCoordinateSystem(local.datums(), part.id).value_or(velto::CoordinateSystemRecord()).id;
    return ids;
}

class McpOtherModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath("mcp_other_model");
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir + "/kept"));
        block = dir + "/kept/block.step";
        plate = dir + "/kept/plate.step";
        step = dir + "/part.step";
        project = dir + "/part.vlt";
        ASSERT_TRUE(velto::test::writeNamedPartsStep(block, { { "Block", velto::test::makeBoxWithHoles() } }));
        // Another part, modelled from the origin as the block is.
        ASSERT_TRUE(velto::test::writeNamedPartsStep(
            plate, { { "Plate", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(200, 150, 8)).Shape() } }));
        ASSERT_TRUE(putInPlace(block, step));
        QString error;
        blockHash = velto::computeFileSha256(block, error);
        plateHash = velto::computeFileSha256(plate, error);
        ASSERT_EQ(blockHash.size(), 64);
        ASSERT_NE(blockHash, plateHash);

        // The project made on the block: a dimension, a user datum, a hole's
        // regime and the part frame made active.
        const BlockIds ids = blockIds(step);
        ASSERT_FALSE(ids.face.isEmpty() || ids.edge.isEmpty() || ids.hole.isEmpty() || ids.frame.isEmpty());
        McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
        ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
        ASSERT_EQ(server.callTool("measure_edge", { { "id", ids.edge } }).value("isError"), false);
        for (const QString& line : { QString("datum create T1 " + ids.face),
                 QString("holes datum " + ids.hole + " local"), QString("cs active " + ids.frame) }) {
            const QJsonObject result = server.callTool("run_command", { { "line", line } });
            ASSERT_EQ(result.value("isError"), false) << line.toStdString() << ": " << shown(result);
        }
        ASSERT_EQ(server.finish(), 0) << server.standardError().toStdString();
        made = bytesOf(project);
        ASSERT_EQ(jsonOf(project).value("source").toObject().value("sha256").toString().toStdString(),
            blockHash.toStdString());
        ASSERT_EQ(jsonOf(project).value("dimensions").toArray().size(), 1);
    }

    // The text of open_step on the file in the model's place, the server
    // left running for `then` and ended after it.
    QString openThen(const std::function<void(McpPipe&)>& then = {})
    {
        McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
        const QJsonObject opened = server.callTool("open_step", { { "path", step } });
        EXPECT_EQ(opened.value("isError"), false) << shown(opened);
        if (then)
            then(server);
        EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
        return McpPipe::resultText(opened);
    }

    QString dir;
    QString block;
    QString plate;
    QString step;
    QString project;
    QString blockHash;
    QString plateHash;
    QByteArray made;
};

const QString kOtherModel = QStringLiteral(
    "\nNote: The model is not the one the project was made on: none of its parts has the name or the size of a part "
    "the project's annotations were made on (\"Block\")");

TEST_F(McpOtherModel, AProjectOpenedOnAnotherModelIsLeftAsItWasAndComesBackWhole)
{
    ASSERT_TRUE(putInPlace(plate, step));
    const QString mistaken = openThen([](McpPipe& server) {
        // Looking changes nothing: the lists make the model's frames.
        for (const char* line : { "cs list", "datum list", "holes datum", "describe" })
            EXPECT_EQ(server.callTool("run_command", { { "line", line } }).value("isError"), false) << line;
    });
    EXPECT_NE(mistaken.indexOf(kOtherModel), -1) << mistaken.toStdString();
    // Neither the plate's digest nor its automatic frame: not a byte changed.
    EXPECT_EQ(bytesOf(project).toStdString(), made.toStdString());

    ASSERT_TRUE(putInPlace(block, step));
    const QString back = openThen();
    EXPECT_TRUE(back.endsWith("\nRestored from the project " + project
        + ": 1 dimensions and 0 surface roughness annotations (1 exact, 0 recovered, 0 dangling)"))
        << back.toStdString();
    EXPECT_EQ(back.indexOf("Note:"), -1) << back.toStdString();
    // Saved again by the server on its own model: the records and the
    // digest as made.
    EXPECT_EQ(QJsonDocument(jsonOf(project)).toJson().toStdString(),
        QJsonDocument(QJsonDocument::fromJson(made).object()).toJson().toStdString());
}

TEST_F(McpOtherModel, SomethingMadeOnTheOtherModelMakesItTheProjects)
{
    ASSERT_TRUE(putInPlace(plate, step));
    QString partId;
    openThen([&](McpPipe& server) {
        partId = McpPipe::resultText(server.callTool("run_command", { { "line", "list" } })).section(' ', 0, 0);
        // A refused line is no change either.
        EXPECT_EQ(server.callTool("run_command", { { "line", "datum create T2 F999" } }).value("isError"), true);
        EXPECT_EQ(bytesOf(project).toStdString(), made.toStdString());
        const QJsonObject measured = server.callTool("measure_edge", { { "id", "E1" } });
        EXPECT_EQ(measured.value("isError"), false) << shown(measured);
        // On disk when the reply is in, as every change is.
        EXPECT_EQ(jsonOf(project).value("source").toObject().value("sha256").toString().toStdString(),
            plateHash.toStdString());
    });
    const QJsonObject saved = jsonOf(project);
    // The block's records kept as saved beside the plate's.
    EXPECT_EQ(saved.value("dimensions").toArray().size(), 2);
    bool plateFrame = false;
    for (const QJsonValue& value : saved.value("coordinateSystems").toArray()) {
        const QJsonObject frame = value.toObject();
        plateFrame = plateFrame
            || (frame.value("ownerId").toString() == partId
                && frame.value("signatures").toObject().value("owner").toObject().value("partName").toString()
                    == "Plate");
    }
    EXPECT_TRUE(plateFrame) << QJsonDocument(saved).toJson().toStdString();

    // The block again: its own records come back; the plate's frame is on
    // a part of the same id that is not the part it was made on, and the
    // note says that, not that the id is missing.
    ASSERT_TRUE(putInPlace(block, step));
    const QString back = openThen();
    EXPECT_NE(back.indexOf("2 dimensions and 0 surface roughness annotations (0 exact, 1 recovered, 1 dangling)"), -1)
        << back.toStdString();
    static const QRegularExpression plateFrameNote(QStringLiteral(
        "\nNote: Coordinate system \\d+ \\(\"cs-part-[^\"]+\"\\): the part it was made on is not in the model; it "
        "keeps its saved origin and axes and is dangling"));
    EXPECT_EQ(back.count(plateFrameNote), 1) << back.toStdString();
    EXPECT_EQ(back.indexOf("its part \""), -1) << back.toStdString();
    EXPECT_EQ(back.indexOf("not the one the project was made on"), -1) << back.toStdString();
}

} // namespace
