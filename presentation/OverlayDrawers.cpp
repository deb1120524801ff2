/*
 * Sorts dimension records into drawing kinds and paints a frame of them: the valid visible records
 * in one pass that keeps their texts apart, then the progressive groups, then the previews on top.
 * overlayKind alone maps a record's type to a kind, and both isOverlayDrawable and
 * drawOverlayDimension switch on its answer, so they agree on which drawer a record belongs to.
 * The record pointers handed around point into the caller's vectors, which must not change while a
 * frame is painted.
 */
#include "presentation/OverlayDrawers.h"

#include "presentation/OverlayTextSeparation.h"
#include "presentation/PresentationRules.h"

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <set>

namespace velto {

namespace {

bool isEdge(const GeometryReference& reference)
{
    // The null test must come first: ShapeType() throws on a null shape.
    return !reference.shape.IsNull() && reference.shape.ShapeType() == TopAbs_EDGE;
}

bool isProgressive(const DimensionRecord& record)
{
    return record.groupType == DimensionGroupType::Progressive;
}

// A record the overlay shows on its own: valid and visible.
bool isShown(const DimensionRecord& record)
{
    return record.state == DimensionState::Valid && record.visible;
}

bool isSelected(const std::vector<QString>& selectedIds, const QString& id)
{
    return std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end();
}

} // namespace

OverlayKind overlayKind(const DimensionRecord& record)
{
    // Tested before the switch, which would call the same record Linear by its Coordinate type. A
    // progressive record of another type keeps the kind of its type.
    if (record.type == DimensionKind::Coordinate && isProgressive(record))
        return OverlayKind::Progressive;
    switch (record.type) {
    case DimensionKind::EdgeLength:
    case DimensionKind::PointDistance:
    case DimensionKind::MinimumDistance:
    case DimensionKind::Coordinate:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return OverlayKind::Linear;
    case DimensionKind::Leader:
        return OverlayKind::Leader;
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
    case DimensionKind::DiameterLeader:
        return OverlayKind::Radial;
    case DimensionKind::Angle:
        return OverlayKind::Angle;
    case DimensionKind::FaceAngle:
    case DimensionKind::EdgeFaceAngle:
    case DimensionKind::ThreePointAngle:
    case DimensionKind::ArcLength:
    case DimensionKind::WireLength:
    case DimensionKind::FaceArea:
    case DimensionKind::PartVolume:
    case DimensionKind::BoundingBox:
        return OverlayKind::Text;
    }
    return OverlayKind::None;
}

// Checks that a record holds what the drawer of its kind needs, without building a layout.
// Visibility is not asked, so a hidden record can still be drawable; a state other than Valid
// rules a record out at once.
bool isOverlayDrawable(const DimensionRecord& record)
{
    if (record.state != DimensionState::Valid)
        return false;
    const DimensionPlacement& placement = record.placement;
    switch (overlayKind(record)) {
    case OverlayKind::Linear:
        // A progressive record that is still Linear here has a type other than Coordinate, so
        // neither the single drawer nor the group path is offered for it.
        return !isProgressive(record) && placement.hasPlane;
    case OverlayKind::Progressive:
        return placement.hasPlane;
    case OverlayKind::Radial:
        return record.references.size() == 1 && isEdge(record.references.front());
    case OverlayKind::Angle:
        // The size is tested before references[0] and references[1] are read. Two edges alone are
        // not enough, the plane must be placed too.
        return record.references.size() == 2 && isEdge(record.references[0]) && isEdge(record.references[1])
            && placement.hasPlane;
    case OverlayKind::Leader:
        return !record.measurementPoints.empty() && placement.hasTextPosition;
    case OverlayKind::Text:
        return true;
    case OverlayKind::None:
        break;
    }
    return false;
}

bool drawOverlayDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, const gp_Vec& textShift, overlay::TextBoxList* textBoxes, const std::vector<LineBreak>* lineBreaks)
{
    switch (overlayKind(record)) {
    case OverlayKind::Linear:
        // The linear drawer takes the text shift before the text boxes, the leader and radial
        // drawers after them. The angle and text drawers take no shift at all.
        return drawOverlayLinearDimension(
            painter, record, projection, worldUnitsPerPixel, drawingScale, selected, textShift, textBoxes, lineBreaks);
    case OverlayKind::Leader:
        return drawOverlayLeader(
            painter, record, projection, worldUnitsPerPixel, drawingScale, selected, textBoxes, textShift, lineBreaks);
    case OverlayKind::Radial:
        return drawOverlayRadialDimension(
            painter, record, projection, worldUnitsPerPixel, drawingScale, selected, textBoxes, textShift, lineBreaks);
    case OverlayKind::Angle:
        return drawOverlayAngleDimension(
            painter, record, projection, worldUnitsPerPixel, drawingScale, selected, textBoxes, lineBreaks);
    case OverlayKind::Text:
        return drawOverlayTextDimension(painter, record, projection, worldUnitsPerPixel, selected, textBoxes);
    // A single member cannot be drawn alone, as its baseline and origin belong to the group; false
    // tells the caller that nothing was painted.
    case OverlayKind::Progressive:
    case OverlayKind::None:
        break;
    }
    return false;
}

std::function<QPointF(const gp_Pnt&)> makeProjection(const std::shared_ptr<IViewportProjection>& projection)
{
    // The shared pointer is captured by value, so the returned function keeps the projection alive
    // for as long as it is held itself.
    return [projection](const gp_Pnt& point) { return projection ? projection->projectToPixelF(point) : QPointF(); };
}

std::vector<const DimensionRecord*> progressiveGroupMembers(
    const std::vector<DimensionRecord>& records, const QString& groupId)
{
    // Hidden and invalid members are kept in the result; callers test for these themselves. The
    // pointers hold only while `records` is neither resized nor destroyed.
    std::vector<const DimensionRecord*> members;
    for (const DimensionRecord& record : records) {
        if (isProgressive(record) && record.groupId == groupId)
            members.push_back(&record);
    }
    // Stable, so members with equal group order keep their order in `records` and do not swap
    // places between frames: orders 2, 1, 1 come out as the second, third and first record.
    std::stable_sort(members.begin(), members.end(),
        [](const DimensionRecord* a, const DimensionRecord* b) { return a->groupOrder < b->groupOrder; });
    return members;
}

void drawOverlayDimensions(QPainter& painter, const std::shared_ptr<IViewportProjection>& projection,
    const std::vector<DimensionRecord>& records, const std::vector<DimensionRecord>& previews,
    double worldUnitsPerPixel, double drawingScale, bool dimensionsVisible, const std::vector<QString>& selectedIds)
{
    if (!dimensionsVisible)
        return;
    std::vector<const DimensionRecord*> shown;
    for (const DimensionRecord& record : records) {
        if (isShown(record))
            shown.push_back(&record);
    }
    paintSeparatedOverlayRecords(painter, shown, projection, worldUnitsPerPixel, drawingScale, selectedIds);

    // A group whose members are all hidden or not valid would still show its
    // baseline, origin circle and ticks: only groups with a member to show open.
    std::set<QString> opened;
    for (const DimensionRecord& record : records) {
        // insert() reports false for an id already in the set, so the first member met handles its
        // group and the later ones are passed over. With members of groups A, B, A the third
        // record is skipped.
        if (overlayKind(record) != OverlayKind::Progressive || !opened.insert(record.groupId).second)
            continue;
        const std::vector<const DimensionRecord*> members = progressiveGroupMembers(records, record.groupId);
        if (std::none_of(members.begin(), members.end(), [](const DimensionRecord* m) { return isShown(*m); }))
            continue;
        drawOverlayProgressiveGroup(painter, records, record.groupId, projection, worldUnitsPerPixel, drawingScale,
            isSelected(selectedIds, record.id));
    }

    // Previews are drawn last, unselected, with no text shift and no line breaks, and without the
    // valid and visible test the records went through.
    for (const DimensionRecord& preview : previews)
        drawOverlayDimension(painter, preview, projection, worldUnitsPerPixel, drawingScale, false);
}

double overlayDrawerScale(double textHeightMm, double textHeightPixels, double worldUnitsPerPixel, double drawingScale)
{
    // Asked as "greater than zero" so that a NaN falls back to 1 as well as zero and negative
    // scales; the drawers multiply pixel sizes by this value.
    const double scale = annotationLayoutScale(textHeightMm, textHeightPixels, worldUnitsPerPixel, drawingScale);
    return scale > 0.0 ? scale : 1.0;
}

} // namespace velto
