/*
 * Writes the line work of one dimension as JSON, with enum values turned into names by the two
 * functions that come first. Arrows are reduced to a count and a list of styles; their tips and
 * directions are left out, so the JSON alone is not enough to redraw them.
 */
#include "drawing/dimensions/DimensionLineWork.h"

#include "drawing/sheet/SheetJson.h"

#include <QJsonArray>

namespace velto {

QString lineWorkKindName(LineWorkKind kind)
{
    switch (kind) {
    case LineWorkKind::Linear:
        return QStringLiteral("linear");
    case LineWorkKind::Leader:
        return QStringLiteral("leader");
    case LineWorkKind::Progressive:
        return QStringLiteral("progressive");
    // None leaves the switch and shares the final return with values outside the enum; a new kind
    // without its own case would also be written as "none".
    case LineWorkKind::None:
        break;
    }
    return QStringLiteral("none");
}

QString arrowStyleName(ArrowStyle style)
{
    return style == ArrowStyle::OutwardOpen ? QStringLiteral("outwardOpen") : QStringLiteral("inwardOpen");
}

QJsonObject DimensionLineWork::toJson() const
{
    // The points stay a flat list, two per line: two extension lines give four entries, and a lone
    // last point is written as well.
    QJsonArray extension;
    for (const QPointF& point : extensionLines) {
        extension.append(pointMmToJson(point));
    }
    QJsonArray styles;
    for (const DimensionArrow& arrow : arrows) {
        styles.append(arrowStyleName(arrow.style));
    }
    QJsonArray circleArray;
    for (const DimensionCircle& circle : circles) {
        QJsonObject entry;
        entry.insert(QStringLiteral("centerMm"), pointMmToJson(circle.center));
        entry.insert(QStringLiteral("radiusMm"), circle.radius);
        circleArray.append(entry);
    }

    QJsonObject json;
    json.insert(QStringLiteral("kind"), lineWorkKindName(kind));
    json.insert(QStringLiteral("extensionLinesMm"), extension);
    json.insert(QStringLiteral("lineStartMm"), pointMmToJson(lineStart));
    json.insert(QStringLiteral("lineEndMm"), pointMmToJson(lineEnd));
    json.insert(QStringLiteral("arrowCount"), static_cast<int>(arrows.size()));
    json.insert(QStringLiteral("arrowStyles"), styles);
    json.insert(QStringLiteral("circlesMm"), circleArray);
    json.insert(QStringLiteral("textAnchorMm"), pointMmToJson(textAnchor));
    json.insert(QStringLiteral("textAngleDeg"), textAngleDeg);
    return json;
}

} // namespace velto
