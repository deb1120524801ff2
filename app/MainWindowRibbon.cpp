// What the ribbon's command ids do: one table from id to action. Modes,
// toggles and single edits call the viewer; commands that need the model's
// logic send a console line and show its reply as it comes.
#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "app/DimensionCheckReport.h"
#include "app/PartNames.h"
#include "app/RibbonWidget.h"
#include "app/ToastWidget.h"
#include "core/DimensionProfile.h"
#include "dialogs/SaveFileDialog.h"
#include "session/ModelSession.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include <functional>

namespace {

// Milliseconds. It is the time an ordinary toast stays, and showDimensionCheck() also hands it to
// readingTimeMs().
constexpr int kToastMs = 2200;

// Depth first in node order; a node without a displayed shape of its own is
// no part, but its children are.
void forEachPart(const std::vector<AssemblyTreeNode>& nodes, int depth,
    const std::function<void(const AssemblyTreeNode&, int)>& visit)
{
    // A parent is visited before its children, and depth counts every level, part or not: under a
    // top assembly that is no part itself, the first parts arrive with depth 1. An empty child
    // list ends the recursion.
    for (const AssemblyTreeNode& node : nodes) {
        if (node.isPart)
            visit(node, depth);
        forEachPart(node.children, depth + 1, visit);
    }
}

} // namespace

void MainWindow::showToast(const QString& text)
{
    toast->showMessage(text, kToastMs);
}

// Runs one console line, shows the reply as a toast and returns it. Methods that word the reply
// differently, such as showDimensionCheck() and refreshRecognition(), call the viewer's
// runCommand() directly instead.
QString MainWindow::runConsoleLine(const QString& line)
{
    const QString reply = viewer->runCommand(line);
    showToast(reply);
    return reply;
}

void MainWindow::showDimensionCheck()
{
    // The check answers tools in JSON; the user reads it as sentences.
    const QString reply = viewer->runCommand(QStringLiteral("dimension validate"));
    // The ids of the parts now in the model, handed to the report along with the dimension
    // records.
    QSet<QString> parts;
    for (const velto::PartIndex& part : viewer->model().parts)
        parts.insert(part.id);
    // The lambda below holds this table by reference, so it must live until the report is built.
    // An id without a display name is shown as it is.
    const QHash<QString, QString> names = partDisplayNames(viewer->assemblyNodes());
    const QString report = DimensionCheckReport::text(
        reply, viewer->dimensionRecords(), parts, [&names](const QString& id) { return names.value(id, id); });
    // The report can be much longer than other messages, so its time on screen is worked out from
    // its text rather than fixed.
    toast->showMessage(report, ToastWidget::readingTimeMs(report, kToastMs));
}

// Looks the id up in the table first, then offers it to the drawing commands. The checked flag
// reaches every handler, but only the show and hide toggles use it; the others take a click as a
// plain command.
void MainWindow::onRibbonCommand(const QString& id, bool checked)
{
    using Mode = OcctViewerWidget::MeasureMode;
    using Handler = void (*)(MainWindow&, const QString&, bool);
    // The table is built on the first call and shared by all windows, which is why handlers are
    // plain function pointers and get their window as w. A handler must not capture anything, or
    // it no longer converts to Handler.
    static const QHash<QString, Handler> table {
        { QStringLiteral("q-coarse"), [](MainWindow& w, const QString& i, bool) { w.chooseDetailLevel(i, 0); } },
        { QStringLiteral("q-normal"), [](MainWindow& w, const QString& i, bool) { w.chooseDetailLevel(i, 1); } },
        { QStringLiteral("q-fine"), [](MainWindow& w, const QString& i, bool) { w.chooseDetailLevel(i, 2); } },
        { QStringLiteral("q-veryfine"), [](MainWindow& w, const QString& i, bool) { w.chooseDetailLevel(i, 3); } },

        { QStringLiteral("m-smart"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::SmartMeasure); } },
        { QStringLiteral("m-edge"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::EdgeLength); } },
        { QStringLiteral("m-dist"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::PointDistance); } },
        { QStringLiteral("m-center"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::CircleCenterDistance); } },
        { QStringLiteral("m-radius"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::Radius); } },
        { QStringLiteral("m-dia"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::Diameter); } },
        { QStringLiteral("m-angle"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::Angle); } },
        { QStringLiteral("m-coord"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::Coordinate); } },
        { QStringLiteral("m-area"),
            [](MainWindow& w, const QString& i, bool) {
                // Mode::None is set because the measuring is done by the typed command, not by
                // clicks. The button is still marked, and the tool before it ends.
                w.armTool(i, Mode::None, 0);
                w.showToast(tr("Face area: type e.g. 'measure area F3' in the Command box"));
            } },
        { QStringLiteral("m-vol"),
            [](MainWindow& w, const QString& i, bool) {
                w.armTool(i, Mode::None, 0);
                // The command needs a part id, which the user cannot guess:
                // the example names the model's first part.
                const auto& parts = w.viewer->model().parts;
                // Without a model the list is empty and front() would be undefined, so a
                // placeholder fills the example.
                const QString part = parts.empty() ? QStringLiteral("<part>") : parts.front().id;
                w.showToast(tr("Part volume: type e.g. 'measure volume %1' in the Command box").arg(part));
            } },
        { QStringLiteral("m-assembly"),
            [](MainWindow& w, const QString& i, bool) {
                w.activateMeasureTool(i, Mode::AssemblyPlacement);
                w.showToast(tr("Assembly placement: click the base part, then each part to place. Enter commits "
                               "the dimensions, Esc skips/exits."));
            } },

        { QStringLiteral("e-position"), [](MainWindow& w, const QString& i, bool) { w.armTool(i, Mode::None, 0); } },
        { QStringLiteral("e-text"),
            [](MainWindow& w, const QString& i, bool) {
                // The last argument is what sets this tool apart from "e-position": both use
                // Mode::None, but here the viewer's dimension edit action becomes 1 instead of 0.
                w.armTool(i, Mode::None, 1);
                w.showToast(tr("Edit Value: click a dimension to change its value"));
            } },
        { QStringLiteral("e-note"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::LeaderNote); } },
        { QStringLiteral("e-rough"),
            [](MainWindow& w, const QString& i, bool) { w.activateMeasureTool(i, Mode::SurfaceRoughness); } },

        { QStringLiteral("edges"),
            [](MainWindow& w, const QString&, bool on) { w.viewer->setFaceBoundariesVisible(on); } },
        { QStringLiteral("dimensions"),
            [](MainWindow& w, const QString&, bool on) { w.viewer->setDimensionsVisible(on); } },
        { QStringLiteral("centerlines"),
            [](MainWindow& w, const QString&, bool on) { w.setHoleCenterlinesShown(on); } },
        { QStringLiteral("holedims"),
            [](MainWindow& w, const QString&, bool on) {
                w.viewer->setHoleDimensionsVisible(on);
                w.showToast(tr("Hole dimensions %1").arg(on ? tr("on") : tr("off")));
            } },
        { QStringLiteral("v-showall"),
            [](MainWindow& w, const QString&, bool) {
                w.setAllPartsVisible(true);
                w.showToast(tr("All components shown"));
            } },
        { QStringLiteral("v-hideall"),
            [](MainWindow& w, const QString&, bool) {
                w.setAllPartsVisible(false);
                w.showToast(tr("All components hidden"));
            } },

        { QStringLiteral("d-auto-dim"), [](MainWindow& w, const QString&, bool) { w.runAutoDimension(); } },
        { QStringLiteral("d-holes"), [](MainWindow& w, const QString&, bool) { w.runHoleDimensioning(); } },
        { QStringLiteral("d-blends"),
            [](MainWindow& w, const QString&, bool) { w.runConsoleLine(QStringLiteral("blends dimension")); } },
        { QStringLiteral("d-progressive"),
            [](MainWindow& w, const QString&, bool) { w.promptProgressiveDimension(); } },
        { QStringLiteral("d-profile-dim"),
            [](MainWindow& w, const QString&, bool) { w.runConsoleLine(QStringLiteral("profile dimension")); } },
        { QStringLiteral("d-arrange"),
            [](MainWindow& w, const QString&, bool) {
                w.runConsoleLine(QStringLiteral("dimension auto-arrange all"));
            } },
        { QStringLiteral("d-validate"), [](MainWindow& w, const QString&, bool) { w.showDimensionCheck(); } },

        { QStringLiteral("r-recognize"), [](MainWindow& w, const QString&, bool) { w.refreshRecognition(); } },
        { QStringLiteral("r-hole-rules"), [](MainWindow& w, const QString&, bool) { w.editHoleRules(); } },
        { QStringLiteral("r-bentthickness"), [](MainWindow& w, const QString&, bool) { w.editBentSheetCatalog(); } },
        { QStringLiteral("r-boxsections"), [](MainWindow& w, const QString&, bool) { w.editBoxSectionCatalog(); } },

        { QStringLiteral("d-json"),
            [](MainWindow& w, const QString&, bool) {
                // The second argument serves twice, as the suffix of the file and as the format
                // word in the console line, so it must be a name the export command knows.
                w.exportDimensions(tr("JSON files (*.json)"), QStringLiteral("json"));
            } },
        { QStringLiteral("d-csv"),
            [](MainWindow& w, const QString&, bool) {
                w.exportDimensions(tr("CSV files (*.csv)"), QStringLiteral("csv"));
            } },
        { QStringLiteral("d-clear"),
            [](MainWindow& w, const QString&, bool) {
                // Dimensions and surface roughness marks are cleared by separate calls; leaving
                // one out would keep half of the annotations that the toast says are gone.
                w.viewer->clearDimensions();
                w.viewer->clearSurfaceRoughness();
                w.showToast(tr("Cleared all dimensions and annotations"));
            } },
        { QStringLiteral("e-reset"),
            [](MainWindow& w, const QString&, bool) {
                // One user action, one undo step.
                if (w.viewer->session().resetAllDimensionPlacements())
                    w.showToast(tr("Annotation positions reset"));
                else
                    w.showToast(tr("No annotation has a position of its own to reset"));
            } },
    };

    // constFind() does not add an entry for an unknown id, so the shared table stays as it was
    // built.
    const auto found = table.constFind(id);
    if (found != table.constEnd()) {
        (*found)(*this, id, checked);
        return;
    }
    // Only ids missing from the table get here, so an id listed in both places would run the
    // table's handler. A true result means the command was taken.
    if (runDrawingRibbonCommand(id))
        return;
    // An id that nothing took is shown as it is, so a button without an action can be recognised
    // by its toast.
    showToast(id);
}

// Arms a tool with the dimension edit action at 0. After "e-text" has set it to 1, choosing
// "m-radius" puts it back, so a click measures and no longer edits a value.
void MainWindow::activateMeasureTool(const QString& id, OcctViewerWidget::MeasureMode mode)
{
    armTool(id, mode, 0);
}

void MainWindow::armTool(const QString& id, OcctViewerWidget::MeasureMode mode, int editAction)
{
    // A tool left armed on another tab would take the clicks meant for this
    // one: the mode, the click action and both groups' marks are set anew.
    viewer->setMeasureMode(mode);
    viewer->setDimensionEditAction(editAction);
    showArmedTool(id);
}

// Records and shows the armed tool without touching the viewer's mode; armTool() sets that first.
void MainWindow::showArmedTool(const QString& id)
{
    armedToolId = id;
    // Both groups are told, whichever of them holds the button, since a tool from the other one
    // may still be marked.
    ribbon->setCheckedInGroup(QStringLiteral("tool"), id);
    ribbon->setCheckedInGroup(QStringLiteral("edit"), id);
    // The label's text is made from armedToolId, so this has to follow the assignment above.
    refreshArmedToolLabel();
}

void MainWindow::refreshArmedToolLabel()
{
    // There may be no label to write to; armedToolId is kept all the same and shows at the next
    // refresh.
    if (armedToolLabel)
        armedToolLabel->setText(armedToolText());
}

// Finds the name of the tool in force on the page shown. The result is empty only when the drawing
// page has no tool with an id.
QString MainWindow::armedToolText() const
{
    QString id = armedToolId;
    // On the drawing page the sheet's own tool is named. armedToolId is left alone, so back on the
    // model the label can name the model's tool again.
    if (isDrawingPageShown()) {
        id = sheetToolId(drawingView->tool());
        if (id.isEmpty())
            return {};
    }
    // The id itself stands in as the name until a ribbon item with that id is found.
    QString name = id;
    for (const std::vector<RibbonGroup>& groups : ribbonTabs)
        for (const RibbonGroup& group : groups)
            for (const RibbonItem& item : group.items)
                if (item.id == id)
                    name = item.label;
    // Ribbon labels may be broken over two lines, while this text belongs on one.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return tr("Tool: %1").arg(name);
}

// The ribbon's way to change the level: it also marks the button in the "quality" group. The View
// menu calls setDetailLevel() directly, as its action group keeps its own mark.
void MainWindow::chooseDetailLevel(const QString& id, int level)
{
    setDetailLevel(level);
    ribbon->setCheckedInGroup(QStringLiteral("quality"), id);
}

void MainWindow::setDetailLevel(int level)
{
    // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor(). A
    // return added between the two would leave the wait cursor on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Given no timeout, this message stays until the one below replaces it, however long the
    // tessellation takes.
    statusBar()->showMessage(tr("Re-tessellating model..."));
    viewer->setTessellationQuality(level);
    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(tr("Detail level updated"), 3000);
}

// Builds the console line from the stored hole position style. With nothing stored the point
// distance style applies, which gives the plain "holes dimension"; a progressive style adds the
// word "progressive".
QString MainWindow::holeDimensionLine()
{
    // The same reading as the dimension profile, the hole settings dialog and
    // the console's own "holes dimension", so that one stored value means one
    // style everywhere.
    const QString style = QSettings()
                              .value(QStringLiteral("dimensions/holePositionStyle"),
                                  velto::holePositionStyleName(velto::HolePositionStyle::PointDistance))
                              .toString();
    return velto::isProgressiveHolePositionStyle(style) ? QStringLiteral("holes dimension progressive")
                                                        : QStringLiteral("holes dimension");
}

// Both the Measure menu and the ribbon's "d-holes" come here. The setting is read at each run, so
// a changed style applies from the next click.
void MainWindow::runHoleDimensioning()
{
    runConsoleLine(holeDimensionLine());
}

void MainWindow::runOverallDimension()
{
    // The pointer may be null when no such menu exists. An open one is closed first so that it
    // does not cover the result.
    if (profileDimsMenu)
        profileDimsMenu->close();
    runConsoleLine(QStringLiteral("dimension overall"));
}

// For commands picked inside a popup menu. The menu closes before the command runs, because an
// open popup holds mouse and keyboard input while a command such as "d-progressive" opens dialogs
// of its own. A null menu is allowed.
void MainWindow::onRibbonMenuCommand(QMenu* menu, const QString& id, bool checked)
{
    if (menu)
        menu->close();
    onRibbonCommand(id, checked);
}

// Asks for an axis and then for the vertices; canceling either dialog ends the command with
// nothing run.
void MainWindow::promptProgressiveDimension()
{
    bool ok = false;
    // The list starts at index 0, "x", and false makes it read-only, so no other axis can be
    // typed.
    const QString axis = QInputDialog::getItem(this, tr("Progressive Dimension"), tr("Axis:"),
        { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") }, 0, false, &ok);
    if (!ok || axis.isEmpty())
        return;
    const QString ids = QInputDialog::getText(this, tr("Progressive Dimension"),
        tr("Datum and target vertex IDs (e.g. V1 V4 V7):"), QLineEdit::Normal, QString(), &ok)
                            .trimmed();
    // The text was trimmed, so an entry of spaces alone counts as empty too.
    if (!ok || ids.isEmpty())
        return;
    // Axis "y" with "V1 V4 V7" gives "dimension group progressive y V1 V4 V7". The ids are not
    // checked here; what the command makes of them shows in its reply.
    runConsoleLine(QStringLiteral("dimension group progressive %1 %2").arg(axis, ids));
}

void MainWindow::refreshRecognition()
{
    // The cache is rebuilt before the description is asked for, so that the reply tells of the
    // fresh recognition and not the last one.
    viewer->rebuildFeatureCache();
    const QString reply = viewer->runCommand(QStringLiteral("describe features"));
    // The status bar has a single line, so line breaks and runs of spaces are folded and the text
    // is cut to 240 characters. An empty reply leaves the bar as it was.
    if (!reply.isEmpty())
        statusBar()->showMessage(reply.simplified().left(240), 8000);
    showToast(tr("Shape recognition refreshed"));
}

void MainWindow::exportDimensions(const QString& filter, const QString& format)
{
    // A name without the format's suffix, which the export refuses, gets it.
    const QString path
        = SaveFileDialog::askPath(this, tr("Export Dimensions"), QString(), filter, QLatin1Char('.') + format);
    // An empty path means the user canceled the dialog.
    if (path.isEmpty())
        return;
    // For CSV the line reads "dimension export csv" followed by the path. Both values go into one
    // arg() call, so a "%1" within the path is not taken for a placeholder.
    runConsoleLine(QStringLiteral("dimension export %1 %2").arg(format, path));
}

// Shows or hides every part, one label at a time. The viewer and the assembly tree are told
// together, otherwise the tree's marks would no longer match the model. The depth is of no use
// here.
void MainWindow::setAllPartsVisible(bool visible)
{
    forEachPart(viewer->assemblyNodes(), 0, [this, visible](const AssemblyTreeNode& node, int) {
        viewer->setLabelVisible(node.labelEntry, visible);
        assemblyTree->setLabelVisible(node.labelEntry, visible);
    });
}

void MainWindow::setHoleCenterlinesShown(bool on)
{
    // The count returned decides the message below: with 12 holes it reads "Hole centerlines
    // shown: 12 holes". When it is 0 and no model is loaded, no toast appears.
    const int holes = viewer->session().setHoleCenterlinesVisible(on);
    // A model whose holes are not recognised shows nothing: the toggle says
    // so rather than seem to do nothing.
    if (!on)
        showToast(tr("Hole centerlines hidden"));
    else if (holes > 0)
        showToast(tr("Hole centerlines shown: %1 holes").arg(holes));
    else if (viewer->hasModel())
        showToast(tr("No recognized holes: no centerlines to show"));
}

// Changes a single part from the components menu, keeping viewer and tree in step as
// setAllPartsVisible() does for all of them.
void MainWindow::onComponentToggled(const QString& entry, bool visible)
{
    viewer->setLabelVisible(entry, visible);
    assemblyTree->setLabelVisible(entry, visible);
}

void MainWindow::onRibbonMenuRequested(const QString& id, const QPoint& globalPos)
{
    // Ids other than these two have no menu and are ignored.
    if (id == QLatin1String("v-components"))
        showComponentsMenu(globalPos);
    else if (id == QLatin1String("2d-linestyle"))
        showLineStyleMenu(globalPos);
}

void MainWindow::showComponentsMenu(const QPoint& globalPos)
{
    // The menu is built anew for each request, so its entries and marks follow the current model.
    // It lives on the stack and takes its actions with it on return.
    QMenu menu(this);
    forEachPart(viewer->assemblyNodes(), 0, [this, &menu](const AssemblyTreeNode& node, int depth) {
        // Two spaces per level stand for the tree: a part at depth 2 is indented by four.
        QAction* action = menu.addAction(QString(depth * 2, QLatin1Char(' ')) + node.name);
        action->setCheckable(true);
        // The mark comes from what the viewer displays now, and is set before the connection so
        // that building the menu toggles nothing.
        action->setChecked(viewer->isLabelDisplayed(node.labelEntry));
        // The click comes after this walk has ended, so the callback keeps its own copy of the
        // entry and not a reference to the node.
        const QString entry = node.labelEntry;
        connect(action, &QAction::toggled, this, [this, entry](bool on) { onComponentToggled(entry, on); });
    });
    // exec() blocks until the menu closes, which keeps the local menu and its actions alive while
    // the user chooses.
    menu.exec(globalPos);
}
