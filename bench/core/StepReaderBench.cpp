// Cost of the application's STEP reader against Open CASCADE's bare document
// reader on the same file, and how soon a cancel request ends an import.
//
// The reader adds a file stream, the structure scan, a progress indicator
// polled on every step of the transfer, a progress callback and the unit
// query; together they must cost less than 5 % over the bare read and
// transfer. It then holds the model against the file, at most 10 % more
// (step_transfer_check_bench times that alone): "overhead_pct" counts both.

#include "bench/support/BareStepRead.h"

#include "core/DocumentParts.h"
#include "core/ShapeCheck.h"
#include "core/StepReader.h"
#include "core/StepStructureCheck.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/ShapeFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// The largest of the shared real files: 518 faces of every common surface kind.
QString realFile()
{
    const QString path = QString::fromUtf8(velto::build::sourceDir())
        + QStringLiteral("/../shared/testdata/step/nist_ctc_04_asme1_ap203.stp");
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : QString();
}

// A one-solid part of 4004 faces, written once per run.
QString syntheticFile()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velto-bench-XXXXXX"));
    static const QString path = [] {
        const QString file = dir.path() + QStringLiteral("/grooved-tube.step");
        return velto::test::writeStep(velto::test::makeGroovedTube(1000), file) ? file : QString();
    }();
    return path;
}

QString fileFor(int which)
{
    return which == 0 ? realFile() : syntheticFile();
}

const char* nameOf(int which)
{
    return which == 0 ? "real part, 518 faces" : "grooved tube, 4004 faces";
}

// The application posts each progress value to the GUI thread; an atomic
// store stands in for that.
std::atomic<double> gLastProgress { 0.0 };

bool applicationRead(const QString& path)
{
    const auto cancel = std::make_shared<std::atomic_bool>(false);
    const velto::StepImportResult result
        = velto::readStepFile(path, cancel, [](double p) { gLastProgress.store(p, std::memory_order_relaxed); });
    return !result.document.IsNull();
}

// One reading of the file per iteration, by the given reader.
template <bool (*Read)(const QString&)> void readerBenchmark(benchmark::State& state)
{
    const QString path = fileFor(static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        if (!Read(path))
            state.SkipWithError("the reader failed");
    }
}

void bareReader(benchmark::State& state)
{
    readerBenchmark<velto::bench::bareReadAndTransfer>(state);
}
BENCHMARK(bareReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void applicationReader(benchmark::State& state)
{
    readerBenchmark<applicationRead>(state);
}
BENCHMARK(applicationReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// CPU time of the calling thread: the readers run on it alone, and it is not
// charged for time when other work on the machine holds the processor.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both readers in turn within each iteration, in alternating order so that
// whatever the first leaves behind for the second (freed memory, warm caches)
// falls on both alike. "overhead_pct" is the median of the per-iteration
// ratios of thread CPU time, which a burst of load in one iteration does not
// move; "bare_ms" and "reader_ms" are the mean CPU times.
void readerOverhead(benchmark::State& state)
{
    const QString path = fileFor(static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
    const auto timed = [](auto&& read, double& seconds) {
        const double start = threadSeconds();
        const bool ok = read();
        seconds = threadSeconds() - start;
        return ok;
    };
    double bareSum = 0.0;
    double ownSum = 0.0;
    std::vector<double> ratios;
    bool bareFirst = true;
    for (auto _ : state) {
        double bareSeconds = 0.0;
        double ownSeconds = 0.0;
        const auto bare = [&] { return timed([&] { return velto::bench::bareReadAndTransfer(path); }, bareSeconds); };
        const auto own = [&] { return timed([&] { return applicationRead(path); }, ownSeconds); };
        const bool ok = bareFirst ? (bare() && own()) : (own() && bare());
        if (!ok) {
            state.SkipWithError("a reader failed");
            return;
        }
        bareFirst = !bareFirst;
        bareSum += bareSeconds;
        ownSum += ownSeconds;
        ratios.push_back(ownSeconds / bareSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : 0.5 * (ratios[n / 2 - 1] + ratios[n / 2]);
    state.counters["bare_ms"] = benchmark::Counter(bareSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["reader_ms"] = benchmark::Counter(ownSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["overhead_pct"] = (median - 1.0) * 100.0;
}
BENCHMARK(readerOverhead)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK(readerOverhead)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

// The structure pass that refuses self-referencing and deeply nested files,
// against the bare read and transfer it precedes. "scan_pct" is the median of
// the per-iteration ratios of thread CPU time.
void structureScanShare(benchmark::State& state)
{
    const QString path = fileFor(static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
    double scanSum = 0.0;
    double readSum = 0.0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = threadSeconds();
        std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::in | std::ios::binary);
        const velto::StepStructureScan scan = velto::scanStepStructure(stream);
        const double scanSeconds = threadSeconds() - start;
        start = threadSeconds();
        const bool read = velto::bench::bareReadAndTransfer(path);
        const double readSeconds = threadSeconds() - start;
        if (!scan.error.isEmpty() || !read) {
            state.SkipWithError("the file was refused");
            return;
        }
        scanSum += scanSeconds;
        readSum += readSeconds;
        ratios.push_back(scanSeconds / readSeconds);
        state.counters["entities"] = static_cast<double>(scan.entities);
        state.counters["deepest_list"] = scan.deepestList;
        state.counters["longest_chain"] = scan.longestChain;
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : 0.5 * (ratios[n / 2 - 1] + ratios[n / 2]);
    state.counters["scan_ms"] = benchmark::Counter(scanSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["read_ms"] = benchmark::Counter(readSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["scan_pct"] = median * 100.0;
}
BENCHMARK(structureScanShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// The kernel's shape check over every part of the file, against the bare
// read and transfer. "check_pct" is the median of the per-iteration ratios:
// about 36 % on the real part, which is why the check runs at the first
// volume or area measurement rather than while a file opens.
void shapeCheckShare(benchmark::State& state)
{
    const QString path = fileFor(static_cast<int>(state.range(0)));
    const velto::StepImportResult imported
        = path.isEmpty() ? velto::StepImportResult() : velto::readStepFile(path, nullptr, {});
    if (imported.document.IsNull()) {
        state.SkipWithError("the file is not available");
        return;
    }
    state.SetLabel(nameOf(static_cast<int>(state.range(0))));
    const std::vector<velto::DocumentLeafPart> leaves = velto::collectLeafParts(imported.document, imported.freeShapes);
    double checkSum = 0.0;
    double readSum = 0.0;
    std::vector<double> ratios;
    for (auto _ : state) {
        double start = threadSeconds();
        int invalid = 0;
        for (const velto::DocumentLeafPart& leaf : leaves)
            invalid += velto::isShapeValid(leaf.shape) ? 0 : 1;
        const double checkSeconds = threadSeconds() - start;
        start = threadSeconds();
        const bool read = velto::bench::bareReadAndTransfer(path);
        const double readSeconds = threadSeconds() - start;
        if (invalid > 0 || !read) {
            state.SkipWithError("a part of the file was found invalid");
            return;
        }
        checkSum += checkSeconds;
        readSum += readSeconds;
        ratios.push_back(checkSeconds / readSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : 0.5 * (ratios[n / 2 - 1] + ratios[n / 2]);
    state.counters["check_ms"] = benchmark::Counter(checkSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["read_ms"] = benchmark::Counter(readSum * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["check_pct"] = median * 100.0;
}
BENCHMARK(shapeCheckShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

// Time from a cancel request, made from another thread a set delay after the
// transfer started, until readStepFile returns. "stopped_ms" is when the
// transfer made its last step (its last progress report); the rest is
// freeing the parsed file.
void cancelLatency(benchmark::State& state)
{
    const QString path = syntheticFile();
    if (path.isEmpty()) {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    const auto delay = std::chrono::milliseconds(state.range(0));
    double positionSum = 0.0;
    double stoppedSum = 0.0;
    for (auto _ : state) {
        const auto cancel = std::make_shared<std::atomic_bool>(false);
        std::atomic<double> position { -1.0 };
        std::atomic<Clock::rep> lastReport { 0 };
        Clock::time_point returned;
        bool cancelled = false;
        std::thread worker([&] {
            const velto::StepImportResult result = velto::readStepFile(path, cancel, [&](double p) {
                position.store(p);
                lastReport.store(Clock::now().time_since_epoch().count());
            });
            returned = Clock::now();
            cancelled = result.cancelled;
        });
        while (position.load() < 0.0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::this_thread::sleep_for(delay);
        positionSum += position.load();
        const Clock::time_point requested = Clock::now();
        cancel->store(true);
        worker.join();
        if (!cancelled)
            state.SkipWithError("the transfer ended before the request");
        state.SetIterationTime(std::chrono::duration<double>(returned - requested).count());
        const Clock::time_point stopped { Clock::duration(lastReport.load()) };
        stoppedSum += std::chrono::duration<double, std::milli>(stopped - requested).count();
    }
    state.counters["at_position"] = benchmark::Counter(positionSum, benchmark::Counter::kAvgIterations);
    state.counters["stopped_ms"] = benchmark::Counter(stoppedSum, benchmark::Counter::kAvgIterations);
}
BENCHMARK(cancelLatency)->Arg(50)->Arg(200)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
