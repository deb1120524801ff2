#pragma once

#include <QJsonObject>
#include <QString>

namespace velto {

struct ToolDefinition;

// The executor reads optional arguments leniently, but a call without one of
// the arguments its schema requires, or with one of the wrong JSON type,
// cannot mean anything: it is refused with a text that names the argument.
// Returns that text, or an empty string when the required arguments are
// there with their types (array elements included).
QString requiredArgumentProblem(const ToolDefinition& tool, const QJsonObject& arguments);

// A number argument that is given, required or not, must be a JSON number
// at or above its schema's minimum: read leniently, a text would become 0
// and a value below the minimum would be raised without a word. Returns the
// text naming the argument, or an empty string.
QString numberArgumentProblem(const ToolDefinition& tool, const QJsonObject& arguments);

} // namespace velto
