// Arranging the dimensions of a part around its six views. Every command that
// creates many dimensions at once runs this, so it has to feel instant.

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryReference.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionArrangement.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace velto;

// `count` dimensions spread over the six views of a 200 x 120 x 80 block:
// distances along and across each view (some end to end, some nested), a few
// baseline groups and one radius in ten.
std::vector<DimensionRecord> dimensionsAround(const DrawingViewSet& views, int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<DimensionRecord> records;
    for (int i = 0; i < count; ++i) {
        const DrawingView& view = views.views[std::size_t(i) % views.views.size()];
        const gp_Vec x(view.frame.XDirection());
        const gp_Vec y(view.frame.YDirection());
        auto at = [&](double u, double v) { return view.frame.Location().Translated(x * u + y * v); };
        const double uSize = view.uMax - view.uMin;
        const double vSize = view.vMax - view.vMin;
        DimensionRecord record;
        record.id = QStringLiteral("D%1").arg(i);
        record.placement.viewId = view.id;
        record.placement.hasPlane = true;
        record.placement.plane = gp_Pln(view.frame.Location(), view.frame.Direction());
        const double u = view.uMin + uSize * unit(random);
        const double v = view.vMin + vSize * unit(random);
        if (i % 10 == 9) {
            record.type = DimensionKind::Radius;
            record.modelValue = 2 + 10 * unit(random);
            record.references = { GeometryReference::fromPoint(at(u, v), QStringLiteral("p")) };
        } else if (i % 2 == 0) {
            const double length = 5 + (view.uMax - u) * unit(random);
            record.type = DimensionKind::MinimumDistance;
            record.measurementPoints = { at(u, v), at(std::min(view.uMax, u + length), v) };
            record.modelValue = std::min(view.uMax, u + length) - u;
        } else {
            const double length = 5 + (view.vMax - v) * unit(random);
            record.type = DimensionKind::MinimumDistance;
            record.measurementPoints = { at(u, v), at(u, std::min(view.vMax, v + length)) };
            record.modelValue = std::min(view.vMax, v + length) - v;
        }
        if (i % 25 < 3 && record.type != DimensionKind::Radius) {
            record.groupId = QStringLiteral("G%1").arg(i / 25);
            record.groupType = DimensionGroupType::Baseline;
            record.groupOrder = i % 25;
        }
        records.push_back(record);
    }
    return records;
}

void arrangeAroundSixViews(benchmark::State& state)
{
    const DrawingViewSet views(gp_Pnt(-100, -60, -40), gp_Pnt(100, 60, 40));
    const std::vector<DimensionRecord> records = dimensionsAround(views, int(state.range(0)));
    for (auto _ : state) {
        std::vector<DimensionRecord> copy = records;
        benchmark::DoNotOptimize(arrangeDrawingDimensions(copy, views, DimensionStyle(), QString()));
    }
}
BENCHMARK(arrangeAroundSixViews)->Arg(120)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same block with a grid of 12 x 8 holes through it: its views carry
// outlines of several thousand pieces (each hole's circles in 16), as an
// assembly of round parts does, and every extension line starts where its
// ray leaves them.
void arrangeAroundOutlinedViews(benchmark::State& state)
{
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-100, -60, -40), 200, 120, 80).Shape();
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 8; ++j) {
            const gp_Pnt base(-88 + 16 * i, -49 + 14 * j, -41);
            block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp_Dir(0, 0, 1)), 4, 82).Shape())
                        .Shape();
        }
    }
    DrawingViewSet views(gp_Pnt(-100, -60, -40), gp_Pnt(100, 60, 40));
    views.setModelShape(block);
    const std::vector<DimensionRecord> records = dimensionsAround(views, int(state.range(0)));
    for (auto _ : state) {
        std::vector<DimensionRecord> copy = records;
        benchmark::DoNotOptimize(arrangeDrawingDimensions(copy, views, DimensionStyle(), QString()));
    }
}
BENCHMARK(arrangeAroundOutlinedViews)->Arg(120)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
