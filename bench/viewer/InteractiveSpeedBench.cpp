// What the 3D view's GUI thread pays with a real part and 1,000 dimension
// records shown: a standard-view change, a wheel zoom step, and the thumbnail
// an automatic save renders. Goals: a view change or zoom step under 30 ms,
// an automatic save under 50 ms, and a save that leaves the user's camera
// where it was. Needs an X server and Qt's xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" <build>/bench/viewer/viewer_interactive_speed_bench
// The records are kernel presentations first (what the view draws without a
// compositing manager, plain Xvfb among them), then, after
// enableAnnotationOverlay, painted by the annotation overlay (the *Overlay
// cases). A view change or zoom step is timed with the events it posts (the
// overlay's paint among them); what the presentations are given once the
// camera settles is timed apart, per event-loop turn: the counters
// settle_slice_ms (the longest turn) and settle_ms (all of them).
// BM_ThumbnailRefitted is the image the saves rendered before: the whole
// model fitted on the image's aspect, every annotation laid out for it and
// back.

#include "viewer/OcctViewerWidget.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/OcctMessageRouting.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include "presentation/DimensionPresenter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QWheelEvent>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using namespace velto;

const char* const kPart = "nist_ctc_01_asme1_ap242.stp";

QString partPath()
{
    return QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata/step/")
        + QString::fromLatin1(kPart);
}

// A fifth each of linear dimensions, leader notes, diameter leaders, kernel
// angles and text labels, spread over a 1000 x 625 field in the XY plane.
std::vector<DimensionRecord> makeRecords(int count)
{
    std::vector<DimensionRecord> records;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 40) * 25.0 - 500.0;
        const double y = (i / 40) * 25.0 - 300.0;
        DimensionRecord r;
        r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.placement.hasPlane = true;
        switch (i % 5) {
        case 0:
            r.type = DimensionKind::PointDistance;
            r.measurementPoints = { gp_Pnt(x, y, 0), gp_Pnt(x + 20, y + 5, 0) };
            r.modelValue = 20.6;
            break;
        case 1:
            r.type = DimensionKind::Leader;
            r.measurementPoints = { gp_Pnt(x, y, 0) };
            r.placement.textPosition = gp_Pnt(x + 8, y + 6, 0);
            r.placement.hasTextPosition = true;
            r.style.valueOverride = QStringLiteral("NOTE %1").arg(i);
            break;
        case 2:
            r.type = DimensionKind::Diameter;
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), 4.0)).Edge(), "E1"));
            r.modelValue = 8.0;
            break;
        case 3:
            r.type = DimensionKind::Angle;
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, 0), gp_Pnt(x + 10, y, 0)).Edge(), "E1"));
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, 0), gp_Pnt(x, y + 10, 0)).Edge(), "E2"));
            r.modelValue = 90.0;
            break;
        default:
            r.type = DimensionKind::FaceArea;
            r.measurementPoints = { gp_Pnt(x, y, 0) };
            r.modelValue = 625.0;
            break;
        }
        records.push_back(r);
    }
    return records;
}

// One widget for every benchmark: the part and the records are shown once.
// It goes before the application does.
std::unique_ptr<OcctViewerWidget> sharedWidget;

OcctViewerWidget* sharedViewer(benchmark::State& state)
{
    static bool ready = false;
    if (!sharedWidget) {
        sharedWidget = std::make_unique<OcctViewerWidget>();
        sharedWidget->resize(1280, 800);
        sharedWidget->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (!sharedWidget->isViewerReady())
            return nullptr;
        StepImportResult read = readStepFile(partPath(), nullptr, {});
        QString error;
        int parts = 0;
        if (!sharedWidget->displayModel(read, error, parts)
            || !sharedWidget->setDimensionRecords(makeRecords(1000), DimensionStyle(), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return nullptr;
        }
        sharedWidget->runCommand(QStringLiteral("view axo"));
        QApplication::processEvents();
        ready = true;
    }
    if (!ready) {
        state.SkipWithError("no 3D view: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return nullptr;
    }
    return sharedWidget.get();
}

// Runs the event loop until the presentations have settled for the camera,
// timing each turn that did work; returns the longest turn and the sum.
std::pair<double, double> settle(OcctViewerWidget* widget)
{
    const velto::DimensionPresenter* presenter = widget->presenter();
    double longest = 0.0;
    double total = 0.0;
    QElapsedTimer waited;
    waited.start();
    while (presenter && presenter->hasPendingRestyle() && waited.elapsed() < 60000) {
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents();
        const double ms = static_cast<double>(turn.nsecsElapsed()) / 1e6;
        // A turn that found nothing due costs next to nothing.
        if (ms > 0.5) {
            longest = std::max(longest, ms);
            total += ms;
        }
        QThread::msleep(2);
    }
    QApplication::processEvents();
    return { longest, total };
}

// Times `step` with the events it posts, then lets the view settle untimed.
template <typename Step> void cameraSteps(benchmark::State& state, bool overlay, Step step)
{
    OcctViewerWidget* widget = sharedViewer(state);
    if (!widget)
        return;
    if (overlay && !widget->enableAnnotationOverlay()) {
        state.SkipWithError("the annotation overlay could not be created");
        return;
    }
    settle(widget);
    double longest = 0.0;
    double total = 0.0;
    int index = 0;
    for (auto _ : state) {
        step(widget, index++);
        QApplication::processEvents();
        state.PauseTiming();
        const auto [slice, sum] = settle(widget);
        longest = std::max(longest, slice);
        total += sum;
        state.ResumeTiming();
    }
    state.counters["settle_slice_ms"] = longest;
    state.counters["settle_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

void viewChange(OcctViewerWidget* widget, int index)
{
    widget->runCommand(index % 2 == 0 ? QStringLiteral("view front") : QStringLiteral("view axo"));
}

// One wheel notch, in and out by turns.
void zoomStep(OcctViewerWidget* widget, int index)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, index % 2 == 0 ? 120 : -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

void BM_StandardViewChange(benchmark::State& state)
{
    cameraSteps(state, false, viewChange);
}
void BM_ZoomStep(benchmark::State& state)
{
    cameraSteps(state, false, zoomStep);
}
void BM_StandardViewChangeOverlay(benchmark::State& state)
{
    cameraSteps(state, true, viewChange);
}
void BM_ZoomStepOverlay(benchmark::State& state)
{
    cameraSteps(state, true, zoomStep);
}

void renderThumbnail(benchmark::State& state, bool refit)
{
    OcctViewerWidget* widget = sharedViewer(state);
    if (!widget)
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail.png"));
    for (auto _ : state) {
        QString error;
        const bool ok = refit ? widget->renderViewportImage(path, 480, 320, error)
                              : widget->renderThumbnailImage(path, 480, 320, error);
        if (!ok) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
}

void BM_ThumbnailAsShown(benchmark::State& state)
{
    renderThumbnail(state, false);
}
void BM_ThumbnailRefitted(benchmark::State& state)
{
    renderThumbnail(state, true);
}
void BM_ThumbnailAsShownOverlay(benchmark::State& state)
{
    OcctViewerWidget* widget = sharedViewer(state);
    if (!widget || !widget->enableAnnotationOverlay()) {
        state.SkipWithError("the annotation overlay could not be created");
        return;
    }
    renderThumbnail(state, false);
}

} // namespace

// The kernel cases first: the overlay, once enabled, stays.
BENCHMARK(BM_StandardViewChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThumbnailAsShown)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThumbnailRefitted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StandardViewChangeOverlay)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ZoomStepOverlay)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThumbnailAsShownOverlay)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedWidget.reset();
    return 0;
}
