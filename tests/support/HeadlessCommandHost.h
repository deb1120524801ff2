#pragma once

#include "console/CommandHostBase.h"
#include "drawing/ProjectedView.h"

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <functional>

namespace velto {

class DimensionService;
struct ModelIndex;

// A viewer without a view: answers every host operation as the real viewer
// does when it runs headless, over a real dimension service and an in-memory
// drawing-view set. Camera operations only move a remembered direction; what
// the interpreter asked for is kept in public fields for tests to read.
class HeadlessCommandHost : public CommandHostBase {
public:
    HeadlessCommandHost(DimensionService* service, ModelIndex* model);

    // The drawing-view set from the model's union bounding box and shapes, as
    // the viewer builds it after loading a model.
    void rebuildDrawingViews();

    // Observable state.
    std::function<void()> dimensionsChanged;
    int changeNotifications = 0;
    int refreshCount = 0;
    int redrawCount = 0;
    bool viewerReady = true;
    gp_Dir currentDirection;
    QString currentViewName;
    TopoDS_Shape highlighted;
    bool highlightShaded = false;
    bool centerlinesVisible = false;
    double unitsPerPixel = 1.0;
    bool focus = true;
    // When not empty, every presentation refresh fails with this text.
    QString refreshError;
    // How "drawing export" projects the views.
    ProjectionSettings drawingProjection;

    gp_Dir viewDirection() const override;
    bool isViewerReady() const override;
    void redraw() override;
    void updatePixelScale() override;
    void fitView() override;
    bool refreshDimensionPresentations(QString* error = nullptr) override;
    void notifyDimensionsChanged() override;
    bool showMeasurementResult(MeasurementResult& result) override;
    void highlightShape(const TopoDS_Shape& shape, bool shaded) override;
    void clearHighlight() override;
    int setHoleCenterlinesVisible(bool visible) override;
    double worldUnitsPerPixel() const override;
    bool setStandardView(const QString& name) override;
    void viewAlongDirection(const gp_Dir& direction, const QString& label) override;
    void setViewFocus(bool focus) override;
    bool viewFocus() const override;

protected:
    DimensionService* hostDimensionService() const override { return m_service; }
    const ModelIndex* hostModel() const override { return m_model; }
    ProjectionSettings hostDrawingProjection() const override { return drawingProjection; }

private:
    DimensionService* m_service;
    ModelIndex* m_model;
};

} // namespace velto
