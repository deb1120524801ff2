// What `velto --mcp` answers a client must be true: a failure is never a
// success, a fact in a description is the geometry's, and a refusal names
// what the client sent and what it may send instead.
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using velto::test::McpPipe;

QProcessEnvironment bareEnvironment()
{
    return velto::test::bareProgramEnvironment();
}

std::string shown(const QJsonObject& result)
{
    return QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
}

// A call whose answer must be an error with exactly this text.
void expectError(McpPipe& server, const QString& tool, const QJsonObject& arguments, const QString& text)
{
    const QJsonObject result = server.callTool(tool, arguments);
    EXPECT_EQ(result.value("isError"), true) << tool.toStdString() << ": " << shown(result);
    EXPECT_EQ(McpPipe::resultText(result).toStdString(), text.toStdString()) << tool.toStdString();
}

// The 100 x 60 x 20 block of makeBoxWithHoles: the outward normal of each of
// its planes, by where the plane's centroid lies. The floor of the blind hole
// (z = 10) faces up, out of the material below it.
QString expectedNormal(const QJsonArray& centroid)
{
    const double x = centroid.at(0).toDouble();
    const double y = centroid.at(1).toDouble();
    const double z = centroid.at(2).toDouble();
    const auto at = [](double value, double plane) { return std::abs(value - plane) < 1e-6; };
    if (at(x, 0.0))
        return "(-1.000, 0.000, 0.000)";
    if (at(x, 100.0))
        return "(1.000, 0.000, 0.000)";
    if (at(y, 0.0))
        return "(0.000, -1.000, 0.000)";
    if (at(y, 60.0))
        return "(0.000, 1.000, 0.000)";
    if (at(z, 0.0))
        return "(0.000, 0.000, -1.000)";
    if (at(z, 20.0) || at(z, 10.0))
        return "(0.000, 0.000, 1.000)";
    return "unexpected plane";
}

QString directionText(const QJsonArray& direction)
{
    QStringList parts;
    for (const QJsonValue& value : direction)
        parts << QString::number(value.toDouble() + 0.0, 'f', 3);
    return "(" + parts.join(", ") + ")";
}

class McpReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath("work");
        ASSERT_TRUE(QDir().mkpath(dir));
        step = dir + "/block.step";
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    }

    QString dir;
    QString step;
};

// Without a model nothing can be validated or dimensioned; with one, a
// console line whose command failed (the exports above all) is an error,
// whichever tool ran it.
TEST_F(McpReplies, AFailedCommandIsAnErrorForEveryTool)
{
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(server.isRunning());
    expectError(server, "validate_dimension_set", {}, "No model loaded");
    for (const char* tool : { "dimension_holes", "dimension_blends", "dimension_profile" })
        expectError(server, tool, {}, "No model loaded");
    expectError(server, "run_command", { { "line", "holes dimension" } }, "No model loaded");

    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    expectError(server, "run_command", { { "line", "drawing export pdf /proc/x.pdf" } },
        "Failed to write PDF file: /proc/x.pdf");
    const QString nowhere = dir + "/nodir/sub/x.dxf";
    expectError(server, "run_command", { { "line", QString("drawing export dxf " + nowhere) } },
        "Export folder does not exist: " + dir + "/nodir/sub");
    EXPECT_FALSE(QFileInfo::exists(dir + "/nodir"));

    // What succeeds stays a success.
    const QJsonObject holes = server.callTool("dimension_holes", {});
    EXPECT_EQ(holes.value("isError"), false) << shown(holes);
    const QJsonObject validation = server.callTool("validate_dimension_set", {});
    EXPECT_EQ(validation.value("isError"), false) << shown(validation);
    EXPECT_TRUE(QJsonDocument::fromJson(McpPipe::resultText(validation).toUtf8()).object().contains("complete"));
    const QJsonObject exported
        = server.callTool("run_command", { { "line", QString("drawing export pdf " + dir + "/a.pdf") } });
    EXPECT_EQ(exported.value("isError"), false) << shown(exported);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Every planar face's normal points out of the material, in the prose, in
// the JSON and in a query, and an unknown format is refused.
TEST_F(McpReplies, FaceNormalsAreOutwardNormals)
{
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    const QJsonObject json = server.callTool("describe_model", { { "format", "json" } });
    ASSERT_EQ(json.value("isError"), false) << shown(json);
    const QJsonArray faces = QJsonDocument::fromJson(McpPipe::resultText(json).toUtf8())
                                 .object()
                                 .value("parts")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value("faces")
                                 .toArray();
    std::map<QString, QString> expected;
    for (const QJsonValue& value : faces) {
        const QJsonObject face = value.toObject();
        if (face.value("kind") != "plane")
            continue;
        const QString id = face.value("id").toString();
        expected[id] = expectedNormal(face.value("centroid").toArray());
        EXPECT_EQ(directionText(face.value("axisDir").toArray()), expected[id]) << "JSON " << id.toStdString();
    }
    // Six sides and the floor of the blind hole.
    ASSERT_EQ(expected.size(), 7u);

    const QString prose = McpPipe::resultText(server.callTool("describe_model", { { "format", "prose" } }));
    const QRegularExpression entry(R"((F\d+) \(normal (\([^)]*\)))");
    int seen = 0;
    for (auto match = entry.globalMatch(prose); match.hasNext(); ++seen) {
        const QRegularExpressionMatch m = match.next();
        EXPECT_EQ(m.captured(2), expected[m.captured(1)]) << "prose " << m.captured(1).toStdString();
    }
    EXPECT_EQ(seen, 7) << prose.toStdString();

    for (const auto& [id, normal] : expected) {
        const QString reply = McpPipe::resultText(server.callTool("query", { { "id", id } }));
        EXPECT_TRUE(reply.contains(" dir " + normal + ",")) << reply.toStdString();
    }

    expectError(server, "describe_model", { { "format", "xml" } },
        "Unknown format \"xml\": use \"prose\", \"json\" or \"features\"");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// An assembly whose first part profile recognition refuses (a wedge: five
// planes, neither plate nor block) and whose second is an angle (50 x 100
// legs, 5 thick, 200 long): the reply answers for each part and is no
// error. When every part refuses, it is.
TEST_F(McpReplies, ProfileDimensioningOfSeveralPartsFailsOnlyWhenEveryPartRefuses)
{
    const TopoDS_Shape wedge
        = velto::test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(0, 60, 0) }, gp_Vec(0, 0, 50));
    const TopoDS_Shape angle = velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(50, 5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, 100, 0), gp_Pnt(0, 100, 0) },
        gp_Vec(0, 0, 200));
    gp_Trsf aside;
    aside.SetTranslation(gp_Vec(200, 0, 0));
    const QString mixed = dir + "/wedge-and-angle.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        mixed, { { "Wedge", wedge }, { "Angle", BRepBuilderAPI_Transform(angle, aside).Shape() } }));
    // A second, taller wedge beside the first.
    const TopoDS_Shape taller
        = velto::test::makeExtrudedPolygon({ gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(0, 60, 0) }, gp_Vec(0, 0, 80));
    const QString refused = dir + "/two-wedges.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        refused, { { "Wedge", wedge }, { "Taller", BRepBuilderAPI_Transform(taller, aside).Shape() } }));

    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", mixed } }).value("isError"), false);
    const QJsonObject both = server.callTool("dimension_profile", {});
    EXPECT_EQ(both.value("isError"), false) << shown(both);
    const QStringList lines = McpPipe::resultText(both).split('\n');
    ASSERT_GE(lines.size(), 2) << shown(both);
    EXPECT_TRUE(lines[0].contains(": No machined profile recognized for ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(": Profile recognition needs a plate or solid-block part (got unknown)"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(": Created 4 cross-section/length dimension(s)")) << lines[1].toStdString();

    ASSERT_EQ(server.callTool("open_step", { { "path", refused } }).value("isError"), false);
    const QJsonObject none = server.callTool("dimension_profile", {});
    EXPECT_EQ(none.value("isError"), true) << shown(none);
    EXPECT_EQ(McpPipe::resultText(none).count(": No machined profile recognized for "), 2) << shown(none);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// An open that fails gives the reason the window shows; one that brings
// back a project's dimensions says so.
TEST_F(McpReplies, OpenStepSaysWhyItFailedAndWhatItRestored)
{
    const QString text = dir + "/notes.step";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shopping list\n");
    }
    // A project whose style holds a text height of 0.
    const QString project = dir + "/styled.vlt";
    QString error;
    ASSERT_TRUE(velto::writeProjectFile(project, velto::StepSourceIdentity { step, QString(64, '0') },
        velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject style = root.value("globalStyle").toObject();
        style.insert("textHeightPixels", 0);
        root.insert("globalStyle", style);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }

    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    const QJsonObject notStep = server.callTool("open_step", { { "path", text } });
    EXPECT_EQ(notStep.value("isError"), true);
    EXPECT_TRUE(McpPipe::resultText(notStep).startsWith("Import failed for " + text + ": "))
        << McpPipe::resultText(notStep).toStdString();
    EXPECT_GT(McpPipe::resultText(notStep).size(), QString("Import failed for " + text + ": ").size());
    expectError(server, "open_step", { { "path", project } },
        "Import failed for " + project
            + ": The .vlt global style is invalid: Dimension style textHeightPixels is out of range");

    // A fresh model restores nothing; the second open restores the two
    // dimensions the first left in the project beside it.
    const QJsonObject first = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(first.value("isError"), false) << shown(first);
    EXPECT_FALSE(McpPipe::resultText(first).contains("Restored")) << shown(first);
    for (const char* edge : { "E1", "E2" })
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false) << edge;
    const QJsonObject again = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(again.value("isError"), false) << shown(again);
    EXPECT_TRUE(McpPipe::resultText(again).endsWith("\nRestored from the project " + dir
        + "/block.vlt: 2 dimensions and 0 surface roughness annotations (2 exact, 0 recovered, 0 dangling)"))
        << McpPipe::resultText(again).toStdString();
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Refusals name the path, the formats and the numbers the schema offers, in
// the tool's own terms.
TEST_F(McpReplies, RefusalsSpeakOfWhatTheClientSent)
{
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    for (const char* edge : { "E1", "E2" })
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false) << edge;

    const QString unwritable = dir + "/missing/dims.json";
    expectError(server, "export_dimensions", { { "format", "json" }, { "path", unwritable } },
        "Export folder does not exist: " + dir + "/missing");
    expectError(server, "export_dimensions", { { "format", "xml" }, { "path", QString(dir + "/dims.xml") } },
        "export_dimensions: the format must be \"json\" or \"csv\", not \"xml\"");
    expectError(server, "auto_arrange_dimensions", { { "spacing", 2 } },
        "auto_arrange_dimensions: the argument 'spacing' must be at least 8, not 2");
    expectError(server, "auto_arrange_dimensions", { { "spacing", "ten" } },
        "auto_arrange_dimensions: the argument 'spacing' must be a number, not a string");
    expectError(server, "delete_dimensions", { { "ids", QJsonArray() } },
        "delete_dimensions needs at least one dimension id in 'ids'");

    // At the schema's least the text's own least wins, and the reply says so.
    const QJsonObject arranged = server.callTool("auto_arrange_dimensions", { { "spacing", 8 } });
    EXPECT_EQ(arranged.value("isError"), false) << shown(arranged);
    EXPECT_EQ(McpPipe::resultText(arranged),
        "Auto-arranged 2 dimensions (spacing 10.0)\n"
        "The spacing 8 asked for is below the least the dimension text allows; 10.0 was used");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
