#pragma once

#include <QString>
#include <QStringList>

namespace velto {
class DimensionService;
struct DimensionRecord;
struct DimensionStyle;
} // namespace velto

namespace velto::test {

// Every field of a record (or style) as text, reals written exactly, so that
// two states compare equal only when nothing at all differs.
QString recordText(const DimensionRecord& record);
QString styleText(const DimensionStyle& style);

// The service's whole state as undo restores it: its current style, then its
// records in order.
QStringList serviceState(const DimensionService& service);

} // namespace velto::test
