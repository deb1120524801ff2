#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace velto {

// The id of a stored record: the 8-4-4-4-12 hexadecimal form, optionally in
// braces, and not the nil UUID. QUuid by itself also reads ids without
// hyphens or in other brackets, which stored records never carry.
std::optional<QUuid> parseRecordUuid(const QString& text);

} // namespace velto
