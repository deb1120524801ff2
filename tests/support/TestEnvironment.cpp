#include "tests/support/TestEnvironment.h"

#include "core/OcctMessageRouting.h"

#include "tests/support/AddressSanitizer.h"
#include "tests/support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#if defined(VELTO_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

namespace velto::test {

namespace {

std::unique_ptr<QTemporaryDir> gTestDir;

// CTest runs a whole program as one test and prints only failing cases, so a
// case that hangs or crashes the process must name itself.
constexpr std::chrono::seconds kCaseTimeLimit(600);

// Atomics and fixed storage only: the watch thread and the sanitizers' crash
// callback read them at any time, also while the program exits.
char gCaseName[512] = {};
std::atomic<std::int64_t> gCaseStartSeconds { -1 }; // steady clock; -1 between cases

std::int64_t steadySeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printCaseName(const char* what)
{
    if (gCaseName[0] != '\0')
        std::fprintf(stderr, "\n[ %s ] %s\n", what, gCaseName);
    std::fflush(stderr);
}

[[maybe_unused]] void onSanitizerReport()
{
    printCaseName("CRASHED");
}

[[noreturn]] void watchCaseTimes()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::int64_t start = gCaseStartSeconds.load();
        if (start >= 0 && steadySeconds() - start > kCaseTimeLimit.count()) {
            printCaseName("TIMEOUT");
            std::fprintf(stderr, "the case ran for more than %lld s\n", static_cast<long long>(kCaseTimeLimit.count()));
            std::fflush(stderr);
            std::_Exit(124);
        }
    }
}

class IsolationListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::snprintf(gCaseName, sizeof gCaseName, "%s.%s", info.test_suite_name(), info.name());
        gCaseStartSeconds.store(steadySeconds());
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

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        gCaseStartSeconds.store(-1);
        gTestDir.reset();
        gCaseName[0] = '\0';
    }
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
    // As the programs do at start-up: the library's messages go to standard
    // error.
    routeOcctMessagesToStandardError();
}

void installTestListener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
#if defined(VELTO_ADDRESS_SANITIZER)
    __sanitizer_set_death_callback(onSanitizerReport);
#endif
    std::thread(watchCaseTimes).detach();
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
