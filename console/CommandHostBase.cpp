/*
 * Answers the console's model, drawing and dimension requests from the services a derived host
 * hands over through its hooks. The plain dimension edits go through edit(), which runs one
 * service call and then refreshes and notifies; reattachment runs the same sequence itself,
 * because there a refresh error becomes part of the answer. The drawing-view set is shared state
 * that lookups may extend, and it follows the model only when rebuildDrawingViewSet() is called.
 * Exports receive the model and the service, not that view set.
 */
#include "console/CommandHostBase.h"

#include "console/ConsoleDrawing.h"
#include "console/ReferenceReattach.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "core/roughness/SurfaceRoughnessStore.h"

#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>

namespace velto {

DrawingViewSet& CommandHostBase::drawingViews()
{
    return drawingViewSet;
}

QString CommandHostBase::viewNameForDirection(const gp_Dir& direction, const QString& label)
{
    return drawingViewSet.ensureViewForDirection(direction, label)->id;
}

QStringList CommandHostBase::roughnessFaceIds() const
{
    QStringList ids;
    const SurfaceRoughnessStore* store = hostRoughnessStore();
    if (!store)
        return ids;
    for (const SurfaceRoughnessRecord& record : store->records()) {
        const QString& id = record.faceReference.id;
        // Records on faces A, B, A and one with an empty id give A, B. The linear search keeps the
        // record order, which a hash set would lose.
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

bool CommandHostBase::exportDrawing(const QString& path, bool dxf, QString& error)
{
    return exportConsoleDrawing(
        hostModel(), hostDimensionService(), path, dxf, error, hostDrawingProjection(), sharedDrawings);
}

void CommandHostBase::rebuildDrawingViewSet()
{
    // Reset before any early return, so that a missing model, or one without bounded bodies,
    // leaves an empty set and not the views of the model before.
    drawingViewSet = DrawingViewSet();
    const ModelIndex* model = hostModel();
    if (!model)
        return;
    // The model's bodies only: a wireframe or stray shell in the file is not
    // drawn and does not widen the views.
    Bnd_Box box;
    // The box needs a pass of its own, since the set is constructed from its final corners. Two
    // bodies spanning 0 to 10 and 30 to 40 along X give 0 to 40.
    for (const PartIndex& part : model->parts) {
        if (isModelBody(*model, part) && part.hasBodyBounds()) {
            box.Add(part.bodyBoundsMin());
            box.Add(part.bodyBoundsMax());
        }
    }
    // The corners of a void Bnd_Box cannot be read: Open CASCADE throws.
    if (box.IsVoid())
        return;
    drawingViewSet = DrawingViewSet(box.CornerMin(), box.CornerMax());
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    // Bounds and shape are tested separately: bodies with bounds but null shapes still give the
    // set its extents, and then no empty compound is handed over.
    bool any = false;
    for (const PartIndex& part : model->parts) {
        if (isModelBody(*model, part) && !part.bodyShape().IsNull()) {
            builder.Add(compound, part.bodyShape());
            any = true;
        }
    }
    if (any)
        drawingViewSet.setModelShape(compound);
}

bool CommandHostBase::edit(const std::function<bool(DimensionService&)>& operation)
{
    DimensionService* service = hostDimensionService();
    // The service is tested first, so the operation can take it by reference without a check of
    // its own.
    if (!service || !operation(*service))
        return false;
    // The edit is already stored here, so the outcome of the refresh does not change the answer.
    // Refreshing comes before notifying, so the listener runs after the presentations were brought
    // up to date.
    refreshDimensionPresentations(nullptr);
    notifyDimensionsChanged();
    return true;
}

bool CommandHostBase::undoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.undo(); });
}

bool CommandHostBase::redoDimensionEdit()
{
    return edit([](DimensionService& s) { return s.redo(); });
}

bool CommandHostBase::deleteDimensions(const QStringList& ids)
{
    return edit([&](DimensionService& s) { return s.removeDimensions(ids); });
}

bool CommandHostBase::setGlobalDimensionStyle(const DimensionStyle& style)
{
    return edit([&](DimensionService& s) { return s.setCurrentStyle(style, true); });
}

bool CommandHostBase::setDimensionVisible(const QString& id, bool visible)
{
    return edit([&](DimensionService& s) { return s.setDimensionVisible(id, visible); });
}

bool CommandHostBase::setDimensionPrecision(const QString& id, int precision)
{
    return edit([&](DimensionService& s) { return s.setDimensionPrecision(id, precision); });
}

bool CommandHostBase::setDimensionStylePreset(const QString& id, const QString& preset)
{
    return edit([&](DimensionService& s) { return s.applyPresetToDimension(id, preset); });
}

bool CommandHostBase::setDimensionStyleOverride(const QString& id, const DimensionStyle& style)
{
    return edit([&](DimensionService& s) {
        const DimensionRecord* stored = s.findDimension(id);
        if (!stored)
            return false;
        // The change is made on a copy and reaches the service only through updateDimension(), so
        // a refused update leaves the stored record as it was.
        DimensionRecord copy = *stored;
        copy.style = style;
        copy.style.name = QStringLiteral("Custom");
        copy.styleName = QStringLiteral("Custom");
        // The record holds its own precision and style name beside the style, so both are set
        // along with it to keep the two in agreement.
        copy.precision = style.precision;
        copy.styleOverride = true;
        return s.updateDimension(copy);
    });
}

bool CommandHostBase::convertDimension(const QString& id, int targetKind)
{
    // Checked before the cast and before the service is asked: a target kind of 1 returns false
    // without any service call.
    if (targetKind != static_cast<int>(DimensionKind::Radius)
        && targetKind != static_cast<int>(DimensionKind::Diameter))
        return false;
    return edit(
        [&](DimensionService& s) { return s.convertRadiusDiameter(id, static_cast<DimensionKind>(targetKind)); });
}

bool CommandHostBase::resetDimensionPlacement(const QString& id)
{
    return edit([&](DimensionService& s) { return s.resetTextPlacement(id); });
}

bool CommandHostBase::flipDimensionArrows(const QString& id)
{
    return edit([&](DimensionService& s) { return s.toggleArrowMode(id); });
}

bool CommandHostBase::reattachReference(
    const QString& dimensionId, int referenceIndex, const QString& targetId, QString& error)
{
    DimensionService* service = hostDimensionService();
    const ModelIndex* model = hostModel();
    if (!service || !model) {
        error = QStringLiteral("Unknown dimension or reference index");
        return false;
    }
    const std::optional<DimensionRecord> record
        = reattachDimensionReference(*service, *model, dimensionId, referenceIndex, targetId, viewDirection(), error);
    if (!record || !service->updateDimension(*record))
        return false;
    // Emptied so that from here on only the refresh can fill it, as the return value is read from
    // it. A false answer after this point means that the record was updated but the presentations
    // were not refreshed.
    error.clear();
    refreshDimensionPresentations(&error);
    notifyDimensionsChanged();
    return error.isEmpty();
}

} // namespace velto
