// The editors the 3D view and the sheet ask for: one modal dialog per
// annotation, its result written back only when the user accepted.
#include "app/MainWindow.h"

#include "core/DimensionRecord.h"
#include "core/roughness/SurfaceRoughness.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/LeaderNoteDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "dialogs/TextDialog.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

// Gives the 3D view callbacks that open modal dialogs on this window for a dimension, a roughness
// label or a note; the sheet gets its text editor separately, through ensureTextPropsEditor. The
// edit methods work on the caller's object by reference and return true only when the user
// accepted.
void MainWindow::installAnnotationEditors()
{
    viewer->setDimensionEditor([this](velto::DimensionRecord& record) { return editDimensionText(record); });
    viewer->setRoughnessEditor([this](velto::SurfaceRoughnessRecord& record) { return editSurfaceRoughness(record); });
    viewer->setNoteTextEditor([this](QString& text) { return editNoteText(text); });
}

bool MainWindow::editDimensionText(velto::DimensionRecord& record)
{
    DimensionTextDialog dialog(record, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the style is taken back; the record's other members stay as they were.
    record.style = dialog.style();
    return true;
}

bool MainWindow::editSurfaceRoughness(velto::SurfaceRoughnessRecord& record)
{
    SurfaceRoughnessDialog dialog(record, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = dialog.record();
    return true;
}

bool MainWindow::editNoteText(QString& text)
{
    LeaderNoteDialog dialog(text, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.text();
    return true;
}

bool MainWindow::showTextDialog(QString& text, velto::DrawingTextProps& props)
{
    TextDialog dialog(text, props, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The colour is written back even after a cancel, so a false result promises only that text,
    // height and line weight are unchanged.
    props.color = dialog.color();
    if (!accepted)
        return false;
    text = dialog.text();
    props.heightMm = dialog.heightMm();
    props.lineWeightMm = dialog.lineWeightMm();
    return true;
}

// Can be called again and again: the flag lets the callback be set once. Without a sheet the flag
// stays false, so a later call can still install it.
void MainWindow::ensureTextPropsEditor()
{
    if (textPropsEditorInstalled || !drawingView)
        return;
    drawingView->setTextPropsEditor(
        [this](QString& text, velto::DrawingTextProps& props) { return showTextDialog(text, props); });
    textPropsEditorInstalled = true;
}
