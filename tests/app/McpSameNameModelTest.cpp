// Many STEP files name their product alike ("COMPOUND", or after the writer
// that made them). A project opened through `velto --mcp` on another part of
// the same name is opened on another model all the same: the open says so,
// and the project file is left as it was. The part it was made on, changed
// (a hole moved), is still its model.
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

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString savedDigest(const QString& project)
{
    return QJsonDocument::fromJson(bytesOf(project)).object().value("source").toObject().value("sha256").toString();
}

bool putInPlace(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The text of open_step on `step`, the server ended after `then`.
QString openThen(const QString& step, const std::function<void(McpPipe&)>& then = {})
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    EXPECT_EQ(opened.value("isError"), false) << McpPipe::resultText(opened).toStdString();
    if (then)
        then(server);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
    return McpPipe::resultText(opened);
}

TEST(McpSameNameModel, AProjectOpenedOnAnotherPartOfTheSameNameIsLeftAsItWas)
{
    const QString dir = velto::test::tempPath("mcp_same_name_model");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + "/kept"));
    // Three parts named alike: the plate the project is made on, the same
    // plate with its big hole moved 10 mm, and a block.
    const QString plate = dir + "/kept/plate.step";
    const QString moved = dir + "/kept/moved.step";
    const QString block = dir + "/kept/block.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(plate, { { "COMPOUND", velto::test::makeHoledPlate(80, false) } }));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(moved, { { "COMPOUND", velto::test::makeHoledPlate(90, false) } }));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(block, { { "COMPOUND", velto::test::makeBoxWithHoles() } }));
    const QString step = dir + "/part.step";
    const QString project = dir + "/part.vlt";
    QString error;
    const QString movedHash = velto::computeFileSha256(moved, error);
    ASSERT_EQ(movedHash.size(), 64) << error.toStdString();

    // Made on the plate: a dimension on a straight edge, a datum on a face,
    // a hole's regime by one of its circles, the part frame made active.
    ASSERT_TRUE(putInPlace(plate, step));
    QString edge;
    QString face;
    QString circle;
    QString frame;
    {
        velto::ModelSession local;
        ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
        const velto::PartIndex& part = local.model().parts.at(0);
        for (const velto::EdgeRecord& record : part.edges) {
            if (record.curveKind == velto::CurveKind::Line && edge.isEmpty())
                edge = velto::scopedSubShapeId(part, QLatin1Char('E'), record.index);
            if (record.isCircle && std::abs(record.circleRadius - 5.0) < 1e-9 && circle.isEmpty())
                circle = velto::scopedSubShapeId(part, QLatin1Char('E'), record.index);
        }
        for (const velto::FaceRecord& record : part.faces) {
            if (record.surfaceKind == velto::SurfaceKind::Plane && std::abs(record.centroid().X()) < 1e-9)
                face = velto::scopedSubShapeId(part, QLatin1Char('F'), record.index);
        }
        frame = velto::findPartCoordinateSystem(local.datums(), part.id).value_or(velto::CoordinateSystemRecord()).id;
    }
    ASSERT_FALSE(edge.isEmpty() || face.isEmpty() || circle.isEmpty() || frame.isEmpty());
    openThen(step, [&](McpPipe& server) {
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false);
        for (const QString& line :
            QStringList { "datum create T1 " + face, "holes datum " + circle + " local", "cs active " + frame })
            ASSERT_EQ(server.callTool("run_command", { { "line", line } }).value("isError"), false)
                << line.toStdString();
    });
    const QByteArray made = bytesOf(project);
    ASSERT_FALSE(made.isEmpty());

    // The block of the same name: nothing of the plate's is found on it.
    ASSERT_TRUE(putInPlace(block, step));
    const QString mistaken = openThen(step, [](McpPipe& server) {
        for (const char* line : { "cs list", "datum list", "holes datum", "describe" })
            EXPECT_EQ(server.callTool("run_command", { { "line", line } }).value("isError"), false) << line;
    });
    EXPECT_NE(mistaken.indexOf(
                  "\nNote: The model is not the one the project was made on: none of the geometry the "
                  "project's annotations were made on is in it, though a part of it has the name or the size of one "
                  "they were made on (\"COMPOUND\")"),
        -1)
        << mistaken.toStdString();
    EXPECT_EQ(bytesOf(project).toStdString(), made.toStdString());

    // The plate it was made on: whole, with no note.
    ASSERT_TRUE(putInPlace(plate, step));
    const QString back = openThen(step);
    EXPECT_NE(back.indexOf("(1 exact, 0 recovered, 0 dangling)"), -1) << back.toStdString();
    EXPECT_EQ(back.indexOf("Note:"), -1) << back.toStdString();

    // The plate with its big hole moved is the plate changed: what is on the
    // rest of it is found again, and the project becomes that model's.
    ASSERT_TRUE(putInPlace(moved, step));
    const QString changed = openThen(step);
    EXPECT_EQ(changed.indexOf("not the one the project was made on"), -1) << changed.toStdString();
    EXPECT_NE(changed.indexOf("(0 exact, 1 recovered, 0 dangling)"), -1) << changed.toStdString();
    EXPECT_EQ(savedDigest(project).toStdString(), movedHash.toStdString());
}

} // namespace
