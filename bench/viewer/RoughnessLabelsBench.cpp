// Time to show a project's roughness labels in the 3D view: the records of
// a saved project handed to the view at once, as a reopened project does,
// until the view has drawn them. A 1000 x 1000 x 10 plate carries 1,000 and
// 10,000 labels spread over its top; the tie rod of step-extra (planes,
// cylinders, tori and B-spline faces) 10,000 spread over all its faces,
// each standing off its face along the face's normal there; and, with those
// labels shown but those of one face, a label added to that face as an edit
// adds it. Needs an X
// server and Qt's xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" <build>/bench/viewer/viewer_roughness_labels_bench

#include "viewer/OcctViewerWidget.h"

#include "bench/support/RoughnessLabelGrid.h"
#include "core/OcctMessageRouting.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using Labels = std::function<std::vector<velto::SurfaceRoughnessRecord>(const velto::PartIndex&)>;

void showLabels(benchmark::State& state, const QString& path, const Labels& labels, bool addOne = false)
{
    OcctViewerWidget widget;
    widget.resize(1024, 768);
    widget.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    if (!widget.isViewerReady()) {
        state.SkipWithError("no 3D view: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int parts = 0;
    if (!widget.displayModel(read, error, parts)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const std::vector<velto::SurfaceRoughnessRecord> records = labels(widget.model().parts.at(0));
    for (auto _ : state) {
        state.PauseTiming();
        widget.setSurfaceRoughnessRecords({});
        QApplication::processEvents();
        if (addOne) {
            // A face holds one label that an edit makes: the first face's
            // labels are left out of those shown.
            std::vector<velto::SurfaceRoughnessRecord> others;
            for (const velto::SurfaceRoughnessRecord& record : records)
                if (record.faceReference.id != records.front().faceReference.id)
                    others.push_back(record);
            if (!widget.setSurfaceRoughnessRecords(std::move(others), &error)) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
            QApplication::processEvents();
            state.ResumeTiming();
            const velto::SurfaceRoughnessResult added = widget.session().addSurfaceRoughness(records.front());
            if (!added.ok) {
                state.SkipWithError(added.error.toUtf8().constData());
                return;
            }
        } else {
            state.ResumeTiming();
            if (!widget.setSurfaceRoughnessRecords(std::vector(records), &error)) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
        }
        widget.redraw();
        QApplication::processEvents();
    }
    state.counters["labels"] = static_cast<double>(records.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    QTemporaryDir dir;
    const QString plate = dir.filePath("plate.step");
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(1000.0, 1000.0, 10.0).Shape(), STEPControl_AsIs);
    writer.Write(plate.toLocal8Bit().constData());
    for (const int count : { 1000, 10000 })
        benchmark::RegisterBenchmark(QStringLiteral("roughness_labels/plate/%1").arg(count).toUtf8().constData(),
            [count, plate](benchmark::State& state) {
                showLabels(state, plate, [count](const velto::PartIndex& part) {
                    // The top is the box's sixth face.
                    return velto::bench::roughnessLabelsOnGrid(part.id + QStringLiteral("/F6"), gp_Pnt(0.0, 0.0, 10.0),
                        1000.0 / std::ceil(std::sqrt(count)), count);
                });
            })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    const QString rod
        = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step-extra/tie_rod.step");
    benchmark::RegisterBenchmark("roughness_labels/tie_rod/10000",
        [rod](benchmark::State& state) {
            showLabels(state, rod,
                [](const velto::PartIndex& part) { return velto::bench::roughnessLabelsOnEveryFace(part, 10000); });
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("roughness_labels/tie_rod/10000/add_one",
        [rod](benchmark::State& state) {
            showLabels(
                state, rod,
                [](const velto::PartIndex& part) { return velto::bench::roughnessLabelsOnEveryFace(part, 10000); },
                true);
        })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
