#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velto {

// A JSON number with an integral value inside the range of int; a fraction,
// a non-number or an absent key gives nothing.
std::optional<int> jsonInteger(const QJsonObject& object, QLatin1String key);
std::optional<int> jsonInteger(const QJsonValue& value);

} // namespace velto
