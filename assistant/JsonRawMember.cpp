/*
 * Cuts members and elements out of JSON text byte for byte, without converting them. A Scanner
 * moves one position forward through the text; rawNumberMember walks an object's members with it
 * and rawArrayElements an array's elements. It does not validate, which is why the input must have
 * parsed before.
 */
#include "assistant/JsonRawMember.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

class Scanner {
public:
    explicit Scanner(const QByteArray& text)
        : text(text)
    {
    }

    bool atEnd() const { return pos >= text.size(); }
    // The zero byte at the end equals none of the characters looked for, so callers need no bounds
    // check of their own.
    char peek() const { return atEnd() ? '\0' : text.at(pos); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos;
    }

    bool take(char expected)
    {
        // The blanks stay skipped even when the character does not match.
        skipSpace();
        if (peek() != expected)
            return false;
        ++pos;
        return true;
    }

    // A string token with its quotes; `pos` is on the opening quote.
    QByteArray string()
    {
        const qsizetype start = pos++;
        // A backslash is skipped together with the character after it, so an escaped quote does
        // not end the token: "a\"b" is taken whole, all 6 bytes.
        while (!atEnd() && peek() != '"')
            pos += peek() == '\\' ? 2 : 1;
        ++pos;
        return text.mid(start, pos - start);
    }

    // Any value: a string, a nested object or array (skipped by counting
    // brackets outside strings), or a literal up to the next delimiter.
    QByteArray value()
    {
        skipSpace();
        const qsizetype start = pos;
        if (peek() == '"') {
            string();
        } else if (peek() == '{' || peek() == '[') {
            int depth = 0;
            do {
                const char c = peek();
                if (c == '"') {
                    string();
                    // Jumps to the loop condition, past the counting. In {"a":"}"} the brace
                    // inside the string is thus not counted, and the last one brings the depth
                    // back to 0.
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++pos;
            } while (depth > 0 && !atEnd());
        } else {
            // Stops before the delimiter, so 12.50 followed by a comma gives 12.50 with its last
            // zero.
            while (!atEnd() && !QByteArrayView(",}] \t\r\n").contains(peek()))
                ++pos;
        }
        return text.mid(start, pos - start);
    }

private:
    // Only a reference: the text must outlive the scanner.
    const QByteArray& text;
    qsizetype pos = 0;
};

QString decodedKey(const QByteArray& quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QJsonDocument::fromJson("[" + quoted + "]").array().at(0).toString();
}

bool isNumberStart(char c)
{
    // In valid JSON the first byte settles it: no other type starts with a minus or a digit.
    return c == '-' || (c >= '0' && c <= '9');
}

} // namespace

QByteArray rawNumberMember(const QByteArray& json, const QString& key)
{
    Scanner scanner(json);
    if (!scanner.take('{'))
        return {};
    QByteArray found;
    scanner.skipSpace();
    while (!scanner.atEnd() && scanner.peek() == '"') {
        const QString name = decodedKey(scanner.string());
        if (!scanner.take(':'))
            return {};
        const QByteArray value = scanner.value();
        // The scan goes on after a match, and a later duplicate overwrites the earlier value even
        // when it is no number: 1 followed by "x" gives empty.
        if (name == key)
            found = !value.isEmpty() && isNumberStart(value.front()) ? value : QByteArray();
        if (!scanner.take(','))
            break;
        // The loop condition looks for the quote at the exact position, so blanks after the comma
        // must go first.
        scanner.skipSpace();
    }
    return found;
}

QList<QByteArray> rawArrayElements(const QByteArray& json)
{
    Scanner scanner(json);
    QList<QByteArray> elements;
    if (!scanner.take('['))
        return elements;
    scanner.skipSpace();
    // Without this check an empty array would yield one empty element.
    if (scanner.peek() == ']')
        return elements;
    do
        elements.append(scanner.value());
    while (scanner.take(','));
    return elements;
}

} // namespace velto
