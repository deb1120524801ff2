// `holes datum` on a circle of a hole that is not the hole's id (its exit
// circle, a blind hole's bottom), through the server and velto-headless: the
// regime is the hole's, kept and saved under the id the hole's dimensions
// read, and the reply says so; nothing is kept under the circle named.
#include "core/PartIndex.h"
#include "session/ModelSession.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

namespace {

using velto::test::McpPipe;

QJsonArray savedOverrides(const QString& project)
{
    QFile file(project);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("holeDatumOverrides").toArray();
}

QString runLine(McpPipe& server, const QString& line)
{
    const QJsonObject result = server.callTool("run_command", { { "line", line } });
    EXPECT_EQ(result.value("isError"), false) << line.toStdString();
    return McpPipe::resultText(result);
}

// A dimension list without its record ids, which every run makes anew.
QStringList withoutIds(const QString& list)
{
    QStringList lines;
    for (const QString& line : list.split('\n'))
        lines << line.section("  ", 1);
    return lines;
}

// H2 of the first L-bracket of the AS1 assembly: a through hole of diameter
// 10 on the axis x = 155, y = 75, entering the bracket's foot at z = 30 and
// leaving it at z = 20. Each end is two half circles; E26 (the first half at
// z = 30) is the id the hole is dimensioned by, E15 a half of its exit.
TEST(HoleCirclesInThePrograms, TheExitCircleOfAHoleOfTheAs1AssemblySetsThatHole)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const QString dir = velto::test::tempPath("hole_circles_as1");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/as1.stp";
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/trj3_as1-tc-214.stp", step));
    const QString bracket = "0:1:1:1:1/0:1:1:2:1";
    const QString reply = "Hole " + bracket + "/E26 datum regime: local (" + bracket + "/E15 is a circle of this hole)";

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    EXPECT_EQ(runLine(server, "holes datum " + bracket + "/E15 local"), reply);
    EXPECT_EQ(runLine(server, "holes datum"), bracket + "/E26  local");
    // Saved before the reply, under the hole's id alone.
    const QJsonArray saved = savedOverrides(dir + "/as1.vlt");
    ASSERT_EQ(saved.size(), 1) << QJsonDocument(saved).toJson().toStdString();
    EXPECT_EQ(saved[0].toObject().value("holeId").toString(), bracket + "/E26");
    EXPECT_EQ(saved[0].toObject().value("regime").toString(), "local");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();

    // The console answers alike, and the hole's dimensions are those its
    // own id gives.
    const velto::test::HeadlessRun headless = velto::test::runHeadless(step,
        { "holes datum " + bracket + "/E15 local", "holes datum", "holes dimension", "dimensions list",
            "holes datum " + bracket + "/E15 auto", "holes datum " + bracket + "/E26 local", "holes dimension",
            "dimensions list", "holes datum " + bracket + "/E26 auto", "holes dimension", "dimensions list" });
    ASSERT_EQ(headless.replies.size(), 11) << headless.standardError.toStdString();
    EXPECT_EQ(headless.replies[0], reply);
    EXPECT_EQ(headless.replies[1], bracket + "/E26  local");
    EXPECT_EQ(headless.replies[4],
        "Hole " + bracket + "/E26 reset to the common datum (default) (" + bracket + "/E15 is a circle of this hole)");
    EXPECT_EQ(withoutIds(headless.replies[3]), withoutIds(headless.replies[7]));
    EXPECT_NE(withoutIds(headless.replies[3]), withoutIds(headless.replies[10]));
}

// A 100 x 60 x 10 plate with a blind hole of diameter 8 at (70, 30), 6 deep
// from the top: its bottom circle sets the hole, by its entry circle.
TEST(HoleCirclesInThePrograms, TheBottomCircleOfABlindHoleSetsThatHole)
{
    const QString dir = velto::test::tempPath("hole_circles_blind");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/plate.step";
    const TopoDS_Shape plate = BRepAlgoAPI_Cut(velto::test::makeBox(100.0, 60.0, 10.0),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(70.0, 30.0, 4.0), gp_Dir(0.0, 0.0, 1.0)), 4.0, 7.0).Shape())
                                   .Shape();
    ASSERT_TRUE(velto::test::writeNamedPartsStep(step, { { "Plate", plate } }));
    QString part;
    QString entry;
    QString bottom;
    {
        velto::ModelSession local;
        QString error;
        ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
        ASSERT_EQ(local.model().parts.size(), 1u);
        const velto::PartIndex& index = local.model().parts.front();
        part = index.id;
        for (const velto::EdgeRecord& edge : index.edges) {
            if (!edge.isCircle || std::abs(edge.circleRadius - 4.0) > 1e-9)
                continue;
            if (edge.circleCenter.Distance(gp_Pnt(70, 30, 10)) < 1e-6)
                entry = QString("E%1").arg(edge.index);
            if (edge.circleCenter.Distance(gp_Pnt(70, 30, 4)) < 1e-6)
                bottom = QString("E%1").arg(edge.index);
        }
    }
    ASSERT_FALSE(entry.isEmpty() || bottom.isEmpty());

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    EXPECT_EQ(runLine(server, "holes datum " + bottom + " common"),
        "Hole " + part + "/" + entry + " datum regime: common (" + part + "/" + bottom + " is a circle of this hole)");
    EXPECT_EQ(runLine(server, "holes datum"), part + "/" + entry + "  common");
    const QJsonArray saved = savedOverrides(dir + "/plate.vlt");
    ASSERT_EQ(saved.size(), 1) << QJsonDocument(saved).toJson().toStdString();
    EXPECT_EQ(saved[0].toObject().value("holeId").toString(), part + "/" + entry);
    EXPECT_EQ(runLine(server, "holes datum " + bottom + " auto"),
        "Hole " + part + "/" + entry + " reset to the common datum (default) (" + part + "/" + bottom
            + " is a circle of this hole)");
    EXPECT_EQ(savedOverrides(dir + "/plate.vlt").size(), 0);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A 60 x 40 x 12 block about the origin with through holes of diameter 6
// at (-15, 0) and 10 at (15, 0).
TopoDS_Shape twoHoleBlock()
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-30.0, -20.0, 0.0), gp_Pnt(30.0, 20.0, 12.0)).Shape();
    for (const auto& [x, radius] : { std::pair { -15.0, 3.0 }, std::pair { 15.0, 5.0 } })
        block = BRepAlgoAPI_Cut(
            block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.0, -1.0), gp_Dir(0.0, 0.0, 1.0)), radius, 14.0).Shape())
                    .Shape();
    return block;
}

// The Ø10 hole of the block set local by its far circle; then the model
// file holds the block moved 10 mm along X by its placement in an assembly,
// whose circles are none of those saved and whose part has another id: the
// entry dangles. Each line's reply is what `holes datum` then lists, and
// what the project saved before the reply lists when the model is opened
// again.
TEST(HoleCirclesInThePrograms, ARegimeLeftDanglingIsListedAndSavedAsTheRepliesSay)
{
    const QString dir = velto::test::tempPath("hole_regime_dangling");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString step = dir + "/block.stp";
    const QString project = dir + "/block.vlt";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(step, { { "Block", twoHoleBlock() } }));
    QStringList circles;
    {
        velto::ModelSession local;
        QString error;
        ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
        for (const velto::EdgeRecord& edge : local.model().parts.front().edges) {
            if (edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-9
                && std::abs(edge.circleCenter.X() - 15.0) < 1e-9)
                circles << QString("E%1").arg(edge.index);
        }
    }
    ASSERT_EQ(circles.size(), 2);

    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    runLine(server, "holes datum " + circles[0] + " local");
    const QJsonArray first = savedOverrides(project);
    ASSERT_EQ(first.size(), 1);
    const QString old = first[0].toObject().value("holeId").toString();
    const QString far = old.section('/', 1) == circles[0] ? circles[1] : circles[0];
    QFile::remove(dir + "/saved.vlt");
    ASSERT_TRUE(QFile::copy(project, dir + "/saved.vlt"));

    ASSERT_TRUE(
        velto::test::writeAssemblyStep(step, "Moved", { { "Block", twoHoleBlock(), { gp_Vec(10.0, 0.0, 0.0) } } }));
    QString part;
    {
        velto::ModelSession local;
        QString error;
        ASSERT_TRUE(local.openStepFile(step, error)) << error.toStdString();
        ASSERT_EQ(local.model().parts.size(), 1u);
        part = local.model().parts.front().id;
    }
    ASSERT_NE(part, old.section('/', 0, 0));
    // The part's shape is the block's: its hole keeps the edge number.
    const QString hole = part + "/" + old.section('/', 1);
    const QString byFar = " (" + part + "/" + far + " is a circle of this hole)";
    const QString stays = old + "  local  dangling";
    const QString nothing = "Hole " + hole + " already uses the common datum (default); nothing was reset" + byFar
        + ". The dangling entry " + old + " applies to no hole of this model; a reset naming it removes it";
    struct Row {
        QString line;
        QString reply;
        QString listed;
    };
    const Row rows[] = {
        { "holes datum " + far + " auto", nothing, stays },
        { "holes datum " + far + " clear", nothing, stays },
        { "holes datum " + old + " auto", "Removed the dangling entry " + old + ": it applied to no hole of this model",
            "All holes use the common datum (no overrides)" },
        { "holes datum " + far + " common", "Hole " + hole + " datum regime: common" + byFar,
            stays + "\n" + hole + "  common" },
        { "holes datum " + far + " local", "Hole " + hole + " datum regime: local" + byFar,
            stays + "\n" + hole + "  local" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        QFile::remove(project);
        ASSERT_TRUE(QFile::copy(dir + "/saved.vlt", project));
        ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
        EXPECT_EQ(runLine(server, "holes datum"), stays);
        EXPECT_EQ(runLine(server, row.line), row.reply);
        EXPECT_EQ(runLine(server, "holes datum"), row.listed);
        ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
        EXPECT_EQ(runLine(server, "holes datum"), row.listed);
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
