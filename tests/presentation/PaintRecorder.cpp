/*
 * Painting on a recorder leaves data for tests to read instead of pixels. The private engine is
 * handed to QPainter, remembers the latest transform and pen, and appends each primitive to the
 * recorder's public lists. Lines, paths and polygon points are mapped to device coordinates on
 * arrival, while texts keep their logical position beside the transform. The engine only refers to
 * the recorder, which owns it, so a painter must end before the recorder goes.
 */
#include "tests/presentation/PaintRecorder.h"

#include "presentation/NullPaintDevice.h"

#include <QTextItem>

namespace velto::test {

class PaintRecorder::Engine : public QPaintEngine {
public:
    explicit Engine(PaintRecorder& owner)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , recorder(owner)
    {
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only what changed is flagged, so the other value must survive from an earlier call.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
    }
    void drawLines(const QLineF* lines, int count) override
    {
        // Under a translation by (10, 0), a line from (0, 0) to (5, 0) is kept as (10, 0) to (15,
        // 0).
        for (int i = 0; i < count; ++i)
            recorder.lines.push_back({ transform.map(lines[i]), pen.color() });
    }
    void drawPath(const QPainterPath& path) override { recorder.paths.push_back({ transform.map(path), pen.color() }); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        std::vector<QPointF> mapped;
        for (int i = 0; i < count; ++i)
            mapped.push_back(transform.map(points[i]));
        recorder.polylines.push_back(mapped);
    }
    // Qt's own version would turn the ellipse into a path and count it among the paths.
    void drawEllipse(const QRectF&) override { ++recorder.ellipses; }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        recorder.texts.push_back({ item.text(), at, transform, pen.color(), item.font() });
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }

private:
    PaintRecorder& recorder;
    QTransform transform;
    QPen pen;
};

PaintRecorder::PaintRecorder(int w, int h)
    : engine(new Engine(*this))
    , width(w)
    , height(h)
{
}

PaintRecorder::~PaintRecorder()
{
    delete engine;
}

QPaintEngine* PaintRecorder::paintEngine() const
{
    return engine;
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    return screenMetric(metric, width, height);
}

} // namespace velto::test
