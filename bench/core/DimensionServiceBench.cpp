// Cost of whole-state undo: committing, undoing and redoing on a service that
// holds many records.
#include "core/DimensionService.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// A record as the measurements make them: two edge references with picked
// points, measured points, a plane and a direction.
velto::DimensionRecord typicalRecord(const TopoDS_Shape& edge1, const TopoDS_Shape& edge2)
{
    velto::DimensionRecord record;
    record.type = velto::DimensionKind::PointDistance;
    record.references = { velto::GeometryReference::fromShape(edge1, QStringLiteral("0:1:1:2/E1"), gp_Pnt(0, 0, 0)),
        velto::GeometryReference::fromShape(edge2, QStringLiteral("0:1:1:2/E7"), gp_Pnt(10, 0, 0)) };
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0) };
    record.modelValue = 10.0;
    record.placement.hasPlane = true;
    record.placement.hasDirection = true;
    record.placement.viewId = QStringLiteral("front");
    record.ownerPartId = QStringLiteral("0:1:1:2");
    record.intentKey = QStringLiteral("hole-group-A/position/x");
    return record;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// 1,000 commits, each followed by an undo and a redo, starting from
// `preloaded` records: the history fills up to 1,000 steps as the list grows.
void commitUndoRedo(benchmark::State& state)
{
    const auto preloaded = static_cast<std::size_t>(state.range(0));
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    const velto::DimensionRecord record = typicalRecord(edges(1), edges(7));

    for (auto _ : state) {
        state.PauseTiming();
        velto::DimensionService service;
        std::vector<velto::DimensionRecord> initial;
        for (std::size_t i = 0; i < preloaded; ++i)
            initial.push_back(record);
        service.loadDimensions(std::move(initial), velto::DimensionStyle());
        state.ResumeTiming();

        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(service.commitDimension(record));
            service.undo();
            service.redo();
        }
        benchmark::DoNotOptimize(service.records().size());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(commitUndoRedo)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
