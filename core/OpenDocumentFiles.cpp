#include "core/OpenDocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <mutex>
#include <utility>
#include <vector>

namespace velto {

namespace {

struct Holder {
    const DocumentFilesHold* hold;
    std::function<DocumentFiles()> files;
};

std::mutex& holdersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Holder>& holders()
{
    static std::vector<Holder> list;
    return list;
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// `path` as the system reaches it by name: its links followed as far as they
// go, to a file that is not there too (a save through a link creates it),
// and the links among its folders.
QString resolvedName(const QString& path)
{
    // The system gives up on longer chains (ELOOP).
    constexpr int kDeepestLink = 40;
    QFileInfo info(cleanAbsolute(path));
    for (int depth = 0; depth < kDeepestLink && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? cleanAbsolute(info.filePath()) : QDir(folder).filePath(info.fileName());
}

// One file behind both paths: by identity (device and inode, links followed)
// where both exist, so that a link or another hard link to it counts; else by
// the name both reach, so that a held file gone since (or a path to one not
// there yet) still counts.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return resolvedName(a) == resolvedName(b);
}

QString shown(const QString& path)
{
    QString text = QDir::toNativeSeparators(path);
    text.replace(QChar(0), QStringLiteral("\\0"));
    return text;
}

} // namespace

DocumentFilesHold::DocumentFilesHold(std::function<DocumentFiles()> files)
{
    const std::lock_guard<std::mutex> lock(holdersMutex());
    holders().push_back(Holder { this, std::move(files) });
}

DocumentFilesHold::~DocumentFilesHold()
{
    const std::lock_guard<std::mutex> lock(holdersMutex());
    std::vector<Holder>& list = holders();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->hold == this) {
            list.erase(it);
            break;
        }
    }
}

namespace {

QString refusedOverHeld(const QString& path, bool projects)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    std::vector<DocumentFiles> open;
    {
        const std::lock_guard<std::mutex> lock(holdersMutex());
        for (const Holder& holder : holders())
            open.push_back(holder.files());
    }
    const auto refusal = [&path](const QString& held, const QString& what) {
        // The held name is told where the path names it another way.
        const QString reason = cleanAbsolute(held) == cleanAbsolute(path)
            ? what
            : QStringLiteral("%1, %2").arg(what, shown(cleanAbsolute(held)));
        return QStringLiteral("Refused to write %1: it is %2").arg(shown(path), reason);
    };
    for (const DocumentFiles& files : open) {
        if (!files.model.isEmpty() && sameFile(path, files.model))
            return refusal(files.model, QStringLiteral("the file the open model was read from"));
        for (const QString& part : files.parts) {
            if (!part.isEmpty() && sameFile(path, part))
                return refusal(part, QStringLiteral("a part file the open model was read from"));
        }
        if (projects && !files.project.isEmpty() && sameFile(path, files.project))
            return refusal(files.project, QStringLiteral("the open model's project file"));
    }
    return {};
}

} // namespace

QString refusedOverOpenDocument(const QString& path)
{
    return refusedOverHeld(path, true);
}

QString refusedOverOpenModel(const QString& path)
{
    return refusedOverHeld(path, false);
}

} // namespace velto
