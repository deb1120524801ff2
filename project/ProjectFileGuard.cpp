/*
 * Tells whether a project file changed on disk between two moments by comparing digests of its
 * bytes, and finds an unused name in the same folder for work that must not replace it.
 */
#include "project/ProjectFileGuard.h"

#include "project/SourceIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace velto {

ProjectFileStamp takeProjectFileStamp(const QString& path)
{
    ProjectFileStamp stamp;
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone counts as present only through
    // isSymLink().
    stamp.exists = info.exists() || info.isSymLink();
    if (!stamp.exists)
        return stamp;
    QString error;
    const QString digest = computeFileSha256(path, error);
    stamp.content = digest.isEmpty() ? QStringLiteral("unreadable: %1").arg(error) : digest;
    return stamp;
}

bool projectFileUnchangedSince(const QString& path, const ProjectFileStamp& earlier)
{
    const ProjectFileStamp now = takeProjectFileStamp(path);
    return !now.exists || now == earlier;
}

QString freeRecoveredProjectPath(const QString& projectPath)
{
    const QFileInfo info(projectPath);
    for (int n = 1; n <= 100; ++n) {
        // Only the last suffix is dropped: "a.b.vlt" gives "a.b-recovered.vlt".
        const QString name = info.completeBaseName()
            + (n == 1 ? QStringLiteral("-recovered.vlt") : QStringLiteral("-recovered-%1.vlt").arg(n));
        const QString candidate = info.dir().absoluteFilePath(name);
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return {};
}

} // namespace velto
