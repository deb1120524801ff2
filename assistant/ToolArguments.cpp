#include "assistant/ToolArguments.h"

#include <QJsonValue>

namespace velto {

QString toolArgString(const QJsonObject& args, const QString& key)
{
    const QJsonValue value = args.value(key);
    return value.isString() ? value.toString() : QString();
}

QString toolArgTrimmed(const QJsonObject& args, const QString& key)
{
    return toolArgString(args, key).trimmed();
}

QString toolArgToken(const QJsonObject& args, const QString& key)
{
    return removeSpaces(toolArgTrimmed(args, key));
}

QString toolArgLowerToken(const QJsonObject& args, const QString& key)
{
    return toolArgToken(args, key).toLower();
}

QString toolArgNumber(const QJsonObject& args, const QString& key)
{
    const QJsonValue value = args.value(key);
    return QString::asprintf("%g", value.isDouble() ? value.toDouble() : 0.0);
}

QString removeSpaces(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace velto
