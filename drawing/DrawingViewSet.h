#pragma once

#include "drawing/DrawingView.h"

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace velto {

struct DimensionRecord;
struct ModelIndex;
struct PartIndex;

// The named views of one model: the six principal views "front", "top",
// "right", "back", "bottom", "left" in that order, then auxiliary views
// "aux-<n>" in creation order. Views are only ever appended, so a view keeps
// its position; a returned pointer points into `views` and stays valid until
// the next view is added.
class DrawingViewSet {
public:
    std::vector<DrawingView> views;
    gp_Pnt centre;
    gp_Pnt boundsMin;
    gp_Pnt boundsMax;
    TopoDS_Shape modelShape; // whose edges make the outlines
    bool hasBounds = false;
    int auxCounter = 0; // highest auxiliary view number used

    DrawingViewSet() = default;
    // The six principal views about the box, with bounds and no outlines.
    DrawingViewSet(const gp_Pnt& boundsMin, const gp_Pnt& boundsMax);

    // Rebuilds every outline from the shape; a null shape is stored and leaves
    // the outlines as they are.
    void setModelShape(const TopoDS_Shape& shape);

    // Exact, case-sensitive id match.
    DrawingView* findView(const QString& id);
    const DrawingView* findView(const QString& id) const;

    // The first view, in set order, looking along the direction or against
    // it within the tolerance.
    const DrawingView* findViewByDirection(const gp_Dir& direction, double toleranceDeg) const;

    // Among the views whose plane contains the measured direction (within
    // 0.01 of perpendicular), the one looking most nearly along the preferred
    // direction; the earlier view wins a tie.
    const DrawingView* findViewShowingTrueLength(
        const gp_Dir& measuredDirection, const gp_Dir& preferredDirection) const;

    // The view within 1 degree of the direction, else a new auxiliary view
    // "aux-<n>" looking along it, carrying the label. Never null.
    const DrawingView* ensureViewForDirection(const gp_Dir& direction, const QString& label);

    // The view with this id when there is one, else a new auxiliary view with
    // exactly this id. An "aux-<n>" id raises the counter to n so that later
    // new views do not take its number. Never null.
    const DrawingView* addAuxiliaryView(const QString& id, const gp_Dir& direction, const QString& label);

    // Recreates the auxiliary views that visible, valid records name but the
    // set lacks, each looking at the record's measuring plane from the side of
    // the model where the dimension lies. Returns how many were added.
    int restoreAuxiliaryViews(const std::vector<DimensionRecord>& records, const ModelIndex& model);

    // The first candidate naming another view of the set that is perpendicular
    // to the view (|dot| ≤ 0.087, about 5 degrees); empty when none is.
    QString foldParentFor(const QString& viewId, const QStringList& candidateIds) const;

    // Turns an auxiliary view about its own direction so that the fold line it
    // shares with the parent runs at the same angle in both views, then
    // refreshes its bounds and outline. False for a missing or principal view,
    // one view named twice, or parallel directions.
    bool alignToParent(const QString& viewId, const QString& parentId);

private:
    DrawingView& appendAuxiliaryView(const QString& id, const gp_Dir& direction, const QString& label);
    void refreshView(DrawingView& view) const;
};

// The set of one part: its bounding box (the origin when it has none) and its
// shape's outlines.
DrawingViewSet buildDrawingViewSet(const PartIndex& part);

// The world axis along which the direction has its smallest absolute
// component (X on ties, then Y): the reference that auxiliary views and
// measuring planes make perpendicular to a direction.
gp_Dir leastAlignedWorldAxis(const gp_Dir& direction);

} // namespace velto
