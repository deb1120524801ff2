/*
 * Collects the line work and texts of a dimension in view-plane coordinates. Model points are
 * projected through the view as they are added, and the bounds grow along with them, so they are
 * current after each call.
 */
#include "drawing/DrawingDimensionGeometry.h"

#include "core/DimensionRecord.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"

namespace velto {

void DrawingDimensionGeometry::begin(
    const DimensionRecord& record, const DrawingView& view, DrawingDimensionKind buildKind)
{
    dimensionId = record.id;
    viewId = view.id;
    groupId = record.groupId;
    kind = buildKind;
    pinned = record.placement.placementPinned;
    // Appended, not replaced: a second call on the same geometry would keep the earlier source.
    sourceIds.append(record.id);
}

void DrawingDimensionGeometry::addSegment(
    const DrawingView& view, const gp_Pnt& a, const gp_Pnt& b, const QString& role, const QString& ownerId)
{
    DrawingDimensionSegment segment { view.toViewPlane(a), view.toViewPlane(b), role, ownerId };
    bounds.add(segment.start);
    bounds.add(segment.end);
    segments.push_back(std::move(segment));
}

void DrawingDimensionGeometry::addText(const DrawingView& view, const gp_Pnt& anchor, const gp_Vec& xDirection,
    const gp_Dir& normal, const QString& text, double height, const PlanarTextMetrics& metrics, const QString& ownerId,
    double alignX, double alignY)
{
    if (text.isEmpty())
        return;
    DrawingDimensionText entry;
    entry.box = planarTextExtent(anchor, xDirection, normal, text, height, metrics, view, alignX, alignY);
    entry.anchor = view.toViewPlane(anchor);
    entry.text = text;
    entry.ownerId = ownerId;
    // A text without a valid box is still listed but leaves the bounds alone. For a valid one, two
    // opposite corners are enough, as the box is axis-aligned.
    if (entry.box.valid) {
        bounds.add(entry.box.minX, entry.box.minY);
        bounds.add(entry.box.maxX, entry.box.maxY);
    }
    texts.push_back(std::move(entry));
}

} // namespace velto
