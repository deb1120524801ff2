// The annotation list beside the 3D view: its rows, its selection in step
// with the view's, the editors it opens and its context menu.
#include "app/MainWindow.h"

#include "app/LeftSidebarWidget.h"
#include "console/CommandInterpreter.h"
#include "core/DimensionEnums.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/DimensionValueText.h"
#include "core/roughness/SurfaceRoughnessSettings.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "sheet/OmittedDimensions.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include <QColor>
#include <QHash>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// A row keeps its record's data under these roles in column 0, because its visible text cannot
// identify it: the id is cut to eight characters there. Selection, sheet marks and editors all
// read the full id and the kind back from here.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// The state text of a row as the record gives it, under the sheet's mark.
constexpr int kStateRole = Qt::UserRole + 2;
// Whether the record is attached to the model: a row whose record is not
// shows a value the model may no longer have, and is marked whole.
constexpr int kDetachedRole = Qt::UserRole + 3;
// These two indexes must match the order of the texts that rebuildAnnotationTree gives a row: id,
// kind, value, part, state, group, counted from 0.
constexpr int kValueColumn = 2;
constexpr int kStateColumn = 4;
// The kind keeps the two sorts of record apart, so a dimension and a roughness mark that happened
// to share an id would still be told apart.
const QString kDimensionKind = QStringLiteral("dimension");
const QString kRoughnessKind = QStringLiteral("roughness");

// The part a sub-shape id names: what stands before its last "/", or the
// whole id when it has no part prefix.
QString partOfReference(const QString& id)
{
    // Cutting at the last slash keeps nested prefixes whole: "A/B/F3" gives "A/B", "P1/E12" gives
    // "P1", and "E12" comes back unchanged.
    const qsizetype slash = id.lastIndexOf(u'/');
    return slash < 0 ? id : id.left(slash);
}

std::vector<QString> idsOfKind(const QTreeWidget* list, const QString& kind)
{
    // A list that does not exist yet counts as an empty selection, so callers need no check of
    // their own.
    std::vector<QString> ids;
    if (!list)
        return ids;
    for (const QTreeWidgetItem* item : list->selectedItems()) {
        if (item->data(0, kKindRole).toString() == kind)
            ids.push_back(item->data(0, kIdRole).toString());
    }
    return ids;
}

} // namespace

// Ties the list and the 3D view together in both directions. A change in the list goes out through
// onAnnotationSelectionChanged, and a change in the view comes back through the two callbacks into
// selectAnnotationRows, which blocks the list's signals so that the change does not echo. The
// callbacks hold a bare pointer to this window, so the viewer must not call them after the window
// is gone.
void MainWindow::installAnnotationListCallbacks()
{
    connect(annotationList, &QTreeWidget::itemSelectionChanged, this, &MainWindow::onAnnotationSelectionChanged);
    connect(annotationList, &QTreeWidget::itemDoubleClicked, this, &MainWindow::onAnnotationItemActivated);
    connect(annotationList, &QWidget::customContextMenuRequested, this, &MainWindow::onAnnotationContextMenu);
    viewer->setDimensionSelectionCallback(
        [this](const std::vector<QString>& ids) { selectAnnotationRows(kDimensionKind, ids); });
    viewer->setRoughnessSelectionCallback(
        [this](const std::vector<QString>& ids) { selectAnnotationRows(kRoughnessKind, ids); });
}

// Rebuilds the rows from the viewer's records while keeping the selection. It notes the selected
// records, clears the list, builds the rows outside the tree, inserts them in one go, selects
// again those whose record still exists, and finally applies the sheet marks.
void MainWindow::rebuildAnnotationTree()
{
    if (!annotationList)
        return;
    // The selection has to be read before the list is cleared, since clearing destroys the items
    // that hold it.
    const std::vector<QString> dimensionIds = selectedDimensionIds();
    const std::vector<QString> roughnessIds = selectedRoughnessIds();
    // The kind is part of the key, as in "dimension:abc" against "roughness:abc", so an equal id
    // of the other kind is not selected by mistake.
    const QSet<QString> selected = [&] {
        QSet<QString> ids;
        for (const QString& id : dimensionIds)
            ids.insert(kDimensionKind + u':' + id);
        for (const QString& id : roughnessIds)
            ids.insert(kRoughnessKind + u':' + id);
        return ids;
    }();
    // A hidden record that lost its geometry says both.
    const auto stateText = [](bool visible, velto::DimensionState state) {
        // Whatever is neither Valid nor Dangling reads as invalid. A visible valid record gives
        // "valid", a hidden valid one "hidden", and a hidden dangling one "hidden, dangling".
        const QString attached = state == velto::DimensionState::Valid ? QString()
            : state == velto::DimensionState::Dangling                 ? tr("dangling")
                                                                       : tr("invalid");
        if (!visible)
            return attached.isEmpty() ? tr("hidden") : tr("hidden, %1").arg(attached);
        return attached.isEmpty() ? tr("valid") : attached;
    };

    // Without the blocker, clearing and reselecting would send the view a run of passing
    // selections, the first of them empty. It holds until the method returns.
    const QSignalBlocker blocker(annotationList);
    annotationList->clear();
    QList<QTreeWidgetItem*> rows;
    QList<QTreeWidgetItem*> selectedRows;
    const auto addRow
        = [&](const QString& kind, const QString& id, const QStringList& texts, velto::DimensionState state) {
              // Only this copy gets the suffix; the texts passed in stay as they were.
              QStringList shown = texts;
              // The value first: the narrow list may show no other column.
              if (state == velto::DimensionState::Dangling)
                  shown[kValueColumn] = tr("%1 (dangling)").arg(texts.value(kValueColumn));
              else if (state != velto::DimensionState::Valid)
                  shown[kValueColumn] = tr("%1 (invalid)").arg(texts.value(kValueColumn));
              auto* item = new QTreeWidgetItem(shown);
              item->setData(0, kIdRole, id);
              item->setData(0, kKindRole, kind);
              // The plain state is kept beside the visible one, because markSheetOmissions
              // overwrites the state column and needs the original to restore it.
              item->setData(0, kStateRole, texts.value(kStateColumn));
              item->setData(0, kDetachedRole, state != velto::DimensionState::Valid);
              item->setToolTip(0, id);
              rows.append(item);
              if (selected.contains(kind + u':' + id))
                  selectedRows.append(item);
          };

    for (const velto::DimensionRecord& record : viewer->dimensionRecords()) {
        // The part comes from the first reference alone, so a dimension between two parts is
        // listed under the first; one without references shows a dash.
        const QString part
            = record.references.empty() ? QStringLiteral("-") : partOfReference(record.references.front().id);
        const QString group = record.groupId.isEmpty()
            ? QStringLiteral("-")
            : QStringLiteral("%1:%2").arg(velto::dimensionGroupTypeName(record.groupType), record.groupId.left(8));
        // The value as the view draws it: a diameter or radius without a
        // symbol of its own is shown with its sign ("2-44" reads as a range).
        velto::DimensionRecord shown = record;
        // The symbol is added to the copy, so listing a record never alters it.
        velto::applyDefaultValueSymbol(shown);
        addRow(kDimensionKind, record.id,
            { record.id.left(8), velto::dimensionKindId(record.type), velto::formatDimensionValue(shown), part,
                stateText(record.visible, record.state), group },
            record.state);
    }
    // Read once before the loop, so that all labels of one rebuild use the same precision.
    const int raPrecision = velto::SurfaceRoughnessSettings().raPrecision();
    for (const velto::SurfaceRoughnessRecord& record : viewer->surfaceRoughnessRecords()) {
        const QString& face = record.faceReference.id;
        // The part is followed by the full face id: "P1/F7" is shown as "P1 (P1/F7)".
        const QString part
            = face.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 (%2)").arg(partOfReference(face), face);
        addRow(kRoughnessKind, record.id,
            { record.id.left(8), tr("surface_roughness"), velto::surfaceRoughnessLabel(record, raPrecision), part,
                stateText(record.visible, record.state), QStringLiteral("-") },
            record.state);
    }
    annotationList->addTopLevelItems(rows);
    // Selecting waits until the rows are inserted, because an item outside a tree has no selection
    // to join.
    for (QTreeWidgetItem* item : std::as_const(selectedRows))
        item->setSelected(true);
    // This comes last since it works on the rows now in the list, and new rows start without
    // marks.
    markSheetOmissions();
}

// Colours and labels each row by how its dimension fares on the drawing sheet. It rewrites the
// colour, tooltip and state of every row from the stored roles, so it can run again at any time
// without a rebuild, and marks from an earlier run vanish when they no longer apply.
void MainWindow::markSheetOmissions()
{
    if (!annotationList)
        return;
    QHash<QString, QString> reasons;
    // Drawn, but where nobody can read them: past the frame or on another
    // value.
    QHash<QString, QString> unreadable;
    // With no drawing page in front, or no drawing on it, both tables stay empty and the rows lose
    // their sheet marks; only the detached ones stay coloured.
    if (isDrawingPageShown() && drawingView->hasDrawing()) {
        for (const velto::OmittedDimension& omitted : velto::omittedDimensions(drawingView->drawing()))
            reasons.insert(omitted.id, omitted.reason);
        for (const velto::OmittedDimension& drawn : velto::unreadableDimensions(drawingView->drawing()))
            unreadable.insert(drawn.id, drawn.reason);
    }
    // The stored state is translated text, so it is compared with the same translation. This
    // literal must stay equal to the one used in rebuildAnnotationTree.
    const QString valid = tr("valid");
    for (int i = 0; i < annotationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = annotationList->topLevelItem(i);
        // The tables are keyed by id alone and describe dimensions, so roughness rows are kept out
        // by their kind.
        const bool dimension = item->data(0, kKindRole).toString() == kDimensionKind;
        const QString id = item->data(0, kIdRole).toString();
        const QString state = item->data(0, kStateRole).toString();
        const auto found = reasons.constFind(id);
        const bool omitted = dimension && found != reasons.constEnd();
        const auto badly = unreadable.constFind(id);
        // A dimension found in both tables counts as omitted only, which leaves one reason per
        // row.
        const bool unread = dimension && !omitted && badly != unreadable.constEnd();
        // Its value was measured on geometry the model may no longer have:
        // that comes before where the sheet put it.
        const bool detached = item->data(0, kDetachedRole).toBool();
        // The whole row is marked: the narrow list shows its first columns
        // only.
        const QString tip = detached
            ? tr("Not attached to the model: the value shown is the last one measured, not the model's. Reattach "
                 "or delete it.")
            : omitted ? tr("Not on the sheet: %1").arg(velto::omittedReasonText(found.value()))
            : unread  ? tr("Unreadable on the sheet: %1").arg(velto::omittedReasonText(badly.value()))
                      : QString();
        // An empty variant removes the colour set by an earlier run and gives the row its default
        // text colour back.
        const QVariant colour = detached ? QVariant(QColor(192, 32, 32))
            : omitted || unread          ? QVariant(QColor(176, 96, 0))
                                         : QVariant();
        for (int column = 0; column < annotationList->columnCount(); ++column) {
            item->setData(column, Qt::ForegroundRole, colour);
            // A row without a mark still shows the full id over column 0, where the text is
            // shortened.
            item->setToolTip(column, tip.isEmpty() && column == 0 ? id : tip);
        }
        // "hidden" and "dangling" already say why; a valid record left off
        // says that it is not on the sheet, one drawn where nobody can read
        // it says that.
        const QString mark = omitted ? tr("not on sheet") : tr("unreadable on sheet");
        // The mark replaces the state only when that is "valid". A hidden dimension left off the
        // sheet keeps "hidden" in this column but still gets the colour and the tooltip.
        item->setText(kStateColumn, (omitted || unread) && state == valid ? mark : state);
    }
}

// Brings a dimension's row into sight and makes it the sole selection. An id that is not listed
// changes neither the tab nor the selection, and roughness rows are passed over.
void MainWindow::showAnnotationRow(const QString& id)
{
    if (!annotationList)
        return;
    for (int i = 0; i < annotationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = annotationList->topLevelItem(i);
        if (item->data(0, kKindRole).toString() != kDimensionKind || item->data(0, kIdRole).toString() != id)
            continue;
        if (sidebar) {
            QTabWidget* tabs = sidebar->tabWidget();
            // The list may be a tab page itself or sit somewhere inside one, so both cases are
            // tested to find the page to open.
            for (int tab = 0; tab < tabs->count(); ++tab)
                if (tabs->widget(tab) == annotationList || tabs->widget(tab)->isAncestorOf(annotationList))
                    tabs->setCurrentIndex(tab);
        }
        // One selection change: the view takes the same selection.
        {
            // An unblocked clear would first send the view an empty selection. The scope ends
            // before the row is selected, because that signal has to reach
            // onAnnotationSelectionChanged.
            const QSignalBlocker blocker(annotationList);
            annotationList->clearSelection();
        }
        item->setSelected(true);
        annotationList->scrollToItem(item);
        return;
    }
}

std::vector<QString> MainWindow::selectedDimensionIds() const
{
    return idsOfKind(annotationList, kDimensionKind);
}

std::vector<QString> MainWindow::selectedRoughnessIds() const
{
    return idsOfKind(annotationList, kRoughnessKind);
}

void MainWindow::onAnnotationSelectionChanged()
{
    // Both kinds are sent at each change, so a kind with no selected row passes an empty list and
    // its old selection in the view does not linger.
    viewer->setSelectedDimensions(selectedDimensionIds());
    viewer->setSelectedRoughness(selectedRoughnessIds(), false);
}

// Takes a selection made in the view over into the list. Rows of the other kind keep their state,
// ids without a row are ignored, and an empty list of ids deselects all rows of this kind.
void MainWindow::selectAnnotationRows(const QString& kind, const std::vector<QString>& ids)
{
    if (!annotationList)
        return;
    const QSet<QString> wanted(ids.begin(), ids.end());
    // Stops the list from reporting the change back to the view it came from.
    const QSignalBlocker blocker(annotationList);
    for (int i = 0; i < annotationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = annotationList->topLevelItem(i);
        if (item->data(0, kKindRole).toString() == kind)
            item->setSelected(wanted.contains(item->data(0, kIdRole).toString()));
    }
}

void MainWindow::onAnnotationItemActivated(QTreeWidgetItem* item, int /*column*/)
{
    // The clicked item only decides which editor opens. The editors work on the selection, and
    // with more than one row of their kind selected they show a hint instead.
    if (item && item->data(0, kKindRole).toString() == kRoughnessKind)
        editSelectedRoughness();
    else
        editDimensionProperties();
}

void MainWindow::onAnnotationContextMenu(const QPoint& pos)
{
    showDimensionContextMenu(pos);
}

// Asks for precision and style name in turn and writes nothing until both are accepted, so
// cancelling the second prompt also drops the precision typed in the first.
void MainWindow::editDimensionProperties()
{
    const std::vector<QString> ids = selectedDimensionIds();
    if (ids.size() != 1) {
        showStatus(tr("Select one dimension to edit properties"), 3000);
        return;
    }
    const QString id = ids.front();
    const velto::DimensionRecord* found = viewer->dimensions()->findDimension(id);
    if (!found)
        return;
    // The starting values are copied out because the record pointer must not be relied on once the
    // prompts have run.
    const int startPrecision = found->precision;
    const QString startName = found->styleName;

    bool ok = false;
    // Eight decimals is the most a dimension stores; the service refuses more.
    const int precision
        = QInputDialog::getInt(this, tr("Dimension Properties"), tr("Precision:"), startPrecision, 0, 8, 1, &ok);
    if (!ok)
        return;
    const QString name
        = QInputDialog::getText(this, tr("Dimension Properties"), tr("Style name:"), QLineEdit::Normal, startName, &ok)
              .trimmed();
    if (!ok || name.isEmpty())
        return;

    // Case does not count as a change: "iso" typed over "ISO" is no rename. An unchanged name also
    // skips the preset check, so a record whose style is not a preset can still get a new
    // precision.
    const bool renamed = name.compare(startName, Qt::CaseInsensitive) != 0;
    if (renamed && !velto::dimensionStylePresetNames().contains(name, Qt::CaseInsensitive)) {
        showStatus(tr("Unknown dimension style \"%1\" (styles: %2); nothing was changed")
                       .arg(name, velto::dimensionStylePresetNames().join(QStringLiteral(", "))),
            5000);
        return;
    }
    // The dialogs ran an event loop: the record may be gone by now.
    if (!viewer->dimensions()->findDimension(id))
        return;

    // One dialog, one undo step. The style goes first because a style brings
    // its own precision; a precision typed in the same dialog then wins.
    velto::DimensionService* service = viewer->dimensions();
    // If no transaction could be opened the edits still run, but then this method neither commits
    // nor rolls back.
    const bool transaction = service->beginTransaction();
    // In the lines below the setter stands to the left of the "or", so it runs even when an
    // earlier edit has already set the flag.
    bool changed = false;
    if (renamed)
        changed = viewer->setDimensionStylePreset(id, name) || changed;
    // Compared with the value from before the style change. Starting at 2 with a style that brings
    // 1, typing 3 ends at 3, while leaving 2 untouched makes no call and the style's 1 stays.
    if (precision != startPrecision)
        changed = viewer->setDimensionPrecision(id, precision) || changed;
    if (transaction) {
        // When neither setter reports a change, the transaction is rolled back instead of being
        // committed empty.
        if (changed)
            service->commitTransaction();
        else
            service->rollbackTransaction();
    }
}

void MainWindow::editSelectedRoughness()
{
    const std::vector<QString> ids = selectedRoughnessIds();
    if (ids.size() != 1) {
        showStatus(tr("Select one surface roughness annotation to edit"), 3000);
        return;
    }
    const std::vector<velto::SurfaceRoughnessRecord>& records = viewer->surfaceRoughnessRecords();
    const auto found = std::find_if(records.begin(), records.end(),
        [&ids](const velto::SurfaceRoughnessRecord& record) { return record.id == ids.front(); });
    // A selected row whose record is no longer among the viewer's ends the edit without a message.
    if (found == records.end())
        return;
    SurfaceRoughnessDialog dialog(*found, this);
    if (dialog.exec() == QDialog::Accepted)
        viewer->updateSurfaceRoughness(dialog.record());
}

void MainWindow::runAnnotationGroupCommand(const QString& line)
{
    // The command's answer, whatever it says, goes to the status line for five seconds.
    showStatus(viewer->runCommand(line), 5000);
}

// Builds the context menu from a table of entries and runs the chosen one. It acts on the selected
// rows, not on the row under the pointer: the position only places the menu. The ids are copied at
// the start, and the entries refer to this method's local variables, which works because the menu
// runs and finishes before the method returns.
void MainWindow::showDimensionContextMenu(const QPoint& pos)
{
    const std::vector<QString> dimensionIds = selectedDimensionIds();
    const std::vector<QString> roughnessIds = selectedRoughnessIds();
    if (dimensionIds.empty() && roughnessIds.empty())
        return;

    QString group;
    // Group commands need a selection of dimensions only, the first of which belongs to a
    // progressive group. The other dimensions are not checked here. Otherwise the name stays
    // empty, and that hides the group entries with their separator.
    if (roughnessIds.empty()) {
        const velto::DimensionRecord* first = viewer->dimensions()->findDimension(dimensionIds.front());
        if (first && first->groupType == velto::DimensionGroupType::Progressive)
            group = first->groupId;
    }
    const bool anyDimension = !dimensionIds.empty();
    const bool oneDimensionOnly = dimensionIds.size() == 1 && roughnessIds.empty();

    // Loops over the copied ids, so an edit that rebuilds the list or changes the selection does
    // not disturb the loop.
    const auto eachDimension = [&dimensionIds](const std::function<void(const QString&)>& edit) {
        for (const QString& id : dimensionIds)
            edit(id);
    };
    const auto eachRoughness = [&roughnessIds](const std::function<void(const QString&)>& edit) {
        for (const QString& id : roughnessIds)
            edit(id);
    };
    const auto showAll = [&](bool shown) {
        eachDimension([&](const QString& id) { viewer->setDimensionVisible(id, shown); });
        eachRoughness([&](const QString& id) { viewer->setSurfaceRoughnessVisible(id, shown); });
    };
    // The group's console lines carry ids as words; one that is not a single
    // word is refused rather than sent to do something else.
    const auto groupLine = [&](const QString& line, const std::vector<QString>& ids) {
        for (const QString& id : ids) {
            if (!CommandInterpreter::isOneWord(id)) {
                showStatus(tr("The id \"%1\" holds blanks and cannot be used in a group command").arg(id), 5000);
                return;
            }
        }
        runAnnotationGroupCommand(line);
    };
    // Cancelling and entering only blanks both give an empty text, which the callers take as a
    // cancel.
    const auto askText = [this](const QString& title, const QString& label) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, QString(), &ok).trimmed();
        return ok ? text : QString();
    };

    // Separators have no action to run; they never enter the table of choices, so their empty
    // function is not called.
    struct Entry {
        QString text; // empty: a separator
        bool shown;
        std::function<void()> run;
    };
    const std::vector<Entry> entries {
        { tr("Properties..."), true,
            [&] {
                // A mixed selection goes to the dimension editor: one dimension and two roughness
                // marks edit that dimension. The roughness editor opens only when no dimension is
                // selected.
                if (roughnessIds.empty() || anyDimension)
                    editDimensionProperties();
                else
                    editSelectedRoughness();
            } },
        { tr("Edit Text..."), oneDimensionOnly,
            [&] {
                const std::vector<QString> ids = selectedDimensionIds();
                if (ids.size() != 1) {
                    showStatus(tr("Select one dimension to edit text"), 3000);
                    return;
                }
                const velto::DimensionRecord* record = viewer->dimensions()->findDimension(ids.front());
                if (!record)
                    return;
                DimensionTextDialog dialog(*record, this);
                if (dialog.exec() != QDialog::Accepted)
                    return;
                // An OK that changed nothing leaves the record on the style it
                // follows, instead of cutting it loose as a style of its own.
                const velto::DimensionRecord* now = viewer->dimensions()->findDimension(ids.front());
                // The record was looked up afresh after the dialog, whose event loop may have
                // removed it; in that case nothing is written.
                if (now && !(dialog.style() == now->style))
                    viewer->setDimensionStyleOverride(ids.front(), dialog.style());
            } },
        { tr("Show"), true, [&] { showAll(true); } },
        { tr("Hide"), true, [&] { showAll(false); } },
        { QString(), true, nullptr },
        { tr("Convert to Radius"), anyDimension,
            [&] {
                eachDimension([&](const QString& id) {
                    viewer->convertDimension(id, static_cast<int>(velto::DimensionKind::Radius));
                });
            } },
        { tr("Convert to Diameter"), anyDimension,
            [&] {
                eachDimension([&](const QString& id) {
                    viewer->convertDimension(id, static_cast<int>(velto::DimensionKind::Diameter));
                });
            } },
        { tr("Reset Placement"), true,
            [&] {
                eachDimension([&](const QString& id) { viewer->resetDimensionPlacement(id); });
                eachRoughness([&](const QString& id) { viewer->resetSurfaceRoughnessPlacement(id); });
            } },
        { tr("Flip Arrows"), anyDimension,
            [&] { eachDimension([&](const QString& id) { viewer->flipDimensionArrows(id); }); } },
        { tr("Reattach Reference..."), anyDimension,
            [&] {
                if (dimensionIds.size() != 1)
                    return;
                bool ok = false;
                const int reference
                    = QInputDialog::getInt(this, tr("Reattach Reference"), tr("Reference number:"), 1, 1, 2, 1, &ok);
                if (!ok)
                    return;
                const QString target = askText(tr("Reattach Reference"), tr("Geometry ID (E/V):"));
                if (target.isEmpty())
                    return;
                QString error;
                // The user counts references from 1 and the viewer from 0, so 1 becomes index 0
                // and 2 becomes index 1. On failure the viewer's error text is shown.
                if (!viewer->reattachReference(dimensionIds.front(), reference - 1, target, error))
                    QMessageBox::warning(this, tr("Reattach Failed"), error);
            } },
        { QString(), !group.isEmpty(), nullptr },
        { tr("Add Progressive Tick..."), !group.isEmpty(),
            [&] {
                const QString vertex = askText(tr("Add Progressive Tick"), tr("Vertex ID:"));
                if (!vertex.isEmpty())
                    groupLine(QStringLiteral("dimension group append %1 %2").arg(group, vertex), { group });
            } },
        { tr("Set Group Origin..."), !group.isEmpty(),
            [&] {
                const QString vertex = askText(tr("Set Progressive Origin"), tr("Datum vertex ID:"));
                if (!vertex.isEmpty())
                    groupLine(QStringLiteral("dimension group set-origin %1 %2").arg(group, vertex), { group });
            } },
        { tr("Reorder Group"), !group.isEmpty(),
            [&] { groupLine(QStringLiteral("dimension group reorder %1").arg(group), { group }); } },
        { tr("Remove From Group"), !group.isEmpty(),
            [&] {
                // For group g1 with d1 and d2 selected the line becomes "dimension group remove g1
                // d1 d2". The same words are collected for the check, and one id holding a blank
                // stops the whole command.
                QString line = QStringLiteral("dimension group remove %1").arg(group);
                std::vector<QString> words { group };
                for (const QString& id : dimensionIds) {
                    line += u' ' + id;
                    words.push_back(id);
                }
                groupLine(line, words);
            } },
        { QString(), true, nullptr },
        { tr("Delete"), true,
            [&] {
                QStringList ids;
                for (const QString& id : dimensionIds)
                    ids.append(id);
                // Each kind is removed with a single call for all its ids, and a kind with nothing
                // selected makes no call.
                if (!ids.isEmpty())
                    viewer->deleteDimensions(ids);
                if (!roughnessIds.empty())
                    viewer->removeSurfaceRoughness(roughnessIds);
            } },
    };

    QMenu menu(this);
    // These pointers lead into the entry table, which must therefore stay unchanged until the
    // choice has run.
    std::vector<std::pair<QAction*, const Entry*>> actions;
    for (const Entry& entry : entries) {
        if (!entry.shown)
            continue;
        if (entry.text.isEmpty())
            menu.addSeparator();
        else
            actions.emplace_back(menu.addAction(entry.text), &entry);
    }
    // The position is relative to the list's viewport, not its frame, so it is mapped from there.
    // The call waits until the menu closes and gives null when it is dismissed.
    QAction* chosen = menu.exec(annotationList->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    // The action is matched by pointer rather than by text, so translations that happen to
    // coincide cannot run the wrong entry. Running it after the menu has closed lets an entry open
    // its own dialog.
    for (const auto& [action, entry] : actions) {
        if (action == chosen) {
            entry->run();
            return;
        }
    }
}
