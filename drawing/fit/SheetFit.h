#pragma once

#include "drawing/fit/SheetViewCandidate.h"
#include "drawing/sheet/SheetLayout.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <gp_Pnt.hxx>

#include <vector>

namespace velto {

struct DimensionRecord;
struct DrawingOptions;
struct ProjectedView;

// The sheet fit: which paper, orientation and scale, and where each view
// goes. Papers are tried smallest first, scales largest first; the first
// arrangement that fits without crowding a view's dimensions wins. A fit that
// fails says so in the layout (success false, "manualRequired", and the code
// at the end of its validation warnings); it never changes the records or
// the view set.

// From the model box alone, before any projection: "missingModelBounds"
// unless the box has extent on all three axes.
DrawingLayout planDrawingLayout(const gp_Pnt& min, const gp_Pnt& max, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options);

// From the views' hidden-line projections.
DrawingLayout fitDrawingLayout(const QList<ProjectedView>& projectedViews, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options);

// The search itself; "missingRequiredViews" without candidates, and
// "manualRequired" when nothing fits, each with the reason in words. When no
// scale of the standard fits, even crowded, the papers that take all of
// them and the last paper go on to the reductions of the 1-2-5 series
// (1:200, 1:500, 1:1000 after 1:100) down to 1:1000000. When every fit crowds some view, the
// first crowded fit of the last paper that had one is taken, with
// "dimensionDenseView".
DrawingLayout searchSheetFit(const SheetViewCandidates& candidates, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options);

// Width and height of a principal or isometric view of the box (each extent at
// least 1); invalid for any other id.
QSizeF estimateViewSize(const QString& viewId, const gp_Pnt& min, const gp_Pnt& max);

// A candidate per id with an estimate, centred on (0, 0).
SheetViewCandidates estimateViewsFromBounds(const QStringList& viewIds, const gp_Pnt& min, const gp_Pnt& max);

// A candidate per id with a projection that has segments and an extent.
SheetViewCandidates estimateViewsFromProjections(
    const QStringList& viewIds, const QList<ProjectedView>& projectedViews);

DrawingLayout makeDrawingLayout(const DrawingOptions& options, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingSheetRects& sheetRects, const DrawingScale& scale,
    const SheetViewCandidates& candidates);

DrawingLayout failedDrawingLayout(const QString& code, const QString& unit, const std::vector<DimensionRecord>& records,
    const DrawingOptions& options);

// How many dimensions there are, how many are hidden, and how many name a
// view; "unassignedView" when some name none and "unverifiedStandardSource"
// for a standard not from a verified source.
DrawingValidation summarizeDimensionAssignment(
    const std::vector<DimensionRecord>& records, const DrawingOptions& options);

} // namespace velto
