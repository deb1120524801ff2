// A change to the frames, datums or hole datum regimes made through
// `velto --mcp` is in the project file when the reply arrives, as a
// dimension edit is: a server killed right after loses none of them.
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/frames/PartFrames.h"
#include "session/ModelSession.h"
#include "tests/support/McpPipe.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velto::test::McpPipe;

// A file that cannot be opened, or whose text is no JSON object, gives an empty object. A project
// not yet written therefore reads as one without the record looked for, and a check before a
// command can run on it.
QJsonObject savedProject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns the first entry of the list whose key holds the id. A missing list or record gives an
// empty object, whose members are undefined: such a value equals neither true nor false, so a
// check on a lock needs the member to be there.
QJsonObject savedRecord(const QJsonObject& project, const char* list, const char* key, const QString& id)
{
    for (const QJsonValue& value : project.value(QLatin1String(list)).toArray()) {
        if (value.toObject().value(QLatin1String(key)).toString() == id)
            return value.toObject();
    }
    return {};
}

TEST(McpReferenceSaves, EachFrameAndDatumChangeIsOnDiskWhenTheReplyArrives)
{
    const QString dir = velto::test::tempPath("mcp_reference_saves");
    // A project left by an earlier run would already hold the changes, and the check before each
    // command would fail.
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/block.step";
    // The test does not pass this path to the server: the project is looked for beside the STEP
    // file, under the same base name.
    const QString project = dir + "/block.vlt";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));

    // The ids the server will give: the same reader and index in this
    // process. The hole is the Ø10 through hole at (25, 30), by its id: the
    // circle its regime is kept under, whichever of its circles names it.
    velto::ModelSession local;
    QString error;
    ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
    // A reference into the local session's model, so that session has to stay as it is while ids
    // are built from the part.
    const velto::PartIndex& part = local.model().parts.at(0);
    QString circle;
    for (const velto::EdgeRecord& edge : part.edges) {
        // Ø10 is a radius of 5. The test for an empty id keeps the first matching edge and skips
        // later ones.
        if (edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-9 && circle.isEmpty())
            circle = velto::scopedSubShapeId(part, QLatin1Char('E'), edge.index);
    }
    ASSERT_FALSE(circle.isEmpty());
    // Setting a regime in the local session is how the hole's id is learned: the stored record may
    // name another circle than the one given here.
    local.runCommand("holes datum " + circle + " local");
    ASSERT_EQ(local.datums().holeDatumOverrides().size(), 1u);
    const QString hole = local.datums().holeDatumOverrides().front().holeId;
    local.runCommand("holes datum " + circle + " auto");
    const QString face = velto::scopedSubShapeId(part, QLatin1Char('F'), 3);
    // Without a frame for the part the empty record gives an empty id, which the assertion below
    // stops on.
    const QString frame
        = velto::findPartCoordinateSystem(local.datums(), part.id).value_or(velto::CoordinateSystemRecord()).id;
    ASSERT_FALSE(frame.isEmpty());
    // On a frame that is active already, the command to activate it would change nothing that
    // could be seen in the file.
    ASSERT_NE(local.datums().activeCoordinateSystemId(), frame) << "the part frame must not be active to begin with";

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false)
        << QJsonDocument(opened).toJson().toStdString() << server.standardError().toStdString();

    // The rows run in order on one server and build on each other: T1 is created, locked, unlocked
    // and then deleted. Each check must be false before its command, and the unlock row meets this
    // only because the lock row stored true.
    const struct {
        QString line;
        std::function<bool(const QJsonObject&)> saved;
    } changes[] = {
        { "datum create T1 " + face,
            [&](const QJsonObject& file) {
                return savedRecord(file, "datums", "id", "T1").value("referenceId").toString() == face;
            } },
        { "datum lock T1",
            [](const QJsonObject& file) {
                return savedRecord(file, "datums", "id", "T1").value("locked") == QJsonValue(true);
            } },
        { "cs active " + frame,
            [&](const QJsonObject& file) { return file.value("activeCoordinateSystemId").toString() == frame; } },
        { "cs lock " + frame,
            [&](const QJsonObject& file) {
                return savedRecord(file, "coordinateSystems", "id", frame).value("locked") == QJsonValue(true);
            } },
        { "holes datum " + hole + " local",
            [&](const QJsonObject& file) {
                return savedRecord(file, "holeDatumOverrides", "holeId", hole).value("regime").toString() == "local";
            } },
        { "datum unlock T1",
            [](const QJsonObject& file) {
                // Asks for a stored false. A record without the member, or no record, does not
                // pass as unlocked.
                return savedRecord(file, "datums", "id", "T1").value("locked") == QJsonValue(false);
            } },
        { "datum delete T1",
            [](const QJsonObject& file) {
                // The list itself must still be there. Otherwise a project that could not be read,
                // which comes back empty, would pass as a deletion.
                return file.contains("datums") && savedRecord(file, "datums", "id", "T1").isEmpty();
            } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.line.toStdString());
        // Shows that it is this command which brings the change, since a state already in the file
        // would satisfy the check after it as well.
        EXPECT_FALSE(change.saved(savedProject(project))) << "already in the file before the command";
        const QJsonObject result = server.callTool("run_command", { { "line", change.line } });
        ASSERT_EQ(result.value("isError"), false) << McpPipe::resultText(result).toStdString();
        // The reply is in: the file holds the change now, with no wait.
        EXPECT_TRUE(change.saved(savedProject(project))) << QJsonDocument(savedProject(project)).toJson().toStdString();
    }
    // A listing changes nothing and writes nothing.
    QFile before(project);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The whole file is compared as bytes, so a change in members the table does not look at would
    // show too.
    const QByteArray bytes = before.readAll();
    before.close();
    ASSERT_EQ(server.callTool("run_command", { { "line", "datum list" } }).value("isError"), false);
    QFile after(project);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(server.finish(), 0);
}

// A hole's regime on an edge that is no hole's circle, a straight edge of
// the block, is refused by name, to set and to clear alike; nothing is
// stored, listed or written.
TEST(McpReferenceSaves, AHoleRegimeOnAnEdgeThatIsNoHolesCircleIsRefusedAndNothingIsWritten)
{
    const QString dir = velto::test::tempPath("mcp_hole_regime_refused");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/block.step";
    const QString project = dir + "/block.vlt";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));

    // Serves only to find the ids; what is tested runs in the server's own process.
    velto::ModelSession local;
    QString error;
    ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
    const velto::PartIndex& part = local.model().parts.at(0);
    QString circle;
    QString straight;
    for (const velto::EdgeRecord& edge : part.edges) {
        if (edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-9 && circle.isEmpty())
            circle = "E" + QString::number(edge.index);
        // The first straight edge stands for an edge that exists in the model but belongs to no
        // hole's circle.
        if (edge.curveKind == velto::CurveKind::Line && straight.isEmpty())
            straight = "E" + QString::number(edge.index);
    }
    ASSERT_FALSE(circle.isEmpty() || straight.isEmpty());
    // The hole by its id, the circle its regime is kept under.
    local.runCommand("holes datum " + circle + " local");
    ASSERT_EQ(local.datums().holeDatumOverrides().size(), 1u);
    // The stored id is the part's id, a slash and the edge. Only the edge is kept, as "E7" from
    // "part/E7", and the part is put in front again for the expected listing.
    const QString hole = local.datums().holeDatumOverrides().front().holeId.section('/', -1);

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    // One valid regime is stored first, so the refusals meet a list and a file with something to
    // lose: a wrongly accepted "auto" could clear it.
    const QJsonObject set = server.callTool("run_command", { { "line", QString("holes datum " + hole + " local") } });
    ASSERT_EQ(set.value("isError"), false) << McpPipe::resultText(set).toStdString();
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed here so that the same object can be opened again below and read from the start.
    file.close();

    for (const char* regime : { "local", "auto" }) {
        const QString line = "holes datum " + straight + " " + regime;
        const QJsonObject refused = server.callTool("run_command", { { "line", line } });
        EXPECT_EQ(refused.value("isError").toBool(), true) << line.toStdString();
        EXPECT_EQ(McpPipe::resultText(refused).toStdString(),
            "\"" + straight.toStdString() + "\" is not a hole edge id (use the hole's entry circle E<n>)");
    }
    // Without further words the command lists the regimes. The exact text allows the one hole set
    // above and no line for the straight edge.
    const QJsonObject listed = server.callTool("run_command", { { "line", "holes datum" } });
    EXPECT_EQ(McpPipe::resultText(listed).toStdString(), QString(part.id + "/" + hole + "  local").toStdString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), before.toStdString());
    EXPECT_EQ(server.finish(), 0);
}

} // namespace
