#include "core/ExportFileWrite.h"

#include "core/OpenDocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

QString shown(const QString& path)
{
    QString text = QDir::toNativeSeparators(path);
    text.replace(QChar(0), QStringLiteral("\\0"));
    return text;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The kind of thing at `path` itself, links not followed.
enum class Occupant { Nothing, RegularFile, Link, Folder, Other, Unknown };

Occupant occupantOf(const QByteArray& name, mode_t* mode)
{
    struct stat status { };
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT ? Occupant::Nothing : Occupant::Unknown;
    if (mode)
        *mode = status.st_mode;
    if (S_ISLNK(status.st_mode))
        return Occupant::Link;
    if (S_ISREG(status.st_mode))
        return Occupant::RegularFile;
    if (S_ISDIR(status.st_mode))
        return Occupant::Folder;
    return Occupant::Other;
}

bool writeAll(int descriptor, const QByteArray& bytes, int& error)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t step
            = ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            error = step < 0 ? errno : ENOSPC;
            return false;
        }
        written += step;
    }
    return true;
}

// New files get what the user's mask allows, as any program's would.
mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QString refusedExportTarget(const QString& path, const QString& suffix)
{
    // The system would cut the name at the NUL and write another file.
    if (path.contains(QChar(0)))
        return QStringLiteral("Refused to write %1: the path contains a NUL character").arg(shown(path));
    const QFileInfo target(path);
    if (target.fileName().isEmpty() || target.suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        return QStringLiteral("Refused to write %1: a %2 file must end in .%3")
            .arg(shown(path), suffix.toUpper(), suffix.toLower());
    // The reader takes a model by its content, whatever its name: the
    // suffix alone does not keep the open model or its project from being
    // replaced.
    const QString openDocument = refusedOverOpenDocument(path);
    if (!openDocument.isEmpty())
        return openDocument;
    if (occupantOf(QFile::encodeName(path), nullptr) == Occupant::Other)
        return QStringLiteral("Refused to write %1: it is not a regular file").arg(shown(path));
    return {};
}

QString exportWriteFailure(ExportWrite result, const QString& path, const QString& message)
{
    switch (result) {
    case ExportWrite::Written:
        break;
    case ExportWrite::Refused:
        return message;
    case ExportWrite::NoFolder:
        return QStringLiteral("Export folder does not exist: %1").arg(shown(QFileInfo(path).absolutePath()));
    case ExportWrite::Folder:
        return QStringLiteral("Export target is a folder: %1").arg(shown(path));
    case ExportWrite::ReadOnly:
        return QStringLiteral("Existing file %1 is not writable").arg(shown(path));
    case ExportWrite::WriteFailed:
        return QStringLiteral("Could not write %1: %2").arg(shown(path), message);
    case ExportWrite::ReplaceFailed:
        return QStringLiteral("Could not put the new file in place of %1: %2").arg(shown(path), message);
    }
    return {};
}

ExportWrite writeExportFile(const QString& path, const QString& suffix, const QByteArray& bytes, QString& message)
{
    message.clear();
    message = refusedExportTarget(path, suffix);
    if (!message.isEmpty())
        return ExportWrite::Refused;
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return ExportWrite::NoFolder;
    const QByteArray name = QFile::encodeName(target.absoluteFilePath());
    mode_t oldMode = 0;
    const Occupant occupant = occupantOf(name, &oldMode);
    if (occupant == Occupant::Folder)
        return ExportWrite::Folder;
    if (occupant == Occupant::Other) {
        message = QStringLiteral("Refused to write %1: it is not a regular file").arg(shown(path));
        return ExportWrite::Refused;
    }
    // A file its owner marked read-only stays as it is, also for a user
    // whose rights on the folder would let the rename replace it.
    if (occupant == Occupant::RegularFile && (oldMode & 0222) == 0)
        return ExportWrite::ReadOnly;

    // An unpredictable name, created exclusively: nothing another process
    // placed there in advance is written through.
    QByteArray temporary
        = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        message = systemReason(errno);
        return ExportWrite::WriteFailed;
    }
    const auto discard = [&](int error) {
        ::close(descriptor);
        ::unlink(temporary.constData());
        message = systemReason(error);
        return ExportWrite::WriteFailed;
    };
    int error = 0;
    if (!writeAll(descriptor, bytes, error))
        return discard(error);
    // The file in place keeps its permissions; a new one (or one replacing
    // a link) gets the usual ones.
    const mode_t mode = occupant == Occupant::RegularFile ? (oldMode & 07777) : defaultMode();
    if (::fchmod(descriptor, mode) != 0 || ::fsync(descriptor) != 0)
        return discard(errno);
    if (::close(descriptor) != 0) {
        const int closeError = errno;
        ::unlink(temporary.constData());
        message = systemReason(closeError);
        return ExportWrite::WriteFailed;
    }
    // rename() replaces the name itself: a link there is replaced, and the
    // file it pointed to is not touched.
    if (::rename(temporary.constData(), name.constData()) != 0) {
        message = systemReason(errno);
        ::unlink(temporary.constData());
        return ExportWrite::ReplaceFailed;
    }
    return ExportWrite::Written;
}

} // namespace velto
