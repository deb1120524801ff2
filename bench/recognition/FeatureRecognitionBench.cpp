// Recognising the features of a part against reading it. Recognition runs
// after every import, so it must cost less than Open CASCADE's bare read and
// transfer of the same file (the goal: under 1x).
//
// Each iteration reads the file bare, and reads it as the application does
// (reader, document walk, part index) before recognising every part of it on
// a fresh index, so that recognition pays for the face areas and bounds it
// asks for, as it does after an import. The bare read comes first and last in
// turn. "x_read" is the median of the per-iteration ratios of wall-clock time
// (recognition may hand face areas to other cores), "cpu_x_read" the same of
// process CPU time, which load from other programs does not move.

#include "bench/support/BareStepRead.h"
#include "bench/support/BenchClock.h"

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "recognition/features/FeatureRecognition.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ShapeFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The largest of the shared real files: 518 faces.
QString realFile()
{
    const QString path = QString::fromUtf8(velto::build::sourceDir())
        + QStringLiteral("/../shared/testdata/step/nist_ctc_04_asme1_ap203.stp");
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

constexpr double kPlateLength = 800.0;
constexpr double kPlateWidth = 500.0;
constexpr double kPlateThickness = 20.0;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr double kPitch = 19.0;

// A hole's tool: the half profile (radius, height) revolved about a vertical
// axis at (x, y); every segment of the profile becomes one face of the hole.
TopoDS_Shape revolvedTool(double x, double y, const std::vector<std::pair<double, double>>& profile)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [r, z] : profile)
        polygon.Add(gp_Pnt(x + r, y, z));
    polygon.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakeRevol(section, gp_Ax1(gp_Pnt(x, y, 0.0), gp::DZ())).Shape();
}

// Three sorts of hole in turn, each with a 45 degree entry chamfer: a
// counterbore 11 x 6.5 deep over a 6.6 drill through (4 faces), an 8.4 drill
// through with a chamfer on both ends (3 faces), a 5 drill 12 deep with a
// 118 degree point (3 faces). The tools reach past both plate faces.
TopoDS_Shape holeTool(int sort, double x, double y)
{
    const double top = kPlateThickness;
    switch (sort) {
    case 0:
        return revolvedTool(x, y,
            { { 0.0, top + 1.0 }, { 7.0, top + 1.0 }, { 5.5, top - 0.5 }, { 5.5, top - 6.5 }, { 3.3, top - 6.5 },
                { 3.3, -1.0 }, { 0.0, -1.0 } });
    case 1:
        return revolvedTool(x, y,
            { { 0.0, top + 1.0 }, { 6.2, top + 1.0 }, { 4.2, top - 1.0 }, { 4.2, 1.0 }, { 6.2, -1.0 }, { 0.0, -1.0 } });
    default: {
        const double bottom = top - 12.0;
        const double tip = bottom - 2.5 / std::tan(59.0 * M_PI / 180.0);
        return revolvedTool(
            x, y, { { 0.0, top + 1.0 }, { 4.0, top + 1.0 }, { 2.5, top - 0.5 }, { 2.5, bottom }, { 0.0, tip } });
    }
    }
}

// An 800 x 500 x 20 plate with 2 mm chamfers on its top edges and a 40 x 25
// grid of the holes above on a 19 mm pitch: 3,344 faces.
TopoDS_Shape drilledPlate()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(kPlateLength, kPlateWidth, kPlateThickness).Shape();
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    BRepFilletAPI_MakeChamfer chamfer(box);
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
        bool onTop = true;
        for (int i = 1; i <= vertices.Extent(); ++i)
            onTop = onTop && BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).Z() > kPlateThickness - 1e-9;
        if (!onTop)
            continue;
        for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
            chamfer.Add(2.0, 2.0, TopoDS::Edge(edges.Current()), face);
    }
    chamfer.Build();
    if (!chamfer.IsDone())
        return TopoDS_Shape();

    TopTools_ListOfShape tools;
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j)
            tools.Append(holeTool((i + j) % 3, 20.0 + kPitch * i, 20.0 + kPitch * j));
    }
    TopTools_ListOfShape arguments;
    arguments.Append(chamfer.Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.SetRunParallel(Standard_True);
    cut.Build();
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

QString syntheticFile()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velto-bench-XXXXXX"));
    static const QString path = [] {
        const QString file = dir.path() + QStringLiteral("/drilled-plate.step");
        const TopoDS_Shape plate = drilledPlate();
        return !plate.IsNull() && velto::test::writeStep(plate, file) ? file : QString();
    }();
    return path;
}

QString fileFor(int which)
{
    return which == 0 ? realFile() : syntheticFile();
}

const char* nameOf(int which)
{
    return which == 0 ? "CTC-04, 518 faces" : "drilled plate, 1000 holes";
}

struct Recognised {
    std::size_t faces = 0;
    std::size_t features = 0;
};

void recognitionAgainstRead(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const QString path = fileFor(which);
    if (path.isEmpty()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(which));
    std::vector<double> readTimes;
    std::vector<double> recognitionTimes;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    Recognised found;
    bool bareFirst = true;
    for (auto _ : state) {
        double readSeconds = 0.0;
        double readCpu = 0.0;
        const auto timeBare = [&] {
            const double cpu = velto::bench::processSeconds();
            const Clock::time_point start = Clock::now();
            const bool ok = velto::bench::bareReadAndTransfer(path);
            readSeconds = secondsSince(start);
            readCpu = velto::bench::processSeconds() - cpu;
            return ok;
        };
        if (bareFirst && !timeBare()) {
            state.SkipWithError("the bare reader failed");
            return;
        }

        const velto::StepImportResult imported = velto::readStepFile(path, nullptr, {});
        if (imported.document.IsNull()) {
            state.SkipWithError("the reader failed");
            return;
        }
        velto::ModelIndex model;
        velto::addDocumentParts(model, imported.document, imported.freeShapes);

        found = {};
        const double cpu = velto::bench::processSeconds();
        const Clock::time_point start = Clock::now();
        try {
            for (const velto::PartIndex& part : model.parts) {
                const velto::FeatureGraph graph = velto::recognizeFeatures(part);
                found.faces += part.faces.size();
                found.features += graph.features.size();
            }
        } catch (const Standard_Failure& failure) {
            state.SkipWithError(failure.GetMessageString());
            return;
        }
        const double recognitionSeconds = secondsSince(start);
        const double recognitionCpu = velto::bench::processSeconds() - cpu;

        if (!bareFirst && !timeBare()) {
            state.SkipWithError("the bare reader failed");
            return;
        }
        bareFirst = !bareFirst;
        readTimes.push_back(readSeconds);
        recognitionTimes.push_back(recognitionSeconds);
        ratios.push_back(recognitionSeconds / readSeconds);
        cpuRatios.push_back(recognitionCpu / readCpu);
    }
    state.counters["faces"] = static_cast<double>(found.faces);
    state.counters["features"] = static_cast<double>(found.features);
    state.counters["read_ms"] = velto::bench::median(readTimes) * 1e3;
    state.counters["recognition_ms"] = velto::bench::median(recognitionTimes) * 1e3;
    state.counters["x_read"] = velto::bench::median(ratios);
    state.counters["cpu_x_read"] = velto::bench::median(cpuRatios);
}
BENCHMARK(recognitionAgainstRead)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(recognitionAgainstRead)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
