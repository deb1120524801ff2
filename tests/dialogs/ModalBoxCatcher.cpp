/*
 * Helpers for dialog tests: one answers a modal message box while the code that opened it is still
 * blocked, the other saves a widget's picture.
 */
#include "tests/dialogs/ModalBoxCatcher.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace velto::test {

std::optional<SeenMessageBox> closeMessageBoxDuring(const std::function<void()>& action)
{
    std::optional<SeenMessageBox> seen;
    QTimer poll;
    poll.setInterval(10);
    // A modal box runs its own event loop inside action(), and the timer keeps firing there. If
    // several boxes open in turn, the last one is returned.
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = SeenMessageBox { box->windowTitle(), box->text() };
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.show();
    // Handles pending layout and paint events before the picture is taken.
    QApplication::processEvents();
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

} // namespace velto::test
