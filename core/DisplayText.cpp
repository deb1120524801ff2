/*
 * Replaces control characters with visible backslash escapes; the public functions share one
 * escaping loop and differ in whether line feeds stay and whether the text is cut first.
 */
#include "core/DisplayText.h"

#include <algorithm>

namespace velto {

namespace {

// Covers the C0 range, DEL, the C1 range and the two Unicode separators. A backslash is not
// included, so escaping a text twice changes nothing more.
bool needsEscape(char16_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

QString escaped(const QString& text, bool keepLineFeeds)
{
    const auto escapes = [keepLineFeeds](char16_t c) { return needsEscape(c) && !(keepLineFeeds && c == u'\n'); };
    // Text with nothing to escape is returned as it is, without building a new string.
    qsizetype first = 0;
    while (first < text.size() && !escapes(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;

    QString out = text.left(first);
    out.reserve(text.size() + 8);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!escapes(c)) {
            out += QChar(c);
            continue;
        }
        switch (c) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            // Only U+2028 and U+2029 get here above 0xff and need four digits; the rest fit two,
            // so 0x07 gives "\x07".
            if (c > 0xff)
                out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
            break;
        }
    }
    return out;
}

} // namespace

QString escapeControlCharacters(const QString& text)
{
    return escaped(text, false);
}

QString escapeReplyControlCharacters(const QString& text)
{
    return escaped(text, true);
}

QString shownValue(const QString& value, qsizetype longest)
{
    if (value.size() <= longest)
        return escapeControlCharacters(value);
    // A negative limit counts as 0 and leaves just the ellipsis.
    qsizetype cut = std::max<qsizetype>(longest, 0);
    // Half a character would show as a replacement sign.
    if (cut > 0 && value.at(cut - 1).isHighSurrogate())
        --cut;
    // Cutting before escaping never splits an escape, but the result can exceed the limit: 200
    // escape characters become 800.
    return escapeControlCharacters(value.left(cut)) + QChar(0x2026);
}

} // namespace velto
