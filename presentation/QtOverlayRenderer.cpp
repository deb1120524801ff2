/*
 * Holds the state of the 2D annotation overlay and turns each change into a new paint. Methods
 * edit the record lists, selections, hover and scales, then call repaint, which copies that state
 * into a snapshot and gives the overlay a callable that owns it. Stored dimensions are the
 * exception to copying: one immutable copy is shared between snapshots until the records change.
 * Code that edits `records` must therefore reset sharedRecords before it calls repaint, or the old
 * values are painted again.
 */
#include "presentation/QtOverlayRenderer.h"

#include "presentation/AnnotationOverlay.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/PresentationMessages.h"

#include <QPainter>

#include <algorithm>

namespace velto {

namespace {

// What one paint of the overlay needs; the overlay owns it, so later changes
// of the renderer cannot reach a paint in progress.
struct PaintSnapshot {
    // Shared and const, so several snapshots can point to the same copy. repaint sets it before
    // the snapshot is used, and paint dereferences it without a check.
    std::shared_ptr<const std::vector<DimensionRecord>> dimensions;
    std::vector<DimensionRecord> previews;
    std::vector<QString> selectedDimensions;
    std::vector<SurfaceRoughnessRecord> roughness;
    std::vector<SurfaceRoughnessRecord> roughnessPreviews;
    std::vector<QString> selectedRoughness;
    int raDecimals = 1;
    std::shared_ptr<IViewportProjection> projection;
    double worldUnitsPerPixel = 1.0;
    double drawingScale = 0.0;
    bool dimensionsVisible = true;

    // Later calls draw over earlier ones: dimensions first, then stored roughness, then roughness
    // previews on top. A preview must be valid but is drawn whatever its `visible` flag says.
    void paint(QPainter& painter) const
    {
        drawOverlayDimensions(painter, projection, *dimensions, previews, worldUnitsPerPixel, drawingScale,
            dimensionsVisible, selectedDimensions);
        for (const SurfaceRoughnessRecord& record : roughness) {
            if (record.state == DimensionState::Valid && record.visible)
                drawOverlayRoughness(painter, record, projection, worldUnitsPerPixel, drawingScale, raDecimals,
                    selectedRoughness, false);
        }
        for (const SurfaceRoughnessRecord& record : roughnessPreviews) {
            if (record.state == DimensionState::Valid)
                drawOverlayRoughness(
                    painter, record, projection, worldUnitsPerPixel, drawingScale, raDecimals, selectedRoughness, true);
        }
    }
};

// Gives the first match, or end() when the id is unknown; callers must compare before
// dereferencing.
template <typename Record> typename std::vector<Record>::iterator findById(std::vector<Record>& list, const QString& id)
{
    return std::find_if(list.begin(), list.end(), [&id](const Record& record) { return record.id == id; });
}

// Keeps each id once and in the order of selection, at the cost of a linear search.
void addSelected(std::vector<QString>& selection, const QString& id)
{
    if (std::find(selection.begin(), selection.end(), id) == selection.end())
        selection.push_back(id);
}

} // namespace

QtOverlayRenderer::QtOverlayRenderer(
    std::shared_ptr<IViewportProjection> projection, std::shared_ptr<AnnotationOverlay> overlay)
    : projection(std::move(projection))
    , overlay(std::move(overlay))
{
}

QtOverlayRenderer::~QtOverlayRenderer() = default;

// A record with a known id is replaced in its place, so the drawing order stays; a new one goes to
// the end. The result is true in both cases.
bool QtOverlayRenderer::addDimension(const DimensionRecord& record)
{
    auto it = findById(records, record.id);
    if (it != records.end())
        *it = record;
    else
        records.push_back(record);
    sharedRecords.reset();
    repaint();
    return true;
}

bool QtOverlayRenderer::updateDimension(const DimensionRecord& record)
{
    return addDimension(record);
}

// Replaces all previews with this one, including several set earlier by setPreviews.
bool QtOverlayRenderer::setPreview(const DimensionRecord& record)
{
    previews.assign(1, record);
    repaint();
    return true;
}

bool QtOverlayRenderer::setPreviews(const std::vector<DimensionRecord>& list)
{
    previews = list;
    repaint();
    return true;
}

void QtOverlayRenderer::clearPreview()
{
    previews.clear();
    repaint();
}

bool QtOverlayRenderer::hasPreview() const
{
    return !previews.empty();
}

// An unknown id returns false without a repaint. A hover on the removed record is cleared with it.
bool QtOverlayRenderer::removeDimension(const QString& id)
{
    auto it = findById(records, id);
    if (it == records.end())
        return false;
    records.erase(it);
    sharedRecords.reset();
    if (hoveredId == id)
        hoveredId.clear();
    repaint();
    return true;
}

void QtOverlayRenderer::clearDimensions()
{
    records.clear();
    sharedRecords.reset();
    previews.clear();
    selectedIds.clear();
    hoveredId.clear();
    repaint();
}

// The result tells whether the id was found, not whether anything changed: hiding a hidden record
// returns true and repaints nothing.
bool QtOverlayRenderer::setDimensionVisible(const QString& id, bool visible)
{
    bool matched = false;
    bool changed = false;
    for (DimensionRecord& record : records) {
        if (record.id == id) {
            changed = changed || record.visible != visible;
            record.visible = visible;
            matched = true;
        }
    }
    if (changed) {
        sharedRecords.reset();
        repaint();
    }
    return matched;
}

void QtOverlayRenderer::setDimensionsVisibility(const QHash<QString, bool>& visibility)
{
    bool changed = false;
    for (DimensionRecord& record : records) {
        // Records whose id is not a key keep the visibility they have.
        const auto wanted = visibility.constFind(record.id);
        if (wanted == visibility.constEnd() || record.visible == *wanted)
            continue;
        record.visible = *wanted;
        changed = true;
    }
    if (changed) {
        sharedRecords.reset();
        repaint();
    }
}

// This switch is separate from each record's own `visible` flag, which it leaves as it is, so
// switching back on restores the earlier picture.
void QtOverlayRenderer::setDimensionsVisible(bool visible)
{
    visibleDimensions = visible;
    repaint();
}

void QtOverlayRenderer::setSelectedDimensions(const std::vector<QString>& ids, bool clearFirst)
{
    if (clearFirst)
        selectedIds.clear();
    for (const QString& id : ids)
        addSelected(selectedIds, id);
    repaint();
}

void QtOverlayRenderer::setHoveredDimension(const QString& id)
{
    if (hoveredId == id)
        return;
    hoveredId = id;
    repaint();
}

// The group is resolved to ids now, from the stored records; a member added later is not selected
// by this call.
void QtOverlayRenderer::selectProgressiveGroup(const QString& groupId, bool clearFirst)
{
    if (clearFirst)
        selectedIds.clear();
    for (const DimensionRecord& record : records) {
        if (record.groupType == DimensionGroupType::Progressive && record.groupId == groupId)
            addSelected(selectedIds, record.id);
    }
    repaint();
}

bool QtOverlayRenderer::isEmpty() const
{
    return records.empty() && previews.empty();
}

int QtOverlayRenderer::dimensionCount() const
{
    return static_cast<int>(records.size());
}

bool QtOverlayRenderer::dimensionsVisible() const
{
    return visibleDimensions;
}

// Asks the projection for its current scale. The value given to the setters is a separate one,
// read through storedWorldUnitsPerPixel.
double QtOverlayRenderer::worldUnitsPerPixel() const
{
    return projection ? projection->worldUnitsPerPixel() : 1.0;
}

// Zero or a negative value is stored too and makes repaint fall back to the projection's scale;
// updateWorldUnitsPerPixel ignores such values instead.
void QtOverlayRenderer::setWorldUnitsPerPixel(double value)
{
    unitsPerPixel = value;
    repaint();
}

void QtOverlayRenderer::setDrawingScale(double scale)
{
    paperScale = scale;
    repaint();
}

// The record is checked before anything is stored, so a refusal leaves list and picture unchanged.
// The decimals count for the whole overlay: adding one record with 2 redraws all the others with 2
// as well.
bool QtOverlayRenderer::addRoughness(const SurfaceRoughnessRecord& record, int decimals, QString& error)
{
    if (record.id.isEmpty()) {
        error = presentationMessage("Surface roughness annotation has no id");
        return false;
    }
    if (!validateSurfaceRoughness(record, error, false))
        return false;
    auto it = findById(roughness, record.id);
    if (it != roughness.end())
        *it = record;
    else
        roughness.push_back(record);
    raDecimals = decimals;
    repaint();
    return true;
}

bool QtOverlayRenderer::updateRoughness(const SurfaceRoughnessRecord& record, int decimals, QString& error)
{
    auto it = findById(roughness, record.id);
    // Unlike addRoughness, this does not insert: an id that is not stored is an error.
    if (record.id.isEmpty() || it == roughness.end()) {
        error = presentationMessage("Surface roughness annotation not found");
        return false;
    }
    if (!validateSurfaceRoughness(record, error, false))
        return false;
    *it = record;
    raDecimals = decimals;
    repaint();
    return true;
}

bool QtOverlayRenderer::setRoughnessPreview(const SurfaceRoughnessRecord& record, int decimals, QString& error)
{
    if (!validateSurfaceRoughness(record, error, false))
        return false;
    roughnessPreviews.assign(1, record);
    raDecimals = decimals;
    repaint();
    return true;
}

void QtOverlayRenderer::clearRoughnessPreview()
{
    if (roughnessPreviews.empty())
        return;
    roughnessPreviews.clear();
    repaint();
}

bool QtOverlayRenderer::removeRoughness(const QString& id)
{
    auto it = findById(roughness, id);
    if (it == roughness.end())
        return false;
    roughness.erase(it);
    // The id leaves the selection too, so a record added later under the same id does not start
    // out selected.
    selectedRoughness.erase(
        std::remove(selectedRoughness.begin(), selectedRoughness.end(), id), selectedRoughness.end());
    repaint();
    return true;
}

void QtOverlayRenderer::clearRoughness()
{
    if (roughness.empty() && roughnessPreviews.empty() && selectedRoughness.empty())
        return;
    roughness.clear();
    roughnessPreviews.clear();
    selectedRoughness.clear();
    repaint();
}

// No repaint is needed, because the flag is only stored for selectionEnabled and has no part in
// the snapshot.
void QtOverlayRenderer::setSelectionEnabled(bool enabled)
{
    selectionOn = enabled;
}

void QtOverlayRenderer::setSelectedRoughness(const std::vector<QString>& ids, bool clearFirst)
{
    if (clearFirst)
        selectedRoughness.clear();
    for (const QString& id : ids)
        addSelected(selectedRoughness, id);
    repaint();
}

void QtOverlayRenderer::updateWorldUnitsPerPixel(double value)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(value > 0.0))
        return;
    unitsPerPixel = value;
    repaint();
}

void QtOverlayRenderer::setDimensions(std::vector<DimensionRecord> list)
{
    records = std::move(list);
    sharedRecords.reset();
    // The hover is dropped when its record is not in the new list. Previews and selected ids are
    // left as they are.
    if (!hoveredId.isEmpty() && findById(records, hoveredId) == records.end())
        hoveredId.clear();
    repaint();
}

// The pointer leads into the stored vector and is good only until the roughness list next changes;
// null means not found.
const SurfaceRoughnessRecord* QtOverlayRenderer::findRoughness(const QString& id) const
{
    auto it = std::find_if(
        roughness.begin(), roughness.end(), [&id](const SurfaceRoughnessRecord& record) { return record.id == id; });
    return it == roughness.end() ? nullptr : &*it;
}

// Without an overlay the state is still kept, but no snapshot is made.
void QtOverlayRenderer::repaint()
{
    if (!overlay)
        return;
    auto snapshot = std::make_shared<PaintSnapshot>();
    // Unchanged records (a new scale, a selection) are shared with the
    // paints before, not copied a thousand at a time.
    if (!sharedRecords)
        sharedRecords = std::make_shared<const std::vector<DimensionRecord>>(records);
    snapshot->dimensions = sharedRecords;
    snapshot->previews = previews;
    snapshot->selectedDimensions = selectedIds;
    // A hovered value is drawn as a selected one is.
    if (!hoveredId.isEmpty())
        addSelected(snapshot->selectedDimensions, hoveredId);
    snapshot->roughness = roughness;
    snapshot->roughnessPreviews = roughnessPreviews;
    snapshot->selectedRoughness = selectedRoughness;
    snapshot->raDecimals = raDecimals;
    snapshot->projection = projection;
    // A stored 0.05 is used directly; a stored 0 asks the projection, and without a projection the
    // scale is 1.
    snapshot->worldUnitsPerPixel
        = unitsPerPixel > 0.0 ? unitsPerPixel : (projection ? projection->worldUnitsPerPixel() : 1.0);
    snapshot->drawingScale = paperScale;
    snapshot->dimensionsVisible = visibleDimensions;
    // The callable shares ownership of the snapshot, which therefore lives as long as the overlay
    // may still paint with it.
    overlay->setPainter([snapshot](QPainter& painter) { snapshot->paint(painter); });
    overlay->syncAndUpdate();
}

} // namespace velto
