/*
 * Converts text between Qt strings and the forms that DXF stores. On the way out, escapeDxfString
 * and escapeMText reduce a string to printable ASCII, and splitMTextChunks cuts escaped MTEXT into
 * pieces; on the way in, decodeDxfString turns raw bytes into text and plainMText strips the
 * formatting codes. The functions keep no state between calls.
 */
#include "sheet/dxf/DxfText.h"

#include <QStringDecoder>
#include <QStringList>

namespace velto {

namespace {

// A character beyond the basic plane is escaped as its two surrogates, U+1F600 as \U+D83D\U+DE00;
// decodeUnicodeEscapes joins them again by appending both units in turn.
QString unicodeEscape(char16_t unit)
{
    return QStringLiteral("\\U+")
        + QString::number(static_cast<uint>(unit), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Decodes "\U+XXXX" sequences; anything else stays as it is.
QString decodeUnicodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 6 < text.size()
            && (text[i + 1] == QLatin1Char('U') || text[i + 1] == QLatin1Char('u')) && text[i + 2] == QLatin1Char('+')
            && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && isHex(text[i + 6])) {
            result.append(QChar(static_cast<char16_t>(text.mid(i + 3, 4).toUInt(nullptr, 16))));
            i += 6;
        } else {
            result.append(text[i]);
        }
    }
    return result;
}

} // namespace

QString escapeMText(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            // CR LF counts as one line break, so it gives one \P and not two.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            result.append(QLatin1String("\\P"));
        } else if (c == u'\n') {
            result.append(QLatin1String("\\P"));
        } else if (c == u'\t') {
            result.append(QLatin1Char(' '));
        } else if (c < 0x20 || c == 0x7f) {
            continue;
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            result.append(QLatin1Char('\\'));
            result.append(QChar(c));
        } else if (c > 0x7e) {
            result.append(unicodeEscape(c));
        } else {
            result.append(QChar(c));
        }
    }
    return result;
}

QString escapeDxfString(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Line breaks go too, as a raw one would end the group's value early. A backslash passes
        // unchanged here, unlike in escapeMText.
        if (c < 0x20 || c == 0x7f)
            continue;
        if (c > 0x7e)
            result.append(unicodeEscape(c));
        else
            result.append(ch);
    }
    return result;
}

QStringList splitMTextChunks(const QString& escaped, int limit)
{
    QStringList chunks;
    QString current;
    qsizetype i = 0;
    while (i < escaped.size()) {
        // One token: an escape sequence or a single character.
        qsizetype length = 1;
        // A cut inside an escape would break it, so tokens move whole: with a limit of 3, "ab\Pc"
        // becomes "ab" and "\Pc". An escaped backslash is one token of 2, so a U after it is not
        // taken for the start of a code.
        if (escaped[i] == QLatin1Char('\\') && i + 1 < escaped.size())
            length = (escaped[i + 1] == QLatin1Char('U') && i + 6 < escaped.size()) ? 7 : 2;
        if (current.size() + length > limit) {
            chunks.append(current);
            current.clear();
        }
        current.append(escaped.mid(i, length));
        i += length;
    }
    // Runs for empty input as well, so the list is never empty; DxfOutput::mtext relies on this.
    chunks.append(current);
    return chunks;
}

QString decodeDxfString(const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    // The decoding runs when its result is assigned to the QString, so hasError() has to come
    // after that. A lone byte E9 at the end of a word is invalid UTF-8 and is then read as é from
    // Windows-1252.
    if (utf8.hasError()) {
        QStringDecoder windows("windows-1252");
        text = windows.isValid() ? windows.decode(raw) : QString::fromLatin1(raw);
    }
    return decodeUnicodeEscapes(text);
}

// Expects \U+XXXX sequences to be decoded already, as decodeDxfString does; one left in would
// reach the default case and be skipped up to the next ';'.
QString plainMText(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        // A backslash at the very end has no code after it and is kept as text.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            result.append(c);
            continue;
        }
        const QChar code = value[++i];
        switch (code.toLatin1()) {
        case 'P':
        case 'X':
            result.append(QLatin1Char('\n'));
            break;
        case '~':
            result.append(QLatin1Char(' '));
            break;
        case '\\':
        case '{':
        case '}':
            result.append(code);
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        case 'S': {
            // Stacked text "\Supper^lower;": kept as "upper/lower".
            const qsizetype end = value.indexOf(QLatin1Char(';'), i);
            const QString stack = value.mid(i + 1, (end < 0 ? value.size() : end) - i - 1);
            QString joined = stack;
            joined.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('#'), QLatin1Char('/'));
            result.append(joined.trimmed());
            // i rests on the ';' and the loop steps past it, so "\S1#2;" adds just "1/2".
            i = end < 0 ? value.size() : end;
            break;
        }
        default: {
            // Formatting codes with a value up to ';' (\f, \H, \C, \W, \A,
            // \Q, \T, \p ...).
            const qsizetype end = value.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? value.size() : end;
            break;
        }
        }
    }
    return result;
}

} // namespace velto
