#pragma once

#include <QString>

#include <gp_Dir.hxx>

#include <optional>

class TopoDS_Shape;

namespace velto {

struct DimensionRecord;
struct SurfaceRoughnessRecord;

// What a display adds to a model session: a camera, pixels and the
// presentations of the model and its records. The session decides what
// changes and in which order; a display only shows the result. Without a
// display (velto-headless, a tool server without a screen) every step here
// is skipped and the session answers as if it had been done. A display whose
// own presentations cannot be built (the 3D view before it has a window, or
// a run that shows no annotations) answers success, so that every road gives
// the same reply. Called on the GUI thread; nothing here throws.
class SessionDisplay {
public:
    // The camera's direction from the scene toward the eye; none without a
    // camera, and the session then answers with the direction it keeps.
    virtual std::optional<gp_Dir> cameraDirection() const = 0;
    // Model length per screen pixel; 1.0 without a view.
    virtual double pixelSize() const = 0;
    virtual void redrawView() = 0;
    // Recomputes the pixel size after a camera change, so that new
    // presentations get screen-true sizes.
    virtual void rescaleToPixels() = 0;
    virtual void fitCamera() = 0;
    // One of the session's standard view names (lower case).
    virtual void turnCamera(const QString& standardView) = 0;
    virtual void lookAlong(const gp_Dir& direction) = 0;
    // Shows only the dimensions of the drawing view the camera looks along
    // while the session's view focus is on.
    virtual void filterByViewFocus() = 0;

    // Rebuilds every dimension presentation from the session's records;
    // false with the first presentation error.
    virtual bool presentDimensions(QString* error) = 0;
    // Shows one newly stored record; false with the reason when it cannot be
    // shown (the session then takes the record back).
    virtual bool presentMeasurement(const DimensionRecord& record, QString& error) = 0;
    virtual bool presentRoughness(QString* error) = 0;
    // Works out again where a roughness symbol stands (its plane, anchor,
    // text and drawing view) before it is stored; a display without that
    // knowledge leaves the record as it is.
    virtual void placeRoughness(SurfaceRoughnessRecord& record) const { static_cast<void>(record); }
    virtual void presentHighlight(const TopoDS_Shape& shape, bool shaded) = 0;
    virtual void removeHighlight() = 0;
    // The session's hole centerlines, shown or taken away as its toggle says.
    virtual void presentHoleCenterlines() = 0;

    // Every dimension record is gone: presentations and pending picks too.
    virtual void dimensionsCleared() = 0;
    // The session is about to drop its model, or has just loaded one: the
    // display removes, or builds, everything it shows of the model.
    virtual void modelCleared() = 0;
    virtual void modelLoaded() = 0;

protected:
    ~SessionDisplay() = default;
};

} // namespace velto
