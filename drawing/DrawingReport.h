#pragma once

#include "drawing/ProjectedView.h"
#include "drawing/dimensions/DimensionLayoutResult.h"
#include "drawing/sheet/SheetLayout.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

// The complete result of one drawing generation. The sizes, line weights and
// font are what the sheet view and the exports draw with.
struct DrawingReport {
    bool success = false;
    QString error; // the generator's message when it failed
    DrawingLayout layout;
    QList<ProjectedView> projectedViews;
    DimensionLayoutResult projectedDimensions;
    double textHeightMm = 3.5;
    double toleranceTextHeightMm = 1.75;
    double arrowSizeMm = 1.75;
    double textLineWeightMm = 0.25;
    double dimensionLineWeightMm = 0.25;
    double visibleLineWeightMm = 0.25;
    double hiddenLineWeightMm = 0.25;
    QString fontFamily = QStringLiteral("Arial");
    // The placed views whose hidden lines come from a mesh, in view order:
    // exact removal was not tried for them or failed.
    QStringList meshViewIds;
    // What the user should know about how the drawing was made: the views
    // drawn from a mesh, then the dimension projection's codes; each once, in
    // order of first occurrence.
    QStringList warnings;

    // Appends each warning not already held, keeping the order given.
    void addWarnings(const QStringList& more);

    // "success", "error" (only when not empty), "layout", "projectedViews",
    // "projectedDimensions", the four line weights and "warnings" (only when
    // not empty). Text sizes and the font are not written.
    QJsonObject toJson() const;
};

// One line for people: the failed report's error as it stands, otherwise
// "Drawing report: <paper> <orientation> scale <n:d>; views <n>; projected
// dimensions <n>; omitted dimensions <n>" and, when dimensions were omitted
// and the dimension layout has warnings, those warnings in brackets; then
// the notes of drawingReportNotes, each after "; ".
QString drawingReportText(const DrawingReport& report);

// The projected dimensions whose line work or text reaches past the sheet's
// frame after the layout, in the order the layout found them; none for a
// failed report.
QList<const ProjectedDimension*> dimensionsOffSheet(const DrawingReport& report);

// The projected dimensions whose value another dimension's line (its
// dimension, extension or leader line, in its own view or another) still
// runs through after the layout, each once, in the order the layout found
// them; none for a failed report.
QList<const ProjectedDimension*> dimensionsCrossedByLines(const DrawingReport& report);

// The placed views reaching past the sheet's frame (moved there by hand),
// in placement order.
QStringList viewsOffSheet(const DrawingReport& report);

// What makes a successful sheet worse than it looks from its counts, in
// this order: "texts off the sheet <n>: <value> (<id>), ..." when dimensions
// reach past the frame, each named by its value (cut to 40 characters) and
// the first 8 characters of its id; "views off the sheet: <id>, <id>" when
// views reach past it; "overlapping texts <n>" when dimension texts still overlap
// after the layout, "values crossed by lines <n>: <value> (<id>), ..." when
// other dimensions' lines still run through values, named as those off the
// sheet are, "texts away from their lines <n>" when texts stand
// apart from every line of their own dimension, "shared leaders <n>" when
// callouts' leaders share a line, "views drawn from a mesh:
// <id>, <id>" when some views' hidden lines come from a mesh. Empty for a
// clean or a failed report.
QStringList drawingReportNotes(const DrawingReport& report);

} // namespace velto
