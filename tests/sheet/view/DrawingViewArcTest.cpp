// The page's circles and arcs against the circles they stand for: the page
// is painted into a device that keeps every path it strokes, and each Bezier
// piece of a view's circle or arc must run through the circle at its middle.
#include "sheet/view/DrawingViewWidget.h"

#include "tests/sheet/SheetReportFixture.h"
#include "tests/sheet/view/SheetViewFixture.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// Keeps every path stroked with a pen, in device pixels; fills (the glyphs
// of texts, the paper's shadow) are left out.
class StrokeRecorder : public QPaintEngine {
public:
    StrokeRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            m_stroked = state.pen().style() != Qt::NoPen;
    }

    void drawPath(const QPainterPath& path) override
    {
        if (m_stroked)
            strokes.append(m_transform.map(path));
    }

    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }

    QList<QPainterPath> strokes;

private:
    QTransform m_transform;
    bool m_stroked = true;
};

class StrokeRecordingDevice : public QPaintDevice {
public:
    explicit StrokeRecordingDevice(const QSize& size)
        : m_size(size)
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<QPainterPath>& strokes() const { return m_engine.strokes; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable StrokeRecorder m_engine;
};

struct SheetCircle {
    QPointF centre;
    double radius = 0.0;
};

TEST(DrawingViewArc, EveryPieceOfACircleOrArcRunsThroughItAtItsMiddle)
{
    // A circle of radius 40 about (150, 100) and an arc of radius 20 about
    // (90, 100) over 100 degrees, three pieces of 33 1/3 degrees.
    const DrawingReport report = test::circleSheetReport();
    const SheetCircle circles[] = { { { 150, 100 }, 40 }, { { 90, 100 }, 20 } };

    DrawingViewWidget widget;
    test::showSheet(widget, report);
    StrokeRecordingDevice device(widget.size());
    widget.render(&device);

    int pieces = 0;
    double worst = 0.0;
    for (const QPainterPath& path : device.strokes()) {
        for (int i = 1; i < path.elementCount(); ++i) {
            if (path.elementAt(i).type != QPainterPath::CurveToElement)
                continue;
            ASSERT_LT(i + 2, path.elementCount());
            const QPointF p[4]
                = { path.elementAt(i - 1), path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2) };
            // The Bezier piece at t = 1/2, back on the sheet.
            const QPointF middle = ((p[0] + 3.0 * p[1] + 3.0 * p[2] + p[3]) / 8.0 - widget.pan()) / widget.zoom();
            double off = std::numeric_limits<double>::infinity();
            for (const SheetCircle& circle : circles) {
                const QPointF d = middle - circle.centre;
                off = std::min(off, std::abs(std::hypot(d.x(), d.y()) - circle.radius));
            }
            worst = std::max(worst, off);
            ++pieces;
        }
    }
    EXPECT_EQ(pieces, 8 + 3) << "an eighth of a turn at most per piece";
    EXPECT_LE(worst, 0.03) << "mm on the sheet";
}

} // namespace
} // namespace velto
