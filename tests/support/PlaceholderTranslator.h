#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTranslator>

namespace velto::test {

// Translates every text of every context into words of its own that keep only
// the "%n" placeholders, as a complete translation would: no English is left
// for a caller to match.
class PlaceholderTranslator : public QTranslator {
public:
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        QString translated = QString::fromUtf8("\xE8\xA8\xB3");
        const QRegularExpression placeholder(QStringLiteral("%\\d+"));
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(QString::fromUtf8(sourceText)))
            translated += QLatin1Char(' ') + match.captured();
        return translated;
    }
    bool isEmpty() const override { return false; }
};

} // namespace velto::test
