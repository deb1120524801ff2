#pragma once

#include <QString>

namespace velto::test {

// Holds kana or a common kanji: the text was translated.
inline bool hasJapanese(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff))
            return true;
    }
    return false;
}

// Three Latin letters in a row read as an English word left untranslated;
// units and axis names ("mm", "X") stay below that.
inline bool hasEnglishWord(const QString& text)
{
    int letters = 0;
    for (const QChar c : text) {
        letters = (c.isLetter() && c.unicode() < 0x80) ? letters + 1 : 0;
        if (letters >= 3)
            return true;
    }
    return false;
}

} // namespace velto::test
