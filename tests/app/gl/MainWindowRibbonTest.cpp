// The ribbon, the menu bar's menus and the title bar's actions of the main
// window, clicked as a user clicks them, on a virtual X server.
// VELTO_SCREENSHOT_DIR=<dir> also writes every ribbon tab (light theme, then
// Japanese) and a list of what each button and menu entry did, for a person
// to look at.
#include "app/MainWindow.h"

#include "app/MenuBarWidget.h"
#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "app/TsTranslator.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"
#include "core/DimensionValueText.h"
#include "recognition/steel/BentSheet.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <AIS_InteractiveContext.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <StdSelect_BRepOwner.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using velto::test::tempPath;
using Mode = OcctViewerWidget::MeasureMode;
using velto::test::clickRibbon;
using velto::test::ribbonButton;
using velto::test::screenshot;
using velto::test::selectTab;
using velto::test::shownWindow;
using velto::test::toastText;
using velto::test::waitForImport;
using velto::test::windowWith;

namespace {

// The block with two holes on one line, opened as a user opens it.
std::unique_ptr<MainWindow> windowWithHoledBlock()
{
    return velto::test::windowWithHoledBlock(QStringLiteral("holed block.step"));
}

QStringList idsOf(const std::vector<RibbonGroup>& groups)
{
    QStringList ids;
    for (const RibbonGroup& group : groups) {
        for (const RibbonItem& item : group.items)
            ids << item.id;
    }
    return ids;
}

bool isChecked(MainWindow& window, const char* id)
{
    RibbonButton* button = ribbonButton(window, id);
    return button && button->isChecked();
}

QString stripped(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QMenu* menuNamed(MainWindow& window, const QString& title)
{
    for (QToolButton* button : window.menuBarWidget()->menuButtons()) {
        if (button->text() == title)
            return button->menu();
    }
    return nullptr;
}

QAction* entry(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (stripped(action->text()) == text)
            return action;
    }
    return nullptr;
}

QList<RibbonButton*> menuButtons(QMenu* menu)
{
    QList<RibbonButton*> buttons;
    if (!menu)
        return buttons;
    for (QAction* action : menu->actions()) {
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            buttons << qobject_cast<RibbonButton*>(widgetAction->defaultWidget());
    }
    return buttons;
}

// Runs an action and answers the first modal dialog or pop-up menu it opens
// with `answer` (by default it is cancelled), keeping its title. It watches
// while the action runs (a dialog's own loop lets it) and for the turn of
// the event loop after, for a widget opened from a posted call; then it is
// done, so no later widget is taken for this action's.
struct ModalCloser {
    QString title;
    std::function<void(QWidget*)> answer;
    void run(const std::function<void()>& action)
    {
        title.clear();
        answered = false;
        QTimer poller;
        poller.setInterval(20);
        QObject::connect(&poller, &QTimer::timeout, &poller, [this] { poll(); });
        poller.start();
        action();
        QCoreApplication::processEvents();
        poller.stop();
        poll();
    }

private:
    void poll()
    {
        if (answered)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        if (!modal || !modal->isVisible())
            return;
        answered = true;
        title = modal->windowTitle();
        if (auto* menu = qobject_cast<QMenu*>(modal))
            title = QStringLiteral("menu of %1 entries").arg(menu->actions().size());
        if (answer)
            answer(modal);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    bool answered = false;
};

bool hasProgressiveRecord(const OcctViewerWidget& viewer)
{
    for (const velto::DimensionRecord& record : viewer.dimensionRecords()) {
        if (record.groupType == velto::DimensionGroupType::Progressive)
            return true;
    }
    return false;
}

} // namespace

// The tabs' contents, their initial check marks, the pop-up menus and the
// drawing tab's ink, on a window without a model.
TEST(MainWindowRibbon, TabsHoldTheirButtonsMenusAndInitialChecks)
{
    auto window = shownWindow();
    RibbonWidget* ribbon = window->ribbonWidget();

    EXPECT_EQ(idsOf(ribbon->groups()).join(' ').toStdString(),
        "d-auto-dim m-smart d-holes d-blends d-profile-dim d-progressive d-arrange m-dist m-center m-radius m-dia "
        "m-angle m-assembly e-note e-rough d-json d-csv");

    // The Profile Dims split button carries one untinted "Overall" button.
    RibbonButton* profile = ribbonButton(*window, "d-profile-dim");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->menu(), window->profileDimensionMenu());
    const QList<RibbonButton*> overall = menuButtons(window->profileDimensionMenu());
    ASSERT_EQ(overall.size(), 1);
    EXPECT_EQ(overall.front()->commandId().toStdString(), "d-overall");
    EXPECT_EQ(overall.front()->text().toStdString(), "Overall");

    selectTab(*window, QStringLiteral("EDIT"));
    EXPECT_TRUE(isChecked(*window, "e-position"));
    EXPECT_FALSE(isChecked(*window, "e-text"));

    selectTab(*window, QStringLiteral("VIEW"));
    for (const char* id : { "dimensions", "holedims", "edges", "q-normal" })
        EXPECT_TRUE(isChecked(*window, id)) << id;
    for (const char* id : { "centerlines", "q-coarse", "q-fine", "q-veryfine" })
        EXPECT_FALSE(isChecked(*window, id)) << id;
    // A tab switch keeps the marks of what is switched and chosen now.
    clickRibbon(*window, "dimensions");
    clickRibbon(*window, "holedims");
    clickRibbon(*window, "q-fine");
    EXPECT_FALSE(isChecked(*window, "dimensions"));
    EXPECT_FALSE(isChecked(*window, "q-normal"));
    selectTab(*window, QStringLiteral("EDIT"));
    selectTab(*window, QStringLiteral("VIEW"));
    EXPECT_FALSE(isChecked(*window, "dimensions"));
    EXPECT_FALSE(isChecked(*window, "holedims"));
    EXPECT_FALSE(window->viewerWidget()->dimensionsVisible());
    EXPECT_FALSE(window->viewerWidget()->holeDimensionsVisible());
    EXPECT_FALSE(isChecked(*window, "q-normal"));
    EXPECT_TRUE(isChecked(*window, "q-fine"));

    // Every icon is a resource; only the drawing tab is inked #153a72.
    const QStringList tabs { "DIMENSION", "EDIT", "VIEW", "MEASURE", "RECOGNIZE", "2D DRAWING" };
    for (const QString& tab : tabs) {
        selectTab(*window, tab);
        ASSERT_FALSE(ribbon->groups().empty()) << tab.toStdString();
        for (const RibbonGroup& group : ribbon->groups()) {
            for (const RibbonItem& item : group.items) {
                EXPECT_TRUE(QFile::exists(item.iconPath)) << item.iconPath.toStdString();
                if (tab == QLatin1String("2D DRAWING"))
                    EXPECT_EQ(item.tint, QColor(0x15, 0x3a, 0x72)) << item.id.toStdString();
                else
                    EXPECT_FALSE(item.tint.isValid()) << item.id.toStdString();
            }
        }
    }
    EXPECT_EQ(ribbonButton(*window, "2d-frame-use")->menu(), window->frameTemplateMenu());
    EXPECT_EQ(ribbonButton(*window, "tb-values")->menu(), window->titleBlockMenu());
    QStringList frameIds;
    for (RibbonButton* button : menuButtons(window->frameTemplateMenu()))
        frameIds << button->commandId();
    EXPECT_EQ(frameIds.join(' ').toStdString(), "2d-frame-folder 2d-frame-reload 2d-frame-unlock 2d-frame-reset");
    QStringList blockIds;
    for (RibbonButton* button : menuButtons(window->titleBlockMenu()))
        blockIds << button->commandId() + (button->isCheckable() ? "*" : "");
    EXPECT_EQ(
        blockIds.join(' ').toStdString(), "tb-layout tb-choose tb-edit-tmpl* tb-add-field tb-del-field tb-save-tmpl");
}

// The measuring and editing tools switch the viewer's mode and keep their
// two exclusive groups apart; an id nobody answers is named in the toast.
TEST(MainWindowRibbon, ToolsSwitchModesAndUnknownIdsAreNamed)
{
    auto window = windowWithHoledBlock();
    OcctViewerWidget* viewer = window->viewerWidget();

    clickRibbon(*window, "m-dist");
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::PointDistance);
    EXPECT_TRUE(isChecked(*window, "m-dist"));

    clickRibbon(*window, "e-note");
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::LeaderNote);
    EXPECT_TRUE(isChecked(*window, "e-note"));
    for (const char* id : { "m-smart", "m-dist", "m-center", "m-radius", "m-dia", "m-angle", "m-assembly" })
        EXPECT_FALSE(isChecked(*window, id)) << id;

    // A measuring tool ends the note: one tool is armed, in either group.
    clickRibbon(*window, "m-center");
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::CircleCenterDistance);
    EXPECT_TRUE(isChecked(*window, "m-center"));
    EXPECT_FALSE(isChecked(*window, "e-note"));

    clickRibbon(*window, "e-rough");
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::SurfaceRoughness);
    EXPECT_FALSE(isChecked(*window, "e-note"));
    EXPECT_FALSE(isChecked(*window, "m-center"));

    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-area");
    // Roughness placing ends: clicks no longer place labels.
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::None);
    EXPECT_EQ(viewer->dimensionEditAction(), 0);
    EXPECT_TRUE(isChecked(*window, "m-area"));
    EXPECT_EQ(toastText(*window).toStdString(), "Face area: type e.g. 'measure area F3' in the Command box");

    selectTab(*window, QStringLiteral("EDIT"));
    EXPECT_FALSE(isChecked(*window, "e-position")) << "Area is armed, not the first mark";
    clickRibbon(*window, "e-text");
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::None);
    EXPECT_EQ(viewer->dimensionEditAction(), 1);
    EXPECT_EQ(toastText(*window).toStdString(), "Edit Value: click a dimension to change its value");
    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-vol");
    EXPECT_EQ(viewer->dimensionEditAction(), 0) << "a click on a dimension no longer edits its value";

    selectTab(*window, QStringLiteral("VIEW"));
    clickRibbon(*window, "q-coarse");
    EXPECT_EQ(viewer->tessellationQuality(), 0);
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "Detail level updated");
    clickRibbon(*window, "holedims");
    EXPECT_EQ(toastText(*window).toStdString(), "Hole dimensions off");
    EXPECT_FALSE(viewer->holeDimensionsVisible());

    window->onRibbonCommand(QStringLiteral("no-such-command"), false);
    EXPECT_EQ(toastText(*window).toStdString(), "no-such-command");
    // A sheet tool is no unknown id: the sheet comes to the front with it.
    selectTab(*window, QStringLiteral("2D DRAWING"));
    clickRibbon(*window, "2d-line");
    EXPECT_NE(toastText(*window).toStdString(), "2d-line");
    EXPECT_TRUE(window->isDrawingPageShown());
    EXPECT_EQ(window->drawingViewWidget()->tool(), velto::DrawingViewWidget::LineTool);
}

// One reading of the stored hole position style everywhere: any letter case
// of "progressive" dimensions the holes progressively, from the ribbon and
// from the Measure menu alike.
TEST(MainWindowRibbon, HoleDimensioningFollowsTheStoredPositionStyle)
{
    auto window = windowWithHoledBlock();
    OcctViewerWidget* viewer = window->viewerWidget();
    struct Case {
        const char* stored;
        bool progressive;
    };
    for (const Case& c : { Case { "point-distance", false }, Case { "Progressive", true }, Case { "progressive", true },
             Case { "sideways", false } }) {
        SCOPED_TRACE(c.stored);
        QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), QString::fromLatin1(c.stored));
        clickRibbon(*window, "d-holes");
        EXPECT_FALSE(viewer->dimensionRecords().empty());
        EXPECT_EQ(hasProgressiveRecord(*viewer), c.progressive);
        EXPECT_FALSE(toastText(*window).isEmpty());
        viewer->clearDimensions();

        QAction* dimensionHoles
            = entry(menuNamed(*window, QStringLiteral("Measure")), QStringLiteral("Dimension Holes"));
        ASSERT_NE(dimensionHoles, nullptr);
        dimensionHoles->trigger();
        EXPECT_EQ(hasProgressiveRecord(*viewer), c.progressive);
        viewer->clearDimensions();
    }
}

// Dimensions go out through the save dialog: cancelled, nothing runs; a path
// with a blank reaches the export line whole, with the format's suffix.
TEST(MainWindowRibbon, DimensionExportRunsOnlyForAChosenPath)
{
    auto window = windowWithHoledBlock();
    clickRibbon(*window, "d-holes");
    ASSERT_FALSE(window->viewerWidget()->dimensionRecords().empty());
    window->toastWidget()->setText(QStringLiteral("before"));

    ModalCloser closer;
    closer.run([&] { clickRibbon(*window, "d-json"); });
    EXPECT_EQ(closer.title.toStdString(), "Export Dimensions");
    EXPECT_EQ(toastText(*window).toStdString(), "before");

    // Typed without the suffix, as users type names: the export adds it.
    const QString typed = tempPath(QStringLiteral("hole dims"));
    const QString path = typed + QStringLiteral(".csv");
    QFile::remove(typed);
    QFile::remove(path);
    closer.answer = [&typed](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        velto::test::acceptSavePath(dialog, typed);
    };
    closer.run([&] { clickRibbon(*window, "d-csv"); });
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(QFile::exists(path)) << toastText(*window).toStdString();
    EXPECT_TRUE(toastText(*window).contains(path)) << toastText(*window).toStdString();
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // A header and one line per dimension.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).trimmed().split('\n').size(),
        static_cast<int>(window->viewerWidget()->dimensionRecords().size()) + 1);
}

// The Settings and Measure menus read their marks from the stored settings
// and store the user's choice; the title bar's Undo answers an empty stack.
TEST(MainWindowRibbon, MenusKeepTheirSettingsAndTitleBarUndoAnswers)
{
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("JA"));
    auto window = shownWindow();

    QStringList titles;
    for (QToolButton* button : window->menuBarWidget()->menuButtons())
        titles << button->text();
    EXPECT_EQ(titles.join(' ').toStdString(), "File Edit View Measure Settings");

    QToolButton* undo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("undoButton"));
    QToolButton* redo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("redoButton"));
    ASSERT_TRUE(undo && redo);
    ASSERT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(toastText(*window).toStdString(), "Nothing to undo");
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(toastText(*window).toStdString(), "Nothing to redo");

    QMenu* settings = menuNamed(*window, QStringLiteral("Settings"));
    QAction* languageEntry = entry(settings, QStringLiteral("Language"));
    ASSERT_NE(languageEntry, nullptr);
    QMenu* language = languageEntry->menu();
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE(entry(language, QStringLiteral("Japanese"))->isChecked());
    EXPECT_FALSE(entry(language, QStringLiteral("English"))->isChecked());
    entry(language, QStringLiteral("English"))->trigger();
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/language")).toString().toStdString(), "en");
    entry(language, QStringLiteral("Japanese"))->trigger();
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/language")).toString().toStdString(), "ja");
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "Language will change after restart");
    EXPECT_EQ(toastText(*window).toStdString(), "Language will change after restart");
    // Nothing is translated before a restart.
    EXPECT_EQ(titles.front().toStdString(), "File");

    QMenu* precision = entry(menuNamed(*window, QStringLiteral("Measure")), QStringLiteral("Precision"))->menu();
    ASSERT_NE(precision, nullptr);
    QStringList precisionTexts;
    for (QAction* action : precision->actions())
        precisionTexts << stripped(action->text()) + (action->isChecked() ? "*" : "");
    EXPECT_EQ(precisionTexts.join('|').toStdString(), "0 (integer)|1 decimal(s)*|2 decimal(s)|3 decimal(s)");
    precision->actions().at(3)->trigger();
    EXPECT_EQ(window->viewerWidget()->dimensionStyle().precision, 3);
    // Both keys, so that a saved dimension profile does not win at restart.
    EXPECT_EQ(QSettings().value(QStringLiteral("dimensions/decimalPrecision")).toInt(), 3);
    EXPECT_EQ(QSettings().value(QStringLiteral("dimensionProfile/format/precision")).toInt(), 3);
}

// Title-bar Undo and Redo step through the dimension edits; switching Auto
// Save off right after an edit drops the save that edit asked for.
TEST(MainWindowRibbon, UndoRedoAndAutoSaveOffOnALoadedPart)
{
    auto window = windowWithHoledBlock();
    OcctViewerWidget* viewer = window->viewerWidget();
    clickRibbon(*window, "d-holes");
    const std::size_t made = viewer->dimensionRecords().size();
    ASSERT_GT(made, 0u);
    ASSERT_TRUE(window->isAutoSaveScheduled());

    QAction* autoSave = entry(menuNamed(*window, QStringLiteral("File")), QStringLiteral("Auto Save"));
    ASSERT_NE(autoSave, nullptr);
    EXPECT_TRUE(autoSave->isChecked());
    autoSave->trigger();
    EXPECT_FALSE(window->isAutoSaveScheduled());
    EXPECT_FALSE(QSettings().value(QStringLiteral("persistence/autoSave")).toBool());
    // No timer is left to write: nothing is written later either.
    EXPECT_EQ(window->projectWriteCount(), 0);

    QToolButton* undo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("undoButton"));
    QToolButton* redo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("redoButton"));
    window->toastWidget()->setText(QString());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_TRUE(viewer->dimensionRecords().empty());
    EXPECT_TRUE(toastText(*window).isEmpty());
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(viewer->dimensionRecords().size(), made);

    // "Overall" in the Profile Dims menu adds the overall sizes.
    menuButtons(window->profileDimensionMenu()).front()->click();
    EXPECT_GT(viewer->dimensionRecords().size(), made);
    EXPECT_FALSE(window->profileDimensionMenu()->isVisible());
}

namespace {

// What one click did, as a person reads it.
QString answerOf(MainWindow& window, const ModalCloser& closer, Mode modeBefore)
{
    QStringList parts;
    if (!closer.title.isEmpty())
        parts << QStringLiteral("opened \"%1\"").arg(closer.title);
    if (!toastText(window).isEmpty())
        parts << QStringLiteral("toast \"%1\"").arg(toastText(window).simplified().left(160));
    if (!window.statusBar()->currentMessage().isEmpty())
        parts << QStringLiteral("status \"%1\"").arg(window.statusBar()->currentMessage().left(160));
    const Mode mode = window.viewerWidget()->currentMeasureMode();
    if (mode != modeBefore)
        parts << QStringLiteral("mode %1").arg(static_cast<int>(mode));
    return parts.join(QStringLiteral("; "));
}

void clearAnswers(MainWindow& window)
{
    window.toastWidget()->setText(QString());
    window.statusBar()->clearMessage();
}

void writeTabs(MainWindow& window, const QString& dir, const QString& prefix)
{
    int index = 0;
    for (QToolButton* tab : window.tabStripWidget()->findChildren<QToolButton*>()) {
        tab->click();
        QCoreApplication::processEvents();
        window.ribbonWidget()->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, prefix).arg(++index));
    }
}

} // namespace

// Every ribbon button of every tab and every menu entry, clicked once on a
// loaded part: none crashes and each answers (a message, a dialog, a mode);
// the toggles answer by the view alone.
TEST(MainWindowRibbon, EveryButtonAndMenuEntryAnswers)
{
    auto window = windowWithHoledBlock();
    QStringList report;
    ModalCloser closer;
    // What each tool arms: the viewer's mode and its click on a dimension
    // (0 moves it, 1 edits its value). A tool of the table that no tab
    // offers, or a tool the table lacks, fails.
    struct Armed {
        Mode mode;
        int editAction;
    };
    const QHash<QString, Armed> tools {
        { "m-smart", { Mode::SmartMeasure, 0 } },
        { "m-edge", { Mode::EdgeLength, 0 } },
        { "m-dist", { Mode::PointDistance, 0 } },
        { "m-center", { Mode::CircleCenterDistance, 0 } },
        { "m-radius", { Mode::Radius, 0 } },
        { "m-dia", { Mode::Diameter, 0 } },
        { "m-angle", { Mode::Angle, 0 } },
        { "m-coord", { Mode::Coordinate, 0 } },
        { "m-area", { Mode::None, 0 } },
        { "m-vol", { Mode::None, 0 } },
        { "m-assembly", { Mode::AssemblyPlacement, 0 } },
        { "e-position", { Mode::None, 0 } },
        { "e-text", { Mode::None, 1 } },
        { "e-note", { Mode::LeaderNote, 0 } },
        { "e-rough", { Mode::SurfaceRoughness, 0 } },
    };
    QSet<QString> toolsSeen;
    for (QToolButton* tab : window->tabStripWidget()->findChildren<QToolButton*>()) {
        tab->click();
        const std::vector<RibbonGroup> groups = window->ribbonWidget()->groups();
        for (const RibbonGroup& group : groups) {
            for (const RibbonItem& item : group.items) {
                RibbonButton* button = window->ribbonWidget()->button(item.id);
                ASSERT_NE(button, nullptr) << item.id.toStdString();
                clearAnswers(*window);
                const Mode before = window->viewerWidget()->currentMeasureMode();
                closer.answer = nullptr;
                closer.run([&] { button->click(); });
                const QString answer = answerOf(*window, closer, before);
                report << QStringLiteral("%1 | %2 | %3").arg(tab->text(), item.id, answer);
                // The toggles answer by the view alone; a layout reset with
                // no view dragged has nothing to do and by rule says nothing.
                if (item.kind != RibbonItem::Toggle && item.id != QLatin1String("2d-reset-layout"))
                    EXPECT_FALSE(answer.isEmpty()) << item.id.toStdString();
                if (item.exclusiveGroup == QLatin1String("tool") || item.exclusiveGroup == QLatin1String("edit")) {
                    toolsSeen.insert(item.id);
                    const auto armed = tools.constFind(item.id);
                    ASSERT_NE(armed, tools.constEnd()) << "no expected mode for " << item.id.toStdString();
                    EXPECT_EQ(window->viewerWidget()->currentMeasureMode(), armed->mode) << item.id.toStdString();
                    EXPECT_EQ(window->viewerWidget()->dimensionEditAction(), armed->editAction)
                        << item.id.toStdString();
                    EXPECT_EQ(window->armedTool(), item.id);
                    EXPECT_TRUE(button->isChecked()) << item.id.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(toolsSeen.size(), tools.size());
    for (QMenu* popup : { window->profileDimensionMenu(), window->frameTemplateMenu(), window->titleBlockMenu() }) {
        for (RibbonButton* button : menuButtons(popup)) {
            // Opening the frame folder makes one beside the program, which
            // then shadows the user's frames for every later test of this
            // build; the drawing page's own test opens it in its own folder.
            if (button->commandId() == QLatin1String("2d-frame-folder"))
                continue;
            clearAnswers(*window);
            const Mode before = window->viewerWidget()->currentMeasureMode();
            closer.run([&] { button->click(); });
            const QString answer = answerOf(*window, closer, before);
            report << QStringLiteral("pop-up | %1 | %2").arg(button->commandId(), answer);
            EXPECT_FALSE(answer.isEmpty()) << button->commandId().toStdString();
        }
    }

    // The menus, File last and without Exit: Close ends the model.
    const QStringList order { "Edit", "View", "Measure", "Settings", "File" };
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString name = path + QStringLiteral(" > ") + stripped(action->text());
            if (action->menu()) {
                walk(action->menu(), name);
                continue;
            }
            if (stripped(action->text()) == QLatin1String("Exit"))
                continue;
            clearAnswers(*window);
            const Mode before = window->viewerWidget()->currentMeasureMode();
            closer.run([&] { action->trigger(); });
            report << QStringLiteral("menu | %1 | %2").arg(name, answerOf(*window, closer, before));
        }
    };
    for (const QString& title : order) {
        QMenu* menu = menuNamed(*window, title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        walk(menu, title);
    }
    EXPECT_FALSE(window->viewerWidget()->hasModel()) << "File > Close ends the model";

    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QFile file(dir + QStringLiteral("/ribbon-answers.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            QTextStream(&file) << report.join('\n') << '\n';
    }
}

// With a Japanese interface every tab title finds its groups, and the ribbon
// of each tab is written for a person to look at (light theme, then
// Japanese).
TEST(MainWindowRibbon, JapaneseTabsFindTheirGroups)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        auto english = shownWindow();
        writeTabs(*english, dir, QStringLiteral("ribbon-en"));
    }
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    {
        auto window = shownWindow();
        QStringList titles;
        for (QToolButton* tab : window->tabStripWidget()->findChildren<QToolButton*>()) {
            tab->click();
            titles << tab->text();
            EXPECT_FALSE(window->ribbonWidget()->groups().empty()) << tab->text().toStdString();
        }
        EXPECT_EQ(titles.join(' ').toStdString(), "寸法 編集 表示 計測 認識 2D図面");
        RibbonButton* progressive = window->ribbonWidget()->button(QStringLiteral("d-progressive"));
        if (progressive)
            EXPECT_EQ(progressive->text().toStdString(), "累進寸法");
        QMenu* measure = menuNamed(*window, QStringLiteral("計測"));
        ASSERT_NE(measure, nullptr);
        QAction* precision = entry(measure, QStringLiteral("精度"));
        ASSERT_TRUE(precision && precision->menu());
        EXPECT_EQ(stripped(precision->menu()->actions().at(2)->text()).toStdString(), "小数 2 桁");
        if (!dir.isEmpty())
            writeTabs(*window, dir, QStringLiteral("ribbon-ja"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// The title bar's assistant button shows the assistant in a window of its
// own and hides it on the next press; the panel survives the hiding.
TEST(MainWindowRibbon, AssistantButtonTogglesItsWindow)
{
    auto window = shownWindow();
    EXPECT_EQ(window->assistantWindowWidget(), nullptr);
    QToolButton* chat = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("chatButton"));
    ASSERT_NE(chat, nullptr);
    QTest::mouseClick(chat, Qt::LeftButton);
    QWidget* assistant = window->assistantWindowWidget();
    ASSERT_NE(assistant, nullptr);
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_TRUE(assistant->isWindow());
    EXPECT_EQ(assistant->windowTitle().toStdString(), "Assistant");
    EXPECT_EQ(assistant->size(), QSize(440, 520));
    QTest::mouseClick(chat, Qt::LeftButton);
    EXPECT_FALSE(assistant->isVisible());
    QTest::mouseClick(chat, Qt::LeftButton);
    EXPECT_EQ(window->assistantWindowWidget(), assistant);
    EXPECT_TRUE(assistant->isVisible());
}

// A new accent reaches the application's style sheet and the ribbon at once,
// and the ribbon keeps the marks the user set.
TEST(MainWindowRibbon, ThemeChangesRestyleTheChromeKeepingChecks)
{
    auto window = shownWindow();
    velto::theme::Manager& theme = velto::theme::Manager::instance();
    const QColor before = theme.accent();
    const QColor accent(0x2e, 0x8b, 0x57);
    clickRibbon(*window, "m-dist");
    ASSERT_TRUE(isChecked(*window, "m-dist"));

    theme.setAccent(accent);
    EXPECT_EQ(qApp->styleSheet(), velto::theme::applicationStyleSheet());
    EXPECT_TRUE(isChecked(*window, "m-dist"));
    EXPECT_TRUE(ribbonButton(*window, "m-dist")->styleSheet().contains(accent.name()));
    theme.setAccent(before);
}

namespace {

// A pixel where the view detects exactly that vertex, searched around its
// projection; none when the vertex is hidden.
std::optional<QPoint> pixelShowing(OcctViewerWidget& viewer, const TopoDS_Vertex& vertex)
{
    const Handle(AIS_InteractiveContext)& context = viewer.interactiveContext();
    const QPoint centre = viewer.projectToPixel(BRep_Tool::Pnt(vertex));
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            context->MoveTo(p.x(), p.y(), viewer.view3d(), Standard_False);
            const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
            if (owner.IsNull() || !owner->HasShape())
                continue;
            const TopoDS_Shape shape = owner->HasLocation() ? owner->Shape().Moved(owner->Location()) : owner->Shape();
            if (shape.IsSame(vertex))
                return p;
        }
    }
    return std::nullopt;
}

} // namespace

// The Coordinate tool takes its axis from the Measure menu: a top corner of a
// 10 x 20 x 30 box whose low corner sits at (5, 7, 11), clicked after each
// entry, gives its X (5 or 15), its Y (7 or 27) and its Z, 41.
TEST(MainWindowRibbon, CoordinateEntriesMeasureAClickedVertexAlongTheirAxis)
{
    const QString path = tempPath(QStringLiteral("offset box.step"));
    ASSERT_TRUE(velto::test::writeStep(BRepPrimAPI_MakeBox(gp_Pnt(5, 7, 11), 10, 20, 30).Shape(), path));
    auto window = shownWindow();
    window->openFile(path);
    ASSERT_TRUE(waitForImport(*window));
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_EQ(viewer->model().parts.size(), 1u);
    viewer->setAxonometricView();
    QCoreApplication::processEvents();

    // Vertices are detected only where a tool picks them.
    viewer->setMeasureMode(Mode::Coordinate);
    const velto::VertexRecord* corner = nullptr;
    std::optional<QPoint> pixel;
    for (const velto::VertexRecord& vertex : viewer->model().parts.front().vertices) {
        if (!corner && std::abs(vertex.point.Z() - 41.0) < 1e-9 && (pixel = pixelShowing(*viewer, vertex.vertex)))
            corner = &vertex;
    }
    ASSERT_NE(corner, nullptr) << "no top corner is in sight";
    const double x = corner->point.X();
    const double y = corner->point.Y();
    ASSERT_TRUE(std::abs(x - 5.0) < 1e-9 || std::abs(x - 15.0) < 1e-9) << x;
    ASSERT_TRUE(std::abs(y - 7.0) < 1e-9 || std::abs(y - 27.0) < 1e-9) << y;

    QMenu* measure = menuNamed(*window, QStringLiteral("Measure"));
    struct Case {
        const char* entry;
        int axis;
        double value;
    };
    for (const Case& c :
        { Case { "Coordinate X", 1, x }, Case { "Coordinate Y", 2, y }, Case { "Coordinate Z", 3, 41.0 } }) {
        SCOPED_TRACE(c.entry);
        // From another tool, which leaves the axis at none.
        viewer->setMeasureMode(Mode::PointDistance);
        QAction* action = entry(measure, QString::fromLatin1(c.entry));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(viewer->currentMeasureMode(), Mode::Coordinate);
        EXPECT_EQ(viewer->currentCoordinateAxis(), c.axis);

        const std::size_t before = viewer->dimensionRecords().size();
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, *pixel);
        ASSERT_EQ(viewer->dimensionRecords().size(), before + 1);
        const velto::DimensionRecord& record = viewer->dimensionRecords().back();
        EXPECT_EQ(record.type, velto::DimensionKind::Coordinate);
        EXPECT_NEAR(record.modelValue, c.value, 1e-6);
        const QString status = window->statusBar()->currentMessage();
        EXPECT_TRUE(status.startsWith(QStringLiteral("Coordinate: %1 ").arg(velto::formatDimensionValue(record))))
            << status.toStdString();
    }
}

// Adding the clamp's 10 mm sheet to the thickness catalogue through the
// ribbon makes the clamp a bent sheet at once: the toast counts the entries
// and the recognition cached before the change is redone, so "profile
// dimension" now dimensions flanges and the bend. With VELTO_SCREENSHOT_DIR
// the window is kept before and after, with the replies.
TEST(MainWindowRibbon, SheetThicknessAddedFromTheRibbonRecognisesTheClampAnew)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::BentSheetCatalog processCatalog = velto::bentSheetCatalog();
    // A copy, so that the project lands in this test's folder.
    const QString step = tempPath(QStringLiteral("clamp.step"));
    ASSERT_TRUE(QFile::copy(QDir(velto::test::realStepDir()).filePath(QStringLiteral("azv_clamp.step")), step));
    auto window = shownWindow();
    window->resize(1400, 900);
    window->openFile(step);
    ASSERT_TRUE(waitForImport(*window));
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_EQ(viewer->model().parts.size(), 1u);
    const velto::PartIndex& part = viewer->model().parts.front();
    EXPECT_TRUE(velto::bentSheetCatalog().thicknesses.empty()) << "nothing is stored yet";

    const auto profileDimension = [&] {
        window->commandLineEdit()->setText(QStringLiteral("profile dimension"));
        window->runCommandLine();
        return window->lastCommandReply();
    };
    const QString before = profileDimension();
    EXPECT_NE(viewer->session().features().featureGraph(part).archetype, QStringLiteral("bent-sheet"));
    EXPECT_FALSE(before.contains(QStringLiteral("flange"))) << before.toStdString();
    screenshot(*window, QStringLiteral("clamp-profile-before.png"));

    ModalCloser closer;
    closer.answer = [](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        for (QLineEdit* line : modal->findChildren<QLineEdit*>()) {
            if (line->placeholderText() == QLatin1String("2.0 3.2 4.5")) {
                line->setText(QStringLiteral("10"));
                QTest::keyClick(line, Qt::Key_Return);
            }
        }
        if (dialog)
            dialog->accept();
    };
    selectTab(*window, QStringLiteral("RECOGNIZE"));
    closer.run([&] { clickRibbon(*window, "r-bentthickness"); });
    EXPECT_EQ(closer.title, QStringLiteral("Bent Sheet \u2014 Sheet Thickness"));
    EXPECT_EQ(toastText(*window), QStringLiteral("Sheet-thickness catalog updated (1 entries)"));
    EXPECT_EQ(
        QSettings().value(QStringLiteral("recognition/bentSheetThicknessesJson")).toString(), QStringLiteral("[10]"));
    EXPECT_EQ(velto::bentSheetCatalog().thicknesses, std::vector<double> { 10.0 });
    EXPECT_EQ(viewer->session().features().featureGraph(part).archetype, QStringLiteral("bent-sheet"));

    viewer->clearDimensions();
    const QString after = profileDimension();
    EXPECT_TRUE(after.startsWith(QStringLiteral("Created 3 flange/thickness dimension(s) and 1 bend note(s)")))
        << after.toStdString();
    screenshot(*window, QStringLiteral("clamp-profile-after.png"));

    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QFile file(QDir(dir).filePath(QStringLiteral("clamp-profile-replies.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            QTextStream(&file) << "before:\n" << before << "\n\nafter:\n" << after << '\n';
    }
    velto::setBentSheetCatalog(processCatalog);
}
