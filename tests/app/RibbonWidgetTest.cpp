/*
 * Checks how a ribbon turns groups of items into a row of buttons, how it reports clicks, and how
 * it follows theme, density and language. The tests make items, pass them to setGroups, then find
 * buttons by id, read their layout and style, or click them while signal spies record what is
 * emitted. The theme manager is one object shared by the tests, so the fixture loads it again
 * around each of them. Replaced buttons may still await deferred deletion, so tests that count
 * buttons after a rebuild deliver those events first.
 */
#include "app/RibbonWidget.h"
#include "app/RibbonButton.h"
#include "app/TsTranslator.h"
#include "app/theme/ThemeManager.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using velto::test::ScopedEnv;

namespace {

// The id serves as the label too, for tests that don't look at the text. The kinds, as the tests
// below use them: 0 is a plain button, 1 a toggle, 2 a tool that can be exclusive within `group`,
// and 3 a button that asks for a menu.
RibbonItem item(const QString& id, int kind, const QString& group = QString(), bool checked = false)
{
    RibbonItem result;
    result.id = id;
    result.iconPath = ":/icons/distance.svg";
    result.label = id;
    result.kind = kind;
    result.exclusiveGroup = group;
    result.checked = checked;
    return result;
}

// Some tests set the shared manager's density and accent. Loading it on both sides keeps those
// from reaching the next test, whose expected sizes depend on them: a button is 46 high here but
// 40 at density 1.
class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override { velto::theme::Manager::instance().load(); }
    void TearDown() override { velto::theme::Manager::instance().load(); }

    // Buttons and separators in layout order, the stretch left out.
    static QStringList layoutContent(const RibbonWidget& ribbon)
    {
        // The buttons lie in the layout of the scroll area's inner widget, not in a layout of the
        // ribbon itself.
        auto* layout = ribbon.findChild<QScrollArea*>()->widget()->layout();
        QStringList content;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            // A layout item that holds a spacer has no widget, which is how the stretch is
            // skipped.
            if (!widget)
                continue;
            if (auto* button = qobject_cast<RibbonButton*>(widget))
                content << button->commandId();
            else
                content << "|";
        }
        return content;
    }

    // Complements layoutContent, which can't show the stretch. The count is checked first because
    // itemAt gives null for an index out of range.
    static bool lastItemIsStretch(const RibbonWidget& ribbon)
    {
        auto* layout = ribbon.findChild<QScrollArea*>()->widget()->layout();
        return layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem() != nullptr;
    }
};

TEST_F(RibbonTest, GroupsBecomeButtonsBetweenSeparatorsAndEmptyGroupsKeepTheirSeparator)
{
    RibbonWidget ribbon;
    EXPECT_TRUE(layoutContent(ribbon).isEmpty());
    EXPECT_TRUE(lastItemIsStretch(ribbon));
    EXPECT_EQ(ribbon.height(), 46 + 8);

    // Three groups give two separators, one between each pair. The empty group adds no button, so
    // its two neighbours' separators stand side by side: a, b, |, |, c.
    ribbon.setGroups(
        { { "Create", { item("a", 0), item("b", 1) } }, { "Empty", {} }, { "Tools", { item("c", 2, "tool") } } });
    EXPECT_EQ(layoutContent(ribbon), QStringList({ "a", "b", "|", "|", "c" }));
    EXPECT_TRUE(lastItemIsStretch(ribbon));

    ribbon.setGroups({});
    // No event loop runs here, so the deferred deletions are delivered by hand; findChildren could
    // otherwise still find the old buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(layoutContent(ribbon).isEmpty());
    EXPECT_TRUE(ribbon.findChildren<RibbonButton*>().isEmpty());
    // An id that has gone gives null, not a pointer to the deleted button.
    EXPECT_EQ(ribbon.button("a"), nullptr);
}

TEST_F(RibbonTest, ButtonsFollowTheirItemsKindSizeAndLabel)
{
    RibbonWidget ribbon;
    RibbonItem wide = item("wide", 0);
    wide.large = true;
    wide.label = "Auto\nDimension";
    ribbon.setGroups(
        { { "g", { wide, item("toggle", 1), item("tool", 2, "tool"), item("menu", 3), item("odd", 9) } } });

    RibbonButton* large = ribbon.button("wide");
    ASSERT_NE(large, nullptr);
    // The line break in the label becomes a space, so the button's text is a single line.
    EXPECT_EQ(large->text().toStdString(), "Auto Dimension");
    EXPECT_EQ(large->minimumWidth(), 64);
    EXPECT_EQ(large->height(), 46);
    EXPECT_EQ(large->iconSize(), QSize(24, 24));
    EXPECT_EQ(ribbon.button("toggle")->minimumWidth(), 46);
    EXPECT_FALSE(large->isCheckable());
    EXPECT_TRUE(ribbon.button("toggle")->isCheckable());
    EXPECT_TRUE(ribbon.button("tool")->isCheckable());
    EXPECT_FALSE(ribbon.button("menu")->isCheckable());
    // A kind that is not known falls back to 0, the plain button.
    EXPECT_EQ(ribbon.button("odd")->kind(), 0);
}

// Rows of `image` holding ink (a pixel clearly darker than the white
// ground), top to bottom.
std::vector<int> inkRows(const QImage& image)
{
    // A row is added once, at its first dark pixel, and rows come in ascending order. Callers rely
    // on this when they take front() and back() as the top and bottom of the ink.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The label's line keeps its descenders at either density and in either
// language: with the wide fallback font of a Linux desktop the padding left
// "Edge Length" without the feet of its g's. The text's ink on the button
// (the last run of ink rows, below the icon) is as tall as the same text
// drawn on its own in the button's font.
TEST_F(RibbonTest, ALabelKeepsItsDescendersOnTheButton)
{
    struct Case {
        const char* language;
        int density;
    };
    for (const Case c : { Case { "en", 0 }, Case { "en", 1 }, Case { "ja", 0 }, Case { "ja", 1 } }) {
        SCOPED_TRACE(std::string(c.language) + " density " + std::to_string(c.density));
        // Language and density are set before the ribbon is built, so that its buttons are made
        // under the case being tested.
        ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray(c.language));
        velto::theme::Manager::instance().setDensity(c.density);
        RibbonItem edge = item("m-edge", 2, "tool");
        edge.label = "Edge\nLength";
        RibbonWidget ribbon;
        ribbon.setGroups({ { "g", { edge } } });
        ribbon.show();
        RibbonButton* button = ribbon.button("m-edge");
        // A style sheet's font takes effect when the widget is polished, and font() is read below
        // to draw the text for comparison.
        button->ensurePolished();

        QImage shown(button->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        button->render(&shown);
        const std::vector<int> rows = inkRows(shown);
        ASSERT_FALSE(rows.empty());
        // Walks up from the lowest ink row until the row above is blank. With ink in rows 8 to 20
        // (icon) and 28 to 39 (text), it starts at 39 and stops at 28, which gives a height of 12.
        int textTop = rows.back();
        while (textTop > 0 && std::find(rows.begin(), rows.end(), textTop - 1) != rows.end())
            --textTop;
        const int shownHeight = rows.back() - textTop + 1;

        const QFontMetrics metrics(button->font());
        // The image has 4 px to spare on each side and is two line heights tall, with the baseline
        // at one line height. Neither ascenders nor descenders can be cut off here, so this height
        // is the full one.
        QImage alone(metrics.horizontalAdvance(button->text()) + 8, metrics.height() * 2, QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            // The block ends the painter before the image is read.
            QPainter painter(&alone);
            painter.setFont(button->font());
            painter.setPen(QColor(0x49, 0x51, 0x5f));
            painter.drawText(4, metrics.height(), button->text());
        }
        const std::vector<int> own = inkRows(alone);
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(shownHeight, own.back() - own.front() + 1);
    }
}

TEST_F(RibbonTest, ExclusiveToolsStayExclusiveAndTheCheckedToolStaysChecked)
{
    RibbonWidget ribbon;
    // The empty group name of "lone" means no group, so the button is not tied to the tools beside
    // it.
    ribbon.setGroups({ { "g", { item("m-dist", 2, "tool", true), item("m-radius", 2, "tool"), item("lone", 2, "") } },
        { "h", { item("e-note", 2, "edit", true) } } });
    QSignalSpy triggered(&ribbon, &RibbonWidget::commandTriggered);

    QTest::mouseClick(ribbon.button("m-radius"), Qt::LeftButton);
    EXPECT_TRUE(ribbon.button("m-radius")->isChecked());
    EXPECT_FALSE(ribbon.button("m-dist")->isChecked());
    EXPECT_TRUE(ribbon.button("e-note")->isChecked()); // another group is untouched

    // Clicking the checked tool keeps it checked but reports the click's own state.
    QTest::mouseClick(ribbon.button("m-radius"), Qt::LeftButton);
    EXPECT_TRUE(ribbon.button("m-radius")->isChecked());

    // A tool without a group is a plain toggle.
    QTest::mouseClick(ribbon.button("lone"), Qt::LeftButton);
    QTest::mouseClick(ribbon.button("lone"), Qt::LeftButton);
    EXPECT_FALSE(ribbon.button("lone")->isChecked());

    // Four clicks give four signals: "m-dist" losing its check to "m-radius" is not reported as a
    // command.
    ASSERT_EQ(triggered.count(), 4);
    const std::pair<const char*, bool> expected[]
        = { { "m-radius", true }, { "m-radius", false }, { "lone", true }, { "lone", false } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triggered.at(i).at(0).toString().toStdString(), expected[i].first) << i;
        EXPECT_EQ(triggered.at(i).at(1).toBool(), expected[i].second) << i;
    }
}

TEST_F(RibbonTest, SetCheckedInGroupChecksOneOrNoneAndEmitsNothing)
{
    RibbonWidget ribbon;
    ribbon.setGroups({ { "g",
        { item("q-coarse", 2, "quality"), item("q-normal", 2, "quality", true), item("m-dist", 2, "tool", true) } } });
    QSignalSpy triggered(&ribbon, &RibbonWidget::commandTriggered);
    ribbon.setCheckedInGroup("quality", "q-coarse");
    EXPECT_TRUE(ribbon.button("q-coarse")->isChecked());
    EXPECT_FALSE(ribbon.button("q-normal")->isChecked());
    // No button in the group has this id, so the whole group ends up unchecked.
    ribbon.setCheckedInGroup("quality", "nothing");
    EXPECT_FALSE(ribbon.button("q-coarse")->isChecked());
    EXPECT_FALSE(ribbon.button("q-normal")->isChecked());
    // "m-dist" belongs to "tool". Naming it together with another group must leave its state
    // alone.
    ribbon.setCheckedInGroup("unknown", "m-dist");
    EXPECT_TRUE(ribbon.button("m-dist")->isChecked());
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(RibbonTest, MenuButtonsAskForTheirMenuAtTheLaterButtonOfAnId)
{
    QWidget window;
    window.resize(800, 100);
    auto* ribbon = new RibbonWidget(&window);
    ribbon->resize(800, 54);
    // Two buttons share an id here, and button() returns the later one. The loop below therefore
    // finds the earlier one by skipping whatever button() returns.
    ribbon->setGroups({ { "g", { item("v-components", 3), item("x", 0) } }, { "h", { item("v-components", 3) } } });
    window.show();
    QSignalSpy menu(ribbon, &RibbonWidget::menuRequested);
    QSignalSpy triggered(ribbon, &RibbonWidget::commandTriggered);

    const auto buttons = ribbon->findChildren<RibbonButton*>();
    RibbonButton* first = nullptr;
    for (RibbonButton* b : buttons) {
        if (b->commandId() == "v-components" && b != ribbon->button("v-components"))
            first = b;
    }
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_EQ(menu.count(), 1);
    // A menu button sends menuRequested in place of commandTriggered, not in addition to it.
    EXPECT_EQ(triggered.count(), 0);
    RibbonButton* later = ribbon->button("v-components");
    EXPECT_EQ(menu.at(0).at(0).toString().toStdString(), "v-components");
    // The position sent is the bottom left corner, in global coordinates, of the later button,
    // although the earlier one was clicked. The next check shows that the two corners differ, so
    // the match is not a coincidence.
    EXPECT_EQ(menu.at(0).at(1).toPoint(), later->mapToGlobal(later->rect().bottomLeft()));
    EXPECT_NE(menu.at(0).at(1).toPoint(), first->mapToGlobal(first->rect().bottomLeft()));
}

TEST_F(RibbonTest, SplitButtonClicksItsCommandAndCarriesTheMenu)
{
    // The item holds only a pointer to the menu. Declared before the ribbon, the menu is destroyed
    // after it, so the button's pointer stays valid.
    QMenu popup;
    RibbonItem split = item("2d-frame-use", 1, QString(), true);
    split.menu = &popup;
    RibbonWidget ribbon;
    ribbon.setGroups({ { "g", { split } } });
    ribbon.show();
    RibbonButton* button = ribbon.button("2d-frame-use");
    EXPECT_EQ(button->menu(), &popup);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_TRUE(button->styleSheet().contains("chevron-down.svg"));
    QSignalSpy triggered(&ribbon, &RibbonWidget::commandTriggered);
    // The main part, away from the 14 px arrow at the right.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_EQ(triggered.count(), 1);
    // The item starts out checked, so a single click turns it off and reports false.
    EXPECT_FALSE(triggered.at(0).at(1).toBool());
    EXPECT_FALSE(button->isChecked());
}

TEST_F(RibbonTest, RestyleKeepsCheckStatesWhileSetGroupsTakesTheItems)
{
    RibbonWidget ribbon;
    // "edges" appears twice with different states. button() gives the later one, which starts
    // checked, so the click below unchecks it.
    const std::vector<RibbonGroup> groups
        = { { "g",
                { item("dimensions", 1, QString(), true), item("edges", 1), item("q-normal", 2, "quality", true),
                    item("q-fine", 2, "quality") } },
              { "h", { item("edges", 1, QString(), true) } } };
    ribbon.setGroups(groups);
    QSignalSpy triggered(&ribbon, &RibbonWidget::commandTriggered);

    QTest::mouseClick(ribbon.button("dimensions"), Qt::LeftButton);
    QTest::mouseClick(ribbon.button("q-fine"), Qt::LeftButton);
    QTest::mouseClick(ribbon.button("edges"), Qt::LeftButton); // the later "edges", now unchecked
    // Forgets the three clicks, so that the final count of zero covers only restyle and setGroups.
    triggered.clear();

    velto::theme::Manager::instance().setDensity(1);
    velto::theme::Manager::instance().setAccent(QColor(122, 90, 224));
    // The clicked states now differ from those in `groups`. Restyling must take the new height and
    // accent while keeping the clicked states, not go back to the items.
    ribbon.restyle();
    EXPECT_EQ(ribbon.height(), 40 + 8);
    EXPECT_EQ(ribbon.button("dimensions")->height(), 40);
    EXPECT_FALSE(ribbon.button("dimensions")->isChecked());
    EXPECT_TRUE(ribbon.button("q-fine")->isChecked());
    EXPECT_FALSE(ribbon.button("q-normal")->isChecked());
    EXPECT_FALSE(ribbon.button("edges")->isChecked());
    // The accent set above, 122, 90, 224, is 7a, 5a, e0 in hexadecimal.
    EXPECT_TRUE(ribbon.button("q-fine")->styleSheet().contains("#7a5ae0"));

    // The same groups again, but now the items decide: "dimensions", "q-normal" and "edges" are
    // checked as listed, and what was clicked is lost.
    ribbon.setGroups(groups);
    EXPECT_TRUE(ribbon.button("dimensions")->isChecked());
    EXPECT_TRUE(ribbon.button("q-normal")->isChecked());
    EXPECT_FALSE(ribbon.button("q-fine")->isChecked());
    EXPECT_TRUE(ribbon.button("edges")->isChecked());
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(RibbonTest, RebuildFromInsideAButtonClickIsSafe)
{
    RibbonWidget ribbon;
    const std::vector<RibbonGroup> groups = { { "g", { item("a", 0), item("b", 0) } } };
    ribbon.setGroups(groups);
    int rebuilds = 0;
    QObject::connect(&ribbon, &RibbonWidget::commandTriggered, [&] {
        ++rebuilds;
        // This runs while the clicked button is still handling its mouse event, and it replaces
        // that very button. The old button must outlive the call, so it can't be deleted on the
        // spot.
        ribbon.setGroups(groups);
    });
    QTest::mouseClick(ribbon.button("a"), Qt::LeftButton);
    // Once the click has returned, the pending deletions are carried out and only the two new
    // buttons may remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(ribbon.findChildren<RibbonButton*>().size(), 2);
}

TEST_F(RibbonTest, DangerButtonsAloneGetTheWarningLook)
{
    RibbonWidget ribbon;
    RibbonItem clear = item("d-clear", 0);
    clear.danger = true;
    ribbon.setGroups({ { "g", { clear, item("e-reset", 0) } } });
    // The second button, an ordinary one, shows that the colour comes from the danger flag and not
    // from a style all buttons share.
    EXPECT_TRUE(ribbon.button("d-clear")->styleSheet().contains("#d3543c"));
    EXPECT_FALSE(ribbon.button("e-reset")->styleSheet().contains("#d3543c"));
}

TEST_F(RibbonTest, JapaneseInterfaceShowsTranslatedRibbonTexts)
{
    ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    // Must come before the items are made: translate() looks the text up when it is called, and
    // the label then keeps the result.
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));

    // As the ribbon's contents make their items: texts translated in the
    // window's context.
    RibbonItem autoDim = item("d-auto-dim", 0);
    // The line break is part of the source text, which has to match the translation's key exactly.
    autoDim.label = QCoreApplication::translate("MainWindow", "Auto\nDimension");
    autoDim.large = true;
    RibbonItem distance = item("m-dist", 2, "tool");
    distance.label = QCoreApplication::translate("MainWindow", "Distance");
    RibbonItem clear = item("d-clear", 0);
    clear.label = QCoreApplication::translate("MainWindow", "Clear");
    RibbonWidget ribbon;
    ribbon.setGroups({ { QCoreApplication::translate("MainWindow", "Create"), { autoDim, distance, clear } } });

    EXPECT_EQ(ribbon.button("d-auto-dim")->text().toStdString(), "自動寸法");
    EXPECT_EQ(ribbon.button("m-dist")->text().toStdString(), "距離");
    EXPECT_EQ(ribbon.button("d-clear")->text().toStdString(), "クリア");
    EXPECT_EQ(ribbon.groups().front().title.toStdString(), "作成");
    // At the same density a button is 46 high in the tests above; the Japanese interface makes it
    // 50.
    EXPECT_EQ(ribbon.button("m-dist")->height(), 50);
    EXPECT_TRUE(ribbon.button("m-dist")->styleSheet().contains("font-size: 11px"));
    // The translator is a local of this test, and later tests expect the source texts.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
