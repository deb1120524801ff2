#pragma once

#include "core/DimensionStyle.h"
#include "project/UnreadMembers.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <span>

namespace velto {

// "mm", "cm", "m", "inch_decimal", "inch_fractional", "degree", "radian"; any
// other code is "mm".
QString unitName(DimensionUnit unit);
// Exactly one of the unit texts (case matters); `out` is written only on
// success.
bool parseUnit(const QString& text, DimensionUnit& out);
// "none", "symmetrical", "deviation", "limits", "basic", "reference"; any
// other code is "none".
QString toleranceTypeName(ToleranceType type);
bool parseToleranceType(const QString& text, ToleranceType& out);

// All 43 keys. A value the reader would refuse (a precision out of 0..8, a
// size of 0 or less, a non-finite number, an empty name) is written as the
// value a default style holds, so that a saved project always reads back.
QJsonObject dimensionStyleToJson(const DimensionStyle& style);

// Fills `style` in place; keys that are missing keep or derive their values
// as the format says. False with "Dimension style is missing", "... contains
// an invalid enum value" or "... precision is out of range", or false with
// `error` untouched when a size or number is out of its range.
bool dimensionStyleFromJson(const QJsonObject& object, DimensionStyle& style, QString& error);

// The 43 keys and the JSON type each is read as.
std::span<const KnownMember> dimensionStyleMembers();
// The members of a style object the reader could not take as written (a
// text where a number belongs), each with the value `read` holds in its
// place: "lineSpacing "12" is not a number, 7 is used".
QStringList unreadStyleMembers(const QJsonObject& object, const DimensionStyle& read);

} // namespace velto
