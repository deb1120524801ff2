#pragma once

#include "core/DimensionRecord.h"
#include "core/roughness/SurfaceRoughness.h"

#include <QString>

#include <vector>

namespace velto {

// The record store and paint switch of an annotation overlay. The viewer hands
// it dimension and roughness records, previews, selections, visibility and
// scales; the renderer repaints its overlay after each change. Identifiers are
// compared exactly.
class IAnnotationRenderer {
public:
    virtual ~IAnnotationRenderer() = default;

    // Replaces the record with the same id (first in list order) or appends it.
    virtual bool addDimension(const DimensionRecord& record) = 0;
    virtual bool updateDimension(const DimensionRecord& record) = 0;
    virtual bool setPreview(const DimensionRecord& record) = 0;
    virtual bool setPreviews(const std::vector<DimensionRecord>& records) = 0;
    virtual void clearPreview() = 0;
    virtual bool hasPreview() const = 0;
    // False, without a repaint, when no record has the id.
    virtual bool removeDimension(const QString& id) = 0;
    virtual void clearDimensions() = 0;
    virtual bool setDimensionVisible(const QString& id, bool visible) = 0;
    // The global switch for dimensions and their previews; roughness is not affected.
    virtual void setDimensionsVisible(bool visible) = 0;
    virtual void setSelectedDimensions(const std::vector<QString>& ids, bool clearFirst) = 0;
    virtual void selectProgressiveGroup(const QString& groupId, bool clearFirst) = 0;
    virtual bool isEmpty() const = 0;
    virtual int dimensionCount() const = 0;
    virtual bool dimensionsVisible() const = 0;
    // Asks the projection; 1.0 without one.
    virtual double worldUnitsPerPixel() const = 0;
    virtual void setWorldUnitsPerPixel(double unitsPerPixel) = 0;
    virtual void setDrawingScale(double scale) = 0;

    virtual bool addRoughness(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) = 0;
    virtual bool updateRoughness(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) = 0;
    virtual bool setRoughnessPreview(const SurfaceRoughnessRecord& record, int raDecimals, QString& error) = 0;
    virtual void clearRoughnessPreview() = 0;
    virtual bool removeRoughness(const QString& id) = 0;
    virtual void clearRoughness() = 0;
    virtual void setSelectionEnabled(bool enabled) = 0;
    virtual void setSelectedRoughness(const std::vector<QString>& ids, bool clearFirst) = 0;
    // Stores the view scale and repaints only for a positive value.
    virtual void updateWorldUnitsPerPixel(double unitsPerPixel) = 0;
};

} // namespace velto
