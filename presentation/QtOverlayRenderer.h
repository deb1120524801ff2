#pragma once

#include "presentation/AnnotationRenderer.h"
#include "presentation/ViewportProjection.h"

#include <QHash>

#include <memory>
#include <vector>

namespace velto {

class AnnotationOverlay;

// Keeps the dimension and roughness records the viewer shows in the overlay,
// their previews, selections and scales, and after every change hands the
// overlay a paint callable holding a snapshot of that state, so a repaint of
// the window (after it moved) needs nothing from the renderer.
class QtOverlayRenderer : public IAnnotationRenderer {
public:
    // Either pointer may be empty: without an overlay nothing is painted,
    // without a projection the view scale is 1.
    QtOverlayRenderer(std::shared_ptr<IViewportProjection> projection, std::shared_ptr<AnnotationOverlay> overlay);
    ~QtOverlayRenderer() override;

    QtOverlayRenderer(const QtOverlayRenderer&) = delete;
    QtOverlayRenderer& operator=(const QtOverlayRenderer&) = delete;

    bool addDimension(const DimensionRecord& record) override;
    bool updateDimension(const DimensionRecord& record) override;
    // The same as addDimension.
    bool upsertDimension(const DimensionRecord& record) { return addDimension(record); }
    bool setPreview(const DimensionRecord& record) override;
    bool setPreviews(const std::vector<DimensionRecord>& records) override;
    void clearPreview() override;
    bool hasPreview() const override;
    bool removeDimension(const QString& id) override;
    void clearDimensions() override;
    bool setDimensionVisible(const QString& id, bool visible) override;
    // The visibility of every record whose id is a key, with one repaint at
    // most; a visibility already held repaints nothing.
    void setDimensionsVisibility(const QHash<QString, bool>& visibility);
    void setDimensionsVisible(bool visible) override;
    void setSelectedDimensions(const std::vector<QString>& ids, bool clearFirst) override;
    // The record under the pointer, drawn in the selection colour as the
    // context draws a presentation it detects; empty for none. Repaints only
    // when it changes.
    void setHoveredDimension(const QString& id);
    const QString& hoveredDimension() const { return hoveredId; }
    void selectProgressiveGroup(const QString& groupId, bool clearFirst) override;
    bool isEmpty() const override;
    int dimensionCount() const override;
    bool dimensionsVisible() const override;
    double worldUnitsPerPixel() const override;
    void setWorldUnitsPerPixel(double unitsPerPixel) override;
    void setDrawingScale(double scale) override;

    bool addRoughness(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) override;
    bool updateRoughness(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) override;
    bool setRoughnessPreview(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) override;
    void clearRoughnessPreview() override;
    bool removeRoughness(const QString& id) override;
    void clearRoughness() override;
    void setSelectionEnabled(bool enabled) override;
    void setSelectedRoughness(const std::vector<QString>& ids, bool clearFirst) override;
    void updateWorldUnitsPerPixel(double unitsPerPixel) override;

    // Replaces every stored dimension record (the viewer's refresh).
    void setDimensions(std::vector<DimensionRecord> records);
    const SurfaceRoughnessRecord* findRoughness(const QString& id) const;

    const std::vector<DimensionRecord>& dimensions() const { return records; }
    const std::vector<DimensionRecord>& previewRecords() const { return previews; }
    const std::vector<QString>& selectedDimensionIds() const { return selectedIds; }
    const std::vector<SurfaceRoughnessRecord>& roughnessRecords() const { return roughness; }
    const std::vector<SurfaceRoughnessRecord>& roughnessPreviewRecords() const { return roughnessPreviews; }
    const std::vector<QString>& selectedRoughnessIds() const { return selectedRoughness; }
    bool selectionEnabled() const { return selectionOn; }
    double drawingScale() const { return paperScale; }
    double storedWorldUnitsPerPixel() const { return unitsPerPixel; }

private:
    void repaint();

    std::shared_ptr<IViewportProjection> projection;
    std::shared_ptr<AnnotationOverlay> overlay;
    std::vector<DimensionRecord> records;
    // `records` as the last paint took it; dropped whenever they change.
    std::shared_ptr<const std::vector<DimensionRecord>> sharedRecords;
    std::vector<DimensionRecord> previews;
    std::vector<QString> selectedIds;
    QString hoveredId;
    std::vector<SurfaceRoughnessRecord> roughness;
    std::vector<SurfaceRoughnessRecord> roughnessPreviews;
    std::vector<QString> selectedRoughness;
    int raDecimals = 1;
    bool selectionOn = true;
    bool visibleDimensions = true;
    double unitsPerPixel = 1.0;
    double paperScale = 0.0;
};

} // namespace velto
