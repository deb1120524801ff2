#pragma once

#include "console/CommandHost.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velto {

class DimensionService;
class DrawingCache;
class SurfaceRoughnessStore;
struct ModelIndex;

// The host operations whose answer depends only on the model, the dimension
// service and the drawing-view set, never on what a host shows: the 3D viewer
// and the headless host both derive from it, so the console gets the same
// reply from either. A host supplies its services and keeps the operations
// that touch its view (refresh, notification, camera).
class CommandHostBase : public CommandHost {
public:
    DrawingViewSet& drawingViews() override;
    QString viewNameForDirection(const gp_Dir& direction, const QString& label) override;
    QStringList roughnessFaceIds() const override;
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
    // The drawing with default options, the host's projection settings and
    // the service's current style, taken from the shared drawing cache when
    // the host has one.
    bool exportDrawing(const QString& path, bool dxf, QString& error) override;

    // The drawing cache the exports share with the interpreter's report and
    // validation (the interpreter's own); null draws every export anew. Not
    // owned.
    void setDrawingCache(DrawingCache* cache) { sharedDrawings = cache; }

protected:
    // Null while the host has no such service (before start-up, or a host
    // built without one).
    virtual DimensionService* hostDimensionService() const = 0;
    virtual const ModelIndex* hostModel() const = 0;
    virtual const SurfaceRoughnessStore* hostRoughnessStore() const { return nullptr; }
    // How exports project the views: the application's settings unless a host
    // trades the time budget for repeatable output.
    virtual ProjectionSettings hostDrawingProjection() const { return {}; }

    // One service operation; on success the presentations are refreshed and
    // the change listener runs. False, with nothing refreshed, without a
    // service or when the operation fails.
    bool edit(const std::function<bool(DimensionService&)>& operation);

    // The drawing-view set from the model's union bounding box and shapes,
    // as after loading a model; empty without parts that have bounds.
    void rebuildDrawingViewSet();

    DrawingViewSet drawingViewSet;

private:
    DrawingCache* sharedDrawings = nullptr;
};

} // namespace velto
