#include "assistant/ToolArgumentCheck.h"

#include "assistant/ToolDefinition.h"

#include <QJsonArray>
#include <QJsonValue>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a string"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"missing"_s;
}

bool hasSchemaType(const QJsonValue& value, const QString& type)
{
    if (type == u"string"_s)
        return value.isString();
    if (type == u"number"_s)
        return value.isDouble();
    if (type == u"array"_s)
        return value.isArray();
    if (type == u"object"_s)
        return value.isObject();
    if (type == u"boolean"_s)
        return value.isBool();
    // A schema type this check does not know accepts anything.
    return true;
}

QString withArticle(const QString& type)
{
    return (type == u"array"_s || type == u"object"_s ? u"an "_s : u"a "_s) + type;
}

} // namespace

QString requiredArgumentProblem(const ToolDefinition& tool, const QJsonObject& arguments)
{
    const QJsonObject properties = tool.inputSchema.value(u"properties"_s).toObject();
    for (const QJsonValue& entry : tool.inputSchema.value(u"required"_s).toArray()) {
        const QString key = entry.toString();
        const QJsonObject property = properties.value(key).toObject();
        const QString type = property.value(u"type"_s).toString();
        const QJsonValue value = arguments.value(key);
        if (value.isUndefined())
            return u"%1 needs the argument '%2' (%3)"_s.arg(tool.name, key, withArticle(type));
        if (!hasSchemaType(value, type))
            return u"%1: the argument '%2' must be %3, not %4"_s.arg(
                tool.name, key, withArticle(type), jsonTypeName(value));
        if (!value.isArray())
            continue;
        const QString itemType = property.value(u"items"_s).toObject().value(u"type"_s).toString();
        const QJsonArray items = value.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!hasSchemaType(items[i], itemType))
                return u"%1: element %2 of the argument '%3' must be %4, not %5"_s.arg(tool.name).arg(i + 1).arg(
                    key, withArticle(itemType), jsonTypeName(items[i]));
        }
    }
    return {};
}

QString numberArgumentProblem(const ToolDefinition& tool, const QJsonObject& arguments)
{
    const QJsonObject properties = tool.inputSchema.value(u"properties"_s).toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonObject property = it.value().toObject();
        if (property.value(u"type"_s).toString() != u"number"_s || !arguments.contains(it.key()))
            continue;
        const QJsonValue value = arguments.value(it.key());
        if (!value.isDouble())
            return u"%1: the argument '%2' must be a number, not %3"_s.arg(tool.name, it.key(), jsonTypeName(value));
        const QJsonValue minimum = property.value(u"minimum"_s);
        if (minimum.isDouble() && value.toDouble() < minimum.toDouble())
            return u"%1: the argument '%2' must be at least %3, not %4"_s.arg(
                tool.name, it.key(), QString::number(minimum.toDouble()), QString::number(value.toDouble()));
    }
    return {};
}

} // namespace velto
