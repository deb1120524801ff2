/*
 * Shrinks JSON replies to their compact form and words the error for a result too large to send.
 * Nothing here compares a size with the limit: the caller passes the byte count, which is only
 * printed.
 */
#include "assistant/ToolResultText.h"

#include "assistant/ToolArguments.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

// Counts 1024 * 1024 bytes to the MB, so 5767168 gives "5.5" and the limit itself "4.0".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// How to get what was asked for in pieces that fit.
QString narrowingHint(const QString& tool, const QJsonObject& arguments)
{
    if (tool == u"describe_model"_s)
        return u"Ask for one part with the 'part' argument, or use the format \"features\" or \"prose\"."_s;
    if (tool == u"run_command"_s) {
        // Folding blanks and case lets "  Drawing   REPORT" match; these are prefix tests, so
        // "dimensions" matches "dimension" too.
        const QString line = toolArgString(arguments, u"line"_s).simplified().toLower();
        if (line.startsWith(u"drawing report"_s))
            return u"Use \"drawing report\" for the text summary, or write the drawing to a file with "
                   "\"drawing export pdf <path>\" or \"drawing export dxf <path>\"."_s;
        if (line.startsWith(u"describe"_s))
            return u"Use \"describe json <part>\" for one part at a time, or \"describe features\"."_s;
        if (line.startsWith(u"dimension"_s))
            return u"Write the dimension list to a file with \"dimension export json <path>\" instead."_s;
    }
    return u"Ask for less at a time (one part, a text summary instead of JSON), or write the data to a file "
           "with an export command."_s;
}

} // namespace

QString compactJsonText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'{') && !trimmed.startsWith(u'['))
        return text;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // Text that merely starts like JSON, such as "[3 parts]", goes back untouched, outer blanks
    // included.
    if (error.error != QJsonParseError::NoError)
        return text;
    // Object keys come out in QJsonObject's sorted order, not the input's.
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString oversizedResultText(const QString& tool, const QJsonObject& arguments, qint64 bytes)
{
    // One arg() call fills all four places in a single pass, so a "%1" inside the tool name is not
    // expanded.
    return u"The result of %1 is %2 MB, more than the %3 MB that one message may carry, so it was not sent "
           "(the call itself ran). %4"_s.arg(
               tool, megabytes(bytes), megabytes(kMaxToolMessageBytes), narrowingHint(tool, arguments));
}

} // namespace velto
