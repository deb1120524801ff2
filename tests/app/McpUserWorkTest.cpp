// What a client made or sent through `velto --mcp` is neither dropped nor
// misread without a word: a re-run names every placement it replaces, a
// dimension answers to the names that made it, a face the part does not
// have is refused, a hostile value is quoted by its head only, and no
// control character a project stored reaches a reply.
#include "core/PartIndex.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using velto::test::McpPipe;

std::string shown(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).left(2000).toStdString();
}

bool near(double value, double target)
{
    return std::abs(value - target) < 1e-6;
}

// The 100 x 60 x 20 block of makeBoxWithHoles (a through hole of Ø10 at
// (25, 30), a blind one of Ø8 at (75, 30)) with its four vertical corner
// edges rounded: radius 3 at x = 0 and radius 5 at x = 100, so two fillet
// groups of two.
TopoDS_Shape makeRoundedBlockWithHoles()
{
    const TopoDS_Shape block = velto::test::makeBoxWithHoles();
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(edge, first, last);
        const gp_Pnt a = BRep_Tool::Pnt(first);
        const gp_Pnt b = BRep_Tool::Pnt(last);
        const bool corner = (near(a.X(), 0.0) || near(a.X(), 100.0)) && (near(a.Y(), 0.0) || near(a.Y(), 60.0));
        if (corner && near(a.X(), b.X()) && near(a.Y(), b.Y()) && !near(a.Z(), b.Z()))
            fillet.Add(a.X() < 50.0 ? 3.0 : 5.0, edge);
    }
    return fillet.Shape();
}

class McpUserWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        step = dir + "/block.step";
        ASSERT_TRUE(velto::test::writeStep(makeRoundedBlockWithHoles(), step));
    }

    static QString text(McpPipe& server, const QString& tool, const QJsonObject& arguments)
    {
        return McpPipe::resultText(server.callTool(tool, arguments));
    }

    static QString run(McpPipe& server, const QString& line)
    {
        return text(server, "run_command", { { "line", line } });
    }

    // The records the session saved beside the model, as the file holds
    // them (each tool call writes the project before it answers).
    std::vector<velto::DimensionRecord> saved() const
    {
        velto::ProjectData project;
        QString error;
        EXPECT_TRUE(velto::readProjectFile(dir + "/block.vlt", project, error)) << error.toStdString();
        return project.dimensions;
    }

    // Intent key -> id of every saved record whose key ends with `suffix`.
    std::map<QString, QString> idsByKey(const QString& suffix) const
    {
        std::map<QString, QString> ids;
        for (const velto::DimensionRecord& record : saved()) {
            if (record.intentKey.endsWith(suffix))
                ids[record.intentKey] = record.id;
        }
        return ids;
    }

    QString dir;
    QString step;
};

// A blend callout is pinned where the run makes it, so a callout the client
// moved looks pinned like the others: the re-run tells it by its place, and
// names it with its replacement. One left where it was made is not named,
// and undo brings the moved one back.
TEST_F(McpUserWork, ABlendRerunNamesTheCalloutsTheClientMoved)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    const QString made = "Created 2 chamfer/fillet callout(s)";
    ASSERT_EQ(text(server, "dimension_blends", {}), made);
    const std::map<QString, QString> first = idsByKey("/blend");
    ASSERT_EQ(first.size(), 2u);
    const QString movedKey = first.begin()->first;
    const QString keptKey = std::next(first.begin())->first;
    const QString moved = first.at(movedKey);

    const QJsonObject placed
        = server.callTool("place_dimension", { { "dimension", moved }, { "side", "top" }, { "offset", 40 } });
    ASSERT_EQ(placed.value("isError"), false) << shown(placed);
    ASSERT_EQ(McpPipe::resultText(placed), "Dimension " + moved.left(8) + " updated");

    const QString header = "\nReplaced 1 edited or pinned chamfer/fillet callout(s) made by an earlier run; the new "
                           "ones do not keep those edits (undoing the run brings them back):\n";
    const QString again = text(server, "dimension_blends", {});
    const std::map<QString, QString> second = idsByKey("/blend");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(
        again, made + header + moved.left(8) + " -> " + second.at(movedKey).left(8) + " " + movedKey + ": placement");

    // Made again where it was made: nothing to name.
    EXPECT_EQ(text(server, "dimension_blends", {}), made);

    // A text dragged elsewhere (the window's move, the console's) is a
    // placement as well.
    const QString dragged = idsByKey("/blend").at(keptKey);
    ASSERT_EQ(run(server, "dimension move " + dragged + " 10 90 20"), "Dimension " + dragged.left(8) + " updated");
    const QString rerun = text(server, "dimension_blends", {});
    EXPECT_EQ(rerun,
        made + header + dragged.left(8) + " -> " + idsByKey("/blend").at(keptKey).left(8) + " " + keptKey
            + ": placement");

    // The run is one step: undo brings the moved callout back as it was.
    EXPECT_EQ(run(server, "undo"), "Dimension edit undone");
    bool back = false;
    for (const velto::DimensionRecord& record : saved()) {
        if (record.id == dragged) {
            back = true;
            EXPECT_TRUE(record.placement.hasTextPosition);
            EXPECT_NEAR(record.placement.textPosition.Y(), 90.0, 1e-9);
        }
    }
    EXPECT_TRUE(back);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// place_dimension addresses a dimension by every name that made it: the
// intent key, feature + kind (+ axis) as dimension_feature took them, the
// kind "size" of an overall extent (keyed "length"), and the part-scoped
// feature, whether prefixed or given as "part". A name that fits several
// dimensions is refused with each id it could mean; one that fits none is
// refused. Nothing changes on a refusal.
TEST_F(McpUserWork, PlaceDimensionTakesTheNamesThatMadeTheDimension)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    // The id and intent keys of what one dimension_feature call made.
    const auto make = [&](const QJsonObject& arguments) {
        const QJsonObject result = server.callTool("dimension_feature", arguments);
        EXPECT_EQ(result.value("isError"), false) << shown(result);
        const QJsonObject item = result.value("structuredContent").toObject().value("items").toArray().at(0).toObject();
        std::vector<std::pair<QString, QString>> made;
        const QJsonArray ids = item.value("dimensions").toArray();
        const QJsonArray keys = item.value("intentKeys").toArray();
        for (qsizetype i = 0; i < ids.size() && i < keys.size(); ++i)
            made.emplace_back(keys[i].toString(), ids[i].toString());
        return made;
    };
    const auto overallY = make({ { "feature", "overall" }, { "kind", "size" }, { "axis", "y" } });
    ASSERT_EQ(overallY.size(), 1u);
    ASSERT_EQ(overallY[0].first, "overall/length/y");
    const auto overallX = make({ { "feature", "overall" }, { "kind", "length" }, { "axis", "x" } });
    ASSERT_EQ(overallX.size(), 1u);
    const auto size = make({ { "feature", "hole-group-A" }, { "kind", "size" } });
    ASSERT_EQ(size.size(), 1u);
    ASSERT_EQ(size[0].first, "hole-group-A/size");
    const auto positions = make({ { "feature", "hole-group-A" }, { "kind", "position" } });
    ASSERT_EQ(positions.size(), 2u);
    ASSERT_TRUE(positions[0].first.endsWith("/x")) << positions[0].first.toStdString();
    ASSERT_TRUE(positions[1].first.endsWith("/y")) << positions[1].first.toStdString();
    const QString y = overallY[0].second;
    const QString x = overallX[0].second;

    const auto placedAt = [](const QString& id) -> QString { return "Dimension " + id.left(8) + " updated"; };
    const QJsonObject top { { "side", "top" }, { "offset", 30 } };
    const auto with = [](QJsonObject arguments, const QJsonObject& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            arguments.insert(it.key(), it.value());
        return arguments;
    };
    const QJsonObject right { { "side", "right" }, { "offset", 30 } };
    struct Row {
        QJsonObject arguments;
        QString reply;
        bool isError;
    };
    const Row rows[] = {
        { with({ { "feature", "overall" }, { "kind", "size" }, { "axis", "y" } }, right), placedAt(y), false },
        { with({ { "feature", "overall" }, { "kind", "length" }, { "axis", "y" } }, right), placedAt(y), false },
        { with({ { "feature", "Overall" }, { "kind", "SIZE" }, { "axis", "Y" } }, right), placedAt(y), false },
        { with({ { "dimension", "overall/length/y" } }, right), placedAt(y), false },
        { with({ { "dimension", "overall/size/y" } }, right), placedAt(y), false },
        { with({ { "dimension", "0:1:1:1/overall/size/y" } }, right), placedAt(y), false },
        { with({ { "feature", "0:1:1:1/overall" }, { "kind", "size" }, { "axis", "x" } }, top), placedAt(x), false },
        { with({ { "feature", "overall" }, { "part", "0:1:1:1" }, { "kind", "length" }, { "axis", "x" } }, top),
            placedAt(x), false },
        { with({ { "feature", "0:1:1:1/hole-group-A" }, { "kind", "size" } }, top), placedAt(size[0].second), false },
        { with({ { "dimension", "hole-group-A/size" } }, top), placedAt(size[0].second), false },
        { with({ { "feature", "hole-group-A" }, { "kind", "position" }, { "axis", "x" } }, top),
            placedAt(positions[0].second), false },
        { with({ { "feature", "0:1:1:1/hole-group-A" }, { "kind", "position" }, { "axis", "y" } }, right),
            placedAt(positions[1].second), false },
        // The name the refusal below offers: the line along that axis.
        { with({ { "dimension", "hole-group-A/position/y" } }, right), placedAt(positions[1].second), false },
        { with({ { "dimension", "0:1:1:1/hole-group-A/position/x" } }, top), placedAt(positions[0].second), false },
        // Names that fit several: every id it could mean.
        { with({ { "feature", "overall" }, { "kind", "size" } }, top),
            "Selector \"overall/size\" matches 2 dimensions; be more specific: " + y + " (overall/length/y), " + x
                + " (overall/length/x); pick one by its axis (x, y): give the axis, or name it \"overall/size/x\"",
            true },
        { with({ { "feature", "hole-group-A" }, { "kind", "position" } }, top),
            "Selector \"hole-group-A/position\" matches 2 dimensions; be more specific: " + positions[0].second + " ("
                + positions[0].first + "), " + positions[1].second + " (" + positions[1].first
                + "); pick one by its axis (x, y): give the axis, or name it \"hole-group-A/position/x\"",
            true },
        // Names that fit none.
        { with({ { "feature", "hole-group-B" }, { "kind", "size" } }, top),
            "Unknown or ambiguous dimension id \"hole-group-B/size\"", true },
        { with({ { "feature", "0:1:1:2/overall" }, { "kind", "size" }, { "axis", "y" } }, top),
            "Unknown or ambiguous dimension id \"0:1:1:2/overall/size*/y\"", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.arguments));
        const QString before = run(server, "dimensions list");
        const QJsonObject result = server.callTool("place_dimension", row.arguments);
        EXPECT_EQ(result.value("isError"), row.isError) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result), row.reply);
        if (row.isError)
            EXPECT_EQ(run(server, "dimensions list"), before);
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// In a model of two parts each part has its "hole-group-A": the bare name
// fits both and is refused with both ids; the part's name picks one.
TEST_F(McpUserWork, ABareFeatureNameSharedByTwoPartsListsBoth)
{
    const QString pair = dir + "/pair.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        pair, { { "Left", velto::test::makeBoxWithHoles() }, { "Right", velto::test::makeBoxWithHoles() } }));
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", pair } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    const QStringList parts = McpPipe::resultText(opened).split('\n').filter(" faces, ");
    ASSERT_EQ(parts.size(), 2) << shown(opened);
    const QString left = parts[0].section(' ', 0, 0);
    const QString right = parts[1].section(' ', 0, 0);
    QStringList ids;
    for (const QString& part : { left, right }) {
        const QJsonObject made = server.callTool(
            "dimension_feature", { { "feature", "hole-group-A" }, { "part", part }, { "kind", "size" } });
        ASSERT_EQ(made.value("isError"), false) << shown(made);
        ids << made.value("structuredContent")
                   .toObject()
                   .value("items")
                   .toArray()
                   .at(0)
                   .toObject()
                   .value("dimensions")
                   .toArray()
                   .at(0)
                   .toString();
    }
    const QJsonObject both
        = server.callTool("place_dimension", { { "feature", "hole-group-A" }, { "kind", "size" }, { "delta", 5 } });
    EXPECT_EQ(both.value("isError"), true);
    EXPECT_EQ(McpPipe::resultText(both),
        QString("Selector \"hole-group-A/size\" matches 2 dimensions; be more specific: %1 (%2/hole-group-A/size), %3 "
                "(%4/hole-group-A/size)")
            .arg(ids[0], left, ids[1], right));
    for (int i = 0; i < 2; ++i) {
        const QString part = i == 0 ? left : right;
        const QJsonObject scoped = server.callTool("place_dimension",
            { { "feature", "hole-group-A" }, { "part", part }, { "kind", "size" }, { "side", "top" },
                { "offset", 20 } });
        EXPECT_EQ(McpPipe::resultText(scoped), "Dimension " + ids[i].left(8) + " updated") << shown(scoped);
        const QJsonObject prefixed = server.callTool("place_dimension",
            { { "feature", QString(part + "/hole-group-A") }, { "kind", "size" }, { "side", "top" },
                { "offset", 25 } });
        EXPECT_EQ(McpPipe::resultText(prefixed), "Dimension " + ids[i].left(8) + " updated") << shown(prefixed);
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A face id the part does not have, or a face that is no outer wall, is
// refused as an error that names it, and nothing changes; the bare number
// of a wall is a face of the part named and is dimensioned.
TEST_F(McpUserWork, DimensionProfileRefusesFacesThePartDoesNotHave)
{
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    const QRegularExpressionMatch counted = QRegularExpression(" (\\d+) faces,").match(McpPipe::resultText(opened));
    ASSERT_TRUE(counted.hasMatch()) << shown(opened);
    const int faces = counted.captured(1).toInt();
    const QString profile = run(server, "profile 0:1:1:1");
    const QRegularExpressionMatch dominant = QRegularExpression("dominant face 0:1:1:1/(F\\d+)").match(profile);
    ASSERT_TRUE(dominant.hasMatch()) << profile.toStdString();
    QStringList walls;
    for (QRegularExpressionMatchIterator it = QRegularExpression("  wall (F\\d+)  ").globalMatch(profile);
         it.hasNext();)
        walls << it.next().captured(1);
    // The block's four sides, their four rounded corners, and no more.
    ASSERT_EQ(walls.size(), 8) << profile.toStdString();

    const QString none
        = "Part 0:1:1:1 has no face %1 (its faces are F1 to F" + QString::number(faces) + "); nothing was changed";
    const QString beyond = "F" + QString::number(faces + 1);
    const std::pair<QJsonArray, QString> rows[] = {
        { { beyond }, none.arg(beyond) },
        { { "E1" }, none.arg("E1") },
        { { "0:1:1:2/F1" }, none.arg("0:1:1:2/F1") },
        { { walls[0], "F0", "V1" }, none.arg("F0, V1") },
        { { dominant.captured(1) },
            "Not an outer wall of part 0:1:1:1: " + dominant.captured(1) + " (its walls are " + walls.join(", ")
                + "); nothing was changed" },
    };
    const QString before = run(server, "dimensions list");
    for (const auto& [ids, reply] : rows) {
        SCOPED_TRACE(shown(ids));
        const QJsonObject result = server.callTool("dimension_profile", { { "part", "0:1:1:1" }, { "faces", ids } });
        EXPECT_EQ(result.value("isError"), true) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result), reply);
        EXPECT_EQ(run(server, "dimensions list"), before);
    }

    // The side at x = 100 stands 100 from the part's origin: one position.
    const QRegularExpressionMatch side
        = QRegularExpression("  wall (F\\d+)  axis-aligned  normal \\(1\\.000, 0\\.000, 0\\.000\\)").match(profile);
    ASSERT_TRUE(side.hasMatch()) << profile.toStdString();
    const QJsonObject one
        = server.callTool("dimension_profile", { { "part", "0:1:1:1" }, { "faces", QJsonArray { side.captured(1) } } });
    EXPECT_EQ(one.value("isError"), false) << shown(one);
    EXPECT_EQ(McpPipe::resultText(one), "Created 1 profile position(s) and 0 progressive tick(s)");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A value of a megabyte comes back as a short head in the refusal, whatever
// the tool; one of ten megabytes still gets the real reason, not a note that
// the answer was too large. A refused screenshot leaves no folder behind.
TEST_F(McpUserWork, HostileValuesAreQuotedByTheirHeadOnly)
{
    QProcessEnvironment environment = velto::test::bareProgramEnvironment();
    const QString temporary = dir + "/tmp";
    ASSERT_TRUE(QDir().mkpath(temporary));
    environment.insert("TMPDIR", temporary);
    McpPipe server(VELTO_PROGRAM, {}, environment);
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    ASSERT_EQ(server.callTool("dimension_holes", {}).value("isError"), false);
    const QString before = run(server, "dimensions list");

    const QString digits(1 << 20, QLatin1Char('9'));
    const QString word = "x" + QString((1 << 20) - 1, QLatin1Char('y'));
    const QString face = "F" + digits;
    const QString edge = "E" + digits;
    struct Row {
        const char* tool;
        QJsonObject arguments;
    };
    const Row rows[] = {
        { "query", { { "id", face } } },
        { "measure_edge", { { "id", edge } } },
        { "measure_distance", { { "first", "V1" }, { "second", QString("V" + digits) } } },
        { "smart_measure", { { "first", QString(word + "/F1") }, { "second", "F2" } } },
        { "highlight", { { "id", word } } },
        { "measure_part_volume", { { "part", word } } },
        { "describe_model", { { "part", word } } },
        { "open_step", { { "path", QString("/" + word) } } },
        { "export_dimensions", { { "format", "json" }, { "path", QString(dir + "/" + word + ".json") } } },
        { "screenshot", { { "path", QString(dir + "/" + word + ".png") } } },
        { "update_dimension", { { "command", QString("dimension hide " + word) } } },
        { "delete_dimensions", { { "ids", QJsonArray { word } } } },
        { "place_dimension", { { "dimension", word }, { "delta", 5 } } },
        { "place_dimension", { { "feature", word }, { "kind", "size" }, { "delta", 5 } } },
        { "dimension_blends", { { "part", word } } },
        { "dimension_holes", { { "part", word } } },
        { "dimension_profile", { { "part", word } } },
        { "dimension_profile", { { "part", "0:1:1:1" }, { "faces", QJsonArray { face } } } },
        { "dimension_feature", { { "feature", word }, { "kind", "size" } } },
        { "apply_dimension_plan",
            { { "intents", QJsonArray { QJsonObject { { "feature", word }, { "kind", "size" } } } } } },
        { "create_dimensions", { { "commands", QJsonArray { QString("measure edge " + edge) } } } },
        { "set_view", { { "view", QString("face:" + face) } } },
        { "run_command", { { "line", word } } },
        { "run_command", { { "line", QString("query " + face) } } },
        { "auto_arrange_dimensions", { { "group", word } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + shown(row.arguments).substr(0, 120));
        const QJsonObject result = server.callTool(row.tool, row.arguments);
        const QString reply = McpPipe::resultText(result);
        EXPECT_EQ(result.value("isError"), true) << reply.left(400).toStdString();
        EXPECT_LT(reply.size(), 1500) << reply.left(400).toStdString();
        EXPECT_TRUE(reply.contains(QString(60, QLatin1Char('9'))) || reply.contains(QString(60, QLatin1Char('y'))))
            << reply.left(400).toStdString();
        EXPECT_TRUE(reply.contains(QChar(0x2026))) << reply.left(400).toStdString();
    }
    EXPECT_EQ(run(server, "dimensions list"), before);

    // Ten megabytes: the reason, not the size of the answer.
    const QString huge = "F" + QString(10 << 20, QLatin1Char('9'));
    const QJsonObject result = server.callTool("query", { { "id", huge } });
    EXPECT_EQ(result.value("isError"), true);
    const QRegularExpressionMatch counted = QRegularExpression(" (\\d+) faces,").match(McpPipe::resultText(opened));
    ASSERT_TRUE(counted.hasMatch());
    EXPECT_EQ(McpPipe::resultText(result),
        "\"F" + QString(199, QLatin1Char('9')) + "\u2026\" is out of range (the part has " + counted.captured(1) + ")");

    // Without a display the view cannot be saved; the folder made for the
    // image goes again.
    const QJsonObject screenshot = server.callTool("screenshot", {});
    EXPECT_EQ(screenshot.value("isError"), true) << shown(screenshot);
    EXPECT_EQ(QDir(temporary).entryList({ "velto-view-*" }, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A project of an older version may hold control characters in its texts.
// An escape code and a line break in the style's suffix reach no reply raw:
// the measure tools and the console line show them escaped, and the reply
// stays one line.
TEST_F(McpUserWork, ControlCharactersAProjectHoldsReachNoReply)
{
    const QString plain = dir + "/box.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 60.0, 20.0), plain));
    const QString projectPath = dir + "/box.vlt";
    QString error;
    ASSERT_TRUE(velto::writeProjectFile(projectPath, plain, velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    {
        QFile file(projectPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject style = root.value("globalStyle").toObject();
        style.insert("suffix", QString("\u001b[31m\n%%"));
        root.insert("globalStyle", style);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }
    McpPipe server(VELTO_PROGRAM, {}, velto::test::bareProgramEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", plain } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);

    // The box's edges run 100, 60 and 20 long.
    const QRegularExpression line("^Length: (100|60|20)(\\.0+)?\\\\x1b\\[31m\\\\n%% \\[dimension [0-9a-f-]{36}\\]$");
    const QJsonObject measured = server.callTool("measure_edge", { { "id", "E1" } });
    ASSERT_EQ(measured.value("isError"), false) << shown(measured);
    const QString viaTool = McpPipe::resultText(measured);
    EXPECT_TRUE(line.match(viaTool).hasMatch()) << viaTool.toStdString();
    // The structured value is the value the dimension shows, as data.
    EXPECT_TRUE(
        measured.value("structuredContent").toObject().value("formattedValue").toString().endsWith("\u001b[31m\n%%"));
    const QString viaConsole = run(server, "measure edge E1");
    EXPECT_TRUE(line.match(viaConsole).hasMatch()) << viaConsole.toStdString();
    const QString listed = run(server, "dimensions list");
    for (const QString& reply : { viaTool, viaConsole, listed,
             text(server, "create_dimensions", { { "commands", QJsonArray { "measure edge E2" } } }) }) {
        EXPECT_FALSE(reply.contains(QChar(0x1b))) << reply.toStdString();
        EXPECT_FALSE(reply.contains("\n%%")) << reply.toStdString();
    }
    // Escaped once: the listing's own escape is not escaped again.
    EXPECT_TRUE(listed.contains("\\x1b[31m\\n%%")) << listed.toStdString();
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
