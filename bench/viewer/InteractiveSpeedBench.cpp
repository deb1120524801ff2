// What the 3D view's GUI thread pays with a real part and 1,000 dimension
// records shown: a standard-view change, and the thumbnail an automatic
// save renders. Goals: a view change under 30 ms, an
// automatic save under 50 ms, and a save that leaves the user's camera where
// it was. Needs an X server and Qt's xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" <build>/bench/viewer/viewer_interactive_speed_bench
// BM_ThumbnailRefitted is the image the saves rendered before: the whole
// model fitted on the image's aspect, every annotation laid out for it and
// back.

#include "viewer/OcctViewerWidget.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/OcctMessageRouting.h"
#include "core/StepReader.h"

#include "tests/support/BuildPaths.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <memory>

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

void BM_StandardViewChange(benchmark::State& state)
{
    OcctViewerWidget* widget = sharedViewer(state);
    if (!widget)
        return;
    bool front = false;
    for (auto _ : state) {
        front = !front;
        widget->runCommand(front ? QStringLiteral("view front") : QStringLiteral("view axo"));
    }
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

} // namespace

BENCHMARK(BM_StandardViewChange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThumbnailAsShown)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ThumbnailRefitted)->Unit(benchmark::kMillisecond)->Iterations(3);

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
