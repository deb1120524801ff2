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

} // namespace velto
