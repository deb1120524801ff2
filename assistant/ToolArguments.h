#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

// How the executor reads a tool's arguments. Nothing is checked against the
// schema: a member of the wrong JSON type reads as if it were missing.

// The member as a string; a missing member or any other JSON type reads as
// the empty string.
QString toolArgString(const QJsonObject& args, const QString& key);
// The string with white space cut at both ends.
QString toolArgTrimmed(const QJsonObject& args, const QString& key);
// The trimmed string without any U+0020 space ("E 7" gives "E7"); other
// white space inside stays.
QString toolArgToken(const QJsonObject& args, const QString& key);
QString toolArgLowerToken(const QJsonObject& args, const QString& key);
// The number as "%g" writes it (at most six significant digits); 0 when the
// member is not a number. Callers use it only when the member is present.
QString toolArgNumber(const QJsonObject& args, const QString& key);

QString removeSpaces(const QString& text);

} // namespace velto
