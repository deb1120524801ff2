/*
 * Collects text boxes by posing as a paint device: a QPainter opened on it gets the nested Engine,
 * whose drawing calls for shapes and pixmaps do nothing. State updates leave the current transform
 * in the engine, and each later text item is turned into four mapped corners appended to the
 * owner's boxes. The metrics describe a huge 96 dpi surface, which is what drawing code sees when
 * it asks the device for its size or resolution.
 */
#include "presentation/TextBoxRecorder.h"

#include <QPaintEngine>
#include <QTextItem>
#include <QTransform>

namespace velto {

namespace {

// Large enough that no drawer's geometry is clipped or scaled by the device.
constexpr int kSide = 1 << 20;

} // namespace

class TextBoxRecorder::Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, so coordinates arrive
    // untransformed and the transform comes through updateState.
    explicit Engine(TextBoxRecorder& owner)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , recorder(owner)
    {
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;

    // Boxes are not cleared here, so painting twice on one recorder keeps the texts of both
    // sessions in drawing order.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // The state's transform is only meaningful when its dirty flag is set; otherwise the last
        // one stays in force.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }
    void drawLines(const QLineF*, int) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawEllipse(const QRectF&) override { }
    void drawRects(const QRectF*, int) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // The position is the baseline start and y grows downwards. At (10, 50) with ascent 12,
        // descent 3 and width 40, the box runs from (10, 38) to (50, 53) before mapping.
        const double top = at.y() - item.ascent();
        const double bottom = at.y() + item.descent();
        const double right = at.x() + item.width();
        // Corners are mapped one by one, so rotated text keeps its slanted box instead of an
        // upright bounding rectangle.
        recorder.boxes.push_back({ transform.map(QPointF(at.x(), top)), transform.map(QPointF(right, top)),
            transform.map(QPointF(right, bottom)), transform.map(QPointF(at.x(), bottom)) });
    }

private:
    TextBoxRecorder& recorder;
    QTransform transform;
};

TextBoxRecorder::TextBoxRecorder()
    : engine(std::make_unique<Engine>(*this))
{
}

// Defaulted here because unique_ptr needs the complete Engine type to delete it.
TextBoxRecorder::~TextBoxRecorder() = default;

QPaintEngine* TextBoxRecorder::paintEngine() const
{
    return engine.get();
}

int TextBoxRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return kSide;
    case PdmWidthMM:
    case PdmHeightMM:
        // Pixels to millimetres at 96 dpi in whole numbers: 1048576 * 254 / 960 gives 277435, and
        // the product still fits a 32-bit int.
        return kSide * 254 / 960;
    case PdmNumColors:
        return 1 << 24;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace velto
