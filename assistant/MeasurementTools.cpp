// The tools whose results carry data beside the text: measurements, measure
// batches and dimension plans.
#include "assistant/MeasurementTools.h"

#include "assistant/ToolArguments.h"
#include "core/DimensionEnums.h"
#include "core/DimensionStylePresets.h"
#include "core/DimensionValueText.h"
#include "core/DisplayText.h"
#include "core/MeasurementResult.h"
#include "viewer/OcctViewerWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <array>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

// Selects which of the style's two units a record is shown in. A kind not listed here is treated
// as a length, so a new angular kind has to be added or its value is converted with the length
// unit.
bool measuresAngle(DimensionKind kind)
{
    return kind == DimensionKind::Angle || kind == DimensionKind::FaceAngle || kind == DimensionKind::EdgeFaceAngle
        || kind == DimensionKind::ThreePointAngle;
}

QString argAsString(const QJsonObject& args, const QString& key)
{
    return toolArgString(args, key);
}

} // namespace

// A failed measurement returns early with its error as the text and no structured part, so the
// record is read only when the result is ok.
ToolResult measurementResultToJson(const MeasurementResult& result)
{
    if (!result.ok)
        return ToolResult(result.error, true);
    const DimensionRecord& record = result.record;
    const DimensionUnit unit = measuresAngle(record.type) ? record.style.angleUnit : record.style.lengthUnit;
    QString unitText = unitAbbreviation(unit);
    // The style holds a plain length unit even for areas and volumes, so the exponent is added to
    // the label here: an abbreviation of "mm" becomes "mm^2" for a face area and "mm^3" for a part
    // volume.
    if (record.type == DimensionKind::FaceArea)
        unitText += u"^2"_s;
    else if (record.type == DimensionKind::PartVolume)
        unitText += u"^3"_s;

    QJsonArray references;
    for (const GeometryReference& reference : record.references) {
        // References without an id are left out, so the array can be shorter than the record's own
        // list and its positions need not match.
        if (!reference.id.isEmpty())
            references.append(reference.id);
    }
    const QString formatted = formatDimensionValue(record);
    QJsonObject structured {
        { u"dimensionId"_s, record.id },
        { u"type"_s, dimensionKindId(record.type) },
        { u"value"_s, dimensionValueInUnit(record, unit) },
        { u"unit"_s, unitText },
        { u"modelValue"_s, record.modelValue },
        { u"modelUnit"_s, record.modelUnit },
        { u"formattedValue"_s, formatted },
        { u"references"_s, references },
    };
    // The key is absent, not empty, when there is no warning.
    if (!result.warning.isEmpty())
        structured.insert(u"warning"_s, result.warning);

    // The text keeps to one line whatever the style's texts hold; the
    // structured value stays the value as the dimension shows it.
    ToolResult tool(u"%1: %2 [dimension %3]"_s.arg(dimensionKindDisplayName(record.type),
                        escapeControlCharacters(formatted), escapeControlCharacters(record.id)),
        false);
    tool.structured = structured;
    return tool;
}

// Part "Lid" with feature " top " gives "Lid/top", while "Base/top" keeps its own scope whatever
// the part says. An empty feature stays empty, so no bare "Lid/" comes out.
QString scopeFeatureToPart(const QString& feature, const QString& part)
{
    const QString scopedFeature = feature.trimmed();
    const QString scopedPart = part.trimmed();
    if (scopedPart.isEmpty() || scopedFeature.isEmpty() || scopedFeature.contains(u'/'))
        return scopedFeature;
    return scopedPart + u'/' + scopedFeature;
}

QJsonObject dimensionPlanForTool(const QString& tool, const QJsonObject& args)
{
    QJsonArray intents;
    if (tool == u"apply_dimension_plan"_s) {
        // A missing or non-array "intents" yields an empty plan, not an error. An element that is
        // not an object becomes an empty intent and keeps its place in the order.
        for (const QJsonValue& element : args.value(u"intents"_s).toArray()) {
            QJsonObject intent = element.toObject();
            const QString part = intent.value(u"part"_s).toString().trimmed();
            // Without a part the intent goes exactly as the model sent it.
            if (!part.isEmpty()) {
                // The part is folded into the feature and then removed, so the plan carries the
                // scope in one place: feature "top" with part "Lid" leaves as feature "Lid/top"
                // alone.
                intent.insert(u"feature"_s, scopeFeatureToPart(intent.value(u"feature"_s).toString(), part));
                intent.remove(u"part"_s);
            }
            intents.append(intent);
        }
    } else {
        // Feature and kind are written even when the arguments lack them, unlike the optional keys
        // below.
        QJsonObject intent {
            { u"feature"_s, scopeFeatureToPart(argAsString(args, u"feature"_s), argAsString(args, u"part"_s)) },
            { u"kind"_s, argAsString(args, u"kind"_s) },
        };
        // cs, owner and datum are not in the catalogue, but a model that
        // knows the console's plan may send them.
        static const std::array<QString, 6> passed { u"axis"_s, u"cs"_s, u"owner"_s, u"datum"_s, u"view"_s,
            u"rationale"_s };
        // Optional keys are copied only when sent, so the plan can still tell an absent key from
        // an empty one.
        for (const QString& key : passed) {
            if (args.contains(key))
                intent.insert(key, argAsString(args, key));
        }
        intents.append(intent);
    }
    return QJsonObject { { u"intents"_s, intents } };
}

ToolResult runMeasureBatchTool(OcctViewerWidget* viewer, const QJsonObject& args)
{
    QStringList lines;
    // A command that is not a string becomes an empty line instead of being skipped, so later
    // commands keep their positions in the batch.
    for (const QJsonValue& command : args.value(u"commands"_s).toArray())
        lines.append(command.isString() ? command.toString() : QString());
    if (!viewer)
        return ToolResult(u"Viewer is not ready"_s, true);
    QStringList replies;
    QString error;
    if (!viewer->runMeasureBatch(lines, replies, error))
        return ToolResult(error, true);
    return ToolResult(replies.join(u'\n'), false);
}

ToolResult runPlanTool(OcctViewerWidget* viewer, const QJsonObject& plan)
{
    if (!viewer)
        return ToolResult(u"Viewer is not ready"_s, true);
    // The result starts as an error and keeps the raw reply as its text; the flag is settled below
    // once the reply has been parsed.
    ToolResult result(viewer->renderPlannedDimensions(plan), true);
    const QJsonDocument document = QJsonDocument::fromJson(result.text.toUtf8());
    if (document.isObject())
        result.structured = document.object();
    // Only the JSON boolean true counts: a missing key, the string "true", the number 1 or a reply
    // that is not an object all leave the result an error.
    result.isError = result.structured.value(u"success"_s) != QJsonValue(true);
    return result;
}

} // namespace velto
