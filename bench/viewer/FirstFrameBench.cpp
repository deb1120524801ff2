// Time from a loaded document to the viewer's first rendered frame, per
// real file, and the memory the displayed model adds to the document alone.
// Needs an X server and Qt's xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" <build>/bench/viewer/viewer_first_frame_bench
// Counters: documentMiB (heap taken by reading the file) and displayMiB (heap
// the display adds: meshes and presentations).

#include "viewer/OcctViewerWidget.h"

#include "core/OcctMessageRouting.h"
#include "core/StepReader.h"

#include "tests/support/AddressSanitizer.h"
#include "tests/support/BuildPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <malloc.h>
#if defined(VELTO_ADDRESS_SANITIZER)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Heap bytes in use: resident size does not shrink when a model is freed,
// so only the allocator can tell what one model costs.
double allocatedMiB()
{
#if defined(VELTO_ADDRESS_SANITIZER)
    const double bytes = static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const double bytes = static_cast<double>(mallinfo2().uordblks);
#endif
    return bytes / (1024.0 * 1024.0);
}

QStringList realFiles()
{
    const QDir dir(QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step"));
    QStringList files;
    for (const QFileInfo& info : dir.entryInfoList({ "*.stp", "*.step" }, QDir::Files, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

void firstFrame(benchmark::State& state, const QString& path)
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
    double documentMiB = 0.0;
    double displayMiB = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        widget.clearModel();
        const double before = allocatedMiB();
        velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
        const double afterRead = allocatedMiB();
        state.ResumeTiming();
        QString error;
        int parts = 0;
        if (!widget.displayModel(read, error, parts)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        widget.redraw();
        state.PauseTiming();
        documentMiB = afterRead - before;
        displayMiB = allocatedMiB() - afterRead;
        state.ResumeTiming();
    }
    state.counters["documentMiB"] = documentMiB;
    state.counters["displayMiB"] = displayMiB;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    for (const QString& path : realFiles()) {
        benchmark::RegisterBenchmark(QFileInfo(path).fileName().toUtf8().constData(),
            [path](benchmark::State& state) { firstFrame(state, path); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
