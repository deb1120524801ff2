#pragma once

// A compositing manager on the test program's own X display, as every
// desktop runs one: while it runs, a viewer made then draws its values in
// the translucent annotation overlay, the picture users see. Where one
// already runs (the program run on a desktop, or under a manager started
// beside it), that one serves and nothing is started or stopped.
#include "viewer/AnnotationOverlaySupport.h"

#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace velto::test {

class CompositingManager {
public:
    // Starts xcompmgr (scripts/setup.sh installs it), unless a compositing
    // manager already runs, and waits until the display has one; `failure()`
    // says why not.
    CompositingManager()
    {
        if (hasCompositingManager())
            return;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty()) {
            why = QStringLiteral("xcompmgr is not installed (scripts/setup.sh installs it)");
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
    // Stops the one it started, so that the windows made after it have none.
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
