#pragma once

// A compositing manager on the test program's own X display, as every
// desktop runs one: while it runs, a viewer made then draws its values in
// the translucent annotation overlay, the picture users see.
#include "viewer/AnnotationOverlaySupport.h"

#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace velto::test {

class CompositingManager {
public:
    // Starts xcompmgr (scripts/setup.sh installs it) and waits until the
    // display has a compositing manager; `failure()` says why not.
    CompositingManager()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty()) {
            why = QStringLiteral("xcompmgr is not installed (scripts/setup.sh installs it)");
            return;
        }
        if (hasCompositingManager()) {
            why = QStringLiteral("another compositing manager already runs on this display");
            return;
        }
        process.setProgram(program);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(kEventTimeoutMs)) {
            why = QStringLiteral("xcompmgr did not start: ") + process.errorString();
            return;
        }
        if (!QTest::qWaitFor([] { return hasCompositingManager(); }, kEventTimeoutMs))
            why = QStringLiteral("xcompmgr took no hold of the display");
    }
    // Stops it again, so that the windows made after it have none.
    ~CompositingManager()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(kEventTimeoutMs))
            process.kill();
        process.waitForFinished(kEventTimeoutMs);
        // A window made later must find no manager; a slow exit only delays that.
        const bool gone = QTest::qWaitFor([] { return !hasCompositingManager(); }, kEventTimeoutMs);
        Q_UNUSED(gone);
    }
    CompositingManager(const CompositingManager&) = delete;
    CompositingManager& operator=(const CompositingManager&) = delete;

    const QString& failure() const { return why; }

private:
    QProcess process;
    QString why;
};

} // namespace velto::test
