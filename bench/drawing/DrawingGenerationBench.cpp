// Time of a whole drawing generation on each shared real file with 20 and
// with 200 dimensions, split into hidden-line projection, sheet fits and
// dimension projection and layout (counters, in ms). The dimensions are
// axis distances between vertices of the model, spread over the front, top
// and right views: x in "top", z in "front", y in "right". One iteration each.

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/DocumentParts.h"
#include "core/LengthMeasurements.h"
#include "core/MeasurementResult.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "drawing/DrawingGeneration.h"
#include "drawing/DrawingOptions.h"
#include "drawing/ProjectedView.h"
#include "drawing/projection/HiddenLineProjection.h"

#include "bench/support/RealModel.h"
#include "tests/support/BuildPaths.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kFiles[] = {
    "ANC101.stp",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step",
    "azv_clamp.step",
    "nist_ctc_01_asme1_ap242.stp",
    "nist_ctc_04_asme1_ap203.stp",
    "trj3_as1-tc-214.stp",
};

struct Model {
    velto::ModelIndex model;
    std::string error;
};

const Model& modelOf(int file)
{
    static std::map<int, Model> models;
    auto found = models.find(file);
    if (found != models.end())
        return found->second;
    Model& made = models[file];
    velto::bench::readRealModel(QString::fromLatin1(kFiles[file]), made.model, made.error);
    return made;
}

// Up to `count` axis distances between vertices of the model's parts, each
// pair at a different offset stride so that few repeat one another.
std::vector<velto::DimensionRecord> axisDistances(const velto::ModelIndex& model, int count)
{
    struct Axis {
        velto::DistanceAxis axis;
        const char* view;
        gp_Dir direction;
    };
    const Axis axes[] = {
        { velto::DistanceAxis::X, "top", gp_Dir(0, 0, 1) },
        { velto::DistanceAxis::Z, "front", gp_Dir(0, -1, 0) },
        { velto::DistanceAxis::Y, "right", gp_Dir(1, 0, 0) },
    };
    std::vector<gp_Pnt> points;
    for (const velto::PartIndex& part : model.parts)
        for (const velto::VertexRecord& vertex : part.vertices)
            points.push_back(vertex.point);
    std::vector<velto::DimensionRecord> records;
    const int n = int(points.size());
    for (int stride = 1; stride < n && int(records.size()) < count; ++stride) {
        for (int i = 0; i + stride < n && int(records.size()) < count; i += stride) {
            const Axis& axis = axes[records.size() % 3];
            velto::MeasurementResult made = velto::measurePointOffset(
                points[i], QString(), points[i + stride], QString(), axis.direction, axis.axis);
            if (!made.ok || made.record.modelValue < 1e-3)
                continue;
            made.record.id = QStringLiteral("d%1").arg(records.size());
            made.record.placement.viewId = QString::fromLatin1(axis.view);
            records.push_back(made.record);
        }
    }
    return records;
}

void generateFile(benchmark::State& state)
{
    const int file = int(state.range(0));
    const int wanted = int(state.range(1));
    state.SetLabel(std::string(kFiles[file]) + " " + std::to_string(wanted) + " dimensions");
    const Model& m = modelOf(file);
    if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    const std::vector<velto::DimensionRecord> records = axisDistances(m.model, wanted);
    velto::DrawingGenerationTimes times;
    velto::DrawingReport report;
    for (auto _ : state) {
        report = velto::generateDrawing(
            m.model, records, velto::DrawingOptions(), velto::ProjectionSettings(), velto::DimensionStyle(), &times);
    }
    if (!report.success) {
        state.SkipWithError(report.error.toStdString().c_str());
        return;
    }
    state.counters["records"] = double(records.size());
    state.counters["projected"] = report.projectedDimensions.projectedCount;
    state.counters["views"] = double(report.layout.sheetLayout.views.size());
    state.counters["projection_ms"] = times.projectionMs;
    state.counters["fit_ms"] = times.fitMs;
    state.counters["layout_ms"] = times.layoutMs;
    state.counters["fits"] = times.fits;
}
BENCHMARK(generateFile)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5 }, { 20, 200 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
