#pragma once

#include "app/MainWindow.h"

#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <memory>

namespace velto::test {

// Far beyond any import here: the wait ends as soon as the import does.
constexpr int kWindowImportTimeoutMs = 180000;

inline std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// True when the window's import ended within the bound; the events it
// posted at its end have been delivered.
inline bool waitForImport(MainWindow& window, int timeoutMs = kWindowImportTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (window.isImportRunning() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    QTest::qWait(50);
    return !window.isImportRunning();
}

// A shown window that has opened `path` and finished importing it.
inline std::unique_ptr<MainWindow> windowWith(const QString& path)
{
    auto window = shownWindow();
    window->openFile(path);
    EXPECT_TRUE(waitForImport(*window)) << path.toStdString();
    return window;
}

// A real STEP file copied into the test's own folder as `copyName`, so that
// the project the window writes beside the model lands there; any project
// left by an earlier run is removed. Empty when the copy failed.
inline QString copiedRealStep(const QString& realName, const QString& copyName)
{
    const QString copy = tempPath(copyName);
    QFile::remove(copy);
    QFile::remove(
        QFileInfo(copy).path() + QLatin1Char('/') + QFileInfo(copy).completeBaseName() + QStringLiteral(".vlt"));
    if (!QFile::copy(QDir(realStepDir()).filePath(realName), copy))
        return {};
    return copy;
}

// With VELTO_SCREENSHOT_DIR set, the window as the X server shows it (the 3D
// view's own pixels included) is kept there under `name` for a person to
// look at.
inline void screenshot(MainWindow& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    QDir().mkpath(dir);
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    EXPECT_TRUE(picture.save(QDir(dir).filePath(name))) << name.toStdString();
}

} // namespace velto::test
