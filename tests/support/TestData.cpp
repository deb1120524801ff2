/*
 * Locates the shared test files and words the notice for when they are missing. Folder lookups
 * start from testDataDir() and report absence as an empty string, which callers test before use.
 * Nothing is cached: environment and disk are read on each call.
 */
#include "tests/support/TestData.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>

namespace velto::test {

namespace {

QString existingFolder(const QString& folder)
{
    const QDir dir(testDataDir() + QLatin1Char('/') + folder);
    return dir.exists() ? dir.absolutePath() : QString();
}

} // namespace

QString testDataDir()
{
    const QString chosen = qEnvironmentVariable("VELTO_TEST_DATA");
    // A relative path is resolved against the source tree, not the working directory; an absolute
    // one stands. A variable set to nothing counts as unset.
    if (!chosen.isEmpty())
        return QDir::cleanPath(QDir(sourceDir()).absoluteFilePath(chosen));
    return QDir::cleanPath(sourceDir() + QStringLiteral("/../shared/testdata"));
}

QString realStepDir()
{
    return existingFolder(QStringLiteral("step"));
}

QString realStepExtraDir()
{
    return existingFolder(QStringLiteral("step-extra"));
}

QStringList realStepFiles()
{
    const QString dirPath = realStepDir();
    // Needed because a QDir made from an empty path means the current directory, whose files would
    // be listed instead.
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

bool sharedFilesRequired()
{
    // " TRUE " and "1" count; other values, such as "yes", do not.
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

std::string missingSharedFilesNotice(const QString& folder)
{
    const QString notice
        = QStringLiteral("needs the shared test files of %1/%2, which is not there (set "
                         "VELTO_TEST_DATA to the folder holding step/ and step-extra/)%3")
              .arg(testDataDir(), folder,
                  sharedFilesRequired() ? QStringLiteral("; CI=true: cases that need them fail instead of skipping")
                                        : QString());
    return notice.toStdString();
}

} // namespace velto::test
