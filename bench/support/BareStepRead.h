#pragma once

#include <QString>

namespace velto::bench {

// Open CASCADE's document reader with the modes the application's reader
// sets (colours, names, layers), read and transfer, and nothing else: the
// yardstick that opening and recognising a part are measured against.
bool bareReadAndTransfer(const QString& path);

} // namespace velto::bench
