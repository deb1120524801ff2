#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QRectF>

namespace velto {

// JSON forms of sheet geometry. Rectangles are written as stored, not
// normalised, so a reader sees exactly what the layout held.

// {"xMm", "yMm"}
QJsonObject pointMmToJson(const QPointF& point);
// {"xMm", "yMm", "widthMm", "heightMm"}
QJsonObject rectMmToJson(const QRectF& rect);
// {"x", "y", "width", "height"}: the form of a view placement's rectangles.
QJsonObject rectToJson(const QRectF& rect);

} // namespace velto
