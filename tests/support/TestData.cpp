#include "tests/support/TestData.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>

namespace velto::test {

QString realStepDir()
{
    const QDir dir(sourceDir() + QStringLiteral("/../shared/testdata/step"));
    return dir.exists() ? dir.absolutePath() : QString();
}

QStringList realStepFiles()
{
    const QString dirPath = realStepDir();
    if (dirPath.isEmpty())
        return {};
    const QDir dir(dirPath);
    QStringList files;
    const QStringList names
        = dir.entryList({ QStringLiteral("*.step"), QStringLiteral("*.stp") }, QDir::Files, QDir::Name);
    for (const QString& name : names)
        files << dir.filePath(name);
    return files;
}

} // namespace velto::test
