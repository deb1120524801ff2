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

} // namespace velto
