#pragma once

#include "drawing/dimensions/DimensionLineWork.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace velto {

// Why a dimension is or is not on the sheet. Every record that does not reach
// the sheet keeps one of the non-zero values, so none vanishes silently.
enum class ProjectedDimensionStatus : int {
    Projected = 0,
    Hidden = 1, // the record is not visible
    Dangling = 2, // the record's state is not valid
    UnassignedView = 3, // the record names no view
    ViewNotFound = 4, // the named view is not placed or not in the view set
    MissingGeometry = 5, // no point of the record could be placed in the view
    Duplicate = 6, // the same dimension was already projected
};

// "projected", "hidden", "dangling", "unassignedView", "viewNotFound",
// "duplicate"; "missingGeometry" for 5 and any unknown value.
QString projectedDimensionStatusName(ProjectedDimensionStatus status);

// One dimension record carried onto the sheet, in sheet mm with y downwards.
struct ProjectedDimension {
    QString sourceDimensionId;
    QString viewId;
    QString type; // the record's kind id, e.g. "radius", "leader"
    QString text; // full display text
    // The pieces of a toleranced text, drawn with stacked tolerances; all
    // empty unless the text has an upper or a lower tolerance.
    QString valueText;
    QString upperToleranceText;
    QString lowerToleranceText;
    QString trailingText;
    QString belowText;
    QString sizingText; // sizes the text box of a toleranced text
    double modelValue = 0.0;
    QString modelUnit;
    ProjectedDimensionStatus status = ProjectedDimensionStatus::MissingGeometry; // until classified
    QString omittedReason; // empty when projected
    QList<QPointF> witnessPoints; // in the order their model points were taken
    QPointF textPoint;
    QRectF sheetBounds;
    DimensionLineWork lineWork;
    bool hasPreferredLeaderDirection = false; // a leader note whose placement has a direction
    QPointF preferredLeaderDirection; // unit sheet direction in the view
    bool placementPinned = false;
    // Pinned by the dimensioning rule that made it (its side and line chosen
    // for the model), not by a person: the layout may still move it off a
    // text it would stand on.
    bool pinnedByRule = false;
    bool bendRadiusLeader = false;

    bool isProjected() const { return status == ProjectedDimensionStatus::Projected; }
    // What every text-box estimate is sized from.
    const QString& layoutText() const { return sizingText.isEmpty() ? text : sizingText; }
    // Linear line work whose arrows were flipped outside the extension lines.
    bool hasOutsideArrows() const;
    // A leader the layout may move: a leader note always, a radial leader
    // unless its placement is pinned.
    bool isAdjustableLeader() const;

    // Rebuilds the linear line work from p0 and p1 along `direction` with the
    // dimension line at the signed distance `offset` along the unit `normal`,
    // then takes the text point and sheet bounds from it.
    void placeLinearAtOffset(
        const QPointF& p0, const QPointF& p1, const QPointF& direction, const QPointF& normal, double offset);
    // The same at the present dimension line's offset, with the text on the
    // given side (0 automatic, 1 beyond the start, 2 beyond the end).
    void rebuildLinearLineWork(const QPointF& p0, const QPointF& p1, const QPointF& direction, int textSide);

    // "sourceDimensionId", "viewId", "type", "text", "modelValue", "modelUnit",
    // "status", "omittedReason" (only when set), "witnessPointsMm",
    // "textPointMm", "sheetBoundsMm", "lineWork", "preferredLeaderDirectionMm"
    // (only with a preferred direction).
    QJsonObject toJson() const;
};

} // namespace velto
