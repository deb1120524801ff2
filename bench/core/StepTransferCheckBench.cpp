// What holding the model against the file costs when a file opens: the count
// of the faces and edges its shapes define against those the transfer made,
// and the kernel's checks of each solid's topology (checkStepTransfer),
// against opening the file as the application does (read with that check,
// then the part index). The goal: the check adds at most 10 % to opening
// every shared file, of step/ and step-extra/ alike.
//
// "check_pct" is the median over the iterations of the check's time over the
// rest of opening (the open minus the check), in wall-clock time;
// "check_cpu_pct" the same in process CPU time, which load from other
// programs does not move.

#include "bench/support/BareStepRead.h"
#include "bench/support/BenchClock.h"
#include "bench/support/RealModel.h"

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "core/StepStructureCheck.h"
#include "core/StepTransferCheck.h"

#include "tests/support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
};

template <typename Work> Timing timed(Work&& work)
{
    const double cpu = velto::bench::processSeconds();
    const Clock::time_point start = Clock::now();
    work();
    return { secondsSince(start), velto::bench::processSeconds() - cpu };
}

// Opening as velto-headless and the viewer open: the reader, the check
// included, then the part index.
bool applicationOpen(const QString& path)
{
    const velto::StepImportResult imported = velto::readStepFile(path, nullptr, {});
    if (imported.document.IsNull() || !imported.warnings.isEmpty())
        return false;
    velto::ModelIndex model;
    velto::addDocumentParts(model, imported.document, imported.freeShapes);
    benchmark::DoNotOptimize(model.parts.data());
    return !model.parts.empty();
}

// The check alone, on a transfer made the reader's way beforehand.
bool checkAlone(const QString& path, Timing& timing)
{
    std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::in | std::ios::binary);
    const velto::StepStructureScan scan = velto::scanStepStructure(stream);
    if (!scan.error.isEmpty())
        return false;
    std::unique_ptr<STEPCAFControl_Reader> reader;
    Handle(TDocStd_Document) document;
    if (!velto::bench::bareReadInto(path, reader, document))
        return false;
    TDF_LabelSequence freeShapes;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(freeShapes);
    const Handle(Transfer_TransientProcess) process = reader->ChangeReader().WS()->TransferReader()->TransientProcess();
    velto::StepTransferFindings findings;
    timing = timed([&] { findings = velto::checkStepTransfer(scan.graph, process, document, freeShapes, nullptr); });
    return findings.damage.isEmpty();
}

void checkAgainstOpen(benchmark::State& state, const QString& path)
{
    std::vector<double> open;
    std::vector<double> check;
    std::vector<double> shares;
    std::vector<double> cpuShares;
    for (auto _ : state) {
        Timing checkTime;
        Timing openTime;
        if (!checkAlone(path, checkTime)) {
            state.SkipWithError("the file was refused or warned of");
            return;
        }
        bool opened = false;
        openTime = timed([&] { opened = applicationOpen(path); });
        if (!opened) {
            state.SkipWithError("the file did not open whole");
            return;
        }
        open.push_back(openTime.wall);
        check.push_back(checkTime.wall);
        shares.push_back(checkTime.wall / (openTime.wall - checkTime.wall));
        cpuShares.push_back(checkTime.cpu / (openTime.cpu - checkTime.cpu));
    }
    state.counters["open_ms"] = velto::bench::median(open) * 1e3;
    state.counters["check_ms"] = velto::bench::median(check) * 1e3;
    state.counters["check_pct"] = velto::bench::median(shares) * 100.0;
    state.counters["check_cpu_pct"] = velto::bench::median(cpuShares) * 100.0;
}

// Registered before the shared main runs: one benchmark per shared file,
// about as many iterations as a few seconds of reading allow.
const bool registered = [] {
    const QStringList files = velto::bench::sharedStepFiles();
    if (files.isEmpty())
        std::fprintf(stderr, "step_transfer_check_bench: no shared STEP files beside the repository\n");
    for (const QString& path : files) {
        const qint64 bytes = QFileInfo(path).size();
        const int iterations
            = static_cast<int>(std::clamp<qint64>(4 * 1000 * 1000 / std::max<qint64>(bytes, 1), 5, 30));
        const std::string name = "transferCheck/" + QFileInfo(path).fileName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), checkAgainstOpen, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    return true;
}();

} // namespace
