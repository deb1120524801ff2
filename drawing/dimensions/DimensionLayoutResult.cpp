/*
 * Turns a layout result into nested JSON: the result calls toJson on its solver statistics and on
 * each dimension, and the statistics do the same for each collision. The methods only read stored
 * fields, so totals are written as they stand, not recounted from the lists. In
 * projectDrawingDimensions, finishDimensionLayout sets the statistics, the cross-view collisions
 * and the last warnings, so JSON made before that step lacks them.
 */
#include "drawing/dimensions/DimensionLayoutResult.h"

#include <QJsonArray>

namespace velto {

QJsonObject LayoutCollision::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("kind"), kind);
    json.insert(QStringLiteral("a"), a);
    // A finding about one dimension leaves the key out instead of writing an empty string, so a
    // reader must test for "b" first.
    if (!b.isEmpty()) {
        json.insert(QStringLiteral("b"), b);
    }
    json.insert(QStringLiteral("view"), view);
    return json;
}

QJsonObject DimensionSolverStats::toJson() const
{
    QJsonArray collisionArray;
    for (const LayoutCollision& collision : collisions) {
        collisionArray.append(collision.toJson());
    }

    QJsonObject json;
    json.insert(QStringLiteral("textOverlapsRemaining"), textOverlapsRemaining);
    json.insert(QStringLiteral("lineTextCollisions"), lineTextCollisions);
    json.insert(QStringLiteral("leaderCrossings"), leaderCrossings);
    json.insert(QStringLiteral("leaderBaselineCrossings"), leaderBaselineCrossings);
    json.insert(QStringLiteral("leaderTextInsidePart"), leaderTextInsidePart);
    json.insert(QStringLiteral("leaderTextClearanceViolations"), leaderTextClearanceViolations);
    json.insert(QStringLiteral("linearTextInsidePart"), linearTextInsidePart);
    json.insert(QStringLiteral("dimensionLineThroughInk"), dimensionLineThroughInk);
    json.insert(QStringLiteral("offSheetRemaining"), offSheetRemaining);
    json.insert(QStringLiteral("excessiveFlyouts"), excessiveFlyouts);
    json.insert(QStringLiteral("denseViews"), denseViews);
    json.insert(QStringLiteral("chainViolations"), chainViolations);
    json.insert(QStringLiteral("containmentViolations"), containmentViolations);
    json.insert(QStringLiteral("textsAwayFromLines"), textsAwayFromLines);
    json.insert(QStringLiteral("sharedLeaders"), sharedLeaders);
    json.insert(QStringLiteral("collisions"), collisionArray);
    return json;
}

QJsonObject DimensionLayoutResult::toJson() const
{
    // Omitted dimensions stand in this list too: 5 projected and 2 omitted ones give an array of
    // 7.
    QJsonArray dimensionArray;
    for (const ProjectedDimension& dimension : dimensions) {
        dimensionArray.append(dimension.toJson());
    }

    QJsonObject json;
    json.insert(QStringLiteral("projectedCount"), projectedCount);
    json.insert(QStringLiteral("omittedCount"), omittedCount);
    json.insert(QStringLiteral("solver"), solver.toJson());
    json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    // Each entry is one string: two dimension ids joined by "|", or a dimension id followed by
    // "|view:" and a view id.
    json.insert(QStringLiteral("crossViewCollisions"), QJsonArray::fromStringList(crossViewCollisions));
    json.insert(QStringLiteral("dimensions"), dimensionArray);
    return json;
}

} // namespace velto
