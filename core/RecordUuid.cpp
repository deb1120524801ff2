/*
 * Checks the spelling of an id character by character before QUuid reads it, so looser forms never
 * reach the parser.
 */
#include "core/RecordUuid.h"

namespace velto {

std::optional<QUuid> parseRecordUuid(const QString& text)
{
    QStringView body(text);
    // Only a matching pair of braces is stripped; a single brace leaves 37 characters and fails
    // the length test.
    if (body.size() == 38 && body.front() == u'{' && body.back() == u'}')
        body = body.mid(1, 36);
    if (body.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t c = body[i].unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid uuid(body);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

} // namespace velto
