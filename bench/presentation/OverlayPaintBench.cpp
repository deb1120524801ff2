// One paint of the annotation overlay with 10,000 linear dimensions on a
// 1600 x 1000 image, seen in the axonometric view: what every frame of the
// 3D view pays once value texts are moved apart. Half the records are
// stacked so densely that nearly every text has to look for a free place
// (BM_OverlayPaintCrowded); the other case spreads them out so that few do.
// Goal: a frame under 100 ms in the optimised build.
#include "presentation/OverlayDrawers.h"
#include "presentation/ViewportProjection.h"

#include "core/DimensionRecord.h"

#include <QImage>
#include <QPainter>

#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace velto;

// Orthographic axonometric view (eye towards (1, -1, 1)) of the field x 0 ..
// 1000, y 0 .. 1000, at 0.8 pixels per unit.
class AxonometricProjection : public IViewportProjection {
public:
    QPoint projectToPixel(const gp_Pnt& point) const override { return projectToPixelF(point).toPoint(); }
    QPointF projectToPixelF(const gp_Pnt& point) const override
    {
        const double right = (point.X() + point.Y()) / std::sqrt(2.0);
        const double up = (-point.X() + point.Y() + 2.0 * point.Z()) / std::sqrt(6.0);
        return QPointF(100.0 + 0.8 * right, 700.0 - 0.8 * up);
    }
    double worldUnitsPerPixel() const override { return 1.25; }
    gp_Dir viewDirection() const override { return gp_Dir(1, -1, 1); }
    QRect viewportRect() const override { return QRect(0, 0, 1600, 1000); }
};

std::vector<DimensionRecord> makeRecords(int count, double spacing)
{
    std::vector<DimensionRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = (i % 50) * 20.0;
        const double y = (i / 50) * spacing;
        const double length = 15.0 + (i % 7) * 5.0;
        DimensionRecord record;
        record.id = QStringLiteral("d%1").arg(i);
        record.type = DimensionKind::PointDistance;
        record.measurementPoints = { gp_Pnt(x, y, 0), gp_Pnt(x + length, y, 0) };
        record.modelValue = length;
        record.style.textHeightPixels = 16.0;
        record.placement.hasPlane = true;
        record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        record.placement.hasDirection = true;
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.hasTextPosition = true;
        record.placement.textPosition = gp_Pnt(x + 0.5 * length, y - 0.3 * spacing, 0);
        records.push_back(record);
    }
    return records;
}

void paintFrame(benchmark::State& state, double spacing)
{
    const std::vector<DimensionRecord> records = makeRecords(10000, spacing);
    const auto projection = std::make_shared<AxonometricProjection>();
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawOverlayDimensions(painter, projection, records, {}, 1.25, 0.0, true, {});
    }
}

void BM_OverlayPaintCrowded(benchmark::State& state)
{
    paintFrame(state, 2.0);
}
BENCHMARK(BM_OverlayPaintCrowded)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlayPaintSpread(benchmark::State& state)
{
    paintFrame(state, 40.0);
}
BENCHMARK(BM_OverlayPaintSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
