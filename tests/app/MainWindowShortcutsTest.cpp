// The window's keyboard shortcuts before any menu was ever opened.
#include "app/MainWindow.h"

#include "tests/support/TestEnvironment.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

// The menu buttons sit in a bar that appears only on hover; the keys must
// not wait for it.
TEST(MainWindowShortcuts, FileShortcutsWorkBeforeAnyMenuWasShown)
{
    MainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, velto::test::kEventTimeoutMs));
    window.statusBar()->showMessage(QStringLiteral("before"));

    // Ctrl+W is File > Close: back to the empty window.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("No file loaded"));

    // Ctrl+S without a model says so.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("No STEP model is loaded"));

    // Ctrl+Q is File > Exit: the window closes.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}
