#pragma once

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

namespace velto {

struct DimensionStyle;
struct MeasurementResult;
class DrawingViewSet;

// Everything the command interpreter may do to the viewer. The 3D viewer
// implements it; a headless host implements it for tests and tool servers.
// Every operation is called on the GUI thread and none throws.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // View and scale.
    // From the viewed point toward the eye.
    virtual gp_Dir viewDirection() const = 0;
    virtual bool isViewerReady() const = 0;
    virtual void redraw() = 0;
    virtual void updatePixelScale() = 0;
    virtual void fitView() = 0;

    // Presentations and display.
    virtual bool refreshDimensionPresentations(QString* error = nullptr) = 0;
    virtual void notifyDimensionsChanged() = 0;
    // False at once for a failed result; on a presentation failure the record
    // is removed again and the result turned into a failure.
    virtual bool showMeasurementResult(MeasurementResult& result) = 0;
    // Faces are shown shaded, edges and vertices as wireframe.
    virtual void highlightShape(const TopoDS_Shape& shape, bool shaded) = 0;
    virtual void clearHighlight() = 0;
    // Returns how many centerlines are shown afterwards.
    virtual int setHoleCenterlinesVisible(bool visible) = 0;
    // 1.0 while there is no dimension presenter.
    virtual double worldUnitsPerPixel() const = 0;

    // Drawing views and camera.
    virtual DrawingViewSet& drawingViews() = 0;
    // The view within 1 degree of the direction, or a new auxiliary view
    // "aux-<n>" labelled with `label`.
    virtual QString viewNameForDirection(const gp_Dir& direction, const QString& label) = 0;
    // Distinct, non-empty face ids carrying a roughness annotation, in record order.
    virtual QStringList roughnessFaceIds() const = 0;
    // Case-free "front", "back", "top", "bottom", "left", "right", "axo", "iso".
    virtual bool setStandardView(const QString& name) = 0;
    virtual void viewAlongDirection(const gp_Dir& direction, const QString& label) = 0;
    virtual void setViewFocus(bool focus) = 0;
    virtual bool viewFocus() const = 0;

    // Dimension edits: each runs exactly one dimension-service operation (one
    // undo step); on success the presentations are refreshed and the change
    // listener runs. False, with nothing refreshed, when there is no service
    // or the operation fails.
    virtual bool undoDimensionEdit() = 0;
    virtual bool redoDimensionEdit() = 0;
    virtual bool deleteDimensions(const QStringList& ids) = 0;
    virtual bool setGlobalDimensionStyle(const DimensionStyle& style) = 0;
    virtual bool setDimensionVisible(const QString& id, bool visible) = 0;
    virtual bool setDimensionPrecision(const QString& id, int precision) = 0;
    virtual bool setDimensionStylePreset(const QString& id, const QString& preset) = 0;
    virtual bool setDimensionStyleOverride(const QString& id, const DimensionStyle& style) = 0;
    // Target kind 2 (radius) or 3 (diameter).
    virtual bool convertDimension(const QString& id, int targetKind) = 0;
    virtual bool resetDimensionPlacement(const QString& id) = 0;
    virtual bool flipDimensionArrows(const QString& id) = 0;

    // Other operations. `referenceIndex` counts from 0.
    virtual bool reattachReference(
        const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error)
        = 0;
    virtual bool exportDrawing(const QString& path, bool dxf, QString& error) = 0;
};

} // namespace velto
