#pragma once

#include "drawing/dimensions/DimensionLineWork.h"
#include "drawing/layout/SegmentGrid.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

namespace velto {

struct ProjectedView;
struct SheetLayout;

// The visible model lines of one placed view on the sheet, which dimension
// texts and leaders should keep off.
struct ViewInk {
    QList<SheetSegment> segments; // visible, non-centre-line segments; kind ModelLine
    QRectF bounds; // of their end points, at least 1 mm wide and high
    bool hasBounds = false; // set for every entry made
    // Every line the sheet draws for the view, visible, hidden and centre
    // lines alike, the centre lines cut where the sheet cuts them: what a
    // value standing on it is cut by.
    SegmentGrid drawn;
};

// Per placed view id, the ink of the first projected view of that id. Views
// without a visible segment that maps onto the sheet get no entry. Centre
// lines reach kCenterlineOvershootMm past their view and end at the
// layout's inner rect, as keepCenterlinesOnViews leaves them.
QHash<QString, ViewInk> buildViewInk(const SheetLayout& layout, const QList<ProjectedView>& projectedViews);

} // namespace velto
