#pragma once

#include "drawing/dimensions/ProjectedDimension.h"
#include "drawing/layout/DimensionLayoutAudit.h"
#include "drawing/layout/ViewInk.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>

#include <map>

namespace velto {

struct DimensionSolverStats;
struct DimensionStyle;
struct SheetLayout;

// What the passes of one layout solve share; built once per call.
struct DimensionSolverContext {
    QList<ProjectedDimension>* dimensions = nullptr; // changed in place
    const SheetLayout* layout = nullptr;
    double textHeight = 3.5;
    double baseOffset = 15.0; // of the first lane beyond the view edge
    double laneSpacing = 10.0;
    double pushStep = 6.5;
    QRectF innerRect;
    QRectF usableRect;
    QHash<QString, ViewInk> inks;
    std::map<int, int> chainOfDimension; // dimension index to chain id, unique across the call
    int chainCount = 0;
    QSet<int> aligned; // members aligned to a pinned member of their chain; never pushed

    DimensionSolverContext(QList<ProjectedDimension>& dims, const SheetLayout& sheetLayout, const DimensionStyle& style,
        const QList<ProjectedView>& views);

    const ViewInk* inkOf(const QString& viewId) const;
    QRectF textBox(int index) const;
};

// Lanes for the linear dimensions of one placed view, then outward pushes off
// what they still run into.
void layOutViewLanes(DimensionSolverContext& context, const DimensionViewGroup& group);

// Places the movable leaders of one placed view; adds the leader counters.
void placeViewLeaders(DimensionSolverContext& context, const DimensionViewGroup& group, DimensionSolverStats& stats);

// Moves each outside text of the view to the end of its dimension line where
// it runs into less.
void chooseViewTextEnds(DimensionSolverContext& context, const DimensionViewGroup& group);

} // namespace velto
