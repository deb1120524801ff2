/*
 * Fingerprints files by content: the path is refused if it names something other than a regular
 * file, then the bytes are streamed through SHA-256, and the digest is paired with the absolute
 * path.
 */
#include "project/SourceIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace velto {

QString computeFileSha256(const QString& path, QString& error)
{
    // A FIFO would block the open, and a device such as /dev/zero never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("Not a regular file: %1").arg(path);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Failed to calculate SHA-256");
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool captureStepSourceIdentity(const QString& stepPath, StepSourceIdentity& out, QString& error)
{
    const QString sha256 = computeFileSha256(stepPath, error);
    // An empty file still gives 64 digits, so an empty text can only mean failure. `out` is
    // untouched then, and `error` is already set.
    if (sha256.isEmpty())
        return false;
    out.path = QFileInfo(stepPath).absoluteFilePath();
    out.sha256 = sha256;
    return true;
}

} // namespace velto
