#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace velto {

// One tool as a language model sees it: its name, the text that tells the
// model what it does, and the JSON schema of its argument object.
struct ToolDefinition {
    QString name;
    QString description;
    QJsonObject inputSchema;
};

// The whole catalogue, built afresh on every call, in the order both the
// chat agent and the tool server hand it out. The texts are fixed English:
// the model reads them, the user never does.
std::vector<ToolDefinition> toolDefinitions();

// Whether the tool works on pixels of the 3D view (the screenshot), which a
// program without a display does not have.
bool toolNeedsDisplay(const QString& name);
// The tool's description as a program without a display lists it: a tool
// that needs pixels says that it cannot run there and how to get a display.
QString describeWithoutDisplay(const ToolDefinition& tool);
// The catalogue as a program with or without a display hands it out.
std::vector<ToolDefinition> toolDefinitions(bool display);

// {"type": "object", "properties": properties} plus "required" when
// `required` is not empty.
ToolDefinition makeTool(
    const QString& name, const QString& description, const QJsonObject& properties, const QJsonArray& required);
// {"type": "string", "description": text}.
QJsonObject stringProperty(const QString& text);
// The string property every face, edge and vertex id parameter shares.
QJsonObject subShapeIdProperty();

} // namespace velto
