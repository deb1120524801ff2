// `velto --mcp` started as clients start it in the background, without a
// display: the roads script gives the reviewed replies that velto-headless
// and the window give, and the tools that need pixels say there is none.
#include "tests/support/FreeformFixtures.h"
#include "tests/support/McpPipe.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ScriptRoads.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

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

// A spline edge's length is one figure in every tool that shows it: the arc
// length measured is the length the geometry gives in closed form, and the
// query and the model's description show it rounded to their precision.
TEST(McpRoads, ASplineEdgeShowsItsExactLengthInEveryTool)
{
    // Each spline closed by its chord, a plane face, the two apart in Z.
    std::vector<TopoDS_Shape> faces;
    for (const velto::test::SplineOfKnownLength& spline : velto::test::splinesOfKnownLength()) {
        const BRepAdaptor_Curve curve(spline.edge);
        const TopoDS_Edge chord
            = BRepBuilderAPI_MakeEdge(curve.Value(curve.LastParameter()), curve.Value(curve.FirstParameter())).Edge();
        gp_Trsf apart;
        apart.SetTranslation(gp_Vec(0, 0, 20.0 * static_cast<double>(faces.size())));
        faces.push_back(BRepBuilderAPI_Transform(
            BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(spline.edge, chord).Wire()).Face(), apart, Standard_True)
                            .Shape());
    }
    const QString step = velto::test::tempPath("splines.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::compoundOf(faces), step));

    // 10 * 5 pi / 6 and sqrt(17) + asinh(4) / 4, rounded by hand.
    const struct {
        double length;
        const char* query;
        double description;
    } splines[] = {
        { 26.179938779914943, "length 26.18 mm", 26.1799 },
        { 4.646783762432936, "length 4.65 mm", 4.6468 },
    };
    velto::test::McpPipe server(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_EQ(server.callTool("open_step", { { "path", step } }).value("isError"), false);
    const QJsonObject description = QJsonDocument::fromJson(
        velto::test::McpPipe::resultText(server.callTool("describe_model", { { "format", "json" } })).toUtf8())
                                        .object();
    // Each face a part of its own.
    int found = 0;
    for (const QJsonValue& part : description.value("parts").toArray()) {
        for (const QJsonValue& value : part.toObject().value("edges").toArray()) {
            const QJsonObject edge = value.toObject();
            if (edge.value("kind") == "line")
                continue;
            const QString id = part.toObject().value("id").toString() + "/" + edge.value("id").toString();
            SCOPED_TRACE(id.toStdString());
            const auto spline = std::find_if(std::begin(splines), std::end(splines),
                [&](const auto& s) { return edge.value("length").toDouble() == s.description; });
            ASSERT_NE(spline, std::end(splines)) << QJsonDocument(edge).toJson().toStdString();
            ++found;
            const QJsonObject measured = server.callTool("measure_arc_length", { { "id", id } });
            ASSERT_EQ(measured.value("isError"), false) << velto::test::McpPipe::resultText(measured).toStdString();
            EXPECT_NEAR(
                measured.value("structuredContent").toObject().value("modelValue").toDouble(), spline->length, 1e-9);
            const QString query = velto::test::McpPipe::resultText(server.callTool("query", { { "id", id } }));
            EXPECT_TRUE(query.contains(QLatin1String(spline->query))) << query.toStdString();
        }
    }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(server.finish(), 0) << server.standardError().toStdString();
}

} // namespace
