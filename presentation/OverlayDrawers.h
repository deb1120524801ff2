#pragma once

#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/roughness/SurfaceRoughness.h"
#include "presentation/OverlayPainting.h"
#include "presentation/ViewportProjection.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace velto {

// The drawer of a record in the overlay, by its type; a progressive
// coordinate record is a group member first.
enum class OverlayKind { Linear = 0, Leader = 1, Radial = 2, Angle = 3, Text = 4, Progressive = 5, None = 6 };

OverlayKind overlayKind(const DimensionRecord& record);
// Whether the overlay can draw the record (the viewer routes the others to
// the 3D presenter).
bool isOverlayDrawable(const DimensionRecord& record);

// Projection of model points to overlay pixels through `projection`, (0, 0)
// without one.
std::function<QPointF(const gp_Pnt&)> makeProjection(const std::shared_ptr<IViewportProjection>& projection);

// The records of a progressive group by group order.
std::vector<const DimensionRecord*> progressiveGroupMembers(
    const std::vector<DimensionRecord>& records, const QString& groupId);

// Paints the valid visible records (kinds 0-4 one by one, progressive groups
// as a whole) and the previews; nothing at all when `dimensionsVisible` is off.
void drawOverlayDimensions(QPainter& painter, const std::shared_ptr<IViewportProjection>& projection,
    const std::vector<DimensionRecord>& records, const std::vector<DimensionRecord>& previews,
    double worldUnitsPerPixel, double drawingScale, bool dimensionsVisible, const std::vector<QString>& selectedIds);

// One record by its kind (progressive members excepted, a group is drawn
// whole); true when something was drawn.
// `textShift` moves the value text of a linear record along its dimension
// line, or of a leader, radius or diameter along its landing (model units), as
// the frame's text separation decided, and `lineBreaks` are the stretches of
// its lines it leaves out; the boxes of the texts painted go to `textBoxes`
// when given.
bool drawOverlayDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, const gp_Vec& textShift = gp_Vec(), overlay::TextBoxList* textBoxes = nullptr,
    const std::vector<LineBreak>* lineBreaks = nullptr);

// Per-kind drawers: true when something was drawn.
bool drawOverlayLinearDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, const gp_Vec& textShift = gp_Vec(), overlay::TextBoxList* textBoxes = nullptr,
    const std::vector<LineBreak>* lineBreaks = nullptr);

// The layout the overlay draws a linear record with and the model length of
// one of its text pixels; false when the record cannot be laid out.
bool overlayLinearLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    LinearDimensionLayout& layout, double& scale);
// The painter style of an unselected record laid out at `scale`.
overlay::PainterStyle overlayRecordStyle(const DimensionRecord& record, double scale);
// The leader a leader, radius or diameter record is drawn as, its text and
// the model length of one of its text pixels; false when it cannot be laid
// out.
bool overlayLeaderLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    LeaderNoteLayout& layout, DimensionTextParts& parts, double& scale);
// The layout the overlay draws an angle record with and the model length of
// one of its text pixels; false when it cannot be laid out.
bool overlayAngleLayout(const DimensionRecord& record, double worldUnitsPerPixel, double drawingScale,
    AngleDimensionLayout& layout, double& scale);
// Moves a leader's text by `shift`: along its landing, the landing running on
// under it; across it, the whole landing with it, the leader turned to
// reach it from its tip.
void moveLeaderText(LeaderNoteLayout& layout, const gp_Vec& shift);
// Moves the texts of `layout` by `shift`: its part across the dimension line
// takes the line (with its arrowheads, and the extension lines' ends) out to
// another lane, its part along the line moves the texts along it; a text
// `textWidth` model units wide that then reaches past an end gets the line
// continued out to its far side.
void moveLinearText(LinearDimensionLayout& layout, const gp_Vec& shift, double textWidth);
bool drawOverlayLeader(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes = nullptr, const gp_Vec& textShift = gp_Vec(),
    const std::vector<LineBreak>* lineBreaks = nullptr);
bool drawOverlayRadialDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes = nullptr, const gp_Vec& textShift = gp_Vec(),
    const std::vector<LineBreak>* lineBreaks = nullptr);
bool drawOverlayAngleDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected, overlay::TextBoxList* textBoxes = nullptr, const std::vector<LineBreak>* lineBreaks = nullptr);
bool drawOverlayTextDimension(QPainter& painter, const DimensionRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, bool selected,
    overlay::TextBoxList* textBoxes = nullptr);
void drawOverlayProgressiveGroup(QPainter& painter, const std::vector<DimensionRecord>& records, const QString& groupId,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    bool selected);

void drawOverlayRoughness(QPainter& painter, const SurfaceRoughnessRecord& record,
    const std::shared_ptr<IViewportProjection>& projection, double worldUnitsPerPixel, double drawingScale,
    int raDecimals, const std::vector<QString>& selectedIds, bool forceSelected);

// The model length of one pixel a drawer lays its annotation out with: that
// of the presenter (annotationLayoutScale), 1 when that is not positive.
double overlayDrawerScale(double textHeightMm, double textHeightPixels, double worldUnitsPerPixel, double drawingScale);

} // namespace velto
