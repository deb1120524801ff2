#pragma once

#include "assistant/ToolResult.h"

#include <QJsonObject>
#include <QString>

class OcctViewerWidget;

namespace velto {

struct MeasurementResult;

// A measure tool's result: the reply line as text and the measurement as a
// JSON object (id, kind, value in the display unit and in the model's unit,
// formatted value, references and the note when there is one).
ToolResult measurementResultToJson(const MeasurementResult& result);

// "<part>/<feature>" unless the part is empty or the feature is empty or
// already scoped; both trimmed.
QString scopeFeatureToPart(const QString& feature, const QString& part);

// The plan {"intents": [...]} of apply_dimension_plan or dimension_feature.
QJsonObject dimensionPlanForTool(const QString& tool, const QJsonObject& args);

// Measure lines as one all-or-nothing batch.
ToolResult runMeasureBatchTool(OcctViewerWidget* viewer, const QJsonObject& args);
// A plan's reply; an error unless it is a JSON object with "success": true.
ToolResult runPlanTool(OcctViewerWidget* viewer, const QJsonObject& plan);

} // namespace velto
