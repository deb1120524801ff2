#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

// The value of an MTEXT entity for a DXF R2000 file: backslashes and braces
// escaped, line breaks as paragraph breaks (\P), other control characters
// dropped (a raw line break would end the group value and corrupt the file),
// and every character outside ASCII as \U+XXXX, which is how files of that
// release carry text in any language.
QString escapeMText(const QString& text);

// A plain group value (a name, a font): control characters dropped and
// characters outside ASCII as \U+XXXX.
QString escapeDxfString(const QString& text);

// Splits an escaped MTEXT value into pieces of at most `limit` characters
// without cutting an escape sequence; the DXF file stores all but the last
// under group 3.
QStringList splitMTextChunks(const QString& escaped, int limit = 250);

// Text as read from a DXF file: UTF-8 when the bytes are valid UTF-8,
// otherwise Windows-1252 (what files of release R2000 and older use), then
// with \U+XXXX escapes decoded.
QString decodeDxfString(const std::string& bytes);

// The readable text of an MTEXT value: paragraph breaks as line breaks,
// escaped characters as themselves, and formatting codes (fonts, heights,
// colours, stacking) removed.
QString plainMText(const QString& value);

} // namespace velto
