#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/DimensionLayoutResult.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct DrawingView;
struct DrawingViewPlacement;
class DrawingViewSet;
struct ModelIndex;
struct SheetLayout;

// One projected dimension handed to the layout stages; the references live
// as long as the call that made them.
struct DimensionProjectionEntry {
    int dimensionIndex = 0; // position in DimensionLayoutResult::dimensions
    const DimensionRecord* record = nullptr;
    const DrawingView* view = nullptr;
    const DrawingViewPlacement* placement = nullptr;
};

// The records projected onto the placed views, before any layout.
struct DimensionProjection {
    DimensionLayoutResult result;
    std::vector<DimensionProjectionEntry> entries; // one per projected dimension, in projection order
};

// The layout stages that run between the projection and the checks: the
// placement of progressive groups and the layout solver. Both change the
// projected dimensions of the result in place; an unset stage does nothing
// (an unset solver leaves nothing unsolved).
struct DimensionLayoutStages {
    std::function<void(DimensionLayoutResult&, const std::vector<DimensionProjectionEntry>&)> placeProgressive;
    std::function<DimensionSolverStats(DimensionLayoutResult&)> solve;
};

// Every record becomes one entry of `dimensions`, in record order: projected
// onto the sheet of its view, or omitted with a status and a reason code
// ("hiddenDimension", "danglingReference", "unassignedView", "viewNotFound",
// "missingGeometry", "duplicateDimension", and "calloutFeatureNotShown" for a
// feature's callout whose leader would end on no line the view draws for the
// feature) that is also added to the warnings once.
DimensionProjection projectDimensionRecords(const std::vector<DimensionRecord>& records, const SheetLayout& layout,
    const DrawingViewSet& viewSet, const ModelIndex& model);

// After the layout stages: copies the solver's counters and collisions, adds
// a warning code per counter left above zero, the cross-view collisions and,
// should any record be unaccounted for, "dimensionAccountingMismatch".
void finishDimensionLayout(DimensionLayoutResult& result, const DimensionSolverStats& solver, const SheetLayout& layout,
    const DimensionStyle& style, int recordCount);

// The whole dimension side of a drawing: projection, the layout stages, then
// the checks. `projectedViews` are for the stages.
DimensionLayoutResult projectDrawingDimensions(const std::vector<DimensionRecord>& records, const SheetLayout& layout,
    const DrawingViewSet& viewSet, const ModelIndex& model, const DimensionStyle& style,
    const QList<ProjectedView>& projectedViews, const DimensionLayoutStages& stages = {});

// Texts of projected dimensions reaching more than 0.3 mm into a text of
// another view ("<a>|<b>") or into another view's rectangle
// ("<a>|view:<id>"). Dimensions of one view are not compared here.
QStringList findCrossViewCollisions(const DimensionLayoutResult& result, const SheetLayout& layout, double textHeight);

} // namespace velto
