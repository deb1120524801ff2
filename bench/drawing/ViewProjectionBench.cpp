// Time of one view's hidden-line projection on each shared real file: exact
// removal without a budget, the polygonal algorithm alone, and the default
// budget with its fallback. Counters give the slowest view, the summed
// visible and hidden segments of the four views, and how many views fell
// back. One iteration each: exact removal runs for minutes on some parts.

#include "core/DocumentParts.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/projection/HiddenLineProjection.h"

#include "tests/support/BuildPaths.h"

#include <QFileInfo>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

const char* const kFiles[] = {
    "ANC101.stp",
    "Angle_Bar_L40x40x4_EN10056_S235JR.step",
    "azv_clamp.step",
    "nist_ctc_01_asme1_ap242.stp",
    "nist_ctc_04_asme1_ap203.stp",
    "trj3_as1-tc-214.stp",
};

const char* const kModes[] = { "exact", "polygonal", "budget" };

void projectFile(benchmark::State& state)
{
    const char* name = kFiles[state.range(0)];
    const int mode = int(state.range(1));
    const QString path = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step/")
        + QString::fromLatin1(name);
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the file is not available");
        return;
    }
    const velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    if (read.document.IsNull()) {
        state.SkipWithError("the reader failed");
        return;
    }
    velto::ModelIndex model;
    velto::addDocumentParts(model, read.document, read.freeShapes);
    Bnd_Box box;
    for (const velto::PartIndex& part : model.parts)
        if (!part.shape.IsNull())
            BRepBndLib::Add(part.shape, box);
    if (box.IsVoid()) {
        state.SkipWithError("the model is empty");
        return;
    }
    velto::DrawingViewSet views(box.CornerMin(), box.CornerMax());
    views.addAuxiliaryView(QStringLiteral("aux-1"), gp_Dir(1, -1, 1), QStringLiteral("oblique"));
    const QStringList ids { "front", "top", "right", "aux-1" };

    velto::ProjectionSettings settings;
    if (mode == 0)
        settings.exactTimeBudgetSeconds = std::numeric_limits<double>::infinity();
    else if (mode == 1)
        settings.exactTimeBudgetSeconds = 0.0;
    state.SetLabel(std::string(name) + " " + kModes[mode]);

    double slowest = 0.0;
    int visible = 0;
    int hidden = 0;
    int fellBack = 0;
    for (auto _ : state) {
        visible = hidden = fellBack = 0;
        slowest = 0.0;
        for (const QString& id : ids) {
            QStringList fell;
            velto::ProjectionControl control;
            control.fellBackViewIds = &fell;
            const auto start = std::chrono::steady_clock::now();
            const QList<velto::ProjectedView> projected
                = velto::projectDrawingViews(model, views, { id }, settings, control);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            slowest = std::max(slowest, seconds);
            fellBack += int(fell.size());
            for (const velto::ProjectedView& view : projected)
                for (const velto::ProjectedSegment& segment : view.segments)
                    (segment.visibility == velto::SegmentVisibility::Hidden ? hidden : visible)++;
        }
    }
    state.counters["slowest_view_ms"] = slowest * 1e3;
    state.counters["visible"] = visible;
    state.counters["hidden"] = hidden;
    state.counters["fell_back"] = fellBack;
}
BENCHMARK(projectFile)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5 }, { 0, 1, 2 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
