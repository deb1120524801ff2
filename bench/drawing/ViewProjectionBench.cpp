// Time of hidden-line projection on each shared real file and on a threaded
// screw made here (a helical sweep, where exact removal runs longest).
//
// projectFile: the four views front, top, right and an oblique one in three
// modes (exact removal without a budget, the polygonal algorithm alone, and
// the default budget with its fallback); counters give the slowest view, the
// summed visible and hidden segments and how many views fell back.
// projectView: one view with the default budget, the figures a user sees:
// time, visible and hidden segments, whether it was drawn from a mesh, and
// whether it stayed within the budget plus a one-second margin (the budget
// is held against an estimate made from the shapes, so this counter shows
// how well the estimate matches this machine).
// exactVersusEstimate: one view of every shared file (the extra ones too)
// removed exactly without a budget, beside the estimate the budget is held
// against: what the estimate's constant is calibrated on. Run one view per
// process under a time limit, since some views run for minutes.
// One iteration each: exact removal runs for minutes on some parts.

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/HiddenLineProjection.h"

#include "bench/support/RealModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ThreadedScrewFixture.h"

#include <QFileInfo>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

const char* const kScrew = "threaded screw (helical sweep)";

const char* const kSources[] = {
    "ANC101.stp",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step",
    "azv_clamp.step",
    "nist_ctc_01_asme1_ap242.stp",
    "nist_ctc_04_asme1_ap203.stp",
    "trj3_as1-tc-214.stp",
    kScrew,
};
constexpr int kSourceCount = int(sizeof(kSources) / sizeof(kSources[0]));

const char* const kModes[] = { "exact", "polygonal", "budget" };
const char* const kViews[] = { "front", "top", "right", "aux-1" };

// A model and its views, built once per source for all runs.
struct Scene {
    velto::ModelIndex model;
    std::unique_ptr<velto::DrawingViewSet> views;
    std::string error;
};

const Scene& scene(int source)
{
    static std::map<int, Scene> scenes;
    auto found = scenes.find(source);
    if (found != scenes.end())
        return found->second;
    Scene& made = scenes[source];
    const std::string name = kSources[source];
    if (name == kScrew) {
        // Sixteen turns: exact removal of one view takes longer than the budget.
        const TopoDS_Shape screw = velto::test::makeThreadedScrew(2.5, 1.0, 16);
        if (screw.IsNull()) {
            made.error = "the helical sweep failed";
            return made;
        }
        made.model.addPart(QStringLiteral("screw"), QStringLiteral("screw"), screw);
    } else if (!velto::bench::readRealModel(QString::fromStdString(name), made.model, made.error)) {
        return made;
    }
    Bnd_Box box;
    for (const velto::PartIndex& part : made.model.parts)
        if (!part.shape.IsNull())
            BRepBndLib::Add(part.shape, box);
    if (box.IsVoid()) {
        made.error = "the model is empty";
        return made;
    }
    made.views = std::make_unique<velto::DrawingViewSet>(box.CornerMin(), box.CornerMax());
    made.views->addAuxiliaryView(QStringLiteral("aux-1"), gp_Dir(1, -1, 1), QStringLiteral("oblique"));
    return made;
}

struct ViewFigures {
    double seconds = 0.0;
    int visible = 0;
    int hidden = 0;
    bool fellBack = false;
};

// An abandoned exact run would slow the next measurement down, and must not
// outlive the program: wait for it outside the measured time.
void waitForAbandonedRuns(benchmark::State& state)
{
    state.PauseTiming();
    velto::waitForExactProjections(3600.0);
    state.ResumeTiming();
}

ViewFigures projectOne(const Scene& s, const QString& id, const velto::ProjectionSettings& settings)
{
    ViewFigures figures;
    QStringList fell;
    velto::ProjectionControl control;
    control.fellBackViewIds = &fell;
    const auto start = std::chrono::steady_clock::now();
    const QList<velto::ProjectedView> projected
        = velto::projectDrawingViews(s.model, *s.views, { id }, settings, control);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.fellBack = !fell.isEmpty();
    for (const velto::ProjectedView& view : projected)
        for (const velto::ProjectedSegment& segment : view.segments)
            (segment.visibility == velto::SegmentVisibility::Hidden ? figures.hidden : figures.visible)++;
    return figures;
}

void projectFile(benchmark::State& state)
{
    const int source = int(state.range(0));
    const int mode = int(state.range(1));
    const Scene& s = scene(source);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    velto::ProjectionSettings settings;
    if (mode == 0)
        settings.exactTimeBudgetSeconds = std::numeric_limits<double>::infinity();
    else if (mode == 1)
        settings.exactTimeBudgetSeconds = 0.0;
    state.SetLabel(std::string(kSources[source]) + " " + kModes[mode]);

    double slowest = 0.0;
    int visible = 0;
    int hidden = 0;
    int fellBack = 0;
    for (auto _ : state) {
        visible = hidden = fellBack = 0;
        slowest = 0.0;
        for (const char* id : kViews) {
            const ViewFigures figures = projectOne(s, QString::fromLatin1(id), settings);
            waitForAbandonedRuns(state);
            slowest = std::max(slowest, figures.seconds);
            visible += figures.visible;
            hidden += figures.hidden;
            fellBack += figures.fellBack ? 1 : 0;
        }
    }
    state.counters["slowest_view_ms"] = slowest * 1e3;
    state.counters["visible"] = visible;
    state.counters["hidden"] = hidden;
    state.counters["fell_back"] = fellBack;
}
BENCHMARK(projectFile)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, kSourceCount - 1, 1), { 0, 1, 2 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void projectView(benchmark::State& state)
{
    const int source = int(state.range(0));
    const char* id = kViews[state.range(1)];
    const Scene& s = scene(source);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const velto::ProjectionSettings settings;
    state.SetLabel(std::string(kSources[source]) + " " + id);
    ViewFigures figures;
    for (auto _ : state) {
        figures = projectOne(s, QString::fromLatin1(id), settings);
        waitForAbandonedRuns(state);
    }
    state.counters["view_ms"] = figures.seconds * 1e3;
    state.counters["visible"] = figures.visible;
    state.counters["hidden"] = figures.hidden;
    state.counters["fell_back"] = figures.fellBack ? 1 : 0;
    state.counters["within_budget"] = figures.seconds <= settings.exactTimeBudgetSeconds + 1.0 ? 1 : 0;
}
BENCHMARK(projectView)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, kSourceCount - 1, 1), { 0, 1, 2, 3 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

const char* const kAllFiles[] = {
    "ANC101.stp",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step",
    "azv_clamp.step",
    "nist_ctc_01_asme1_ap242.stp",
    "nist_ctc_04_asme1_ap203.stp",
    "trj3_as1-tc-214.stp",
    "../step-extra/M6-1x12-countersunk-screw.step",
    "../step-extra/as1-oc-214.stp",
    "../step-extra/tie_rod.step",
    kScrew,
};
constexpr int kAllFileCount = int(sizeof(kAllFiles) / sizeof(kAllFiles[0]));

void exactVersusEstimate(benchmark::State& state)
{
    const int file = int(state.range(0));
    const char* id = kViews[state.range(1)];
    static std::map<int, Scene> scenes;
    Scene& s = scenes[file];
    if (std::string(kAllFiles[file]) == kScrew) {
        const Scene& screw = scene(kSourceCount - 1);
        s.error = screw.error;
        if (s.error.empty() && !s.views) {
            s.model = screw.model;
            s.views = std::make_unique<velto::DrawingViewSet>(*screw.views);
        }
    }
    if (!s.views && s.error.empty()) {
        if (velto::bench::readRealModel(QString::fromLatin1(kAllFiles[file]), s.model, s.error)) {
            Bnd_Box box;
            for (const velto::PartIndex& part : s.model.parts)
                if (!part.shape.IsNull())
                    BRepBndLib::Add(part.shape, box);
            if (box.IsVoid()) {
                s.error = "the model is empty";
            } else {
                s.views = std::make_unique<velto::DrawingViewSet>(box.CornerMin(), box.CornerMax());
                s.views->addAuxiliaryView(QStringLiteral("aux-1"), gp_Dir(1, -1, 1), QStringLiteral("oblique"));
            }
        }
    }
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // What the projection removes and holds its budget against.
    std::vector<TopoDS_Shape> shapes;
    for (const velto::PartIndex& part : s.model.parts)
        shapes.push_back(part.analyticShape());
    const double estimate = velto::estimatedExactRemovalSeconds(shapes, *s.views->findView(QString::fromLatin1(id)));
    velto::ProjectionSettings settings;
    settings.exactTimeBudgetSeconds = std::numeric_limits<double>::infinity();
    state.SetLabel(std::string(kAllFiles[file]) + " " + id);
    // Said before the run, which a time limit may end.
    std::fprintf(stderr, "estimate %s %s %.3f s\n", kAllFiles[file], id, estimate);
    ViewFigures figures;
    for (auto _ : state) {
        figures = projectOne(s, QString::fromLatin1(id), settings);
        waitForAbandonedRuns(state);
    }
    state.counters["exact_s"] = figures.seconds;
    state.counters["estimate_s"] = estimate;
    state.counters["visible"] = figures.visible;
}
BENCHMARK(exactVersusEstimate)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, kAllFileCount - 1, 1), { 0, 1, 2, 3 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
