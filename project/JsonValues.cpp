/*
 * Reads whole numbers from JSON strictly: the object overload looks up the key and leaves the
 * checks to the value overload.
 */
#include "project/JsonValues.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace velto {

std::optional<int> jsonInteger(const QJsonObject& object, QLatin1String key)
{
    return jsonInteger(object.value(key));
}

std::optional<int> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range test must come before the cast, which is undefined outside int.
    if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace velto
