// Opening a real STEP file as the application does (read, walk of the
// document's parts, part index) against Open CASCADE's bare read and transfer
// of the same file. The goal: at most 1.1 times the bare read on every file,
// on one core and on two (run under `taskset -c 0` and `taskset -c 0,1`).

#include "bench/support/BareStepRead.h"
#include "bench/support/BenchClock.h"
#include "bench/support/RealModel.h"

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the whole process, every thread counted: on a machine shared
// with other work it is not charged for the time others hold the processor.
std::atomic<double> gLastProgress { 0.0 };

// What velto-headless and the viewer do with a file: read it with progress
// and a cancel flag, then index every part of the document. `indexSeconds`
// gets the time after the read.
bool applicationOpen(const QString& path, double& indexSeconds)
{
    const auto cancel = std::make_shared<std::atomic_bool>(false);
    const velto::StepImportResult imported
        = velto::readStepFile(path, cancel, [](double p) { gLastProgress.store(p, std::memory_order_relaxed); });
    if (imported.document.IsNull())
        return false;
    const Clock::time_point start = Clock::now();
    velto::ModelIndex model;
    velto::addDocumentParts(model, imported.document, imported.freeShapes);
    model.setUnits(imported.lengthUnit);
    benchmark::DoNotOptimize(model.parts.data());
    indexSeconds = secondsSince(start);
    return !model.parts.empty();
}

// Both ways in turn within each iteration, in alternating order so that what
// the first leaves behind (freed memory, warm caches) falls on both alike.
// "ratio" is the median of the per-iteration ratios of wall-clock time, which
// counts what work on more threads saves; "cpu_ratio" the same of process
// CPU time, which load from other programs does not move. The times are
// medians of wall-clock time.
void openAgainstBareRead(benchmark::State& state, const QString& path)
{
    std::vector<double> bare;
    std::vector<double> open;
    std::vector<double> index;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    bool bareFirst = true;
    for (auto _ : state) {
        double bareSeconds = 0.0;
        double openSeconds = 0.0;
        double indexSeconds = 0.0;
        double bareCpu = 0.0;
        double openCpu = 0.0;
        const auto timeBare = [&] {
            const double cpu = velto::bench::processSeconds();
            const Clock::time_point start = Clock::now();
            const bool ok = velto::bench::bareReadAndTransfer(path);
            bareSeconds = secondsSince(start);
            bareCpu = velto::bench::processSeconds() - cpu;
            return ok;
        };
        const auto timeOpen = [&] {
            const double cpu = velto::bench::processSeconds();
            const Clock::time_point start = Clock::now();
            const bool ok = applicationOpen(path, indexSeconds);
            openSeconds = secondsSince(start);
            openCpu = velto::bench::processSeconds() - cpu;
            return ok;
        };
        const bool ok = bareFirst ? (timeBare() && timeOpen()) : (timeOpen() && timeBare());
        if (!ok) {
            state.SkipWithError("the file could not be read");
            return;
        }
        bareFirst = !bareFirst;
        bare.push_back(bareSeconds);
        open.push_back(openSeconds);
        index.push_back(indexSeconds);
        ratios.push_back(openSeconds / bareSeconds);
        cpuRatios.push_back(openCpu / bareCpu);
    }
    state.counters["bare_ms"] = velto::bench::median(bare) * 1e3;
    state.counters["open_ms"] = velto::bench::median(open) * 1e3;
    state.counters["index_ms"] = velto::bench::median(index) * 1e3;
    state.counters["ratio"] = velto::bench::median(ratios);
    state.counters["cpu_ratio"] = velto::bench::median(cpuRatios);
}

// About four seconds of reading per file, and never fewer than 8 pairs.
int iterationsFor(const QString& path)
{
    const qint64 bytes = QFileInfo(path).size();
    const qint64 fourSeconds = 8 * 1000 * 1000; // bytes read in about 4 s, both ways counted
    return static_cast<int>(std::clamp<qint64>(fourSeconds / std::max<qint64>(bytes, 1), 8, 60));
}

// Registered before the shared main runs: one benchmark per real file.
// step-extra/ holds the AS1 assembly with every cylinder and circle a spline
// (what fitting them adds to the index, against its analytic copy in step/)
// and the slow files.
const bool registered = [] {
    const QStringList files = velto::bench::sharedStepFiles();
    if (files.isEmpty())
        std::fprintf(stderr, "model_open_bench: no real STEP files beside the repository\n");
    for (const QString& path : files) {
        const std::string name = "modelOpen/" + QFileInfo(path).fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), openAgainstBareRead, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterationsFor(path));
    }
    return true;
}();

} // namespace
