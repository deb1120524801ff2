#include "assistant/ToolArgumentCheck.h"

#include "assistant/ToolDefinition.h"
#include "core/DisplayText.h"

#include <QJsonArray>
#include <QJsonValue>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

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

// Arguments a tool takes though its schema does not show them: the
// console's plan reads a frame, an owner and a datum for a feature's
// dimension, and a client that knows the plan may send them.
bool takesUndeclared(const QString& tool, const QString& key)
{
    return tool == u"dimension_feature"_s && (key == u"cs"_s || key == u"owner"_s || key == u"datum"_s);
}

QString withArticle(const QString& type)
{
    return (type == u"array"_s || type == u"object"_s ? u"an "_s : u"a "_s) + type;
}

// The problem of one given value against its property schema; `what` names
// it in the refusal ("the argument 'faces'", "element 2 of the argument
// 'faces'").
QString valueProblem(const QString& tool, const QString& what, const QJsonObject& property, const QJsonValue& value)
{
    // A reader turns bytes that are no UTF-8 into U+FFFD: an id or a path
    // holding one names nothing the client meant, and quoting it back would
    // only show the replacement marks.
    if (value.isString() && value.toString().contains(QChar::ReplacementCharacter))
        return u"%1: %2 is not valid text (it holds bytes that are no UTF-8); nothing was run"_s.arg(tool, what);
    const QString type = property.value(u"type"_s).toString();
    if (!hasSchemaType(value, type))
        return u"%1: %2 must be %3, not %4"_s.arg(tool, what, withArticle(type), jsonTypeName(value));
    const QJsonValue minimum = property.value(u"minimum"_s);
    if (value.isDouble() && minimum.isDouble() && value.toDouble() < minimum.toDouble())
        return u"%1: %2 must be at least %3, not %4"_s.arg(
            tool, what, QString::number(minimum.toDouble()), QString::number(value.toDouble()));
    if (value.isArray()) {
        const QJsonObject items = property.value(u"items"_s).toObject();
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const QString problem = valueProblem(tool, u"element %1 of %2"_s.arg(i + 1).arg(what), items, elements[i]);
            if (!problem.isEmpty())
                return problem;
        }
    }
    if (value.isObject()) {
        const QJsonObject members = property.value(u"properties"_s).toObject();
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!members.contains(it.key()))
                continue;
            const QString problem = valueProblem(
                tool, u"the member '%1' of %2"_s.arg(it.key(), what), members.value(it.key()).toObject(), it.value());
            if (!problem.isEmpty())
                return problem;
        }
    }
    return {};
}

} // namespace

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

QString argumentProblem(const ToolDefinition& tool, const QJsonObject& arguments)
{
    const QJsonObject properties = tool.inputSchema.value(u"properties"_s).toObject();
    for (const QJsonValue& entry : tool.inputSchema.value(u"required"_s).toArray()) {
        const QString key = entry.toString();
        if (!arguments.contains(key))
            return u"%1 needs the argument '%2' (%3)"_s.arg(
                tool.name, key, withArticle(properties.value(key).toObject().value(u"type"_s).toString()));
    }
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (takesUndeclared(tool.name, it.key())) {
            const QString problem = valueProblem(tool.name, u"the argument '%1'"_s.arg(it.key()),
                QJsonObject { { u"type"_s, u"string"_s } }, it.value());
            if (!problem.isEmpty())
                return problem;
            continue;
        }
        // Ignored, an argument the client believed in (a dry run, a limit)
        // would run the tool as if it had not been sent.
        if (!properties.contains(it.key())) {
            const QStringList taken = properties.keys();
            const QString takes = taken.isEmpty() ? u"it takes none"_s : u"it takes '%1'"_s.arg(taken.join(u"', '"_s));
            return u"%1 takes no argument '%2' (%3); nothing was run"_s.arg(
                tool.name, velto::shownValue(it.key(), 60), takes);
        }
        const QString problem = valueProblem(
            tool.name, u"the argument '%1'"_s.arg(it.key()), properties.value(it.key()).toObject(), it.value());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace velto
