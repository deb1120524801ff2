/*
 * Drives the title bar and its menu bar as a user would, with clicks and synthetic events, and
 * checks signals, window state and style sheets. TitleBarWidget holds a stack whose page 0 is the
 * normal row; setMenuBar() adds a MenuBarWidget as a second page, shown while the pointer is in
 * use there. The fixture places the bar in a real, shown window, since maximising and dragging act
 * on that window. The last test uses a MenuBarWidget alone.
 */
#include "app/MenuBarWidget.h"
#include "app/TitleBarWidget.h"
#include "app/theme/ThemeManager.h"

#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Children are looked up by object name or type, so renaming a widget in the bar breaks these
// tests even if its behaviour is unchanged.
class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is loaded before the bar is built, so the bar starts from the stored accent.
        velto::theme::Manager::instance().load();
        window.resize(900, 600);
        window.move(100, 80);
        // The window is the parent and deletes the bar, so the fixture has no clean-up of its own.
        bar = new TitleBarWidget(&window);
        bar->setGeometry(0, 0, 900, 42);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velto::test::kEventTimeoutMs));
    }

    QPushButton* chip() const { return bar->findChild<QPushButton*>("FileChip"); }
    QToolButton* button(const char* name) const { return bar->findChild<QToolButton*>(name); }
    QStackedWidget* stack() const { return bar->findChild<QStackedWidget*>(); }

    // Delivers the event straight to the bar, without asking which child lies under the point. The
    // global position is worked out from where the bar is now, so the same local point gives
    // another global one after the window has moved.
    void sendMouse(QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF global = bar->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }

    QWidget window { nullptr, Qt::FramelessWindowHint };
    TitleBarWidget* bar = nullptr;
};

TEST_F(TitleBarTest, FileChipNamesTheFileOrSaysNoneIsLoaded)
{
    EXPECT_EQ(chip()->text().toStdString(), "\u25cf No file loaded \u25bc");
    // The "%1" must survive as part of the name and not be taken for a placeholder when the text
    // is put together.
    bar->setFileName("bracket 50%1.step");
    EXPECT_EQ(chip()->text().toStdString(), "\u25cf bracket 50%1.step \u25bc");
    bar->setFileName(QString());
    EXPECT_EQ(chip()->text().toStdString(), "\u25cf No file loaded \u25bc");
}

TEST_F(TitleBarTest, ButtonsReportBySignalsAndUndoRedoStartDisabled)
{
    QSignalSpy open(bar, &TitleBarWidget::openClicked);
    QSignalSpy save(bar, &TitleBarWidget::saveClicked);
    QSignalSpy undo(bar, &TitleBarWidget::undoClicked);
    QSignalSpy redo(bar, &TitleBarWidget::redoClicked);
    QSignalSpy help(bar, &TitleBarWidget::helpClicked);
    QSignalSpy assistant(bar, &TitleBarWidget::assistantClicked);
    QSignalSpy fileChip(bar, &TitleBarWidget::fileChipClicked);

    EXPECT_FALSE(button("undoButton")->isEnabled());
    EXPECT_FALSE(button("redoButton")->isEnabled());
    QTest::mouseClick(button("openButton"), Qt::LeftButton);
    QTest::mouseClick(button("saveButton"), Qt::LeftButton);
    // Clicking a disabled button does nothing, hence the undo count of 0 below.
    QTest::mouseClick(button("undoButton"), Qt::LeftButton);
    QTest::mouseClick(button("helpButton"), Qt::LeftButton);
    QTest::mouseClick(button("chatButton"), Qt::LeftButton);
    QTest::mouseClick(chip(), Qt::LeftButton);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(redo.count(), 0);
    EXPECT_EQ(help.count(), 1);
    EXPECT_EQ(assistant.count(), 1);
    EXPECT_EQ(fileChip.count(), 1);

    // Enabling is enough to make the button report; the click needs no other preparation.
    button("redoButton")->setEnabled(true);
    QTest::mouseClick(button("redoButton"), Qt::LeftButton);
    EXPECT_EQ(redo.count(), 1);
    EXPECT_EQ(button("openButton")->toolTip().toStdString(), "Open");
    EXPECT_EQ(button("openButton")->size(), QSize(30, 30));
}

TEST_F(TitleBarTest, MaximiseToggleByButtonAndDoubleClick)
{
    QToolButton* maximize = button("MaximizeButton");
    EXPECT_EQ(maximize->text().toStdString(), "\u25a1");
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(maximize->text().toStdString(), "\u2750");
    QTest::mouseClick(maximize, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(maximize->text().toStdString(), "\u25a1");

    const QPoint empty(300, 20);
    // Makes sure the point lies on bare title bar. Over a button, a real double click would go to
    // that button and not to the bar.
    ASSERT_EQ(bar->childAt(empty) == nullptr || bar->childAt(empty)->objectName() == "TitleBarRow", true);
    sendMouse(QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized());
    // The window is maximised at this point, so a right double click that toggled would restore
    // it.
    sendMouse(QEvent::MouseButtonDblClick, empty, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(window.isMaximized());
    sendMouse(QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(maximize->text().toStdString(), "\u25a1");
}

TEST_F(TitleBarTest, OnlyALeftDragMovesTheWindow)
{
    // The position is read back rather than assumed, as the platform decides where the window
    // really lands.
    const QPoint start = window.frameGeometry().topLeft();
    const QPoint press(300, 20);

    // A right press starts no drag; a move without a button never moves.
    sendMouse(QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    // In a move event the button that caused it is NoButton, and the buttons held down are in the
    // second argument.
    sendMouse(QEvent::MouseMove, press + QPoint(40, 30), Qt::NoButton, Qt::RightButton);
    sendMouse(QEvent::MouseButtonRelease, press + QPoint(40, 30), Qt::RightButton, Qt::NoButton);
    sendMouse(QEvent::MouseMove, press + QPoint(60, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.frameGeometry().topLeft(), start);

    // The offscreen platform has no system move: the window follows itself.
    sendMouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // With the window at (100, 80) the press is at global (400, 100) and this move at (440, 130),
    // so the window goes by (40, 30) to (140, 110).
    sendMouse(QEvent::MouseMove, press + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.frameGeometry().topLeft(), start + QPoint(40, 30));
    sendMouse(QEvent::MouseButtonRelease, press + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    // The left button is still reported as held here, so what ends the drag is the release and not
    // the button state of the move.
    sendMouse(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.frameGeometry().topLeft(), start + QPoint(40, 30));
}

TEST_F(TitleBarTest, MenuBarShowsWhenPointingAtTheLogoUntilThePointerLeaves)
{
    // Created without a parent; setMenuBar() puts it into the stack, which then owns it.
    auto* menus = new MenuBarWidget;
    int fills = 0;
    menus->addMenu("File", [&](QMenu* menu) {
        ++fills;
        menu->addAction("Open");
    });
    bar->setMenuBar(menus);
    EXPECT_EQ(menus->parentWidget(), stack());
    // Embedded, the menu bar takes the title bar's height of 42 in place of its own 32.
    EXPECT_EQ(menus->height(), 42);
    EXPECT_EQ(stack()->currentIndex(), 0);

    // Takes the first label found in the bar, so the logo has to stay ahead of any other QLabel.
    QLabel* logo = bar->findChild<QLabel*>();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(logo, &enter);
    EXPECT_EQ(stack()->currentWidget(), menus);
    EXPECT_TRUE(bar->isMenuShown());

    // With a menu open the bar keeps the menu bar when the pointer leaves.
    QToolButton* file = menus->menuButtons().at(0);
    QMenu* fileMenu = file->menu();
    // popup() returns at once, whereas exec() would block the test until the menu closed.
    fileMenu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(stack()->currentWidget(), menus);
    fileMenu->close();
    // The popup must be gone before the next leave event, or the bar would keep the menu bar
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }, 2000));

    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_FALSE(bar->isMenuShown());
    // The one fill came from addMenu(). Showing the bar and opening the menu do not fill it again.
    EXPECT_EQ(fills, 1);
}

TEST_F(TitleBarTest, ReplacingTheMenuBarDetachesTheOldOneAndRestyleFollowsTheAccent)
{
    auto* first = new MenuBarWidget;
    bar->setMenuBar(first);
    auto* second = new MenuBarWidget;
    second->addMenu("Edit", [](QMenu*) {});
    bar->setMenuBar(second);
    // The replaced bar is detached, not deleted, so it belongs to the caller again and the test
    // deletes it.
    EXPECT_EQ(first->parentWidget(), nullptr);
    // The normal row and the new menu bar; the old page must not linger.
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->widget(1), second);
    delete first;

    QToolButton* edit = second->menuButtons().at(0);
    EXPECT_TRUE(edit->styleSheet().contains(velto::theme::accentSoft(QColor("#2f6fed")).name()));
    velto::theme::Manager::instance().setAccent(QColor(58, 160, 122));
    // The test calls restyle() after changing the accent, and the existing buttons then carry the
    // new soft shade.
    bar->restyle();
    EXPECT_TRUE(edit->styleSheet().contains("#ebf6f2"));
    // Menus added while embedded get the title bar's look too.
    second->addMenu("View", [](QMenu*) {});
    EXPECT_TRUE(second->menuButtons().at(1)->styleSheet().contains("#ebf6f2"));

    // Passing null detaches the current menu bar without putting in another, and ownership goes
    // back to the caller here too.
    bar->setMenuBar(nullptr);
    EXPECT_EQ(second->parentWidget(), nullptr);
    delete second;
    velto::theme::Manager::instance().load();
}

TEST(MenuBarWidget, EveryAddRebuildsAllMenusFreshlyFilledInOrder)
{
    MenuBarWidget bar;
    EXPECT_EQ(bar.height(), 32);
    QStringList calls;
    // The title is captured by value because the filler is kept and run again on later additions,
    // long after this call has returned.
    const auto filler = [&calls](const QString& title) {
        return [&calls, title](QMenu* menu) {
            calls << title;
            menu->addAction(title + " item");
        };
    };
    bar.addMenu("File", filler("File"));
    bar.addMenu("Edit", filler("Edit"));
    // QPointer turns null when its object is destroyed, which lets the test see that the old menu
    // has gone without touching freed memory.
    QPointer<QMenu> oldFileMenu = bar.menuButtons().at(0)->menu();
    bar.addMenu("View", filler("View"));

    ASSERT_EQ(bar.menuButtons().size(), 3);
    // Searching the children would also find buttons from earlier rebuilds, so 3 shows that none
    // are left behind.
    EXPECT_EQ(bar.findChildren<QToolButton*>().size(), 3);
    QStringList titles;
    for (QToolButton* button : bar.menuButtons()) {
        titles << button->text();
        ASSERT_NE(button->menu(), nullptr);
        EXPECT_EQ(button->menu()->actions().size(), 1);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    }
    EXPECT_EQ(titles, QStringList({ "File", "Edit", "View" }));
    // Each addition fills every menu so far: 1 + 2 + 3 = 6 calls. A filler must therefore stand
    // being run repeatedly, each time on a new, empty menu.
    EXPECT_EQ(calls, QStringList({ "File", "File", "Edit", "File", "Edit", "View" }));
    EXPECT_TRUE(oldFileMenu.isNull());
}

} // namespace
