#pragma once

#include <QPaintDevice>
#include <QPointF>

#include <array>
#include <memory>
#include <vector>

class QPaintEngine;

namespace velto {

// A paint device that paints nothing and keeps, for every text drawn on it,
// the four corners of the text's box (font ascent to descent, start to end of
// the run) in device pixels, under the transform it was drawn with. It tells
// where a drawer's texts land without a second copy of the drawer's layout.
class TextBoxRecorder : public QPaintDevice {
public:
    TextBoxRecorder();
    ~TextBoxRecorder() override;

    TextBoxRecorder(const TextBoxRecorder&) = delete;
    TextBoxRecorder& operator=(const TextBoxRecorder&) = delete;

    QPaintEngine* paintEngine() const override;

    // Corners in the order top left, top right, bottom right, bottom left of
    // the text as written.
    std::vector<std::array<QPointF, 4>> boxes;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine;
};

} // namespace velto
