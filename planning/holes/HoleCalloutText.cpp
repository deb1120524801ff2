/*
 * Builds the text that follows a hole's own size in a callout, from the hole record and the user's
 * words, and formats the numbers in it. formatHoleCallout joins counterbore, countersink and depth
 * in that order, with calloutPrefix spacing the words.
 */
#include "planning/holes/HoleCalloutText.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

const QString kDiameterSign = QStringLiteral("Ø");

} // namespace

QString withoutTrailingZeros(QString text)
{
    // Without a decimal point the zeros are significant: "100" must not become "1". "10.50" gives
    // "10.5" and "10.00" gives "10".
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString formatCalloutNumber(double x)
{
    return withoutTrailingZeros(QString::number(x, 'f', 2));
}

QString calloutPrefix(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Blanks typed around the word mean its spacing is already chosen, so it is used unchanged.
    if (trimmed.size() != word.size())
        return word;
    const bool ascii = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() <= 127; });
    // "depth" becomes " depth ", while "深さ" sits directly against the numbers.
    return ascii ? QStringLiteral(" %1 ").arg(word) : word;
}

QString spacedSuffix(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : QLatin1Char(' ') + trimmed;
}

QString formatHoleCallout(const HoleRecord& hole, const QString& holeDepthSymbol,
    const CounterboreSettings& counterbore, const CalloutNumberText& number)
{
    // The local name hides the function, hence the qualified fallback when the caller passes no
    // formatter.
    const CalloutNumberText formatCalloutNumber = number ? number : CalloutNumberText(velto::formatCalloutNumber);
    QString tail;
    if (hole.counterboreDiameter > 0.0) {
        tail += calloutPrefix(counterbore.name) + kDiameterSign + formatCalloutNumber(hole.counterboreDiameter)
            + calloutPrefix(counterbore.depthSymbol) + formatCalloutNumber(hole.counterboreDepth);
    }
    if (hole.countersinkDiameter > 0.0) {
        tail += QStringLiteral(" csk %1%2 x %3%4")
                    .arg(kDiameterSign, formatCalloutNumber(hole.countersinkDiameter),
                        QString::number(hole.countersinkAngleDeg, 'f', 0), QStringLiteral("°"));
    }
    // A blind hole 20 deep with an 11 by 6.5 counterbore gives " cbore Ø11 depth 6.5 depth 20".
    if (!hole.through)
        tail += calloutPrefix(holeDepthSymbol) + formatCalloutNumber(hole.depth);
    return tail;
}

int decimalPlaces(double x)
{
    double m = 1.0;
    for (int p = 0; p <= 6; ++p) {
        const double scaled = m * x;
        // The tolerance absorbs binary rounding. 0.25 scales to 2.5, then 25, and gives 2; 1/3
        // never fits and gives 3.
        if (std::abs(scaled - std::round(scaled)) < 1e-9)
            return p;
        m *= 10.0;
    }
    return 3;
}

} // namespace velto
