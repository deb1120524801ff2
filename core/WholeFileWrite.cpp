#include "core/WholeFileWrite.h"

#include <QSaveFile>

namespace velto {

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered writer takes up to 16 KB without writing
    // anything, and the commit does not see a failure to write them out when
    // the file is closed, so on a full disk it would rename a truncated file
    // over a good one. Written directly, a short write shows at once, and
    // writing the rest again brings up the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            break;
        written += step;
    }
    if (written != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        error = file.error() != QFileDevice::NoError ? file.errorString()
                                                     : QStringLiteral("Not every byte could be written");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace velto
