/*
 * Lets a QPainter run in full while nothing is drawn: its engine accepts the calls and drops them,
 * and the device answers metric queries as a 96 dpi screen would. The painter takes the engine
 * from paintEngine(), and font sizes follow from metric(). The engine belongs to the device, so a
 * painter must end before the device goes.
 */
#include "presentation/NullPaintDevice.h"

#include <QPaintEngine>

namespace velto {

namespace {

// Large enough that no drawer's geometry is clipped or scaled by the device.
constexpr int kSide = 1 << 20;

} // namespace

class NullPaintDevice::Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, work whose result
    // would be dropped here.
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;

    // On false QPainter::begin would fail and the painter would stay inactive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override { }
    void drawLines(const QLineF*, int) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawEllipse(const QRectF&) override { }
    void drawRects(const QRectF*, int) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF&, const QTextItem&) override { }
};

NullPaintDevice::NullPaintDevice()
    : engine(std::make_unique<Engine>())
{
}

NullPaintDevice::~NullPaintDevice() = default;

QPaintEngine* NullPaintDevice::paintEngine() const
{
    return engine.get();
}

int NullPaintDevice::metric(PaintDeviceMetric metric) const
{
    return screenMetric(metric, kSide, kSide);
}

int screenMetric(QPaintDevice::PaintDeviceMetric metric, int width, int height)
{
    switch (metric) {
    case QPaintDevice::PdmWidth:
        return width;
    case QPaintDevice::PdmHeight:
        return height;
    case QPaintDevice::PdmWidthMM:
        // 254 / 960 is 25.4 mm per inch over 96 dpi in whole numbers, multiplied before dividing
        // to keep precision: 1920 pixels give 508 mm. kSide * 254 is about 266 million and fits an
        // int; a side above 8454659 would overflow.
        return width * 254 / 960;
    case QPaintDevice::PdmHeightMM:
        return height * 254 / 960;
    case QPaintDevice::PdmNumColors:
        return 1 << 24;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return 96;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace velto
