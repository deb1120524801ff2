// The window's small actions behind the menus, the title bar and the theme,
// and the settings dialogs that the ribbon and the Settings menu open.
#include "app/MainWindow.h"

#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/TweaksPanel.h"
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"
#include "assistant/AssistantWidget.h"
#include "assistant/LlmSettingsDialog.h"
#include "core/DimensionProfile.h"
#include "dialogs/BentSheetCatalogDialog.h"
#include "dialogs/BoxSectionCatalogDialog.h"
#include "dialogs/DimensionProfileDialog.h"
#include "dialogs/HoleDimensioningSettingsDialog.h"
#include "dialogs/SurfaceRoughnessSettingsDialog.h"
#include "session/ModelSession.h"
#include "session/RecognitionCatalogSettings.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QCursor>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>

// Wires the title bar, the ribbon and the theme manager to this window's slots, so both widgets
// must exist before it runs. Call it once: a second call would double each connection, and since
// showAssistant is a toggle, one click would then show the window and hide it again.
void MainWindow::connectCommandSignals()
{
    connect(titleBar, &TitleBarWidget::undoClicked, this, &MainWindow::undo);
    connect(titleBar, &TitleBarWidget::redoClicked, this, &MainWindow::redo);
    connect(titleBar, &TitleBarWidget::helpClicked, this, &MainWindow::showHelp);
    connect(titleBar, &TitleBarWidget::assistantClicked, this, &MainWindow::showAssistant);
    connect(titleBar, &TitleBarWidget::fileChipClicked, this, &MainWindow::showSourcePath);
    // Their answers ("Nothing to undo") are part of the window, so they are
    // live from the start.
    titleBar->setUndoRedoEnabled(true);
    connect(ribbon, &RibbonWidget::commandTriggered, this, &MainWindow::onRibbonCommand);
    connect(ribbon, &RibbonWidget::menuRequested, this, &MainWindow::onRibbonMenuRequested);
    connect(&velto::theme::Manager::instance(), &velto::theme::Manager::changed, this, &MainWindow::applyTheme);
}

void MainWindow::undo()
{
    // The session answers false when there was no edit to take back, and only that case shows a
    // toast.
    if (!viewer->session().undoDimensionEdit())
        showToast(tr("Nothing to undo"));
}

void MainWindow::redo()
{
    if (!viewer->session().redoDimensionEdit())
        showToast(tr("Nothing to redo"));
}

void MainWindow::showHelp()
{
    showToast(tr("Velto Help"));
}

void MainWindow::showSourcePath()
{
    if (!stepPath.isEmpty())
        showToast(stepPath);
}

void MainWindow::applyTheme()
{
    // The application-wide sheet goes in first; the three widgets then refresh themselves on top
    // of it.
    qApp->setStyleSheet(velto::theme::applicationStyleSheet());
    ribbon->restyle();
    tabStrip->rebuild();
    titleBar->restyle();
}

void MainWindow::setDecimalPrecision(int digits)
{
    viewer->setDecimalPrecision(digits);
    QSettings settings;
    settings.setValue(QStringLiteral("dimensions/decimalPrecision"), digits);
    // The dimension profile reads its own key whenever it exists, so the
    // choice is written there too; otherwise it would be lost at the next
    // start once a profile has been saved.
    settings.setValue(QStringLiteral("dimensionProfile/format/precision"), digits);
}

void MainWindow::setLanguage(const QString& code)
{
    // Only the stored code changes here. The running texts stay as they are, which is why the
    // notice speaks of a restart.
    QSettings().setValue(QStringLiteral("ui/language"), code);
    const QString notice = tr("Language will change after restart");
    statusBar()->showMessage(notice, 5000);
    showToast(notice);
}

void MainWindow::showAppearancePanel()
{
    // The panel is created at first use, owned by the window and reused afterwards.
    if (!tweaksPanel)
        tweaksPanel = new TweaksPanel(this);
    tweaksPanel->popupAt(QCursor::pos());
}

void MainWindow::showAssistantSettings()
{
    LlmSettingsDialog dialog(this);
    // The assistant panel exists only once showAssistant has built its window; before that there
    // is nothing to update.
    if (dialog.exec() == QDialog::Accepted && assistantPanel)
        assistantPanel->applySettings();
}

void MainWindow::editDimensionProfile()
{
    velto::DimensionProfile profile = velto::loadDimensionProfile();
    // The saved profile supplies everything but the style, which comes from the viewer, so the
    // dialog opens on the style in use.
    profile.style = viewer->dimensionStyle();
    // A style with a blank name must not wipe the profile's saved name.
    if (!profile.style.name.trimmed().isEmpty())
        profile.name = profile.style.name;
    DimensionProfileDialog dialog(profile, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const velto::DimensionProfile chosen = dialog.currentProfile();
    chosen.save();
    viewer->setGlobalStyle(chosen.style, dialog.applyToExistingDimensions());
    viewer->refreshAnnotations();
}

void MainWindow::editSurfaceRoughnessSettings()
{
    // A rule whose value is still on the model cannot be deleted.
    QList<double> inUse;
    for (const velto::SurfaceRoughnessRecord& record : viewer->surfaceRoughnessRecords()) {
        // Records without a value are skipped and repeats are dropped by exact comparison: 3.2,
        // none, 3.2, 6.3 gives the list 3.2, 6.3.
        if (record.raValue && !inUse.contains(*record.raValue))
            inUse.append(*record.raValue);
    }
    SurfaceRoughnessSettingsDialog dialog(this, inUse);
    if (dialog.exec() == QDialog::Accepted)
        viewer->refreshAnnotations();
}

void MainWindow::editHoleRules()
{
    HoleDimensioningSettingsDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        showToast(tr("Hole recognition rules updated"));
}

void MainWindow::editBentSheetCatalog()
{
    BentSheetCatalogDialog dialog(
        BentSheetCatalogStore { &velto::loadBentSheetCatalog, &velto::saveBentSheetCatalog }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const velto::BentSheetCatalog catalog = dialog.catalog();
    // The new catalog is set before the feature cache is rebuilt; in the other order the rebuild
    // would run ahead of the change.
    velto::setBentSheetCatalog(catalog);
    viewer->rebuildFeatureCache();
    showToast(tr("Sheet-thickness catalog updated (%1 entries)").arg(catalog.thicknesses.size()));
}

void MainWindow::editBoxSectionCatalog()
{
    BoxSectionCatalogDialog dialog(
        BoxSectionCatalogStore { &velto::loadBoxSectionCatalog, &velto::saveBoxSectionCatalog }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const velto::BoxSectionCatalog catalog = dialog.catalog();
    velto::setBoxSectionCatalog(catalog);
    viewer->rebuildFeatureCache();
    showToast(tr("Box-section catalog updated (%1 profiles)").arg(catalog.sections.size()));
}

void MainWindow::showAssistant()
{
    // Window and panel are created together on the first call and then kept. Closing the window
    // only hides it, because no delete-on-close attribute is set here, so a conversation panel is
    // not rebuilt each time.
    if (!assistantWindow) {
        // A window of its own that still ends with the main window.
        auto* window = new QWidget(this, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setWindowTitle(tr("Assistant"));
        window->setMinimumSize(420, 480);
        window->resize(440, 520);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        assistantPanel = new AssistantWidget(velto::ToolContext { this }, window);
        layout->addWidget(assistantPanel);
        // Centres the window over the main one: at 440 by 520 the corner lies 220 left of and 260
        // above the centre, so a centre of (960, 540) gives (740, 280).
        window->move(geometry().center() - QPoint(window->width() / 2, window->height() / 2));
        assistantWindow = window;
    }
    // Qt also counts a covered window as visible, so the command hides it in that case instead of
    // raising it.
    if (assistantWindow->isVisible()) {
        assistantWindow->hide();
        return;
    }
    assistantWindow->show();
    assistantWindow->raise();
    assistantWindow->activateWindow();
}
