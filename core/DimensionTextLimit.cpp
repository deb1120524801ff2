#include "core/DimensionTextLimit.h"

#include "core/DimensionStyle.h"

#include <array>
#include <utility>

namespace velto {

namespace {

using TextField = QString DimensionStyle::*;

const std::array<std::pair<const char*, TextField>, 7> kTextFields { {
    { "prefix", &DimensionStyle::prefix },
    { "suffix", &DimensionStyle::suffix },
    { "above text", &DimensionStyle::aboveText },
    { "below text", &DimensionStyle::belowText },
    { "value", &DimensionStyle::valueOverride },
    { "symbol", &DimensionStyle::valueSymbol },
    { "fit", &DimensionStyle::toleranceClass },
} };

} // namespace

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
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text.truncate(end);
        names << QLatin1String(name);
    }
    return names;
}

} // namespace velto
