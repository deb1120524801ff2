// The exact box of every part of every shared real file, the slow and special
// ones of step-extra included: how long the part index takes to box the parts
// of a file ("box_ms", each part boxed afresh per iteration), and how far that
// box lies from the parts' extents as far planes on each side find them
// ("deviation_mm", the largest over all parts and sides). A deviation above
// 0.01 mm (the precision sizes are shown in) fails the file: the box that
// "describe" reports and the overall sizes take must be the exact extent.

#include "bench/support/BenchClock.h"

#include "core/DocumentParts.h"
#include "core/LazyPartValues.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/FarPlaneExtents.h"

#include <QDir>
#include <QFileInfo>

#include <gp.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The largest distance between the part boxes and the far-plane extents, or
// empty when the kernel found no distance for some side.
std::optional<double> largestDeviation(const velto::ModelIndex& model)
{
    double largest = 0.0;
    const gp_Dir axes[] = { gp::DX(), gp::DY(), gp::DZ() };
    for (const velto::PartIndex& part : model.parts) {
        if (!part.hasBounds())
            continue;
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> high = velto::test::farPlaneLevel(part.shape, axes[i]);
            const std::optional<double> low = velto::test::farPlaneLevel(part.shape, axes[i].Reversed());
            if (!high || !low)
                return std::nullopt;
            largest = std::max(largest, std::abs(part.boundsMax().Coord(i + 1) - *high));
            largest = std::max(largest, std::abs(part.boundsMin().Coord(i + 1) + *low));
        }
    }
    return largest;
}

void boxEveryPart(benchmark::State& state, const QString& path)
{
    const velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    if (read.document.IsNull()) {
        state.SkipWithError("the file could not be read");
        return;
    }
    velto::ModelIndex model;
    velto::addDocumentParts(model, read.document, read.freeShapes);
    std::vector<double> seconds;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const velto::PartIndex& part : model.parts) {
            const velto::PartBoundsCache fresh(part.shape);
            benchmark::DoNotOptimize(fresh.bounds().valid);
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const std::optional<double> deviation = largestDeviation(model);
    state.counters["box_ms"] = velto::bench::median(seconds) * 1e3;
    state.counters["parts"] = static_cast<double>(model.parts.size());
    if (!deviation) {
        state.SkipWithError("no far-plane distance for some part");
        return;
    }
    state.counters["deviation_mm"] = *deviation;
    if (*deviation > 0.01)
        state.SkipWithError("a part's box is not its exact extent");
}

const bool registered = [] {
    const QString root = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/");
    int count = 0;
    for (const char* folder : { "step", "step-extra" }) {
        const QDir dir(root + QString::fromLatin1(folder));
        for (const QString& name :
            dir.entryList({ QStringLiteral("*.step"), QStringLiteral("*.stp") }, QDir::Files, QDir::Name)) {
            const std::string id = "partExtent/" + name.toStdString();
            benchmark::RegisterBenchmark(id.c_str(), boxEveryPart, dir.absoluteFilePath(name))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            ++count;
        }
    }
    if (count == 0)
        std::fprintf(stderr, "part_extent_bench: no real STEP files beside the repository\n");
    return true;
}();

} // namespace
