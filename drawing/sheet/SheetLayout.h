#pragma once

#include "drawing/sheet/DrawingStandard.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace velto {

// The sheet fit only produces Fit and ManualRequired; the other two are
// named for layouts that ask for more sheets or detail views.
enum class DrawingFitStatus : int { Fit = 0, SplitRequired = 1, DetailRequired = 2, ManualRequired = 3 };

// "fit", "splitRequired", "detailRequired"; "manualRequired" for 3 and any
// other value.
QString fitStatusName(DrawingFitStatus status);

// One view placed on the sheet.
struct DrawingViewPlacement {
    QString id;
    QRectF modelBounds; // the view's extent in its own plane at full size
    QRectF projectedBounds; // of its hidden-line projection; null without one
    QRectF sheetBoundsMm; // on the sheet, manual offset included
    int projectedSegmentCount = 0;
    int visibleSegmentCount = 0;
    int hiddenSegmentCount = 0;
    QString foldParentId; // empty unless folded from a principal view

    // Sheet mm per view-plane unit along x; 1 when either width is degenerate.
    double sheetScale() const;
    // Rectangles as {"x", "y", "width", "height"}; "foldParentId" only when set.
    QJsonObject toJson() const;
};

// Dimension accounting of a fitted layout, with its warning codes in order of
// first occurrence.
struct DrawingValidation {
    int totalDimensions = 0;
    int assignedDimensions = 0;
    int unassignedDimensions = 0;
    int hiddenDimensions = 0;
    QStringList warnings;

    QJsonObject toJson() const;
};

// The fitted drawing: standard, paper, scale and placed views.
struct SheetLayout {
    QString id; // the standard's
    QString displayName;
    ProjectionMethod projectionMethod = ProjectionMethod::ThirdAngle;
    QString modelUnit = QStringLiteral("mm");
    DrawingSheetRects sheetRects; // A4 portrait of invalid size until fitted
    DrawingScale scale;
    DrawingFitStatus fitStatus = DrawingFitStatus::ManualRequired;
    QList<DrawingViewPlacement> views; // in the fit's candidate order
    DrawingValidation validation;

    // Exact, case-sensitive id match; null when the view is not placed.
    const DrawingViewPlacement* findPlacement(const QString& viewId) const;
    // "standard", "modelUnit", "fitStatus", "sheet", "scale", "views",
    // "validation".
    QJsonObject toJson() const;
};

// The outcome of the sheet fit. A failed fit keeps the default sheet and
// scale.
struct DrawingLayout {
    bool success = false;
    SheetLayout sheetLayout;
    // Why a failed fit found no sheet, in words for the user; empty when it
    // succeeded. Not written to JSON: the drawing's error carries it.
    QString failureReason;

    // The sheet layout's object with "success" added.
    QJsonObject toJson() const;
};

} // namespace velto
