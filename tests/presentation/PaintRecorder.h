#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>

#include <vector>

namespace velto::test {

// A paint device that keeps what was painted on it: lines in device
// coordinates, paths, polylines, ellipses and texts with the transform and
// font they were drawn under, each with its pen colour.
class PaintRecorder : public QPaintDevice {
public:
    struct Line {
        QLineF line;
        QColor color;
    };
    struct Path {
        QPainterPath path;
        QColor color;
    };
    struct Text {
        QString text;
        QPointF at;
        QTransform transform;
        QColor color;
        QFont font;
    };

    explicit PaintRecorder(int width = 800, int height = 600);
    ~PaintRecorder() override;

    QPaintEngine* paintEngine() const override;

    std::vector<Line> lines;
    std::vector<Path> paths;
    std::vector<std::vector<QPointF>> polylines;
    int ellipses = 0;
    std::vector<Text> texts;

    bool empty() const { return lines.empty() && paths.empty() && polylines.empty() && ellipses == 0 && texts.empty(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    Engine* engine;
    int width;
    int height;
};

} // namespace velto::test
