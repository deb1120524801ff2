// Cost of recognising a part against the cost of reading it. Recognition runs
// on the GUI thread after every import, so it must stay well below the read
// and transfer of the same file (the goal is under half of it).
//
// Each iteration reads the file with the application's reader, then runs the
// hole recogniser on the part and builds the face adjacency graph of its
// index; "holes_x_read" and "adjacency_x_read" are the medians of the
// per-iteration ratios of thread CPU time.

#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "recognition/adjacency/FaceAdjacency.h"
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ShapeFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <time.h>

namespace {

// The largest of the shared real files: 518 faces, 56 holes of five sorts.
QString realFile()
{
    const QString path = QString::fromUtf8(velto::build::sourceDir())
        + QStringLiteral("/../shared/testdata/step/nist_ctc_04_asme1_ap203.stp");
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

// A 400 x 250 x 10 plate with a 40 x 25 grid of holes on a 10 mm pitch:
// diameter 5 through and diameter 6 blind (5 deep, flat bottom) in turn, so
// that half the holes ask the closed-end test about their bottom face.
TopoDS_Shape holedPlate()
{
    TopTools_ListOfShape tools;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            const double x = 5.0 + 10.0 * i;
            const double y = 5.0 + 10.0 * j;
            const bool through = (i + j) % 2 == 0;
            const gp_Ax2 axis(gp_Pnt(x, y, through ? -1.0 : 5.0), gp::DZ());
            tools.Append(BRepPrimAPI_MakeCylinder(axis, through ? 2.5 : 3.0, through ? 12.0 : 6.0).Shape());
        }
    }
    TopTools_ListOfShape arguments;
    arguments.Append(BRepPrimAPI_MakeBox(400.0, 250.0, 10.0).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

QString syntheticFile()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velto-bench-XXXXXX"));
    static const QString path = [] {
        const QString file = dir.path() + QStringLiteral("/holed-plate.step");
        const TopoDS_Shape plate = holedPlate();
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
    return which == 0 ? "real part, 518 faces, 56 holes" : "plate, 1000 holes";
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TopoDS_Shape partShape(const velto::StepImportResult& result)
{
    if (result.freeShapes.Length() == 1)
        return XCAFDoc_ShapeTool::GetShape(result.freeShapes.First());
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (TDF_LabelSequence::Iterator it(result.freeShapes); it.More(); it.Next())
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(it.Value()));
    return all;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void recognitionAgainstRead(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const QString path = fileFor(which);
    if (path.isEmpty()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(which));
    double readSum = 0.0;
    double holesSum = 0.0;
    double adjacencySum = 0.0;
    std::vector<double> holeRatios;
    std::vector<double> adjacencyRatios;
    std::size_t holes = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        const velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
        const double readSeconds = threadSeconds() - start;
        if (read.document.IsNull()) {
            state.SkipWithError("the reader failed");
            return;
        }
        const TopoDS_Shape shape = partShape(read);

        // The index classifies faces and edges once; recognition reads it.
        state.PauseTiming();
        velto::ModelIndex model;
        model.addPart(QStringLiteral("part"), QStringLiteral("part"), shape);
        state.ResumeTiming();

        start = threadSeconds();
        const velto::RecognizedHoles result = velto::recognizeHoles(model.parts.front());
        const double holeSeconds = threadSeconds() - start;
        holes = result.holes.size();

        start = threadSeconds();
        const velto::FaceAdjacency graph = velto::buildFaceAdjacency(model.parts.front());
        const double adjacencySeconds = threadSeconds() - start;
        benchmark::DoNotOptimize(graph.arcs.data());

        readSum += readSeconds;
        holesSum += holeSeconds;
        adjacencySum += adjacencySeconds;
        holeRatios.push_back(holeSeconds / readSeconds);
        adjacencyRatios.push_back(adjacencySeconds / readSeconds);
    }
    state.counters["holes"] = static_cast<double>(holes);
    state.counters["read_ms"] = benchmark::Counter(readSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["holes_ms"] = benchmark::Counter(holesSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["adjacency_ms"] = benchmark::Counter(adjacencySum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["holes_x_read"] = median(holeRatios);
    state.counters["adjacency_x_read"] = median(adjacencyRatios);
}
BENCHMARK(recognitionAgainstRead)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(recognitionAgainstRead)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
