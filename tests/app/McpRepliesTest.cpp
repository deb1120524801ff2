// What `velto --mcp` answers a client must be true: a failure is never a
// success, a fact in a description is the geometry's, and a refusal names
// what the client sent and what it may send instead.
#include "core/PartIndex.h"
#include "project/ProjectData.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/support/McpPipe.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QRegularExpressionMatch>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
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

// The whole reply on one line, for failure messages.
std::string shown(const QJsonObject& result)
{
    return QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
}

// A call whose answer must be an error with exactly this text.
void expectError(McpPipe& server, const QString& tool, const QJsonObject& arguments, const QString& text)
{
    // The call really runs on the server, so a command that wrongly succeeds also leaves its
    // effect for the calls after it. The comparison with true fails as well when the reply has no
    // isError member.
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
    // Centroids are computed, so they are compared within 1e-6 and not exactly.
    const auto at = [](double value, double plane) { return std::abs(value - plane) < 1e-6; };
    // The sides must be tried before the planes across Z. The side at x = 0 has its centroid at
    // (0, 30, 10), and its z of 10 would otherwise match the floor of the blind hole and give an
    // upward normal.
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
    // No direction is ever written like this, so a plane in an unforeseen place fails the
    // comparison and shows up in its message.
    return "unexpected plane";
}

// Writes a vector in the form expectedNormal uses, three decimals each, so the two can be compared
// as text. Adding 0.0 turns a negative zero into a plain one; without it the text would read
// "-0.000" and differ from "0.000".
QString directionText(const QJsonArray& direction)
{
    QStringList parts;
    for (const QJsonValue& value : direction)
        parts << QString::number(value.toDouble() + 0.0, 'f', 3);
    return "(" + parts.join(", ") + ")";
}

// Gives each test a work folder with the block as a STEP file in it. A failed assertion in SetUp
// keeps the test body from running, so the tests can take the file as written.
class McpReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = velto::test::tempPath("work");
        ASSERT_TRUE(QDir().mkpath(dir));
        step = dir + "/block.step";
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    }

    // Holds what the tests write and also the projects the server keeps beside the models it
    // opens.
    QString dir;
    QString step;
};

// Without a model nothing can be validated or dimensioned; with one, a
// console line whose command failed (the exports above all) is an error,
// whichever tool ran it.
TEST_F(McpReplies, AFailedCommandIsAnErrorForEveryTool)
{
    // The calls that need an empty session come first, because the same server opens the block
    // further down.
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(server.isRunning());
    expectError(server, "validate_dimension_set", {}, "No model loaded");
    for (const char* tool : { "dimension_holes", "dimension_blends", "dimension_profile" })
        expectError(server, tool, {}, "No model loaded");
    expectError(server, "run_command", { { "line", "holes dimension" } }, "No model loaded");

    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    // The folder /proc exists but takes no new files, so this export gets past the folder check
    // and fails at the writing itself. The next one stops earlier, at a folder that is not there.
    expectError(server, "run_command", { { "line", "drawing export pdf /proc/x.pdf" } },
        "Failed to write PDF file: /proc/x.pdf");
    const QString nowhere = dir + "/nodir/sub/x.dxf";
    expectError(server, "run_command", { { "line", QString("drawing export dxf " + nowhere) } },
        "Export folder does not exist: " + dir + "/nodir/sub");
    // Looks at the first missing level, so a refused export that had created only part of the path
    // would be noticed.
    EXPECT_FALSE(QFileInfo::exists(dir + "/nodir"));

    // What succeeds stays a success.
    const QJsonObject holes = server.callTool("dimension_holes", {});
    EXPECT_EQ(holes.value("isError"), false) << shown(holes);
    const QJsonObject validation = server.callTool("validate_dimension_set", {});
    EXPECT_EQ(validation.value("isError"), false) << shown(validation);
    // Only the presence of the member is asked for. Whether the dimension set is complete is an
    // answer and not an error.
    EXPECT_TRUE(QJsonDocument::fromJson(McpPipe::resultText(validation).toUtf8()).object().contains("complete"));
    // The same kind of command as the failing ones above, now into a folder that exists, so the
    // errors there come from the target and not from the command.
    const QJsonObject exported
        = server.callTool("run_command", { { "line", QString("drawing export pdf " + dir + "/a.pdf") } });
    EXPECT_EQ(exported.value("isError"), false) << shown(exported);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A drawing that finds no sheet says why, and the report and both exports
// are errors to the client. A box of 2000 x 1000 x 500 km is 2000 mm wide
// even at 1:1000000, the smallest scale tried, and A0 has 1159 mm.
TEST_F(McpReplies, ADrawingWithoutASheetIsAnErrorThatSaysWhy)
{
    // The sizes are in millimetres: 2e9 at 1:1000000 is 2000 mm and 5e8 is 500 mm. With margins of
    // 12 mm on both sides the front view needs 2024 x 524 mm. The height would fit into 761 mm, so
    // it is the width, against 1159 mm, that rules the sheet out.
    const QString huge = dir + "/huge.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(2e9, 1e9, 5e8), huge));
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(server.isRunning());
    // Opening the model succeeds; only what needs a sheet is refused.
    ASSERT_EQ(server.callTool("open_step", { { "path", huge } }).value("isError"), false);
    const QString why = "Drawing auto layout failed: the views front need 2024 x 524 mm at 1:1000000, the smallest "
                        "scale tried, with the room kept around them for dimensions (view front: 2000 x 500 mm "
                        "drawn, margins 12, 12, 12, 12 mm left, top, right, bottom); A0 landscape leaves 1159 x 761 "
                        "mm for views";
    // One text is expected from all four commands, so the reason must come through whether a
    // report or an export asked for the layout.
    expectError(server, "run_command", { { "line", "drawing report" } }, why);
    expectError(server, "run_command", { { "line", "drawing report json" } }, why);
    expectError(server, "run_command", { { "line", QString("drawing export pdf " + dir + "/huge.pdf") } }, why);
    expectError(server, "run_command", { { "line", QString("drawing export dxf " + dir + "/huge.dxf") } }, why);
    // A failed export must not leave an empty or half-written file behind.
    EXPECT_FALSE(QFileInfo::exists(dir + "/huge.pdf"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/huge.dxf"));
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
    // A level missing from the reply reads as empty and gives no faces. The loop would then check
    // nothing, and the count after it is what fails.
    const QJsonArray faces = QJsonDocument::fromJson(McpPipe::resultText(json).toUtf8())
                                 .object()
                                 .value("parts")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value("faces")
                                 .toArray();
    // Filled from the JSON reply and used again for the prose and the queries, so all three
    // answers are held against the same normals.
    std::map<QString, QString> expected;
    for (const QJsonValue& value : faces) {
        const QJsonObject face = value.toObject();
        // The cylindrical walls of the holes have an axis but no single outward normal.
        if (face.value("kind") != "plane")
            continue;
        const QString id = face.value("id").toString();
        // The expected normal comes from where the face lies and not from the direction in the
        // reply, so a flipped direction cannot confirm itself.
        expected[id] = expectedNormal(face.value("centroid").toArray());
        EXPECT_EQ(directionText(face.value("axisDir").toArray()), expected[id]) << "JSON " << id.toStdString();
    }
    // Six sides and the floor of the blind hole.
    ASSERT_EQ(expected.size(), 7u);

    const QString prose = McpPipe::resultText(server.callTool("describe_model", { { "format", "prose" } }));
    // Matches text such as "F3 (normal (0.000, 0.000, 1.000)": the first group is the face id, the
    // second the vector with its own brackets.
    const QRegularExpression entry(R"((F\d+) \(normal (\([^)]*\)))");
    int seen = 0;
    for (auto match = entry.globalMatch(prose); match.hasNext(); ++seen) {
        const QRegularExpressionMatch m = match.next();
        // For a face the JSON did not list, the map gives an empty string, which cannot equal a
        // bracketed vector, so the comparison fails.
        EXPECT_EQ(m.captured(2), expected[m.captured(1)]) << "prose " << m.captured(1).toStdString();
    }
    // Without the count, prose in which the pattern matched nothing would pass.
    EXPECT_EQ(seen, 7) << prose.toStdString();

    for (const auto& [id, normal] : expected) {
        const QString reply = McpPipe::resultText(server.callTool("query", { { "id", id } }));
        // The space before and the comma after tie the match to the whole direction entry of the
        // reply.
        EXPECT_TRUE(reply.contains(" dir " + normal + ",")) << reply.toStdString();
    }

    expectError(server, "describe_model", { { "format", "xml" } },
        "Unknown format \"xml\": use \"prose\", \"json\" or \"features\"");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// An assembly whose first part profile recognition refuses (a ball: no
// plane to walk) and whose second is an angle (50 x 100 legs, 5 thick, 200
// long): the reply answers for each part and is no error. When every part
// refuses, it is.
TEST_F(McpReplies, ProfileDimensioningOfSeveralPartsFailsOnlyWhenEveryPartRefuses)
{
    // Centred at (30, 30, 30) with a radius of 30, the ball spans 0 to 60 on each axis.
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(30, 30, 30), 30.0).Shape();
    // The outline of the L in the XY plane, extruded along Z. The inner corner at (5, 5) gives
    // both legs their thickness of 5.
    const TopoDS_Shape angle = velto::test::makeExtrudedPolygon(
        { gp_Pnt(0, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(50, 5, 0), gp_Pnt(5, 5, 0), gp_Pnt(5, 100, 0), gp_Pnt(0, 100, 0) },
        gp_Vec(0, 0, 200));
    gp_Trsf aside;
    // Moves the second part to start at x = 200, clear of the first, which ends at 60.
    aside.SetTranslation(gp_Vec(200, 0, 0));
    const QString mixed = dir + "/ball-and-angle.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        mixed, { { "Ball", ball }, { "Angle", BRepBuilderAPI_Transform(angle, aside).Shape() } }));
    // A second, larger ball beside the first.
    const TopoDS_Shape larger = BRepPrimAPI_MakeSphere(gp_Pnt(40, 40, 40), 40.0).Shape();
    const QString refused = dir + "/two-balls.step";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(
        refused, { { "Ball", ball }, { "Larger", BRepBuilderAPI_Transform(larger, aside).Shape() } }));

    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", mixed } }).value("isError"), false);
    // No part is named, so the tool goes through all of them.
    const QJsonObject both = server.callTool("dimension_profile", {});
    EXPECT_EQ(both.value("isError"), false) << shown(both);
    // One line for each part, in the order the parts were written to the file. The size is
    // asserted before the lines are indexed.
    const QStringList lines = McpPipe::resultText(both).split('\n');
    ASSERT_GE(lines.size(), 2) << shown(both);
    // The label at the start of the line is left open; the refusal and the reason at its end are
    // what is checked.
    EXPECT_TRUE(lines[0].contains(": No machined profile recognized for ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(": No dominant planar face found")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(": Created 4 cross-section/length dimension(s)")) << lines[1].toStdString();

    // The same server opens the next model, so this reply also shows that nothing of the angle is
    // left in the count.
    ASSERT_EQ(server.callTool("open_step", { { "path", refused } }).value("isError"), false);
    const QJsonObject none = server.callTool("dimension_profile", {});
    EXPECT_EQ(none.value("isError"), true) << shown(none);
    // An error reply still has to carry the refusal of each part, not just the first or a summary.
    EXPECT_EQ(McpPipe::resultText(none).count(": No machined profile recognized for "), 2) << shown(none);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// An open that fails gives the reason the window shows; one that brings
// back a project's dimensions says so.
TEST_F(McpReplies, OpenStepSaysWhyItFailedAndWhatItRestored)
{
    // Only the extension says STEP. The inner block closes the file, and so writes it out, before
    // the server reads it.
    const QString text = dir + "/notes.step";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shopping list\n");
    }
    // A project whose style holds a text height of 0.
    const QString project = dir + "/styled.vlt";
    QString error;
    // Written by the program's own writer first and then altered in one member, so the refusal
    // below can be traced to the text height alone.
    ASSERT_TRUE(velto::writeProjectFile(project, velto::StepSourceIdentity { step, QString(64, '0') },
        velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // A nested object comes out of its parent as a copy. The changed style has to be put back
        // into the root, or the file would be written as it was.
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
    // The wording of the reason is left open, but there has to be one: a reply that ends right
    // after the prefix fails here.
    EXPECT_GT(McpPipe::resultText(notStep).size(), QString("Import failed for " + text + ": ").size());
    // Here the project itself is opened, and the reply must lead from the file to the style and on
    // to the member that is out of range.
    expectError(server, "open_step", { { "path", project } },
        "Import failed for " + project
            + ": The .vlt global style is invalid: Dimension style textHeightPixels is out of range");

    // A fresh model restores nothing; the second open restores the two
    // dimensions the first left in the project beside it.
    const QJsonObject first = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(first.value("isError"), false) << shown(first);
    EXPECT_FALSE(McpPipe::resultText(first).contains("Restored")) << shown(first);
    // Each measured edge adds one dimension, which gives the 2 in the message below.
    for (const char* edge : { "E1", "E2" })
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false) << edge;
    const QJsonObject again = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(again.value("isError"), false) << shown(again);
    // The STEP file has not changed between the two opens, so both dimensions count as exact and
    // none as recovered.
    EXPECT_TRUE(McpPipe::resultText(again).endsWith("\nRestored from the project " + dir
        + "/block.vlt: 2 dimensions and 0 surface roughness annotations (2 exact, 0 recovered, 0 dangling)"))
        << McpPipe::resultText(again).toStdString();
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A project reopened on its model written out again (only the header's file
// name changed) gets every value back, hole positions among them, and
// writes it again; one whose hole moved two micrometres, close enough to be
// found, says which values would change and keeps the saved ones in the
// file. (Holes whose circles are whole edges: two arcs of a moved circle
// cannot be told apart and would stay dangling.)
TEST_F(McpReplies, AReopenedProjectKeepsItsValuesAndTellsWhichWouldChange)
{
    const QString plate = dir + "/plate.step";
    const QString projectPath = dir + "/plate.vlt";
    ASSERT_TRUE(velto::test::writeNamedPartsStep(plate, { { "Plate", velto::test::makeHoledPlate(80.0, false) } }));
    {
        // Each server lives in its own block and is finished before the project is read. The runs
        // share nothing but the two files on disk.
        McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
        ASSERT_EQ(server.callTool("open_step", { { "path", plate } }).value("isError"), false);
        const QJsonObject holes = server.callTool("dimension_holes", {});
        ASSERT_EQ(holes.value("isError"), false) << shown(holes);
        EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
    }
    QString error;
    velto::ProjectData saved;
    // What the first run saved is the measure for both later ones; it is read once and not
    // updated.
    ASSERT_TRUE(velto::readProjectFile(projectPath, saved, error)) << error.toStdString();
    // Kept as an int for the message texts below, which contain the count and the count less one.
    const auto count = static_cast<int>(saved.dimensions.size());
    ASSERT_GE(count, 8); // four sizes, two positions per hole at least
    // Reads the project again and compares it with the first run's, record by record in the same
    // order. A fatal assertion in here ends only this function and not the test.
    const auto expectSavedValues = [&](const char* when) {
        velto::ProjectData now;
        ASSERT_TRUE(velto::readProjectFile(projectPath, now, error)) << error.toStdString();
        // Has to stop the comparison when the sizes differ, since the loop uses one index for both
        // lists.
        ASSERT_EQ(now.dimensions.size(), saved.dimensions.size()) << when;
        for (std::size_t i = 0; i < now.dimensions.size(); ++i) {
            EXPECT_EQ(now.dimensions[i].id, saved.dimensions[i].id) << when;
            // Compared without tolerance: the saved number must come back as it was, and a value
            // measured anew and only nearly the same would fail.
            EXPECT_EQ(now.dimensions[i].modelValue, saved.dimensions[i].modelValue) << when << " " << i + 1;
        }
    };

    // The geometry stays as it was but the file's contents differ. The next open therefore cannot
    // call the dimensions exact and must report all of them as recovered.
    ASSERT_TRUE(velto::test::renameInStepHeader(plate, error)) << error.toStdString();
    {
        McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
        const QJsonObject opened = server.callTool("open_step", { { "path", plate } });
        ASSERT_EQ(opened.value("isError"), false) << shown(opened);
        // The count stands for both uses of the second placeholder: every dimension is restored
        // and every one is recovered.
        EXPECT_TRUE(McpPipe::resultText(opened).endsWith(
            QStringLiteral("\nRestored from the project %1: %2 dimensions and 0 surface roughness annotations (0 "
                           "exact, %2 recovered, 0 dangling)")
                .arg(projectPath)
                .arg(count)))
            << shown(opened);
        EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
    }
    // Recovering the references must not alter the saved values or the order of the records.
    expectSavedValues("written out again");

    // Writes over the same STEP file, now with 80.002 in place of 80.0, a move of 0.002 mm.
    ASSERT_TRUE(velto::test::writeNamedPartsStep(plate, { { "Plate", velto::test::makeHoledPlate(80.002, false) } }));
    {
        McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
        const QJsonObject opened = server.callTool("open_step", { { "path", plate } });
        ASSERT_EQ(opened.value("isError"), false) << shown(opened);
        const QString text = McpPipe::resultText(opened);
        // The groups are the dimension's position in the list, the value it would measure now and
        // the saved value.
        static const QRegularExpression changed(QStringLiteral(
            "\nNote: Dimension (\\d+) \\(point_distance [0-9a-f-]+\\) would measure ([0-9.]+) instead of the saved "
            "([0-9.]+) on the geometry found for it \\([^)]+\\); it is kept as saved and dangling until it is "
            "re-attached or deleted"));
        int notes = 0;
        for (QRegularExpressionMatchIterator it = changed.globalMatch(text); it.hasNext(); ++notes) {
            const QRegularExpressionMatch match = it.next();
            // Positions in the note count from 1: "Dimension 3" is entry 2 of the saved list. Text
            // that is no number converts to 0 and is stopped by the next line, before the
            // subtraction could wrap round.
            const auto position = static_cast<std::size_t>(match.captured(1).toInt());
            ASSERT_GE(position, 1u);
            ASSERT_LE(position, saved.dimensions.size());
            // The note must print the saved value with enough digits to read back as exactly the
            // same number.
            EXPECT_EQ(match.captured(3).toDouble(), saved.dimensions[position - 1].modelValue);
            // The two values must differ by the distance the hole was moved, in either direction,
            // with 1e-9 left for rounding.
            EXPECT_NEAR(std::abs(match.captured(2).toDouble() - match.captured(3).toDouble()), 0.002, 1e-9);
        }
        // The large hole's position along X, and nothing else.
        EXPECT_EQ(notes, 1) << text.toStdString();
        // The one dangling dimension is missing from the recovered ones: of 8 dimensions, 7 would
        // be recovered.
        EXPECT_TRUE(text.contains(QStringLiteral("(0 exact, %1 recovered, 1 dangling)").arg(count - 1)))
            << text.toStdString();
        EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
    }
    // The larger distance was reported but must not have reached the file.
    expectSavedValues("moved");
}

// A project whose style holds values of the wrong type loads with the
// format's values in their place and says so in a note; a member this
// version does not know is still in the file after the session saved it.
TEST_F(McpReplies, AProjectLoadedWithoutSomeOfItsMembersSaysSo)
{
    // Has the block's own base name, so that opening the STEP file picks this project up.
    const QString projectPath = dir + "/block.vlt";
    QString error;
    ASSERT_TRUE(velto::writeProjectFile(projectPath, step, velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    {
        QFile file(projectPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject style = root.value("globalStyle").toObject();
        // A number written as text. It is not converted to 12: the note below must say that 7 is
        // used.
        style.insert("lineSpacing", "12");
        root.insert("globalStyle", style);
        // Stands at the top level of the project, where the reader has no use for it.
        root.insert("reviewState", "approved");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << shown(opened);
    // Matching the end of the reply settles the order too: the restored counts, then the style,
    // then the unknown member, with nothing after them.
    EXPECT_TRUE(McpPipe::resultText(opened).endsWith(
        "(0 exact, 0 recovered, 0 dangling)\n"
        "Note: The global dimension style cannot use these members and uses other values, which the next save "
        "writes in their place: lineSpacing \"12\" is not a number, 7 is used\n"
        "Note: The project holds members this version does not know; they are kept in the file as written: "
        "\"reviewState\""))
        << McpPipe::resultText(opened).toStdString();
    // The change that makes the session save. Without it the file could still be the one written
    // above, and the unknown member would have survived nothing.
    ASSERT_EQ(server.callTool("measure_edge", { { "id", "E1" } }).value("isError"), false);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
    QFile file(projectPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    // The project was written without dimensions, so the one found here proves that the session
    // has saved it since.
    EXPECT_EQ(saved.value("dimensions").toArray().size(), 1);
    EXPECT_EQ(saved.value("reviewState"), "approved");
    // Now stored as a number: the value named in the note has replaced the text.
    EXPECT_EQ(saved.value("globalStyle").toObject().value("lineSpacing"), 7.0);
}

// Refusals name the path, the formats and the numbers the schema offers, in
// the tool's own terms.
TEST_F(McpReplies, RefusalsSpeakOfWhatTheClientSent)
{
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    // Two dimensions, so the arranging at the end has something to work on and can report the 2 in
    // its reply.
    for (const char* edge : { "E1", "E2" })
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false) << edge;

    const QString unwritable = dir + "/missing/dims.json";
    expectError(server, "export_dimensions", { { "format", "json" }, { "path", unwritable } },
        "Export folder does not exist: " + dir + "/missing");
    // The folder exists this time, which leaves the format as the only thing to refuse.
    expectError(server, "export_dimensions", { { "format", "xml" }, { "path", QString(dir + "/dims.xml") } },
        "export_dimensions: the format must be \"json\" or \"csv\", not \"xml\"");
    // The limit of 8 is the one the tool offers its clients. A value below it is refused, unlike
    // the 8 further down, which is accepted and raised.
    expectError(server, "auto_arrange_dimensions", { { "spacing", 2 } },
        "auto_arrange_dimensions: the argument 'spacing' must be at least 8, not 2");
    expectError(server, "auto_arrange_dimensions", { { "spacing", "ten" } },
        "auto_arrange_dimensions: the argument 'spacing' must be a number, not a string");
    expectError(server, "delete_dimensions", { { "ids", QJsonArray() } },
        "delete_dimensions needs at least one dimension id in 'ids'");

    // At the schema's least the text's own least wins, and the reply says so.
    const QJsonObject arranged = server.callTool("auto_arrange_dimensions", { { "spacing", 8 } });
    // Raising the spacing is no failure. The reply gives both numbers, so a client does not take 8
    // for what was used.
    EXPECT_EQ(arranged.value("isError"), false) << shown(arranged);
    EXPECT_EQ(McpPipe::resultText(arranged),
        "Auto-arranged 2 dimensions (spacing 10.0)\n"
        "The spacing 8 asked for is below the least the dimension text allows; 10.0 was used");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// A deletion says it deleted, one id or two, through the tool and the
// console line alike.
TEST_F(McpReplies, ADeletionSaysItDeletedWhateverTheCount)
{
    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    // Four dimensions for the rows below, which delete one, two and one of them.
    for (const char* edge : { "E1", "E2", "E3", "E4" })
        ASSERT_EQ(server.callTool("measure_edge", { { "id", edge } }).value("isError"), false) << edge;
    QStringList ids;
    // Each line of the listing starts with the dimension's id, so the text up to the first space
    // is taken.
    for (const QString& line :
        McpPipe::resultText(server.callTool("run_command", { { "line", "dimensions list" } })).split('\n'))
        ids << line.section(' ', 0, 0);
    // Also guards the fixed indexes in the table. An empty listing, "No dimensions", would yield a
    // single entry.
    ASSERT_EQ(ids.size(), 4) << ids.join('\n').toStdString();

    const struct {
        const char* tool;
        QJsonObject arguments;
        const char* reply;
    } rows[] = {
        { "delete_dimensions", { { "ids", QJsonArray { ids[0] } } }, "Deleted 1 dimension" },
        { "delete_dimensions", { { "ids", QJsonArray { ids[1], ids[2] } } }, "Deleted 2 dimensions" },
        { "run_command", { { "line", QString("dimension delete " + ids[3]) } }, "Deleted 1 dimension" },
    };
    // The rows share one server and each removes other ids, so none can succeed by deleting what
    // an earlier one already took.
    for (const auto& row : rows) {
        const QJsonObject result = server.callTool(row.tool, row.arguments);
        EXPECT_EQ(result.value("isError"), false) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result).toStdString(), row.reply) << shown(row.arguments);
    }
    // Shows that the replies were true: all four are gone, and not just reported as deleted.
    EXPECT_EQ(McpPipe::resultText(server.callTool("run_command", { { "line", "dimensions list" } })), "No dimensions");
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Numbers no view or sheet can hold, and calls that cannot mean anything,
// are errors that say what was wrong and its allowed range, checked before
// any record changes: the listing, the exported records and the undo history
// are as they were after each of them.
TEST_F(McpReplies, HostileNumbersAreRefusedBeforeAnyRecordChanges)
{
    // Reads the same STEP file in this process to learn the vertex ids, which are looked up by
    // their coordinates.
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts.front();
    // Three corners at the bottom of the block. The two distances measured from here are 100 along
    // X and 60 along Y.
    const QString origin = velto::test::vertexAt(part, gp_Pnt(0, 0, 0));
    const QString alongX = velto::test::vertexAt(part, gp_Pnt(100, 0, 0));
    const QString alongY = velto::test::vertexAt(part, gp_Pnt(0, 60, 0));

    McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(server.isRunning());
    // Nothing to fit, and blank lines that would run nothing, are failures.
    expectError(server, "fit_view", {}, "No model loaded: there is nothing to fit; open_step a model first");
    expectError(server, "run_command", { { "line", "" } }, "run_command needs a console line in 'line'; it is empty");
    expectError(
        server, "run_command", { { "line", " \t " } }, "run_command needs a console line in 'line'; it is empty");
    expectError(server, "update_dimension", { { "command", "" } },
        "update_dimension needs a dimension command (such as 'dimension set <id> precision 3') in 'command'; it is "
        "empty");

    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    QStringList ids;
    // The reply to a measurement ends with the new dimension's id in brackets, 36 characters of
    // hex digits and dashes.
    static const QRegularExpression newId(QStringLiteral("\\[dimension ([0-9a-f-]{36})\\]$"));
    for (const QString& line : { QStringLiteral("measure distance %1 %2 x top").arg(origin, alongX),
             QStringLiteral("measure distance %1 %2 y top").arg(origin, alongY) }) {
        const QString reply = McpPipe::resultText(server.callTool("run_command", { { "line", line } }));
        const QRegularExpressionMatch m = newId.match(reply);
        ASSERT_TRUE(m.hasMatch()) << reply.toStdString();
        ids << m.captured(1);
    }
    const QJsonObject arranged = server.callTool("auto_arrange_dimensions", {});
    ASSERT_EQ(arranged.value("isError"), false) << shown(arranged);
    // The X distance; the rows below that need a dimension all aim at this one.
    const QString id = ids.front();
    // Gives the dimension a known place, 20 mm out on the top side. The limits of a nudge in the
    // table are counted from it, and it is the step the undo at the end takes back.
    const QJsonObject placed
        = server.callTool("place_dimension", { { "dimension", id }, { "side", "top" }, { "offset", 20 } });
    ASSERT_EQ(placed.value("isError"), false) << shown(placed);

    const QString exported = dir + "/records.json";
    // Joins the listing and the exported JSON into one text to compare. The export writes over the
    // same file each time. The checks in here are not fatal ones, which cannot be used in a
    // function that returns a value.
    const auto records = [&]() -> QString {
        const QJsonObject done = server.callTool("export_dimensions", { { "format", "json" }, { "path", exported } });
        EXPECT_EQ(done.value("isError"), false) << shown(done);
        QFile file(exported);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return McpPipe::resultText(server.callTool("run_command", { { "line", "dimensions list" } })) + "\n"
            + QString::fromUtf8(file.readAll());
    };
    // Taken after the placing, so it is the state that every refusal has to leave alone.
    const QString before = records();

    const QString spacing
        = "Spacing must be a positive number of pixels up to 900 (the outermost lane must stay on the "
          "largest sheet), not \"%1\"";
    // The top view shows the block's 60 mm along Y, which is how far inward the line may go: hence
    // -60.
    const QString range = "offsets on the top side of view \"top\" run from -60 to 118900 mm (inward no farther than "
                          "across the view, outward no farther than the largest sheet reaches)";
    const QString precision = "Precision must be a whole number of decimals from 0 to 8, not \"%1\"";
    const QString position = "The text position needs three finite numbers; \"%1\" is not one";
    // One refused call with the whole reply expected for it.
    struct Row {
        const char* tool;
        QJsonObject arguments;
        QString text;
    };
    // Some values lie just past a limit, such as 901 or a nudge of -80.5, which would lead from 20
    // to -60.5. The limits of a nudge are the range less 20: -60 - 20 = -80 and 118900 - 20 =
    // 118880. At 1e308 the 20 is lost in rounding, so nudge and result read alike. 1e999 is beyond
    // a double and counts as not finite. Positions may reach 118900 past the block, which gives
    // 119000, 118960 and 118920.
    const Row rows[] = {
        { "auto_arrange_dimensions", { { "spacing", 1e308 } }, spacing.arg("1e+308") },
        { "auto_arrange_dimensions", { { "spacing", 901 } }, spacing.arg("901") },
        { "auto_arrange_dimensions", { { "group", "no-such-group" } },
            "Unknown view or group \"no-such-group\": name a drawing view, a dimension group id, or all" },
        { "place_dimension", { { "dimension", id }, { "side", "top" }, { "offset", -1e9 } },
            "The offset -1000000000 mm is out of range: " + range },
        { "place_dimension", { { "dimension", id }, { "side", "top" }, { "offset", 1e308 } },
            "The offset 1e+308 mm is out of range: " + range },
        { "place_dimension", { { "dimension", id }, { "side", "top" }, { "offset", 20 }, { "shift", -1e308 } },
            "The shift -1e+308 mm is out of range: a shift along the view runs from -118900 to 118900 mm (what the "
            "largest sheet holds)" },
        { "place_dimension", { { "dimension", id }, { "delta", 1e308 } },
            "The nudge 1e+308 mm would put the line 1e+308 mm out, but " + range
                + "; from 20 mm out it may be nudged by -80 to 118880 mm" },
        { "place_dimension", { { "dimension", id }, { "delta", -80.5 } },
            "The nudge -80.5 mm would put the line -60.5 mm out, but " + range
                + "; from 20 mm out it may be nudged by -80 to 118880 mm" },
        { "place_dimension", { { "dimension", id }, { "offset", "20" }, { "side", "top" } },
            "place_dimension: the argument 'offset' must be a number, not a string" },
        { "update_dimension", { { "command", QString("dimension set " + id + " precision 99") } },
            precision.arg("99") },
        { "update_dimension", { { "command", QString("dimension set " + id + " precision -1") } },
            precision.arg("-1") },
        { "update_dimension", { { "command", QString("dimension set " + id + " precision NaN") } },
            precision.arg("NaN") },
        { "update_dimension", { { "command", QString("dimension set " + id + " unit furlong") } },
            "Unknown unit \"furlong\": use mm, cm, m, in, in-frac, deg or rad" },
        { "update_dimension", { { "command", QString("dimension move " + id + " NaN 0 0") } }, position.arg("NaN") },
        { "update_dimension", { { "command", QString("dimension move " + id + " 0 1e999 0") } },
            position.arg("1e999") },
        { "update_dimension", { { "command", QString("dimension move " + id + " 0 0 -1e9") } },
            "The text position must lie within 118900 mm of the model (x from -118900 to 119000, y from -118900 to "
            "118960, z from -118900 to 118920), not (0, 0, -1000000000)" },
        { "update_dimension", { { "command", "   " } },
            "update_dimension needs a dimension command (such as 'dimension set <id> precision 3') in 'command'; it "
            "is empty" },
    };
    // All rows run on one server, and the records are read after each, so a change is blamed on
    // the call that made it and not on a later one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool + shown(row.arguments));
        const QJsonObject result = server.callTool(row.tool, row.arguments);
        EXPECT_EQ(result.value("isError"), true) << shown(result);
        EXPECT_EQ(McpPipe::resultText(result).toStdString(), row.text.toStdString());
        EXPECT_EQ(records(), before);
    }
    // No refusal left a step behind: undo takes back the placing.
    EXPECT_EQ(McpPipe::resultText(server.callTool("run_command", { { "line", "undo" } })), "Dimension edit undone");
    EXPECT_NE(records(), before);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
