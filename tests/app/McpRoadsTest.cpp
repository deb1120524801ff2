// `velto --mcp` started as clients start it in the background, without a
// display: the roads script gives the reviewed replies that velto-headless
// and the window give, and the tools that need pixels say there is none.
#include "tests/support/McpPipe.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ScriptRoads.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QProcessEnvironment bareEnvironment()
{
    QProcessEnvironment environment = velto::test::bareProgramEnvironment();
    environment.insert("VELTO_EXACT_PROJECTION_BUDGET", "inf");
    return environment;
}

TEST(McpRoads, WithoutADisplayTheScriptGivesTheReviewedReplies)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // A copy: the server saves its project beside the model.
    const QString step = velto::test::tempPath("trj3_as1-tc-214.stp");
    ASSERT_TRUE(QFile::copy(velto::test::roadsModelPath(), step));
    velto::test::McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(server.isRunning());

    // The screenshot is listed as unavailable here.
    const QJsonArray tools = server.request("tools/list").value("tools").toArray();
    int listed = 0;
    for (const QJsonValue& tool : tools) {
        const QJsonObject definition = tool.toObject();
        const bool unavailable = definition.value("description").toString().startsWith("UNAVAILABLE");
        EXPECT_EQ(unavailable, definition.value("name") == "screenshot")
            << definition.value("name").toString().toStdString();
        listed += unavailable ? 1 : 0;
    }
    EXPECT_EQ(listed, 1);

    const QJsonObject opened = server.callTool("open_step", { { "path", step } });
    ASSERT_EQ(opened.value("isError"), false) << velto::test::McpPipe::resultText(opened).toStdString();
    const QString transcript = velto::test::runRoadsScript([&](const QString& line) {
        return velto::test::McpPipe::resultText(server.callTool("run_command", { { "line", line } }));
    });
    EXPECT_EQ(transcript.toStdString(), velto::test::expectedRoadsTranscript().toStdString());

    // Pixels need a display: the answer says so and how to get one, and no
    // file is written.
    const QString image = velto::test::tempPath("view.png");
    const QJsonObject shot = server.callTool("screenshot", { { "path", image } });
    EXPECT_EQ(shot.value("isError"), true);
    const QString text = velto::test::McpPipe::resultText(shot);
    EXPECT_TRUE(text.startsWith("No display")) << text.toStdString();
    EXPECT_TRUE(text.contains("xvfb-run")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_EQ(velto::test::McpPipe::resultText(server.callTool("fit_view", {})),
        "No display: there is no 3D view to fit; nothing changed");

    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

// Without a display the server measures from the model alone: the volume
// of the part and the radii of its circular edges are the kernel's.
TEST(McpRoads, WithoutADisplayCtc04MeasuresAsTheKernelDoes)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile("nist_ctc_04_asme1_ap203.stp");
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    ASSERT_FALSE(file.model().parts.empty());
    std::vector<std::pair<QString, double>> volumes;
    std::vector<std::pair<QString, double>> circles;
    for (const velto::PartIndex& part : file.model().parts) {
        GProp_GProps mass;
        BRepGProp::VolumeProperties(part.shape, mass);
        volumes.emplace_back(part.id, mass.Mass());
        for (const velto::EdgeRecord& edge : part.edges) {
            if (edge.curveKind == velto::CurveKind::Circle && circles.size() < 3)
                circles.emplace_back(QStringLiteral("%1/E%2").arg(part.id).arg(edge.index),
                    BRepAdaptor_Curve(edge.edge).Circle().Radius());
        }
    }
    ASSERT_EQ(circles.size(), 3u);
    ASSERT_TRUE(std::any_of(volumes.begin(), volumes.end(), [](const auto& v) { return v.second > 1.0; }));

    const QString step = velto::test::tempPath("ctc04.stp");
    ASSERT_TRUE(QFile::copy(file.path, step));
    velto::test::McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    for (const auto& [id, kernel] : volumes) {
        const QJsonObject volume = server.callTool("measure_part_volume", { { "part", id } });
        // A part that is no solid has no volume for the kernel either.
        if (std::abs(kernel) < 1e-9) {
            EXPECT_EQ(volume.value("isError"), true) << id.toStdString();
            continue;
        }
        ASSERT_EQ(volume.value("isError"), false) << velto::test::McpPipe::resultText(volume).toStdString();
        const double measured = volume.value("structuredContent").toObject().value("modelValue").toDouble();
        EXPECT_NEAR(measured, kernel, 1e-9 * std::abs(kernel)) << id.toStdString();
    }
    for (const auto& [edge, radius] : circles) {
        const QJsonObject answer = server.callTool("measure_radius", { { "id", edge } });
        ASSERT_EQ(answer.value("isError"), false) << velto::test::McpPipe::resultText(answer).toStdString();
        EXPECT_NEAR(answer.value("structuredContent").toObject().value("modelValue").toDouble(), radius, 1e-9)
            << edge.toStdString();
    }
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
