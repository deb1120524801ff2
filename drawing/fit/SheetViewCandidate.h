#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velto {

// One view while a sheet is tried: its size at full scale, the room reserved
// around it and, once arranged, where it sits. Sheet values are mm.
struct SheetViewCandidate {
    QString id;
    QSizeF size; // full scale, model units
    QRectF modelBounds; // in the view's plane, y downwards
    QRectF projectedBounds; // null when estimated from the model box
    QMarginsF margins; // reserved around the view on the sheet
    QRectF slotRect; // sheetRect grown by the margins
    QRectF sheetRect; // size x scale
    int projectedSegmentCount = 0;
    int visibleSegmentCount = 0;
    int hiddenSegmentCount = 0;
    QString foldParentId; // the principal view an auxiliary view is folded from
};

using SheetViewCandidates = QList<SheetViewCandidate>;

} // namespace velto
