// Opening a real STEP file as the application does (read, walk of the
// document's parts, part index) against Open CASCADE's bare read and transfer
// of the same file. The goal: at most 1.1 times the bare read on every file,
// on one core and on two (run under `taskset -c 0` and `taskset -c 0,1`).

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the whole process, every thread counted: on a machine shared
// with other work it is not charged for the time others hold the processor.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0.0;
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Open CASCADE's document reader with the modes the application's reader
// sets, and nothing else.
bool bareReadAndTransfer(const QString& path)
{
    Handle(TDocStd_Document) document = new TDocStd_Document("BinXCAF");
    XCAFDoc_DocumentTool::Set(document->Main());
    STEPCAFControl_Reader reader;
    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    reader.SetLayerMode(Standard_True);
    if (reader.ReadFile(QFile::encodeName(path).constData()) != IFSelect_RetDone)
        return false;
    return reader.Transfer(document);
}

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
            const double cpu = processSeconds();
            const Clock::time_point start = Clock::now();
            const bool ok = bareReadAndTransfer(path);
            bareSeconds = secondsSince(start);
            bareCpu = processSeconds() - cpu;
            return ok;
        };
        const auto timeOpen = [&] {
            const double cpu = processSeconds();
            const Clock::time_point start = Clock::now();
            const bool ok = applicationOpen(path, indexSeconds);
            openSeconds = secondsSince(start);
            openCpu = processSeconds() - cpu;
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
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["open_ms"] = median(open) * 1e3;
    state.counters["index_ms"] = median(index) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
}

QStringList realFiles()
{
    const QDir dir(QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step"));
    QStringList files;
    if (!dir.exists())
        return files;
    for (const QString& name :
        dir.entryList({ QStringLiteral("*.step"), QStringLiteral("*.stp") }, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
}

// About four seconds of reading per file, and never fewer than 8 pairs.
int iterationsFor(const QString& path)
{
    const qint64 bytes = QFileInfo(path).size();
    const qint64 fourSeconds = 8 * 1000 * 1000; // bytes read in about 4 s, both ways counted
    return static_cast<int>(std::clamp<qint64>(fourSeconds / std::max<qint64>(bytes, 1), 8, 60));
}

// Registered before the shared main runs: one benchmark per real file.
const bool registered = [] {
    const QStringList files = realFiles();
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
