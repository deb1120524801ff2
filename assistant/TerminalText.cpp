/*
 * Turns text into a single printable line by walking it one UTF-16 unit at a time and replacing
 * each unit that needsEscape picks out with a visible backslash form.
 */
#include "assistant/TerminalText.h"

namespace velto {

namespace {

bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString terminalSafe(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        // A literal backslash passes unchanged, so the result is for reading, not for decoding
        // back.
        if (!needsEscape(c)) {
            safe.append(character);
            continue;
        }
        switch (c) {
        case u'\n':
            safe.append(QLatin1String("\\n"));
            break;
        case u'\r':
            safe.append(QLatin1String("\\r"));
            break;
        case u'\t':
            safe.append(QLatin1String("\\t"));
            break;
        default:
            if (c < 0x80)
                safe.append(QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0')));
            else
                safe.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
            break;
        }
    }
    return safe;
}

} // namespace velto
