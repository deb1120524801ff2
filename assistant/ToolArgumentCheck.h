#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velto {

struct ToolDefinition;

// A call must give every argument its schema requires, and every argument
// it gives, required or not, must have the schema's JSON type (array
// elements and the members of object elements included) and lie at or above
// the schema's minimum: read leniently, a value of another type would run
// the tool with its default, and a number below the minimum would be raised
// without a word. An argument the schema does not declare is refused too (a
// "dryRun" the tool ignored would run it for real), and so is a string that
// holds U+FFFD, the mark a reader leaves for bytes that are no UTF-8.
// Returns the refusal naming the argument, or an empty string.
QString argumentProblem(const ToolDefinition& tool, const QJsonObject& arguments);

// The JSON type of a value as a refusal names it ("a string", "an array",
// "null", ...; "missing" for an absent member).
QString jsonTypeName(const QJsonValue& value);

} // namespace velto
