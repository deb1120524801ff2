/*
 * Reads plan intents from JSON, writes plan results back to it, and holds the text rules for
 * feature ids and intent keys. Reading an intent cannot fail: a missing or mistyped value becomes
 * an empty text, and judging it is left to intent resolution. The functions keep no state, so the
 * order of calls does not matter.
 */
#include "planning/plans/DimensionPlan.h"

#include "core/PartIndex.h"

#include <QJsonArray>

namespace velto {

namespace {

QString stringValue(const QJsonObject& object, const char* key)
{
    // A missing key yields an undefined value, which is not a string and so reads as empty too.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QJsonArray toArray(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

} // namespace

DimensionIntent readDimensionIntent(const QJsonValue& value)
{
    DimensionIntent intent;
    if (!value.isObject())
        return intent;
    const QJsonObject object = value.toObject();
    intent.feature = stringValue(object, "feature");
    // Only the kind is folded: the feature and owner are later compared exactly with stored ids,
    // so their case must survive.
    intent.kind = stringValue(object, "kind").toLower();
    intent.owner = stringValue(object, "owner");
    intent.cs = stringValue(object, "cs");
    intent.datum = stringValue(object, "datum");
    intent.axis = stringValue(object, "axis");
    intent.view = stringValue(object, "view");
    intent.rationale = stringValue(object, "rationale");
    return intent;
}

QJsonObject planResultToJson(const PlanResult& result)
{
    QJsonArray items;
    for (const PlanIntentResult& item : result.items) {
        QJsonObject object;
        object.insert(QStringLiteral("feature"), item.feature);
        object.insert(QStringLiteral("kind"), item.kind);
        object.insert(QStringLiteral("success"), item.success);
        if (item.keptPinned)
            object.insert(QStringLiteral("keptPinned"), true);
        if (!item.dimensions.isEmpty())
            object.insert(QStringLiteral("dimensions"), toArray(item.dimensions));
        if (!item.intentKeys.isEmpty())
            object.insert(QStringLiteral("intentKeys"), toArray(item.intentKeys));
        if (!item.error.isEmpty())
            object.insert(QStringLiteral("error"), item.error);
        if (!item.candidates.isEmpty())
            object.insert(QStringLiteral("candidates"), toArray(item.candidates));
        items.append(object);
    }
    QJsonObject object;
    object.insert(QStringLiteral("success"), result.success);
    if (!result.error.isEmpty())
        object.insert(QStringLiteral("error"), result.error);
    object.insert(QStringLiteral("items"), items);
    return object;
}

QString scopedFeatureKey(const ModelIndex& model, const PartIndex& part, const QString& featureId)
{
    if (model.parts.size() < 2)
        return featureId;
    // Part "P1" and feature "F3" give "P1/F3". Both texts go into one arg() call, so a "%2" inside
    // a part id is not taken for a placeholder.
    return QStringLiteral("%1/%2").arg(part.id, featureId);
}

QString localFeatureId(const QString& text)
{
    // "A/B/F3" gives "F3"; a text ending in a slash gives an empty id.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.mid(slash + 1);
}

int axisIndexFromLetter(QChar letter)
{
    if (letter == QLatin1Char('x'))
        return 1;
    if (letter == QLatin1Char('y'))
        return 2;
    if (letter == QLatin1Char('z'))
        return 3;
    return 0;
}

bool isOverallLengthKey(const QString& key)
{
    // The two tests match the two shapes of scopedFeatureKey: "overall/length/x" and
    // "P1/overall/length/x". The leading slash in the second keeps a feature id that merely ends
    // in "overall" from matching.
    return key.startsWith(QLatin1String("overall/length/")) || key.contains(QLatin1String("/overall/length/"));
}

} // namespace velto
