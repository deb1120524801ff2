/*
 * Gives a projected dimension its status names, its JSON form and the two leader and arrow
 * questions that depend on its line work. The predicates read the line work as it stands, so they
 * answer for the latest build and must be asked again after a rebuild. The JSON writes out the
 * stored fields without recomputing geometry.
 */
#include "drawing/dimensions/ProjectedDimension.h"

#include "drawing/sheet/SheetJson.h"

#include <QJsonArray>

namespace velto {

QString projectedDimensionStatusName(ProjectedDimensionStatus status)
{
    switch (status) {
    case ProjectedDimensionStatus::Projected:
        return QStringLiteral("projected");
    case ProjectedDimensionStatus::Hidden:
        return QStringLiteral("hidden");
    case ProjectedDimensionStatus::Dangling:
        return QStringLiteral("dangling");
    case ProjectedDimensionStatus::UnassignedView:
        return QStringLiteral("unassignedView");
    case ProjectedDimensionStatus::ViewNotFound:
        return QStringLiteral("viewNotFound");
    case ProjectedDimensionStatus::Duplicate:
        return QStringLiteral("duplicate");
    // Leaves the switch so that this value and a number outside the enumeration share the return
    // below, and the function never yields an empty name.
    case ProjectedDimensionStatus::MissingGeometry:
        break;
    }
    return QStringLiteral("missingGeometry");
}

bool ProjectedDimension::hasOutsideArrows() const
{
    // The size test must come before front(), which needs a non-empty list. Only the first arrow's
    // style is read, so both arrows of a linear dimension are taken to be flipped together.
    return lineWork.kind == LineWorkKind::Linear && lineWork.arrows.size() == 2
        && lineWork.arrows.front().style == ArrowStyle::InwardOpen;
}

bool ProjectedDimension::isAdjustableLeader() const
{
    if (lineWork.kind != LineWorkKind::Leader) {
        return false;
    }
    // A leader note returns before the pin is looked at; placementPinned holds back only the
    // radial types below.
    if (type == QLatin1String("leader")) {
        return true;
    }
    return !placementPinned
        && (type == QLatin1String("radius") || type == QLatin1String("diameter")
            || type == QLatin1String("diameter_leader"));
}

QJsonObject ProjectedDimension::toJson() const
{
    QJsonArray witness;
    for (const QPointF& point : witnessPoints) {
        witness.append(pointMmToJson(point));
    }

    QJsonObject json;
    json.insert(QStringLiteral("sourceDimensionId"), sourceDimensionId);
    json.insert(QStringLiteral("viewId"), viewId);
    json.insert(QStringLiteral("type"), type);
    json.insert(QStringLiteral("text"), text);
    json.insert(QStringLiteral("modelValue"), modelValue);
    json.insert(QStringLiteral("modelUnit"), modelUnit);
    json.insert(QStringLiteral("status"), projectedDimensionStatusName(status));
    // The key is left out rather than written empty, so a reader must treat it as optional.
    if (!omittedReason.isEmpty()) {
        json.insert(QStringLiteral("omittedReason"), omittedReason);
    }
    json.insert(QStringLiteral("witnessPointsMm"), witness);
    json.insert(QStringLiteral("textPointMm"), pointMmToJson(textPoint));
    json.insert(QStringLiteral("sheetBoundsMm"), rectMmToJson(sheetBounds));
    json.insert(QStringLiteral("lineWork"), lineWork.toJson());
    if (hasPreferredLeaderDirection) {
        json.insert(QStringLiteral("preferredLeaderDirectionMm"), pointMmToJson(preferredLeaderDirection));
    }
    return json;
}

} // namespace velto
