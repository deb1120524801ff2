#include "tests/support/TestEnvironment.h"

#include "tests/support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace velto::test {

namespace {

std::unique_ptr<QTemporaryDir> gTestDir;

class IsolationListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        gTestDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velto-test-XXXXXX"));
        const QString settingsDir = gTestDir->path() + QStringLiteral("/settings");
        QDir().mkpath(settingsDir);
        // Every QSettings made from now on, in any format, reads and writes
        // only this test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir + QStringLiteral("/system"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir + QStringLiteral("/system"));
    }

    void OnTestEnd(const ::testing::TestInfo&) override { gTestDir.reset(); }
};

} // namespace

void prepareProcessEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings must never reach the developer's real store, not even before
    // the first test starts.
    const QByteArray isolated = QDir::tempPath().toLocal8Bit() + "/velto-test-settings-unused";
    qputenv("XDG_CONFIG_HOME", isolated);
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
}

void installTestListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
}

QString tempDir()
{
    if (!gTestDir)
        return QDir::tempPath();
    return gTestDir->path();
}

QString tempPath(const QString& fileName)
{
    return tempDir() + QLatin1Char('/') + fileName;
}

QString sourceDir()
{
    return QString::fromUtf8(velto::build::sourceDir());
}

} // namespace velto::test
