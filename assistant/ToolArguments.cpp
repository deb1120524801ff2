/*
 * Reads a tool call's JSON arguments as strings fit to stand in a console command. The free
 * functions read leniently, turning a missing or mistyped member into an empty string.
 * ToolArgReader builds on them and checks string values: a failed check goes through refuse() and
 * the reading comes back empty. The caller must therefore look at problem() after its readings,
 * before it uses them.
 */
#include "assistant/ToolArguments.h"

#include "core/DisplayText.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace velto {

using namespace Qt::StringLiterals;

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// The two Unicode separators are not in the control category, so isControl alone would miss them.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// The value as a refusal quotes it: control characters made visible, and a
// long value cut.
QString quoted(const QString& value)
{
    constexpr qsizetype kLongest = 256;
    const QString cut = value.size() <= kLongest ? value : value.left(kLongest) + QChar(0x2026);
    return u'"' + escapeControlCharacters(cut) + u'"';
}

} // namespace

QString toolArgString(const QJsonObject& args, const QString& key)
{
    const QJsonValue value = args.value(key);
    return value.isString() ? value.toString() : QString();
}

QString toolArgTrimmed(const QJsonObject& args, const QString& key)
{
    return toolArgString(args, key).trimmed();
}

QString toolNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// m_args is a reference, so the object passed in must outlive the reader.
ToolArgReader::ToolArgReader(QString tool, const QJsonObject& args)
    : m_tool(std::move(tool))
    , m_args(args)
{
}

// Later problems are dropped, so the order of the readings decides which one is reported.
void ToolArgReader::refuse(const QString& problem)
{
    if (m_problem.isEmpty())
        m_problem = problem;
}

QString ToolArgReader::checkedWord(const QString& value, const QString& what)
{
    const QString word = value.trimmed();
    // Checked after trimming: " F12 " gives "F12", while "F12 E7" is refused.
    if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace() || isControl(c); })) {
        refuse(u"%1: %2 must be one word, without blanks or control characters, not %3"_s.arg(
            m_tool, what, quoted(value)));
        return {};
    }
    return word;
}

QString ToolArgReader::word(const QString& key)
{
    return checkedWord(toolArgString(m_args, key), u"the argument '%1'"_s.arg(key));
}

QStringList ToolArgReader::words(const QString& key)
{
    QStringList result;
    const QJsonArray items = m_args.value(key).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A refused or non-string element still adds an empty entry, so positions match the array;
        // the message counts from 1.
        result << checkedWord(items[i].isString() ? items[i].toString() : QString(),
            u"element %1 of the argument '%2'"_s.arg(i + 1).arg(key));
    }
    return result;
}

QString ToolArgReader::text(const QString& key)
{
    const QString value = toolArgTrimmed(m_args, key);
    if (std::any_of(value.begin(), value.end(), isControl)) {
        refuse(u"%1: the argument '%2' must hold no control characters, not %3"_s.arg(m_tool, key, quoted(value)));
        return {};
    }
    return value;
}

QString ToolArgReader::line(const QString& key)
{
    const QString value = toolArgString(m_args, key);
    // A line break at either end only ends the line.
    const QString inner = value.trimmed();
    if (std::any_of(inner.begin(), inner.end(), isLineBreak)) {
        refuse(u"%1: the argument '%2' must be one console line, without line breaks, not %3; send each line in a "
               "call of its own"_s.arg(m_tool, key, quoted(value)));
        return {};
    }
    // Returned untrimmed; the trimmed copy serves only the check.
    return value;
}

// A missing member reads as "0", so has() must be asked first where absence matters.
QString ToolArgReader::number(const QString& key) const
{
    const QJsonValue value = m_args.value(key);
    return toolNumberText(value.isDouble() ? value.toDouble() : 0.0);
}

} // namespace velto
