#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/DimensionLayoutResult.h"
#include "drawing/dimensions/DimensionProjection.h"

#include <QList>

namespace velto {

struct DimensionStyle;
class DrawingViewSet;
struct SheetLayout;

// Arranges the projected dimensions around their views, view by view in sheet
// mm: linear dimensions onto lanes beyond the view edge, then pushed outward
// off texts and lines they still run into, leader notes placed among the ink
// and the other dimensions, outside texts moved to the better end of their
// dimension lines, and texts still on other texts or lines moved to where
// they run into least (TextSeparation.h). Only dimensions with status
// Projected are touched and none is added or removed. Ends with the layout
// audit, whose counters and findings it returns. Views and side groups are
// handled in the order of their first dimension, so the same input always
// gives the same output.
DimensionSolverStats solveDimensionLayout(QList<ProjectedDimension>& dimensions, const SheetLayout& layout,
    const DimensionStyle& style, const QList<ProjectedView>& views);

// The least distance between two parallel dimension lines of one stack at
// text height h: a value stands kLinearTextLift off its line, its estimated
// box reaches half its height beyond that, a line within 0.2 of a box runs
// through it, and 0.3 more keeps the neighbouring line clear of it. Lanes
// squeezed for room never come closer.
double leastLaneSpacing(double textHeight);

// The placement of progressive groups and side slots, then the solver, as
// the stages of projectDrawingDimensions. The stages keep references to the
// arguments: call them only while those live.
DimensionLayoutStages drawingDimensionLayoutStages(const SheetLayout& layout, const DrawingViewSet& viewSet,
    const DimensionStyle& style, const QList<ProjectedView>& views);

} // namespace velto
