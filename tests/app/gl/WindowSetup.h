#pragma once

#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/ToastWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace velto::test {

// Far beyond any import here: the wait ends as soon as the import does.
constexpr int kWindowImportTimeoutMs = 180000;

inline std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
    return window;
}

// True when the window's import ended within the bound; the events it
// posted at its end have been delivered.
inline bool waitForImport(MainWindow& window, int timeoutMs = kWindowImportTimeoutMs)
{
    const bool ended = QTest::qWaitFor([&] { return !window.isImportRunning(); }, timeoutMs);
    QCoreApplication::processEvents();
    return ended;
}

// A shown window that has opened `path` and finished importing it.
inline std::unique_ptr<MainWindow> windowWith(const QString& path)
{
    auto window = shownWindow();
    window->openFile(path);
    EXPECT_TRUE(waitForImport(*window)) << path.toStdString();
    return window;
}

// The block of makeBoxWithHoles (two holes on one line), written as
// `fileName` in the test's folder and opened as a user opens it.
inline std::unique_ptr<MainWindow> windowWithHoledBlock(const QString& fileName)
{
    const QString path = tempPath(fileName);
    EXPECT_TRUE(writeStep(makeBoxWithHoles(), path));
    auto window = windowWith(path);
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 1u);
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

// The ribbon tab with `title` brought to the front by its tab button.
inline void selectTab(MainWindow& window, const QString& title)
{
    for (QToolButton* button : window.tabStripWidget()->findChildren<QToolButton*>()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no tab " << title.toStdString();
}

// The shown tab's button with the command id; a failure when there is none.
inline RibbonButton* ribbonButton(MainWindow& window, const char* id)
{
    RibbonButton* button = window.ribbonWidget()->button(QLatin1String(id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// A click on the shown tab's button with the command id.
inline void clickRibbon(MainWindow& window, const char* id)
{
    if (RibbonButton* button = ribbonButton(window, id))
        button->click();
}

inline QString toastText(const MainWindow& window)
{
    return window.toastWidget()->text();
}

// A field added to the title-block template being edited, through the
// field dialog with its id and label typed and OK clicked. False when no
// dialog came.
inline bool addTitleBlockField(MainWindow& window, const QString& id, const QString& label)
{
    return answerDialog<QDialog>([&] { window.runDrawingRibbonCommand(QStringLiteral("tb-add-field")); },
        [&](QDialog* dialog) {
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            edits.at(0)->setText(id);
            edits.at(1)->setText(label);
            okOf(dialog)->click();
        });
}

} // namespace velto::test
