// The 2D DRAWING tab's commands: sheet tools, layout reset, frame templates,
// title block and drawing export, one table row per command id.
#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/ToastWidget.h"
#include "sheet/view/DrawingViewWidget.h"

#include <QHash>
#include <QMenu>

#include <functional>

namespace {

// Turns command ids of the drawing tab into calls on the window. runDrawingRibbonCommand looks the
// id up in a table of callables and runs the match on this window; the sheet tools share one
// lambda factory, while the other rows call window methods or short lambdas. sheetToolId goes the
// opposite way, from the sheet's tool number to its id, so its strings and the table's keys must
// stay the same. showLineStyleMenu stands apart and sets the sheet's line style from a popup. The
// dispatch and the menu both do nothing without drawingView.
constexpr int kToastMs = 2200;

using DrawingCommand = std::function<void(MainWindow&)>;

} // namespace

// Maps a tool number of the sheet to its ribbon command, for example LineTool to "2d-line". A
// number outside the listed tools gives an empty string, so a caller must be ready for a tool
// without an id. A new sheet tool needs a case here as well as a row in the command table.
QString MainWindow::sheetToolId(int tool)
{
    using Sheet = velto::DrawingViewWidget;
    switch (tool) {
    case Sheet::SelectTool:
        return QStringLiteral("2d-select");
    case Sheet::LineTool:
        return QStringLiteral("2d-line");
    case Sheet::CircleTool:
        return QStringLiteral("2d-circle");
    case Sheet::TrimTool:
        return QStringLiteral("2d-trim");
    case Sheet::TextTool:
        return QStringLiteral("2d-text");
    case Sheet::NoteTool:
        return QStringLiteral("2d-note");
    case Sheet::EditTextTool:
        return QStringLiteral("2d-edit-text");
    case Sheet::MoveViewTool:
        return QStringLiteral("2d-move-view");
    default:
        return {};
    }
}

// Returns false for an unknown id or when there is no sheet view, and true once a row has run.
// True says that the id was handled, not that anything changed: resetting a layout without moved
// views also returns true.
bool MainWindow::runDrawingRibbonCommand(const QString& id)
{
    // A sheet tool brings the sheet to the front first and marks its button.
    // The tools that write or may later edit texts ("2d-line" among them)
    // also make sure the sheet can ask for a text.
    enum class Texts { None, Needed };
    const auto tool
        = [](int which, const QString& toolId, const QString& message = QString(), Texts texts = Texts::None) {
              // Captured by value, because the callable runs after the factory call has returned
              // and its arguments are gone.
              return [which, toolId, message, texts](MainWindow& window) {
                  window.showDrawingPage();
                  window.drawingView->setTool(which);
                  if (texts == Texts::Needed)
                      window.ensureTextPropsEditor();
                  if (!message.isEmpty())
                      window.toast->showMessage(message, kToastMs);
                  if (window.ribbon)
                      window.ribbon->setCheckedInGroup(QStringLiteral("draw-tool"), toolId);
              };
          };
    const QHash<QString, DrawingCommand> commands {
        { QStringLiteral("2d-select"), tool(velto::DrawingViewWidget::SelectTool, QStringLiteral("2d-select")) },
        { QStringLiteral("2d-line"),
            tool(velto::DrawingViewWidget::LineTool, QStringLiteral("2d-line"), QString(), Texts::Needed) },
        { QStringLiteral("2d-text"),
            tool(velto::DrawingViewWidget::TextTool, QStringLiteral("2d-text"), QString(), Texts::Needed) },
        { QStringLiteral("2d-edit-text"),
            tool(velto::DrawingViewWidget::EditTextTool, QStringLiteral("2d-edit-text"), QString(), Texts::Needed) },
        { QStringLiteral("2d-note"),
            tool(velto::DrawingViewWidget::NoteTool, QStringLiteral("2d-note"), QString(), Texts::Needed) },
        { QStringLiteral("2d-circle"), tool(velto::DrawingViewWidget::CircleTool, QStringLiteral("2d-circle")) },
        { QStringLiteral("2d-trim"), tool(velto::DrawingViewWidget::TrimTool, QStringLiteral("2d-trim")) },
        { QStringLiteral("2d-move-view"),
            tool(velto::DrawingViewWidget::MoveViewTool, QStringLiteral("2d-move-view"),
                tr("Move View: drag a view to reposition it on the sheet")) },
        { QStringLiteral("2d-reset-layout"),
            [](MainWindow& window) {
                // With no moved views there is nothing to rebuild or save, so the command ends
                // without a toast.
                if (window.viewOffsets.isEmpty())
                    return;
                window.viewOffsets.clear();
                window.regenerateDrawing();
                window.requestAutoSave();
                window.toast->showMessage(tr("View layout reset to automatic placement"), kToastMs);
            } },
        { QStringLiteral("2d-frame-use"),
            [](MainWindow& window) {
                // The toggle button already shows the user's choice; flipping the
                // stored flag instead could leave the two disagreeing.
                const RibbonButton* button
                    = window.ribbon ? window.ribbon->button(QStringLiteral("2d-frame-use")) : nullptr;
                // Without a ribbon or its button there is no shown state to follow, so the stored
                // flag is flipped: true becomes false.
                window.setUseFrameTemplate(button ? button->isChecked() : !window.useFrameTemplate);
            } },
        { QStringLiteral("2d-frame-folder"), &MainWindow::openFrameFolder },
        { QStringLiteral("2d-frame-reload"), &MainWindow::reloadFrameTemplates },
        { QStringLiteral("2d-frame-unlock"), &MainWindow::unlockFrame },
        { QStringLiteral("2d-frame-reset"), &MainWindow::resetFrame },
        { QStringLiteral("v-export-pdf"), [](MainWindow& window) { window.exportDrawing(false); } },
        { QStringLiteral("v-export-dxf"), [](MainWindow& window) { window.exportDrawing(true); } },
        { QStringLiteral("tb-layout"), &MainWindow::editTitleBlockSize },
        { QStringLiteral("tb-choose"), &MainWindow::chooseTitleBlockTemplate },
        { QStringLiteral("tb-values"), &MainWindow::editTitleBlockValues },
        { QStringLiteral("tb-edit-tmpl"), &MainWindow::toggleTemplateEditMode },
        { QStringLiteral("tb-add-field"), &MainWindow::addTitleBlockField },
        { QStringLiteral("tb-del-field"), &MainWindow::deleteTitleBlockField },
        { QStringLiteral("tb-save-tmpl"), &MainWindow::saveTitleBlockTemplate },
    };
    const auto found = commands.constFind(id);
    // The view is checked before a row runs, since the tool rows and several of the methods behind
    // the others use it unchecked.
    if (found == commands.constEnd() || !drawingView)
        return false;
    found.value()(*this);
    return true;
}

void MainWindow::showLineStyleMenu(const QPoint& globalPos)
{
    if (!drawingView)
        return;
    QMenu menu(this);
    const QStringList names { tr("Thin"), tr("Thin Dashed"), tr("Center"), tr("Thick"), tr("Thick Center"),
        tr("Thick Dashed") };
    // The position in names is the style number handed to setLineStyle: Thin is 0, Center 2 and
    // Thick Dashed 5. Reordering or inserting a name changes which style an entry sets.
    for (int style = 0; style < names.size(); ++style)
        menu.addAction(names.at(style), this, [this, style] { drawingView->setLineStyle(style); });
    menu.exec(globalPos);
}
