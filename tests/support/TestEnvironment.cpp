#include "tests/support/TestEnvironment.h"

#include "core/OcctMessageRouting.h"

#include "tests/support/AddressSanitizer.h"
#include "tests/support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(VELTO_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

namespace velto::test {

namespace {

std::unique_ptr<QTemporaryDir> gTestDir;

// CTest runs a whole program as one test and prints only failing cases, so a
// case that hangs or crashes the process must name itself. A hang is a case
// past the time limit whose process has stopped working (a dialog nobody
// answers, a lost wake-up); a case that is only slow because the machine is
// busy keeps using the processor and goes on, up to the hard limit.
constexpr std::chrono::seconds kCaseTimeLimit(600);
constexpr std::chrono::seconds kCaseHardLimit(1800);
// Working, even on a machine four times oversubscribed, is several processor
// seconds a minute; waiting on timers and sockets is a small fraction of one.
constexpr int kIdleWindowSeconds = 60;
constexpr double kIdleCpuSeconds = 2.0;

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

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[noreturn]] void watchCaseTimes()
{
    // The process's processor time at each of the last seconds.
    std::deque<double> cpuSamples;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpuSamples.push_back(processCpuSeconds());
        if (cpuSamples.size() > kIdleWindowSeconds + 1)
            cpuSamples.pop_front();
        const std::int64_t start = gCaseStartSeconds.load();
        if (start < 0)
            continue;
        const std::int64_t ran = steadySeconds() - start;
        const bool full = cpuSamples.size() == kIdleWindowSeconds + 1;
        const bool idle = full && cpuSamples.back() - cpuSamples.front() < kIdleCpuSeconds;
        if (ran > kCaseHardLimit.count() || (ran > kCaseTimeLimit.count() && idle)) {
            printCaseName("TIMEOUT");
            if (idle)
                std::fprintf(stderr, "the case ran for more than %lld s and did nothing for the last %d s\n",
                    static_cast<long long>(kCaseTimeLimit.count()), kIdleWindowSeconds);
            else
                std::fprintf(
                    stderr, "the case ran for more than %lld s\n", static_cast<long long>(kCaseHardLimit.count()));
            std::fflush(stderr);
            std::_Exit(124);
        }
    }
}

// A child program's sanitizer report reaches us only inside a failure
// message, in the middle of the output, where a CI log that keeps the head
// and the tail of a long output cuts it away. Its gist is kept here and
// printed again as the program's last lines.
std::vector<std::string>& childReports()
{
    static std::vector<std::string> reports;
    return reports;
}

bool isStackFrame(const std::string& line)
{
    std::size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && line.compare(at, 1, "#") == 0 && at + 1 < line.size()
        && std::isdigit(static_cast<unsigned char>(line[at + 1]));
}

// "#3 0x55d0c2 in Foo::bar() /src/foo.cpp:12:5" becomes "#3 Foo::bar() foo.cpp:12:5"
std::string shortFrame(const std::string& line)
{
    std::string frame = line.substr(line.find('#'));
    const std::size_t in = frame.find(" in ");
    if (in != std::string::npos) {
        const std::size_t number = frame.find(' ');
        frame = frame.substr(0, number) + ' ' + frame.substr(in + 4);
    }
    if (const std::size_t build = frame.find(" (BuildId:"); build != std::string::npos)
        frame.erase(build);
    const std::size_t space = frame.rfind(' ');
    const std::size_t slash = frame.rfind('/');
    if (space != std::string::npos && slash != std::string::npos && slash > space)
        frame = frame.substr(0, space + 1) + frame.substr(slash + 1);
    return frame.size() > 160 ? frame.substr(0, 157) + "..." : frame;
}

// The report's headline, a few frames of each stack and its summary.
std::string sanitizerGist(const std::string& text)
{
    constexpr int kFramesPerStack = 8;
    constexpr int kMaxLines = 28;
    std::vector<std::string> kept;
    bool inReport = false;
    int framesKept = 0;
    std::size_t start = 0;
    while (start <= text.size() && static_cast<int>(kept.size()) < kMaxLines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const bool headline = line.find("ERROR: AddressSanitizer") != std::string::npos
            || line.find("ERROR: LeakSanitizer") != std::string::npos
            || line.find("runtime error:") != std::string::npos
            || line.find("AddressSanitizer:DEADLYSIGNAL") != std::string::npos;
        if (headline) {
            inReport = true;
            kept.push_back(line);
            framesKept = 0;
            continue;
        }
        if (!inReport)
            continue;
        if (isStackFrame(line)) {
            if (framesKept++ < kFramesPerStack)
                kept.push_back("  " + shortFrame(line));
            continue;
        }
        framesKept = 0;
        if (line.find("SUMMARY:") != std::string::npos || line.find(" of size ") != std::string::npos
            || line.find("freed by thread") != std::string::npos
            || line.find("previously allocated by") != std::string::npos
            || line.find("signal is caused") != std::string::npos || line.find("is located") != std::string::npos)
            kept.push_back(line);
        if (line.find("ABORTING") != std::string::npos)
            break;
    }
    std::string gist;
    for (const std::string& line : kept)
        gist += line + '\n';
    return gist;
}

class ChildReportListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || result.message() == nullptr)
            return;
        const std::string gist = sanitizerGist(result.message());
        if (gist.empty())
            return;
        childReports().push_back(std::string("[ CHILD SANITIZER REPORT ] ") + gCaseName + '\n' + gist);
    }
};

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
    // Only the fonts the set-up installs, whatever else the machine has
    // (tests/support/fonts.conf): before anything asks for a font, and for
    // the programs the tests start.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(sourceDir() + QStringLiteral("/tests/support/fonts.conf")));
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new ChildReportListener);
#if defined(VELTO_ADDRESS_SANITIZER)
    __sanitizer_set_death_callback(onSanitizerReport);
#endif
    std::thread(watchCaseTimes).detach();
}

void printChildReports()
{
    for (const std::string& report : childReports())
        std::fprintf(stderr, "\n%s", report.c_str());
    std::fflush(stderr);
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
