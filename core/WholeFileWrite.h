#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

// Replaces the file at `path` by `bytes`, or leaves it as it was. The bytes
// go to a temporary file beside the target that is flushed, checked for its
// full size and only then renamed over the target; on false `error` holds
// the system's reason (a full disk, a file-size limit, no right to write).
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& error);

} // namespace velto
