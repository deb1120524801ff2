/*
 * Drives the toast, view toolbar, tweaks panel, tab strip and left sidebar through their public
 * calls and simulated clicks. Results are read from geometry, checked marks, style sheets and
 * signal spies, often against exact pixels and colours, so a changed layout constant or preset
 * shows up here. The theme manager is one object for the whole process and is loaded anew before
 * and after each test. Accent and density choices go through that manager, and it reads a stored
 * accent from QSettings, so a test that stores one has to load again before it builds its panel.
 */
#include "app/LeftSidebarWidget.h"
#include "app/TabStripWidget.h"
#include "app/ToastWidget.h"
#include "app/TweaksPanel.h"
#include "app/ViewToolbarWidget.h"
#include "app/theme/ThemeManager.h"
#include "tests/support/ScopedEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using velto::test::ScopedEnv;

namespace {

// The manager outlives each test, so an accent or density set in one would otherwise still be in
// force in the next.
class ChromeTest : public ::testing::Test {
protected:
    void SetUp() override { velto::theme::Manager::instance().load(); }
    // Runs after the test body has ended, when the widgets it held on the stack are already gone.
    void TearDown() override { velto::theme::Manager::instance().load(); }
};

// ---- Toast

TEST_F(ChromeTest, ToastShowsCentredAboveTheBottomAndHidesAfterTheLatestDuration)
{
    QWidget window;
    // An odd width, to pin the rounding: 801 / 2 is 400, so a toast 120 px wide would start at x =
    // 340.
    window.resize(801, 600);
    window.show();
    ToastWidget toast(&window);
    EXPECT_FALSE(toast.isVisible());

    toast.showMessage("First", 60000);
    // The text holds a percent sign and a %1 on purpose: both must appear as typed and not be
    // taken for placeholders.
    toast.showMessage("Saved 50% to %1", 150);
    EXPECT_EQ(toast.text().toStdString(), "Saved 50% to %1");
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.x(), 801 / 2 - toast.width() / 2);
    // The 80 px are measured from the window's bottom to the toast's top edge, which puts y at 520
    // whatever the toast's height.
    EXPECT_EQ(toast.y(), 600 - 80);
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The second message's duration governs, not the first one's minute:
    // the bound lies between the two, far from both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 30000));
}

TEST_F(ChromeTest, ToastWithZeroDurationHidesOnTheNextTurnAndLetsClicksThrough)
{
    QWidget window;
    window.resize(400, 300);
    auto* below = new QPushButton("below", &window);
    // The button fills the window, so it lies under the toast wherever that is placed.
    below->setGeometry(0, 0, 400, 300);
    window.show();
    ToastWidget toast(&window);
    // A duration of 0 still shows the message: hiding waits for the event loop, so the toast is
    // visible right after the call.
    toast.showMessage("Done", 0);
    EXPECT_TRUE(toast.isVisible());

    QSignalSpy clicked(below, &QPushButton::clicked);
    // The toast is a child of the window, so its geometry is already in the window's coordinates,
    // as childAt expects.
    const QPoint onToast = toast.geometry().center();
    // QTest sends a click straight to the widget it is given, so the click alone would prove
    // nothing. It is childAt, which skips widgets that are transparent for the mouse, that shows
    // where a real click would land.
    QWidget* target = window.childAt(onToast);
    EXPECT_EQ(target, below);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, onToast));
    EXPECT_EQ(clicked.count(), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 30000));
}

TEST_F(ChromeTest, ToastNeverRunsPastTheWindowEdges)
{
    QWidget window;
    window.resize(1100, 720);
    window.show();
    ToastWidget toast(&window);
    // A command reply cut to 240 characters, one long unbroken word among them.
    QString reply = QStringLiteral("Commands: list holes blends profile query measure show ");
    // The opening is 55 characters and each round adds 25, so six rounds end at 205. With 40 times
    // W that makes 245, and the cut to 240 leaves an unbroken word of 35.
    while (reply.size() < 200)
        reply += QStringLiteral("measure distance V1 V2 x ");
    reply += QString(40, QLatin1Char('W'));
    reply = reply.left(240);
    toast.showMessage(reply, 2200);
    EXPECT_TRUE(window.rect().contains(toast.geometry()))
        << toast.geometry().x() << "," << toast.geometry().y() << " " << toast.width() << "x" << toast.height();
    // Staying inside the window could also be had by cutting the text off; a height of more than
    // two lines shows that it was wrapped.
    EXPECT_GT(toast.height(), toast.fontMetrics().height() * 2) << "the long reply is wrapped";
    EXPECT_EQ(toast.x(), 1100 / 2 - toast.width() / 2);

    // A short message afterwards is a single line again, not the wide box.
    toast.showMessage("Saved", 2200);
    // The width must be worked out anew for each message, not only grow.
    EXPECT_LT(toast.width(), 200);
    EXPECT_EQ(toast.y(), 720 - 80);
}

// Auto Dimension on an assembly toasts dozens of reply lines at once.
TEST_F(ChromeTest, AToastTallerThanTheWindowKeepsItsFirstLinesAndCountsTheRest)
{
    QWidget window;
    window.resize(900, 300);
    window.show();
    ToastWidget toast(&window);
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("Reply line %1").arg(i));
    const QString reply = lines.join(QLatin1Char('\n'));
    toast.showMessage(reply, 2200);

    EXPECT_TRUE(window.rect().contains(toast.geometry()))
        << toast.geometry().x() << "," << toast.geometry().y() << " " << toast.width() << "x" << toast.height();
    // message() keeps the whole reply while text() is what is on show, so the two differ once
    // lines are left out.
    EXPECT_EQ(toast.message(), reply);
    const QStringList shown = toast.text().split(QLatin1Char('\n'));
    // At least two reply lines and the counting line; the test stops otherwise, as the checks
    // below take the list apart.
    ASSERT_GE(shown.size(), 3);
    // The lines shown are the reply's first ones, in order, and the last one
    // counts exactly those left out.
    const int kept = static_cast<int>(shown.size()) - 1;
    EXPECT_EQ(shown.mid(0, kept), lines.mid(0, kept));
    // With 12 lines kept, for example, the last one must read "48 of 60 lines not shown".
    EXPECT_EQ(shown.last(), QStringLiteral("\u2026 %1 of 60 lines not shown").arg(60 - kept));
    // 300 px hold more than a handful of 12.5 px lines.
    EXPECT_GE(kept, 8);

    // A reply that fits is shown whole again.
    toast.showMessage(QStringLiteral("One\nTwo"), 2200);
    EXPECT_EQ(toast.text(), QStringLiteral("One\nTwo"));
}

// ---- View toolbar

TEST_F(ChromeTest, ViewToolbarButtonsEmitTheirOwnSignalOnce)
{
    ViewToolbarWidget bar;
    struct Entry {
        const char* button;
        // The seven signals take no arguments, so one pointer type fits them all and the table can
        // pair each with its button's object name.
        void (ViewToolbarWidget::*signal)();
    };
    const Entry entries[] = { { "top", &ViewToolbarWidget::topClicked }, { "front", &ViewToolbarWidget::frontClicked },
        { "bottom", &ViewToolbarWidget::bottomClicked }, { "right", &ViewToolbarWidget::rightClicked },
        { "left", &ViewToolbarWidget::leftClicked }, { "back", &ViewToolbarWidget::backClicked },
        { "axo", &ViewToolbarWidget::axoClicked } };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // All spies are in place before the first click, so a button that sets off a neighbour's
    // signal is caught.
    for (const Entry& e : entries)
        spies.push_back(std::make_unique<QSignalSpy>(&bar, e.signal));
    // Fit has a signal but none of the seven buttons; its count must still be 0 after all the
    // clicks.
    QSignalSpy fit(&bar, &ViewToolbarWidget::fitClicked);

    const auto buttons = bar.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 7);
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(entries[i].button);
        auto* button = bar.findChild<QToolButton*>(entries[i].button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(56, 50));
        QTest::mouseClick(button, Qt::LeftButton);
        // The counts add up over the rounds. After "bottom" (i = 2), top, front and bottom stand
        // at 1 and the other four at 0, so a second emission or a wrong one fails in the round
        // where it happens.
        for (size_t j = 0; j < spies.size(); ++j)
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << entries[j].button;
    }
    EXPECT_EQ(fit.count(), 0);
    EXPECT_EQ(bar.width(), 64);
}

TEST_F(ChromeTest, ViewToolbarIsLargerWithAJapaneseInterface)
{
    // No translator is installed here: the larger buttons follow from the language setting alone,
    // which has to be set before the toolbar is built.
    ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    ViewToolbarWidget bar;
    auto* top = bar.findChild<QToolButton*>("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->size(), QSize(60, 54));
    EXPECT_TRUE(top->styleSheet().contains("font-size: 11px"));
}

// ---- Tweaks panel

TEST_F(ChromeTest, TweaksPanelMarksTheCurrentChoicesAndSendsNewOnes)
{
    QWidget window;
    TweaksPanel panel(&window);
    panel.popupAt(QPoint(100, 100));
    auto swatches = panel.findChildren<QPushButton*>();
    ASSERT_EQ(swatches.size(), 4);
    auto densities = panel.findChildren<QToolButton*>();
    ASSERT_EQ(densities.size(), 2);
    EXPECT_EQ(densities[0]->text().toStdString(), "Comfortable");
    EXPECT_TRUE(densities[0]->isChecked());
    EXPECT_FALSE(densities[1]->isChecked());
    EXPECT_TRUE(swatches[0]->isChecked());
    // #1e2530 is the ring's colour. A swatch that is not the current one has "transparent" in its
    // place, as checked after the second opening.
    EXPECT_TRUE(swatches[0]->styleSheet().contains("#1e2530"));
    EXPECT_EQ(panel.width(), 248);

    velto::theme::Manager& manager = velto::theme::Manager::instance();
    QSignalSpy changed(&manager, &velto::theme::Manager::changed);
    // The current accent: nothing changes and nothing is stored.
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);
    // Holds only if no accent was stored before this test began.
    EXPECT_FALSE(QSettings().contains("appearance/accent"));

    QTest::mouseClick(swatches[2], Qt::LeftButton);
    EXPECT_EQ(manager.accent().name().toStdString(), "#d2691e");
    QTest::mouseClick(densities[1], Qt::LeftButton);
    // The density's number is the button's place in the row: the second button gives 1.
    EXPECT_EQ(manager.density(), 1);
    // One signal for the accent and one for the density; the click on the current accent added
    // none.
    EXPECT_EQ(changed.count(), 2);

    // The rings follow at the next opening.
    panel.hide();
    panel.popupAt(QPoint(100, 100));
    EXPECT_TRUE(swatches[2]->isChecked());
    EXPECT_TRUE(swatches[2]->styleSheet().contains("#1e2530"));
    EXPECT_TRUE(swatches[0]->styleSheet().contains("transparent"));
    EXPECT_TRUE(densities[1]->isChecked());
}

TEST_F(ChromeTest, TweaksPanelRingsNoSwatchForAnAccentOutsideThePresets)
{
    // Stored first and then loaded, since the panel takes the current accent from the manager.
    QSettings().setValue("appearance/accent", "#123456");
    velto::theme::Manager::instance().load();
    QWidget window;
    TweaksPanel panel(&window);
    panel.popupAt(QPoint(10, 10));
    for (QPushButton* swatch : panel.findChildren<QPushButton*>()) {
        EXPECT_FALSE(swatch->isChecked()) << swatch->property("accent").toString().toStdString();
        EXPECT_FALSE(swatch->styleSheet().contains("#1e2530"));
    }
}

TEST_F(ChromeTest, TweaksPanelStaysOnTheScreenNearItsBottomRightCorner)
{
    QWidget window;
    TweaksPanel panel(&window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels from the corner the panel has no room, so it is moved back until 8 px stay free
    // on the right and at the bottom.
    panel.popupAt(available.bottomRight() - QPoint(2, 2));
    const QRect frame = panel.frameGeometry();
    EXPECT_EQ(frame.right(), available.right() - 8);
    EXPECT_EQ(frame.bottom(), available.bottom() - 8);

    panel.hide();
    panel.popupAt(available.topLeft() + QPoint(20, 30));
    // Where there is room the panel opens exactly at the given point, without the 8 px margin.
    EXPECT_EQ(panel.pos(), available.topLeft() + QPoint(20, 30));
}

// ---- Tab strip

TEST_F(ChromeTest, TabStripClicksReportEveryTabAndMarkTheCurrentOne)
{
    TabStripWidget strip;
    strip.setTabs({ "Dimension", "Edit", "View" });
    strip.setCurrentTab("Dimension");
    QSignalSpy changed(&strip, &TabStripWidget::currentTabChanged);
    const auto& buttons = strip.tabButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text().toStdString(), "DIMENSION");
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_EQ(changed.count(), 0);

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton); // the current tab again
    // A click on the tab that is already current is reported too, so a listener must cope with the
    // same title twice in a row.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString().toStdString(), "Edit"); // the title, not its upper-case look
    EXPECT_EQ(changed.at(1).at(0).toString().toStdString(), "Edit");
    EXPECT_EQ(strip.currentTab().toStdString(), "Edit");
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());
}

TEST_F(ChromeTest, TabStripSetCurrentTabEmitsNothingAndKeepsTheMarkForUnknownTitles)
{
    TabStripWidget strip;
    strip.setTabs({ "A", "B" });
    QSignalSpy changed(&strip, &TabStripWidget::currentTabChanged);
    strip.setCurrentTab("B");
    strip.setCurrentTab("B");
    EXPECT_TRUE(strip.tabButtons()[1]->isChecked());
    // An unknown title is taken as the current one although no button can show it, so currentTab()
    // and the checked button may disagree.
    strip.setCurrentTab("Z");
    EXPECT_EQ(strip.currentTab().toStdString(), "Z");
    EXPECT_TRUE(strip.tabButtons()[1]->isChecked());
    EXPECT_FALSE(strip.tabButtons()[0]->isChecked());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ChromeTest, TabStripRebuildKeepsTheCurrentTitleChecked)
{
    TabStripWidget strip;
    strip.setTabs({ "A", "B" });
    strip.setCurrentTab("B");
    // The current title is not set again: the strip has to remember "B" while its buttons are made
    // anew.
    strip.setTabs({ "X", "B", "A", "C" });
    ASSERT_EQ(strip.tabButtons().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(strip.tabButtons()[i]->isChecked(), i == 1) << i;

    // As hex, 58, 160 and 122 are 3a, a0 and 7a, the colour looked for in the style sheet after
    // rebuild().
    velto::theme::Manager::instance().setAccent(QColor(58, 160, 122));
    strip.rebuild();
    EXPECT_TRUE(strip.tabButtons()[1]->isChecked());
    EXPECT_TRUE(strip.tabButtons()[1]->styleSheet().contains("#3aa07a"));
    // No event loop turn lies between rebuild() and this count, so the former buttons must already
    // be gone from the strip, not merely due for deletion.
    EXPECT_EQ(strip.findChildren<QToolButton*>().size(), 4);
}

// ---- Left sidebar

TEST_F(ChromeTest, SidebarHasATabForEachGivenWidgetInOrder)
{
    struct Case {
        bool assembly, annotations, assistant;
        QStringList tabs;
    };
    const Case cases[] = {
        { true, true, false, { "Assembly", "Annotations" } },
        { true, true, true, { "Assembly", "Annotations", "Assistant" } },
        { false, true, true, { "Annotations", "Assistant" } },
        { false, false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs.join(",").toStdString());
        // A null widget means no tab, and the tabs that remain close up without a gap.
        LeftSidebarWidget sidebar(c.assembly ? new QLabel("tree") : nullptr,
            c.annotations ? new QLabel("list") : nullptr, c.assistant ? new QLabel("chat") : nullptr);
        QStringList tabs;
        for (int i = 0; i < sidebar.tabWidget()->count(); ++i)
            tabs << sidebar.tabWidget()->tabText(i);
        EXPECT_EQ(tabs, c.tabs);
        // Qt gives -1 as the current index of a tab widget without pages. The fixed width holds
        // even then.
        EXPECT_EQ(sidebar.tabWidget()->currentIndex(), c.tabs.isEmpty() ? -1 : 0);
        EXPECT_EQ(sidebar.width(), 266);
    }
}

} // namespace
