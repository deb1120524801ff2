#pragma once

#include <QString>

namespace velto {

// Model data (product names above all) shown in a reply or a message: every
// control character becomes a visible escape ("\n", "\r", "\t", "\x1b",
// "\x00", and "\u2028" for the Unicode line and paragraph separators), so a
// name can neither break a reply into lines, forge the "%%" line that ends a
// reply, nor send escape codes to a terminal. Other text, non-ASCII and
// right-to-left included, is left as it is.
QString escapeControlCharacters(const QString& text);

// A whole reply as it leaves for its reader: like escapeControlCharacters,
// but the line feeds that part its lines stay. Text escaped before (a
// listing's names) holds no control character and comes back unchanged.
QString escapeReplyControlCharacters(const QString& text);

// How many characters of a value a message quotes.
inline constexpr qsizetype kShownValueLength = 200;

// A value someone sent, as a refusal quotes it: its control characters made
// visible and, when it is longer than `longest` characters, only its head
// followed by "\u2026", so that a value of megabytes leaves the reply one
// short line.
QString shownValue(const QString& value, qsizetype longest = kShownValueLength);

} // namespace velto
