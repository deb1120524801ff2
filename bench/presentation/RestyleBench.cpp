// Restyling 1,000 presented dimensions after a zoom: what the 3D view pays
// each time its pixel scale changes. The context has no window, so this is
// the cost of rebuilding and recomputing the presentations without the GPU.
#include "presentation/DimensionPresenter.h"

#include "core/DimensionRecord.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <V3d_Viewer.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace velto;

DimensionRecord planar(int i, DimensionKind kind)
{
    DimensionRecord record;
    record.id = QStringLiteral("d%1").arg(i);
    record.type = kind;
    record.placement.hasPlane = true;
    return record;
}

// Kinds of presentation: 1 custom linear dimensions, 2 leader notes, 3 radial
// leaders, 4 kernel angles, 5 text labels; 0 a fifth of each. Spread over a
// 1000 x 625 field.
std::vector<DimensionRecord> makeRecords(int count, int family)
{
    std::vector<DimensionRecord> records;
    for (int i = 0; i < count; ++i) {
        const double x = (i % 40) * 25.0;
        const double y = (i / 40) * 25.0;
        switch (family > 0 ? family - 1 : i % 5) {
        case 0: {
            DimensionRecord r = planar(i, DimensionKind::PointDistance);
            r.measurementPoints = { gp_Pnt(x, y, 0), gp_Pnt(x + 20, y + 5, 0) };
            r.modelValue = 20.6;
            records.push_back(r);
            break;
        }
        case 1: {
            DimensionRecord r = planar(i, DimensionKind::Leader);
            r.measurementPoints = { gp_Pnt(x, y, 0) };
            r.placement.textPosition = gp_Pnt(x + 8, y + 6, 0);
            r.placement.hasTextPosition = true;
            r.style.valueOverride = QStringLiteral("NOTE %1").arg(i);
            records.push_back(r);
            break;
        }
        case 2: {
            DimensionRecord r = planar(i, DimensionKind::Diameter);
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), 4.0)).Edge(), "E1"));
            r.modelValue = 8.0;
            records.push_back(r);
            break;
        }
        case 3: {
            DimensionRecord r = planar(i, DimensionKind::Angle);
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, 0), gp_Pnt(x + 10, y, 0)).Edge(), "E1"));
            r.references.push_back(GeometryReference::fromShape(
                BRepBuilderAPI_MakeEdge(gp_Pnt(x, y, 0), gp_Pnt(x, y + 10, 0)).Edge(), "E2"));
            r.modelValue = 90.0;
            records.push_back(r);
            break;
        }
        default: {
            DimensionRecord r = planar(i, DimensionKind::FaceArea);
            r.measurementPoints = { gp_Pnt(x, y, 0) };
            r.modelValue = 625.0;
            records.push_back(r);
            break;
        }
        }
    }
    return records;
}

struct Scene {
    Handle(AIS_InteractiveContext) context;
    std::unique_ptr<DimensionPresenter> presenter;
};

// With a drawing scale labels are sized in millimetres on paper, so their
// pixel height follows the zoom.
Scene makeScene(int count, int family, double drawingScale = 0.0)
{
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(Handle(Aspect_DisplayConnection)(), false);
    Scene scene;
    scene.context = new AIS_InteractiveContext(new V3d_Viewer(driver));
    scene.presenter = std::make_unique<DimensionPresenter>(scene.context);
    scene.presenter->setWorldUnitsPerPixel(0.1);
    scene.presenter->setDrawingScale(drawingScale);
    for (const DimensionRecord& record : makeRecords(count, family)) {
        QString error;
        if (!scene.presenter->display(record, error))
            throw std::runtime_error(error.toStdString());
    }
    return scene;
}

// One wheel step: what the view pays before it can draw the next frame. Kernel
// dimensions are left to compute once the zoom settles (the next benchmark).
void BM_RestyleAfterZoom(benchmark::State& state)
{
    Scene scene = makeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
        state.range(2) > 0 ? 1.0 / static_cast<double>(state.range(2)) : 0.0);
    bool zoomedIn = false;
    for (auto _ : state) {
        zoomedIn = !zoomedIn;
        scene.presenter->setWorldUnitsPerPixel(zoomedIn ? 0.05 : 0.1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One zoom step and the computing left for when the zoom settles: the whole
// cost of one zoom that stops there.
void BM_RestyleAndSettle(benchmark::State& state)
{
    Scene scene = makeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    bool zoomedIn = false;
    for (auto _ : state) {
        zoomedIn = !zoomedIn;
        scene.presenter->setWorldUnitsPerPixel(zoomedIn ? 0.05 : 0.1);
        scene.presenter->finishRestyle();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The longest the view stops answering while kernel dimensions settle after
// a zoom: one slice of their computing (the event loop runs between slices).
void BM_SettleSlice(benchmark::State& state)
{
    Scene scene = makeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    bool zoomedIn = false;
    for (auto _ : state) {
        state.PauseTiming();
        zoomedIn = !zoomedIn;
        scene.presenter->setWorldUnitsPerPixel(zoomedIn ? 0.05 : 0.1);
        state.ResumeTiming();
        scene.presenter->continueRestyle(DimensionPresenter::kRestyleSliceMs);
    }
}

// {count, kind}: 1,000 of a mix, then 200 of each kind on its own.
// The zoom step: {count, kind, drawing scale 1:n or none}.
BENCHMARK(BM_RestyleAfterZoom)
    ->Args({ 1000, 0, 0 })
    ->Args({ 200, 1, 0 })
    ->Args({ 200, 2, 0 })
    ->Args({ 200, 3, 0 })
    ->Args({ 200, 4, 0 })
    ->Args({ 200, 5, 0 })
    ->Args({ 1000, 0, 2 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_RestyleAndSettle)->Args({ 1000, 0 })->Args({ 200, 4 })->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SettleSlice)->Args({ 1000, 0 })->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
