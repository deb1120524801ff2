#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

struct DimensionRecord;
class DrawingViewSet;

// Which views a drawing shows. A record "places" a view when it is visible,
// valid and names a view; only such records bring views onto the sheet.

// The principal views an auxiliary view may fold from, in order of preference.
QStringList drawingFoldParentCandidates();

// The requested ids as given (repetitions included), then every view the set
// knows that a placing record names and that is not there yet, in record
// order.
QStringList collectDrawingViewIds(
    const QStringList& requested, const std::vector<DimensionRecord>& records, const DrawingViewSet& viewSet);

// Keeps, in order: every auxiliary view of the set; "front"; any other id
// that a placing record names or that an auxiliary view of the list folds
// from. When that drops everything, the first id stays alone.
QStringList resolveDrawingViews(
    const QStringList& ids, const std::vector<DimensionRecord>& records, const DrawingViewSet& viewSet);

// Turns every auxiliary view of the set to line up with the principal view it
// folds from, when it has one.
void alignAuxiliaryViews(DrawingViewSet& viewSet);

} // namespace velto
