#pragma once

#include "session/SessionDisplay.h"

#include <QString>

#include <TopoDS_Shape.hxx>

#include <functional>

namespace velto::test {

// A display attached to a model session that shows nothing and remembers
// what the session asked of it, for tests of the order of a change (stored,
// shown, announced) and of refusals a display makes. It has no camera, so
// the session keeps its own view direction.
class RecordingDisplay : public SessionDisplay {
public:
    int presentCount = 0; // presentDimensions calls
    int measurementCount = 0; // presentMeasurement calls
    int redrawCount = 0;
    TopoDS_Shape highlighted;
    bool highlightShaded = false;
    // When not empty, every presentation fails with this text.
    QString presentError;
    // Run inside presentDimensions and modelLoaded (a test throwing from the
    // kernel, say).
    std::function<void()> onPresent;
    std::function<void()> onLoaded;

    std::optional<gp_Dir> cameraDirection() const override { return std::nullopt; }
    double pixelSize() const override { return 1.0; }
    void redrawView() override { ++redrawCount; }
    void rescaleToPixels() override { }
    void fitCamera() override { }
    void turnCamera(const QString&) override { }
    void lookAlong(const gp_Dir&) override { }
    void filterByViewFocus() override { }
    bool presentDimensions(QString* error) override;
    bool presentMeasurement(const DimensionRecord& record, QString& error) override;
    bool presentRoughness(QString*) override { return true; }
    void presentHighlight(const TopoDS_Shape& shape, bool shaded) override;
    void removeHighlight() override { highlighted.Nullify(); }
    void presentHoleCenterlines() override { }
    void dimensionsCleared() override { }
    void modelCleared() override { }
    void modelLoaded() override
    {
        if (onLoaded)
            onLoaded();
    }
};

} // namespace velto::test
