// "describe json" and "describe features" on the largest shared real file,
// as a client sends them: through the command interpreter, with the feature
// cache cold (first request) and warm. Counters: the reply size in bytes.

#include "console/CommandInterpreter.h"
#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "recognition/cache/FeatureCache.h"

#include "tests/support/BuildPaths.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

struct LoadedModel {
    velto::StepImportResult read;
    velto::ModelIndex model;
};

// Read once for every benchmark of the run.
const LoadedModel* ctc04()
{
    // The initializer runs on the first call only, and its result is kept even when it is null: a
    // missing or unreadable file is not tried again, and each benchmark that asks gets null and
    // skips. The loaded model is never deleted, so the pointer stays valid until the process ends.
    static const LoadedModel* loaded = []() -> const LoadedModel* {
        const QString path = QString::fromUtf8(velto::build::sourceDir())
            + QStringLiteral("/../shared/testdata/step/nist_ctc_04_asme1_ap203.stp");
        if (!QFileInfo::exists(path))
            return nullptr;
        auto* result = new LoadedModel;
        result->read = velto::readStepFile(path, nullptr, {});
        if (result->read.document.IsNull())
            return nullptr;
        velto::addDocumentParts(result->model, result->read.document, result->read.freeShapes);
        result->model.setUnits(result->read.lengthUnit);
        return result;
    }();
    return loaded;
}

void runDescribe(benchmark::State& state, const QString& line, bool warmCache)
{
    const LoadedModel* loaded = ctc04();
    if (!loaded) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return must follow before `loaded` is dereferenced.
        state.SkipWithError("nist_ctc_04_asme1_ap203.stp is missing or unreadable");
        return;
    }
    // The shared model is const and the interpreter takes a mutable pointer, so each run works on
    // its own copy, made outside the timed loop.
    velto::ModelIndex model = loaded->model;
    velto::FeatureCache cache;
    CommandInterpreter interpreter(&model, &cache, nullptr, nullptr, nullptr);
    // Filled before the loop, so the rebuild is not part of the warm figures.
    if (warmCache)
        cache.rebuild(model);
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Emptied before every iteration, since a request may fill the cache for the next one; the
        // clock is paused so that clearing is not counted.
        if (!warmCache) {
            state.PauseTiming();
            cache.clear();
            state.ResumeTiming();
        }
        const QString reply = interpreter.execute(line);
        // The conversion to UTF-8 is inside the timed region and counts towards the result.
        bytes = reply.toUtf8().size();
        benchmark::DoNotOptimize(bytes);
    }
    // A plain counter: the size of the last reply, not a sum over the iterations.
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_DescribeJson(benchmark::State& state)
{
    runDescribe(state, QStringLiteral("describe json"), true);
}

void BM_DescribeFeaturesColdCache(benchmark::State& state)
{
    runDescribe(state, QStringLiteral("describe features"), false);
}

void BM_DescribeFeaturesWarmCache(benchmark::State& state)
{
    runDescribe(state, QStringLiteral("describe features"), true);
}

} // namespace

BENCHMARK(BM_DescribeJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeFeaturesColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeFeaturesWarmCache)->Unit(benchmark::kMillisecond);
