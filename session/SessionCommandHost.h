/*
 * Turns a display into a command host through a single hook: a deriving class supplies
 * hostSession(), and the operations declared here are then carried out on the session it returns.
 * A call runs from the caller through the display to the session, which may in turn use its
 * display to show the result.
 */
#pragma once

#include "console/CommandHost.h"

namespace velto {

// A forward declaration is enough while only a reference is named; code that calls the session's
// members needs its full header.
class ModelSession;

// The command-host operations of a display that shows a session, each
// answered by the session, so that a caller holding the display (the main
// window holding the 3D view) gets what the console gets.
class SessionCommandHost : public CommandHost {
public:
    gp_Dir viewDirection() const override;
    bool isViewerReady() const override;
    void redraw() override;
    void updatePixelScale() override;
    void fitView() override;
    // Default arguments follow the static type of the call, so this one serves callers that hold
    // this class.
    bool refreshDimensionPresentations(QString* error = nullptr) override;
    void notifyDimensionsChanged() override;
    bool showMeasurementResult(MeasurementResult& result) override;
    void highlightShape(const TopoDS_Shape& shape, bool shaded) override;
    void clearHighlight() override;
    int setHoleCenterlinesVisible(bool visible) override;
    double worldUnitsPerPixel() const override;
    // Not const, since the set it returns can be changed by the caller.
    DrawingViewSet& drawingViews() override;
    QString viewNameForDirection(const gp_Dir& direction, const QString& label) override;
    QStringList roughnessFaceIds() const override;
    bool setStandardView(const QString& name) override;
    void viewAlongDirection(const gp_Dir& direction, const QString& label) override;
    void setViewFocus(bool focus) override;
    bool viewFocus() const override;
    bool undoDimensionEdit() override;
    bool redoDimensionEdit() override;
    bool deleteDimensions(const QStringList& ids) override;
    bool setGlobalDimensionStyle(const DimensionStyle& style) override;
    bool setDimensionVisible(const QString& id, bool visible) override;
    bool setDimensionPrecision(const QString& id, int precision) override;
    bool setDimensionStylePreset(const QString& id, const QString& preset) override;
    bool setDimensionStyleOverride(const QString& id, const DimensionStyle& style) override;
    bool convertDimension(const QString& id, int targetKind) override;
    bool resetDimensionPlacement(const QString& id) override;
    bool flipDimensionArrows(const QString& id) override;
    bool reattachReference(
        const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error) override;
    bool exportDrawing(const QString& path, bool dxf, QString& error) override;

protected:
    // Const so that the const queries can call it, yet it returns a session that can be changed,
    // as the edits need. Being a reference, it requires a session to exist before any operation is
    // called.
    virtual ModelSession& hostSession() const = 0;
};

} // namespace velto
