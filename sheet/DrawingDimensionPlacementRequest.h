#pragma once

#include <QPointF>
#include <QString>

namespace velto {

// The drawing view's request to move a projected dimension, handed to
// whoever owns the dimension records (the main window), which maps the
// sheet point back through the view placements.
struct DrawingDimensionPlacementRequest {
    QString dimensionId; // sourceDimensionId of the dropped projected dimension
    QString viewId;
    QPointF sheetPoint; // new text position in sheet mm
    int lineWorkKind = 0; // LineWorkKind: 0 none, 1 linear, 2 leader, 3 progressive
};

} // namespace velto
