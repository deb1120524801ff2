// Frame templates and title blocks: the frame folder, unlocking and resetting
// the frame, the title-block reserve, choosing, filling, laying out and
// saving title-block templates.
#include "app/MainWindow.h"

#include "dialogs/MillimetreBox.h"

#include "app/ToastWidget.h"
#include "dialogs/SaveFileDialog.h"
#include "dialogs/TitleBlockFieldDialog.h"
#include "dialogs/TitleBlockTemplateDialog.h"
#include "dialogs/TitleBlockValuesDialog.h"
#include "drawing/sheet/DrawingStandard.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/frames/FrameTemplateLibrary.h"
#include "sheet/view/DrawingViewWidget.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Carries out the frame and title-block commands on the sheet and reports their outcome as toasts.
// The title block lives in drawingView as one TitleBlockState: methods that change its template or
// values take a copy, alter it and hand it back with setTitleBlock, so nothing changes on the
// sheet before that call. Adding and deleting fields goes straight to the view and works only in
// TemplateLayoutMode, which toggleTemplateEditMode enters and leaves. The reserved size and gap
// are kept apart, as optional overrides in the window that fall back to the drawing standard.
constexpr int kToastMs = 2200;

// True only for an active template with at least one field. A template that is active but still
// empty counts as not set, so editTitleBlockValues then answers with its hint instead of opening a
// dialog without rows.
bool titleBlockSet(const velto::TitleBlockState& state)
{
    return state.templateActive && !state.titleTemplate.fields.empty();
}

} // namespace

void MainWindow::openFrameFolder()
{
    if (!frameTemplates)
        return;
    QString error;
    // The folder is made ready before its path is asked for; on failure the reason goes to both
    // the toast and the longer-lasting status line.
    if (!frameTemplates->ensureFolder(error)) {
        toast->showMessage(error, kToastMs);
        showStatus(error, 6000);
        return;
    }
    const QString folder = frameTemplates->activeFolder();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        // Without a desktop the user still learns where to put the frames.
        toast->showMessage(folder, kToastMs);
        showStatus(folder, 8000);
    }
}

void MainWindow::reloadFrameTemplates()
{
    if (!frameTemplates)
        return;
    // The cache goes first, so that the regeneration below cannot reuse templates read before the
    // files changed.
    frameTemplates->clearCache();
    if (isDrawingPageShown())
        regenerateDrawing();
    // Only what the folder holds is worth a word: an empty folder leaves the
    // built-in frame, and the user must learn where the files belong.
    const QString folder = frameTemplates->activeFolder();
    // An empty path counts as no files, because QDir would take it for the current directory and
    // count the drawings there. Only readable .dxf files directly in the folder count, not those
    // in subfolders.
    const qsizetype count = folder.isEmpty()
        ? 0
        : QDir(folder).entryList({ QStringLiteral("*.dxf") }, QDir::Files | QDir::Readable).size();
    if (count == 0)
        toast->showMessage(
            tr("No frame templates in %1: the built-in frame stays").arg(QDir::toNativeSeparators(folder)), kToastMs);
    else
        toast->showMessage(tr("Frame templates reloaded (%n file(s))", nullptr, static_cast<int>(count)), kToastMs);
}

void MainWindow::unlockFrame()
{
    showDrawingPage();
    if (drawingView->frameEntities().empty()) {
        toast->showMessage(tr("No frame template on this drawing: nothing to unlock"), kToastMs);
        return;
    }
    // From here on the frame belongs to this project; resetFrame is the way back to the template.
    drawingView->detachFrameTemplate();
    toast->showMessage(tr("Frame unlocked for this project"), kToastMs);
}

void MainWindow::resetFrame()
{
    // Without overrides the method stops before regenerating, so a needless reset costs nothing.
    if (!velto::hasFrameOverrides(drawingView->sketchEntities())) {
        toast->showMessage(tr("The frame has no changes of this project: nothing to reset"), kToastMs);
        return;
    }
    drawingView->resetFrameOverrides();
    regenerateDrawing();
    // Read after the regeneration, when the frame entities tell whether a template was found for
    // the new sheet. Before it they would still describe the old one.
    if (drawingView->frameEntities().empty())
        toast->showMessage(tr("Frame changes removed: no frame template found, the built-in frame is shown"), kToastMs);
    else
        toast->showMessage(tr("Frame reset to template"), kToastMs);
}

// Edits the space reserved for the title block. The dialog starts from the overrides where they
// exist and from the standard elsewhere, and nothing is stored until it is accepted.
void MainWindow::editTitleBlockSize()
{
    const velto::DrawingStandard standard;
    const QSizeF size = titleBlockSizeOverride.value_or(standard.titleBlockSize);
    const double gap = titleBlockGapOverride.value_or(standard.titleBlockGap);

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Title Block Size"));
    dialog.setMinimumWidth(320);
    auto* width = velto::millimetreBox(20.0, 1000.0, size.width(), &dialog);
    auto* height = velto::millimetreBox(10.0, 1000.0, size.height(), &dialog);
    auto* gapAbove = velto::millimetreBox(0.0, 100.0, gap, &dialog);
    auto* form = new QFormLayout;
    form->addRow(tr("Width"), width);
    form->addRow(tr("Height"), height);
    form->addRow(tr("Gap above"), gapAbove);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* reset = buttons->addButton(tr("Reset Defaults"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Only refills the boxes and leaves the dialog open, so a cancel after it still keeps the old
    // overrides. Capturing by reference is sound because exec() below returns before these locals
    // end.
    connect(reset, &QPushButton::clicked, &dialog, [&] {
        width->setValue(standard.titleBlockSize.width());
        height->setValue(standard.titleBlockSize.height());
        gapAbove->setValue(standard.titleBlockGap);
    });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Values equal to the standard are stored as no override, so the block goes on following the
    // standard. Width and height share one override: changing the height alone stores both. The
    // tolerance absorbs rounding in the boxes, so a difference of 0.0000001 still counts as equal.
    if (std::abs(width->value() - standard.titleBlockSize.width()) <= 1e-6
        && std::abs(height->value() - standard.titleBlockSize.height()) <= 1e-6)
        titleBlockSizeOverride.reset();
    else
        titleBlockSizeOverride = QSizeF(width->value(), height->value());
    if (std::abs(gapAbove->value() - standard.titleBlockGap) <= 1e-6)
        titleBlockGapOverride.reset();
    else
        titleBlockGapOverride = gapAbove->value();
    regenerateDrawing();
    requestAutoSave();
    toast->showMessage(tr("Title block reserve updated"), kToastMs);
}

void MainWindow::chooseTitleBlockTemplate()
{
    TitleBlockTemplateDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenId().isEmpty())
        return;
    // Starting from the current state keeps the values already filled in; only the template, its
    // id and the active flag are replaced.
    velto::TitleBlockState state = drawingView->titleBlock();
    state.titleTemplate = dialog.chosenTemplate();
    state.templateId = dialog.chosenId();
    state.templateActive = true;
    drawingView->setTitleBlock(state);
    drawingView->update();
    scheduleAutoSave();
    toast->showMessage(tr("Title block template \"%1\" applied").arg(state.titleTemplate.name), kToastMs);
}

// Shared by the ribbon command and by activating a field on the sheet. Returns false on cancel,
// with the sheet's state untouched; the caller decides whether to show a toast.
bool MainWindow::runTitleBlockValuesDialog()
{
    velto::TitleBlockState state = drawingView->titleBlock();
    TitleBlockValuesDialog dialog(state.titleTemplate, state.values, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    state.values = dialog.values();
    drawingView->setTitleBlock(state);
    drawingView->update();
    scheduleAutoSave();
    return true;
}

void MainWindow::editTitleBlockValues()
{
    if (!titleBlockSet(drawingView->titleBlock())) {
        // The sheet does show a block: the built-in one, whose rows the
        // drawing fills by itself.
        toast->showMessage(tr("The built-in title block shows the drawing's standard, scale, sheet and unit and has "
                              "no values to fill. Choose a title block template to fill in values."),
            kToastMs);
        return;
    }
    // The fields stand out while their values are edited. The values mode
    // takes every left click for the fields, so the sheet goes back to its
    // mode and tool afterwards: the tools act as they did before.
    const int mode = drawingView->mode();
    const int tool = drawingView->tool();
    drawingView->setMode(velto::DrawingViewWidget::TitleBlockValuesMode);
    const bool accepted = runTitleBlockValuesDialog();
    // The mode goes back first and the tool is compared after it, so setTool runs only if the tool
    // differs from the one noted before the dialog. This happens after a cancel too.
    drawingView->setMode(mode);
    if (drawingView->tool() != tool)
        drawingView->setTool(tool);
    if (accepted)
        toast->showMessage(tr("Title block values updated"), kToastMs);
}

void MainWindow::onTemplateFieldActivated(int fieldIndex)
{
    // The index only guards against a field that is not in the current template: with three
    // fields, 0 to 2 pass while -1 and 3 are dropped. It is not passed on, and the dialog opens
    // for the whole template.
    const auto count = static_cast<int>(drawingView->titleBlock().titleTemplate.fields.size());
    if (fieldIndex < 0 || fieldIndex >= count)
        return;
    runTitleBlockValuesDialog();
}

// Leaves the mode if it is on. Otherwise it enters it with the template in use or, if there is
// none with fields, with a new one, which needs a drawing to sit on.
void MainWindow::toggleTemplateEditMode()
{
    const QString modeOn = tr("Template editing mode on — drag to move, Shift to disable snap, resize from corner");
    if (drawingView->mode() == velto::DrawingViewWidget::TemplateLayoutMode) {
        drawingView->setMode(velto::DrawingViewWidget::NormalMode);
        toast->showMessage(tr("Template editing finished"), kToastMs);
        return;
    }
    if (titleBlockSet(drawingView->titleBlock())) {
        drawingView->setMode(velto::DrawingViewWidget::TemplateLayoutMode);
        toast->showMessage(modeOn, kToastMs);
        return;
    }
    if (!drawingView->hasDrawing()) {
        toast->showMessage(tr("No 2D drawing active"), kToastMs);
        return;
    }
    velto::TitleBlockState state = drawingView->titleBlock();
    // The id "untitled" marks a template that has not been named yet; saveTitleBlockTemplate looks
    // for exactly this string and then asks for an id, so the two must change together.
    state.titleTemplate.id = QStringLiteral("untitled");
    state.titleTemplate.name = QStringLiteral("Untitled Title Block");
    state.templateActive = true;
    drawingView->setTitleBlock(state);
    drawingView->setMode(velto::DrawingViewWidget::TemplateLayoutMode);
    toast->showMessage(modeOn, kToastMs);
}

void MainWindow::addTitleBlockField()
{
    if (drawingView->mode() != velto::DrawingViewWidget::TemplateLayoutMode) {
        toast->showMessage(tr("First enter template edit mode"), kToastMs);
        return;
    }
    // The ids already in use go to the dialog together with the blank field.
    QStringList ids;
    for (const velto::TitleBlockField& field : drawingView->titleBlock().titleTemplate.fields)
        ids << field.id;
    velto::TitleBlockField blank;
    blank.type = velto::TitleBlockFieldType::Text;
    blank.fontSize = 3.5;
    blank.align = velto::TitleBlockFieldAlign::Center;
    TitleBlockFieldDialog dialog(blank, ids, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    drawingView->addTemplateField(dialog.field());
    drawingView->update();
    scheduleAutoSave();
}

void MainWindow::deleteTitleBlockField()
{
    if (drawingView->mode() != velto::DrawingViewWidget::TemplateLayoutMode)
        return;
    const int selected = drawingView->selectedTemplateField();
    // A negative index means that no field is selected.
    if (selected < 0) {
        toast->showMessage(tr("Click a field first to select it"), kToastMs);
        return;
    }
    drawingView->removeTemplateField(selected);
    scheduleAutoSave();
}

// Writes the sheet's template to the store, working on a copy. The sheet takes over the new id and
// name only after the write succeeded, so a cancel or a failed save leaves it as it was.
void MainWindow::saveTitleBlockTemplate()
{
    velto::TitleBlockTemplate titleTemplate = drawingView->titleBlock().titleTemplate;
    if (titleTemplate.fields.empty()) {
        toast->showMessage(tr("No fields to save"), kToastMs);
        return;
    }
    // A template that already has an id of its own skips this block and is saved under that id
    // without a question.
    if (titleTemplate.id.isEmpty() || titleTemplate.id == QStringLiteral("untitled")) {
        bool ok = false;
        const QString entered = QInputDialog::getText(this, tr("Save Title Block Template"),
            tr("Template ID (ASCII snake_case):"), QLineEdit::Normal, QString(), &ok)
                                    .trimmed();
        if (!ok || entered.isEmpty())
            return;
        titleTemplate.id = entered;
        titleTemplate.name = entered;
        // A typed id names a file that may hold another template.
        const QString file = velto::titleBlockTemplatePath(entered);
        // An empty path skips the replace question; the save below then reports any error itself.
        if (!file.isEmpty() && !SaveFileDialog::confirmReplace(this, tr("Save Title Block Template"), file))
            return;
    }
    QString error;
    if (!velto::saveTitleBlockTemplate(titleTemplate, &error)) {
        toast->showMessage(tr("Failed to save template: %1").arg(error), kToastMs);
        return;
    }
    velto::TitleBlockState state = drawingView->titleBlock();
    state.titleTemplate = titleTemplate;
    state.templateId = titleTemplate.id;
    drawingView->setTitleBlock(state);
    scheduleAutoSave();
    toast->showMessage(tr("Template \"%1\" saved").arg(titleTemplate.id), kToastMs);
}
