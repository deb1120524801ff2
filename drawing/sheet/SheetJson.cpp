/*
 * Writes points and rectangles as flat JSON objects, with the unit in the key names of the sheet
 * forms.
 */
#include "drawing/sheet/SheetJson.h"

namespace velto {

QJsonObject pointMmToJson(const QPointF& point)
{
    QJsonObject json;
    json.insert(QStringLiteral("xMm"), point.x());
    json.insert(QStringLiteral("yMm"), point.y());
    return json;
}

QJsonObject rectMmToJson(const QRectF& rect)
{
    QJsonObject json;
    json.insert(QStringLiteral("xMm"), rect.x());
    json.insert(QStringLiteral("yMm"), rect.y());
    json.insert(QStringLiteral("widthMm"), rect.width());
    json.insert(QStringLiteral("heightMm"), rect.height());
    return json;
}

// Holds the same four values as rectMmToJson under other keys. Readers find values by key, so the
// two forms are not interchangeable.
QJsonObject rectToJson(const QRectF& rect)
{
    QJsonObject json;
    json.insert(QStringLiteral("x"), rect.x());
    json.insert(QStringLiteral("y"), rect.y());
    json.insert(QStringLiteral("width"), rect.width());
    json.insert(QStringLiteral("height"), rect.height());
    return json;
}

} // namespace velto
