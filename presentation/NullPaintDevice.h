#pragma once

#include <QPaintDevice>

#include <memory>

class QPaintEngine;

namespace velto {

// A paint device that paints nothing: the drawers run on it for what they
// report (where their texts land) without the cost of pixels.
class NullPaintDevice : public QPaintDevice {
public:
    NullPaintDevice();
    ~NullPaintDevice() override;

    NullPaintDevice(const NullPaintDevice&) = delete;
    NullPaintDevice& operator=(const NullPaintDevice&) = delete;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine;
};

// What a 96 dpi screen of width x height pixels answers for `metric`: the
// fonts of a device that paints nothing measure as they do on screen.
int screenMetric(QPaintDevice::PaintDeviceMetric metric, int width, int height);

} // namespace velto
