// Time to show a project's roughness labels in the 3D view: the records of
// a saved project handed to the view at once, as a reopened project does,
// until the view has drawn them. A 1000 x 1000 x 10 plate carries 1,000 and
// 10,000 labels spread over its top. Needs an X server and Qt's xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" <build>/bench/viewer/viewer_roughness_labels_bench

#include "viewer/OcctViewerWidget.h"

#include "core/OcctMessageRouting.h"
#include "core/StepReader.h"
#include "core/roughness/SurfaceRoughness.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<velto::SurfaceRoughnessRecord> labelsOnTop(const QString& part, int count)
{
    std::vector<velto::SurfaceRoughnessRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double pitch = 1000.0 / side;
    for (int i = 0; i < count; ++i) {
        const gp_Pnt anchor(pitch * (0.5 + i % side), pitch * (0.5 + i / side), 10.0);
        velto::GeometryReference face;
        face.id = part + QStringLiteral("/F6");
        face.type = velto::ReferenceKind::Face;
        velto::SurfaceRoughnessRecord record(face, anchor);
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        record.raValue = (i % 2) ? 3.2 : 1.6;
        record.placement.hasPlane = true;
        record.placement.plane = gp_Pln(anchor, gp::DZ());
        record.placement.textPosition = anchor.Translated(gp_Vec(0.0, 0.0, 4.0));
        record.placement.hasTextPosition = true;
        records.push_back(record);
    }
    return records;
}

void showLabels(benchmark::State& state, int count)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plate.step");
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(1000.0, 1000.0, 10.0).Shape(), STEPControl_AsIs);
    writer.Write(path.toLocal8Bit().constData());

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
    const std::vector<velto::SurfaceRoughnessRecord> records = labelsOnTop(widget.model().parts.at(0).id, count);
    for (auto _ : state) {
        state.PauseTiming();
        widget.setSurfaceRoughnessRecords({});
        QApplication::processEvents();
        state.ResumeTiming();
        if (!widget.setSurfaceRoughnessRecords(std::vector(records), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        widget.redraw();
        QApplication::processEvents();
    }
    state.counters["labels"] = count;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    for (const int count : { 1000, 10000 })
        benchmark::RegisterBenchmark(QStringLiteral("roughness_labels/%1").arg(count).toUtf8().constData(),
            [count](benchmark::State& state) { showLabels(state, count); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
