/*
 * Scans a text character by character and words a refusal around the first control character it
 * meets, so a text holding several is reported one at a time.
 */
#include "core/StoredText.h"

#include <QCoreApplication>

namespace velto {

QString storedTextProblem(const QString& name, const QString& text, bool multiLine)
{
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control || (multiLine && c == u'\n'))
            continue;
        // Four hex digits, padded with zeros: a tab (9) reads 0009, an escape (27) reads 001B.
        const QString code = QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        return multiLine ? QCoreApplication::translate("velto::StoredText",
                   "the %1 holds the control character U+%2; a stored text may hold none but line feeds")
                               .arg(name, code)
                         : QCoreApplication::translate("velto::StoredText",
                             "the %1 holds the control character U+%2; a stored text may hold none")
                               .arg(name, code);
    }
    return {};
}

} // namespace velto
