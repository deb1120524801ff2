/*
 * Applies one length limit to the free texts of a dimension style. A single table of names and
 * member pointers drives the three public functions, so they cover the same fields in the same
 * order. One function judges an edit by comparing two styles, one lists the texts that are too
 * long, and one shortens them in place.
 */
#include "core/DimensionTextLimit.h"

#include "core/DimensionStyle.h"
#include "core/StoredText.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace velto {

namespace {

using TextField = QString DimensionStyle::*;

// QT_TRANSLATE_NOOP marks the names for translation but leaves them in English. The two listing
// functions return them that way; the edit check translates them when it builds a message. A new
// free text needs a row here to be limited at all.
const std::array<std::pair<const char*, TextField>, 7> kTextFields { {
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "prefix"), &DimensionStyle::prefix },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "suffix"), &DimensionStyle::suffix },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "above text"), &DimensionStyle::aboveText },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "below text"), &DimensionStyle::belowText },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "value"), &DimensionStyle::valueOverride },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "symbol"), &DimensionStyle::valueSymbol },
    { QT_TRANSLATE_NOOP("velto::DimensionTextLimit", "fit"), &DimensionStyle::toleranceClass },
} };

// The context must equal the one in the table's macros, or the lookup finds no translation.
QString tr(const char* text)
{
    return QCoreApplication::translate("velto::DimensionTextLimit", text);
}

} // namespace

QString dimensionTextChangeProblem(const DimensionStyle& before, const DimensionStyle& after)
{
    for (const auto& [name, field] : kTextFields) {
        const QString& text = after.*field;
        if (text == before.*field)
            continue;
        const QString label = tr(name);
        if (text.size() > kMaxDimensionTextLength)
            return tr("the %1 holds %2 characters, more than the %3 a dimension text may hold")
                .arg(label)
                .arg(text.size())
                .arg(kMaxDimensionTextLength);
        // The last argument is true for the value override alone, the one text that may hold line
        // feeds.
        const QString problem = storedTextProblem(label, text, field == &DimensionStyle::valueOverride);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QStringList overlongDimensionTexts(const DimensionStyle& style)
{
    QStringList names;
    for (const auto& [name, field] : kTextFields) {
        if ((style.*field).size() > kMaxDimensionTextLength)
            names << QLatin1String(name);
    }
    return names;
}

QStringList cutDimensionTexts(DimensionStyle& style)
{
    QStringList names;
    for (const auto& [name, field] : kTextFields) {
        QString& text = style.*field;
        if (text.size() <= kMaxDimensionTextLength)
            continue;
        // A surrogate pair is not split: the cut text stays valid UTF-16.
        qsizetype end = kMaxDimensionTextLength;
        // If the unit at index 255 is a high surrogate, its partner at 256 would be cut off, so
        // 255 units are kept instead of 256.
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text.truncate(end);
        names << QLatin1String(name);
    }
    return names;
}

} // namespace velto
