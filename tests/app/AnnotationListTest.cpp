// The main window's annotation list, offscreen: its rows, its selection in
// step with the 3D view, the context menu and the editors it opens, on
// records installed in the window's own view (no model is needed for them).
#include "app/MainWindow.h"

#include "core/DimensionService.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "tests/app/ModalScript.h"
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <memory>

using velto::DimensionGroupType;
using velto::DimensionKind;
using velto::DimensionRecord;
using velto::DimensionState;
using velto::SurfaceRoughnessRecord;
using namespace velto::test;

namespace {

const QString kD1 = QStringLiteral("d1111111-0000-4000-8000-000000000001");
const QString kD2 = QStringLiteral("d2222222-0000-4000-8000-000000000002");
const QString kD3 = QStringLiteral("d3333333-0000-4000-8000-000000000003");
const QString kD4 = QStringLiteral("d4444444-0000-4000-8000-000000000004");
const QString kD5 = QStringLiteral("d5555555-0000-4000-8000-000000000005");
const QString kD6 = QStringLiteral("d6666666-0000-4000-8000-000000000006");
const QString kP1 = QStringLiteral("a1111111-0000-4000-8000-0000000000a1");
const QString kP2 = QStringLiteral("a2222222-0000-4000-8000-0000000000a2");
const QString kP3 = QStringLiteral("a3333333-0000-4000-8000-0000000000a3");
const QString kR1 = QStringLiteral("61111111-0000-4000-8000-0000000000f1");
const QString kR2 = QStringLiteral("62222222-0000-4000-8000-0000000000f2");
const QString kGroup = QStringLiteral("0123456789abcdef-group");
const QString kTriangle = QString(QChar(0x25BD));

DimensionRecord dimension(const QString& id, DimensionKind kind, double value, const QStringList& references)
{
    DimensionRecord record;
    record.id = id;
    record.type = kind;
    record.modelValue = value;
    for (const QString& reference : references) {
        velto::GeometryReference ref;
        ref.id = reference;
        ref.type = reference.contains(QLatin1Char('F')) ? velto::ReferenceKind::Face : velto::ReferenceKind::Edge;
        record.references.push_back(ref);
    }
    return record;
}

DimensionRecord progressive(const QString& id, const QString& group, double value, int order)
{
    DimensionRecord record
        = dimension(id, DimensionKind::Coordinate, value, { QStringLiteral("bracket/V%1").arg(order) });
    record.groupId = group;
    record.groupType = DimensionGroupType::Progressive;
    record.groupOrder = order;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(value, 0, 0) };
    record.distanceAxis = velto::DistanceAxis::X;
    record.placement.hasPlane = true;
    record.placement.hasDirection = true;
    return record;
}

SurfaceRoughnessRecord roughness(const QString& id, const QString& face)
{
    velto::GeometryReference ref;
    ref.id = face;
    ref.type = velto::ReferenceKind::Face;
    SurfaceRoughnessRecord record(ref, gp_Pnt(1, 2, 3));
    record.id = id;
    return record;
}

class AnnotationList : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>();
        view().initializeViewer();
        ASSERT_TRUE(view().isViewerReady());
    }

    // The records every test starts with: plain dimensions, three members
    // of one progressive group, and two roughness annotations.
    void installRecords()
    {
        std::vector<DimensionRecord> records {
            dimension(kD1, DimensionKind::EdgeLength, 25.1234, { "bracket/E12" }),
            dimension(kD2, DimensionKind::Radius, 5.0, { "E3" }),
            progressive(kP1, kGroup, 10.0, 1),
            progressive(kP2, kGroup, 20.0, 2),
            progressive(kP3, kGroup, 30.0, 3),
        };
        QString error;
        ASSERT_TRUE(view().setDimensionRecords(std::move(records), velto::DimensionStyle(), &error))
            << error.toStdString();
        std::vector<SurfaceRoughnessRecord> marks { roughness(kR1, "bracket/F12"), roughness(kR2, "F4") };
        marks.front().raValue = 3.2;
        marks.back().raValue = 1.6;
        ASSERT_TRUE(view().setSurfaceRoughnessRecords(std::move(marks), &error)) << error.toStdString();
    }

    OcctViewerWidget& view() const { return *window->viewerWidget(); }
    QTreeWidget& list() const { return *window->annotationTree(); }
    velto::DimensionService& service() const { return *view().dimensions(); }
    QString status() const { return window->statusBar()->currentMessage(); }

    QTreeWidgetItem* row(const QString& id) const
    {
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            if (list().topLevelItem(i)->data(0, Qt::UserRole).toString() == id)
                return list().topLevelItem(i);
        return nullptr;
    }
    QStringList rowTexts(const QString& id) const
    {
        QStringList texts;
        if (const QTreeWidgetItem* item = row(id))
            for (int column = 0; column < list().columnCount(); ++column)
                texts << item->text(column);
        return texts;
    }
    void select(const QStringList& ids) const
    {
        list().clearSelection();
        for (const QString& id : ids)
            row(id)->setSelected(true);
    }
    const DimensionRecord& record(const QString& id) const { return *service().findDimension(id); }
    const SurfaceRoughnessRecord* mark(const QString& id) const
    {
        for (const SurfaceRoughnessRecord& r : view().surfaceRoughnessRecords())
            if (r.id == id)
                return &r;
        return nullptr;
    }

    // Opens the context menu on the current selection and answers it and
    // what it opens with `script`; the entries shown go to `entries`.
    bool runMenu(ModalScript& script) const
    {
        const bool ran = script.run([this] { window->showDimensionContextMenu(QPoint(10, 10)); });
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(", ").toStdString();
        return ran;
    }
    bool choose(const QString& entry, ModalScript script = ModalScript()) const
    {
        script.first(chooseEntry(entry));
        return runMenu(script);
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// Every column of every kind of row, and the list's own data on each row.
TEST_F(AnnotationList, RowsShowEachRecord)
{
    std::vector<DimensionRecord> records {
        dimension(kD1, DimensionKind::EdgeLength, 25.0, { "bracket/F12", "bracket/F3" }),
        dimension(kD2, DimensionKind::PointDistance, 40.0, { "F12" }),
        dimension(kD3, DimensionKind::EdgeLength, 10.0, {}),
        dimension(kD4, DimensionKind::EdgeLength, 12.5, { "asm/sub/E3" }),
        dimension(kD5, DimensionKind::Radius, 5.0, { "E1" }),
        dimension(kD6, DimensionKind::EdgeLength, 8.0, { "E2" }),
        progressive(kP1, kGroup, 10.0, 1),
    };
    records[3].visible = false;
    records[3].state = DimensionState::Dangling;
    records[4].state = DimensionState::Dangling;
    records[5].state = DimensionState::Invalid;
    records[5].groupId = QStringLiteral("abc");
    records[5].groupType = DimensionGroupType::Baseline;
    QString error;
    ASSERT_TRUE(view().setDimensionRecords(std::move(records), velto::DimensionStyle(), &error));
    std::vector<SurfaceRoughnessRecord> marks { roughness(kR1, "bracket/F12"), roughness(kR2, "F4") };
    marks[0].raValue = 3.2;
    marks[1].notation = velto::SurfaceRoughnessNotation::CompanyTriangle;
    marks[1].triangleCount = 2;
    marks[1].visible = false;
    ASSERT_TRUE(view().setSurfaceRoughnessRecords(std::move(marks), &error)) << error.toStdString();

    const std::pair<QString, QStringList> expected[] = {
        { kD1, { "d1111111", "edge_length", "25", "bracket", "valid", "-" } },
        { kD2, { "d2222222", "point_distance", "40", "F12", "valid", "-" } },
        { kD3, { "d3333333", "edge_length", "10", "-", "valid", "-" } },
        { kD4, { "d4444444", "edge_length", "12.5 (dangling)", "asm/sub", "hidden, dangling", "-" } },
        { kD5, { "d5555555", "radius", "R5 (dangling)", "E1", "dangling", "-" } },
        { kD6, { "d6666666", "edge_length", "8 (invalid)", "E2", "invalid", "baseline:abc" } },
        { kP1, { "a1111111", "coordinate", "10", "bracket", "valid", "progressive:01234567" } },
        { kR1, { "61111111", "surface_roughness", "Ra 3.2", "bracket (bracket/F12)", "valid", "-" } },
        { kR2, { "62222222", "surface_roughness", kTriangle + kTriangle, "F4 (F4)", "hidden", "-" } },
    };
    ASSERT_EQ(list().topLevelItemCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const auto& [id, texts] = expected[i];
        const QTreeWidgetItem* item = list().topLevelItem(i);
        EXPECT_EQ(item->data(0, Qt::UserRole).toString(), id) << i;
        EXPECT_EQ(item->data(0, Qt::UserRole + 1).toString(), i < 7 ? "dimension" : "roughness") << i;
        EXPECT_EQ(rowTexts(id), texts) << id.toStdString();
        // A record not attached to the model is marked in every column: the
        // narrow list may show none but the first.
        const bool detached = i >= 3 && i <= 5;
        for (int column = 0; column < list().columnCount(); ++column) {
            EXPECT_EQ(item->foreground(column).color() == QColor(192, 32, 32), detached) << i << " " << column;
            EXPECT_EQ(item->toolTip(column),
                detached ? QStringLiteral("Not attached to the model: the value shown is the last one measured, "
                                          "not the model's. Reattach or delete it.")
                    : column == 0 ? id
                                  : QString())
                << i << " " << column;
        }
    }

    // Attached again, the row is plain again.
    std::vector<DimensionRecord> attached = view().dimensionRecords().toVector();
    attached[4].state = DimensionState::Valid;
    ASSERT_TRUE(view().setDimensionRecords(std::move(attached), velto::DimensionStyle(), &error));
    EXPECT_EQ(rowTexts(kD5), QStringList({ "d5555555", "radius", "R5", "E1", "valid", "-" }));
    EXPECT_EQ(row(kD5)->toolTip(2), QString());
    EXPECT_EQ(row(kD5)->foreground(2).style(), Qt::NoBrush);
}

// The list follows the view's changes without losing its selection or
// telling the view anything; the view's selection reaches the list per kind.
TEST_F(AnnotationList, SelectionBothWays)
{
    installRecords();
    select({ kD1, kR1 });
    EXPECT_EQ(view().selectedDimensions(), std::vector<QString>({ kD1 }));
    EXPECT_EQ(window->selectedDimensionIds(), std::vector<QString>({ kD1 }));
    EXPECT_EQ(window->selectedRoughnessIds(), std::vector<QString>({ kR1 }));

    // A rebuild, here from a change in the view, keeps the rows selected and
    // does not hand the selection back to the view.
    view().setSelectedDimensions({});
    ASSERT_TRUE(view().setDimensionVisible(kD2, false));
    EXPECT_EQ(rowTexts(kD2).at(4), QStringLiteral("hidden"));
    EXPECT_TRUE(row(kD1)->isSelected());
    EXPECT_TRUE(row(kR1)->isSelected());
    EXPECT_TRUE(view().selectedDimensions().empty());

    // A pick in the view selects that dimension's row alone among the
    // dimension rows and leaves the roughness rows as they are.
    view().setRoughnessSelectionCallback(nullptr); // the dimension callback alone
    view().selectPickedDimension({ 1, kD2 });
    EXPECT_FALSE(row(kD1)->isSelected());
    EXPECT_TRUE(row(kD2)->isSelected());
    EXPECT_TRUE(row(kR1)->isSelected());
    EXPECT_FALSE(row(kR2)->isSelected());
    // A whole group picked in the view selects its members' rows.
    view().selectProgressiveGroup(kGroup);
    EXPECT_EQ(window->selectedDimensionIds().size(), 3u);
    EXPECT_TRUE(row(kP1)->isSelected() && row(kP2)->isSelected() && row(kP3)->isSelected());
    EXPECT_FALSE(row(kD2)->isSelected());

    // Closing the model empties the list.
    window->resetToEmptyState();
    EXPECT_EQ(list().topLevelItemCount(), 0);
}

// Which entries the menu offers for which selection.
TEST_F(AnnotationList, MenuEntriesFollowTheSelection)
{
    installRecords();
    const QStringList all { "Properties...", "Edit Text...", "Show", "Hide", "Convert to Radius", "Convert to Diameter",
        "Reset Placement", "Flip Arrows", "Reattach Reference...", "Delete" };
    const QStringList groupEntries { "Add Progressive Tick...", "Set Group Origin...", "Reorder Group",
        "Remove From Group" };
    const auto without = [&all](const QStringList& dropped) {
        QStringList entries = all;
        for (const QString& text : dropped)
            entries.removeAll(text);
        return entries;
    };
    const QStringList dimensionOnly { "Edit Text...", "Convert to Radius", "Convert to Diameter", "Flip Arrows",
        "Reattach Reference..." };
    QStringList withGroup = all;
    withGroup.insert(withGroup.size() - 1, groupEntries.join('\n'));
    withGroup = withGroup.join('\n').split('\n');

    const std::pair<QStringList, QStringList> cases[] = {
        { { kR1 }, without(dimensionOnly) },
        { { kR1, kR2 }, without(dimensionOnly) },
        { { kD1 }, all },
        { { kD1, kD2 }, without({ "Edit Text..." }) },
        { { kD1, kR1 }, without({ "Edit Text..." }) },
        { { kP1 }, withGroup },
        { { kP1, kR1 }, without({ "Edit Text..." }) },
    };
    for (const auto& [selection, entries] : cases) {
        select(selection);
        QStringList shown;
        ModalScript script;
        script.then(chooseEntry(QString(), &shown));
        EXPECT_TRUE(runMenu(script)) << selection.join(' ').toStdString();
        EXPECT_EQ(shown, entries) << selection.join(' ').toStdString();
    }

    // Nothing selected: no menu at all.
    list().clearSelection();
    ModalScript none;
    runMenu(none);
}

// "Properties...": one dimension, two questions, one undo step; the
// roughness dialog for roughness annotations alone.
TEST_F(AnnotationList, DimensionProperties)
{
    installRecords();
    const std::size_t undoDepth = service().undoDepth();

    select({ kD1, kD2 });
    ASSERT_TRUE(choose("Properties..."));
    EXPECT_EQ(status(), QStringLiteral("Select one dimension to edit properties"));

    // Cancelling the style name applies no precision either.
    select({ kD1 });
    QString precisionLabel;
    ModalScript cancelled;
    cancelled.then(answerInt(3, &precisionLabel)).then(cancelDialog());
    ASSERT_TRUE(choose("Properties...", std::move(cancelled)));
    EXPECT_EQ(precisionLabel, QStringLiteral("Dimension Properties | Precision:"));
    EXPECT_EQ(record(kD1).precision, 1);
    EXPECT_EQ(service().undoDepth(), undoDepth);

    // A precision typed with the style name left as it is stays, and the
    // whole dialog is one step to undo.
    QString nameLabel;
    ModalScript precision;
    precision.then(answerInt(3)).then(answerText(QStringLiteral("ISO-mm"), &nameLabel));
    ASSERT_TRUE(choose("Properties...", std::move(precision)));
    EXPECT_EQ(nameLabel, QStringLiteral("Dimension Properties | Style name:"));
    EXPECT_EQ(record(kD1).precision, 3);
    EXPECT_EQ(rowTexts(kD1).at(2), QStringLiteral("25.123"));
    EXPECT_EQ(service().undoDepth(), undoDepth + 1);

    // A new style and a new precision together: both land, one step.
    ModalScript both;
    both.then(answerInt(0)).then(answerText(QStringLiteral(" inspection ")));
    ASSERT_TRUE(choose("Properties...", std::move(both)));
    EXPECT_EQ(record(kD1).styleName, QStringLiteral("Custom"));
    EXPECT_EQ(record(kD1).precision, 0);
    EXPECT_EQ(service().undoDepth(), undoDepth + 2);
    window->undo();
    EXPECT_EQ(record(kD1).precision, 3);
    window->undo();
    EXPECT_EQ(record(kD1).precision, 1);
    EXPECT_EQ(record(kD1).styleName, QStringLiteral("ISO-mm"));

    // A style name that is no style changes nothing and says so.
    ModalScript unknown;
    unknown.then(answerInt(2)).then(answerText(QStringLiteral("Fancy")));
    ASSERT_TRUE(choose("Properties...", std::move(unknown)));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Unknown dimension style \"Fancy\""))) << status().toStdString();
    EXPECT_EQ(record(kD1).precision, 1);

    // With a roughness annotation beside the dimension, the dimension is edited.
    select({ kD1, kR1 });
    ModalScript mixed;
    mixed.then(answerInt(1, &precisionLabel)).then(cancelDialog());
    ASSERT_TRUE(choose("Properties...", std::move(mixed)));
    EXPECT_EQ(precisionLabel, QStringLiteral("Dimension Properties | Precision:"));

    // Roughness alone: the roughness dialog.
    select({ kR1 });
    QString title;
    ModalScript rough;
    rough.then([&title](QWidget* w) {
        title = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    });
    ASSERT_TRUE(choose("Properties...", std::move(rough)));
    EXPECT_EQ(title, QStringLiteral("Surface Roughness"));
}

// The roughness editor: an accepted dialog is one step in the roughness
// history and shows in the list at once; a refused Ra keeps it open.
TEST_F(AnnotationList, RoughnessEditor)
{
    installRecords();
    select({ kR1 });
    const auto setRa = [](const QString& text) {
        return [text](QWidget* w) {
            auto* dialog = qobject_cast<SurfaceRoughnessDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox*>(QStringLiteral("raValue"))->setEditText(text);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        };
    };
    QString warning;
    ModalScript refused;
    refused.then(setRa(QStringLiteral("0"))).then(readMessageBox(&warning)).then(cancelDialog());
    ASSERT_TRUE(refused.run([this] { window->editSelectedRoughness(); }));
    EXPECT_EQ(warning, QStringLiteral("Invalid Ra | Ra must be a positive number."));
    EXPECT_EQ(rowTexts(kR1).at(2), QStringLiteral("Ra 3.2"));

    ModalScript accepted;
    accepted.then(setRa(QStringLiteral("6.3")));
    ASSERT_TRUE(accepted.run([this] { window->editSelectedRoughness(); }));
    EXPECT_EQ(rowTexts(kR1).at(2), QStringLiteral("Ra 6.3"));
    EXPECT_TRUE(row(kR1)->isSelected());
    ASSERT_TRUE(view().undoSurfaceRoughnessEdit());
    EXPECT_EQ(*mark(kR1)->raValue, 3.2);
    EXPECT_EQ(rowTexts(kR1).at(2), QStringLiteral("Ra 3.2"));

    // A double click on a row (which has just selected it) opens the editor
    // of its kind.
    QString title;
    const auto keepTitle = [&title](QWidget* w) {
        title = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    };
    for (const auto& [rowId, expected] : { std::pair { kR2, "Surface Roughness" }, { kD1, "Dimension Properties" } }) {
        const QString id = rowId;
        select({ id });
        ModalScript opened;
        opened.then(keepTitle);
        ASSERT_TRUE(opened.run([&] { Q_EMIT list().itemDoubleClicked(row(id), 1); })) << expected;
        EXPECT_EQ(title, QLatin1String(expected));
    }

    select({ kR1, kR2 });
    window->editSelectedRoughness();
    EXPECT_EQ(status(), QStringLiteral("Select one surface roughness annotation to edit"));
}

// "Edit Text...": the dialog's style becomes the dimension's own, in one
// step; Cancel, and OK without a change, leave the record alone.
TEST_F(AnnotationList, EditText)
{
    installRecords();
    select({ kD1 });
    const std::size_t undoDepth = service().undoDepth();
    const auto edit = [](const QString& tolerance, bool ok) {
        return [tolerance, ok](QWidget* w) {
            auto* dialog = qobject_cast<DimensionTextDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            if (!tolerance.isNull())
                dialog->findChild<QLineEdit*>(QStringLiteral("tolerance"))->setText(tolerance);
            dialog->findChild<QDialogButtonBox*>()
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        };
    };
    ModalScript cancelled;
    cancelled.then(edit(QStringLiteral("0.1"), false));
    ASSERT_TRUE(choose("Edit Text...", std::move(cancelled)));
    ModalScript untouched;
    untouched.then(edit(QString(), true));
    ASSERT_TRUE(choose("Edit Text...", std::move(untouched)));
    EXPECT_EQ(service().undoDepth(), undoDepth);
    EXPECT_EQ(record(kD1).styleName, QStringLiteral("ISO-mm"));

    ModalScript accepted;
    accepted.then(edit(QStringLiteral("0/-0.013"), true));
    ASSERT_TRUE(choose("Edit Text...", std::move(accepted)));
    const DimensionRecord& edited = record(kD1);
    EXPECT_EQ(edited.style.toleranceType, velto::ToleranceType::Deviation);
    EXPECT_EQ(edited.style.upperTolerance, 0.0);
    EXPECT_DOUBLE_EQ(edited.style.lowerTolerance, 0.013);
    EXPECT_EQ(edited.styleName, QStringLiteral("Custom"));
    EXPECT_TRUE(edited.styleOverride);
    EXPECT_EQ(service().undoDepth(), undoDepth + 1);
    EXPECT_TRUE(rowTexts(kD1).at(2).contains(QStringLiteral("-0.013"))) << rowTexts(kD1).at(2).toStdString();
}

// The group entries send one console line and show its reply; an id that
// would not reach the console as one word is refused.
TEST_F(AnnotationList, GroupCommands)
{
    installRecords();
    select({ kP1, kP2, kP3 });
    ASSERT_TRUE(choose("Remove From Group"));
    EXPECT_EQ(status(), QStringLiteral("Removed 3 progressive dimensions from group 01234567"));
    EXPECT_EQ(service().findDimension(kP1), nullptr);
    EXPECT_EQ(service().findDimension(kP3), nullptr);
    EXPECT_EQ(list().topLevelItemCount(), 4);

    // A group id with a blank would name the group "0123" and remove the
    // dimension "abc" from it.
    std::vector<DimensionRecord> records {
        progressive(kP1, QStringLiteral("0123 abc"), 10.0, 1),
        progressive(kP2, QStringLiteral("0123"), 20.0, 2),
        progressive(QStringLiteral("abc"), QStringLiteral("0123"), 30.0, 3),
    };
    ASSERT_TRUE(view().setDimensionRecords(std::move(records), velto::DimensionStyle()));
    select({ kP1 });
    ASSERT_TRUE(choose("Remove From Group"));
    EXPECT_EQ(status(), QStringLiteral("The id \"0123 abc\" holds blanks and cannot be used in a group command"));
    EXPECT_EQ(service().records().size(), 3u);

    // The typed vertex goes into the line trimmed and becomes the new tick:
    // on a 20 x 10 x 5 block, a progressive group gains one tick, which
    // refers to the typed vertex.
    const QString path = tempPath(QStringLiteral("tick-block.step"));
    ASSERT_TRUE(writeNamedPartsStep(path, { { "Block", BRepPrimAPI_MakeBox(20, 10, 5).Shape() } }));
    velto::StepImportResult read = velto::readStepFile(path, nullptr, {});
    QString error;
    int shown = 0;
    ASSERT_TRUE(view().displayModel(read, error, shown)) << error.toStdString();
    const QString made = view().runCommand(QStringLiteral("dimension group progressive x V1 V2 V3 V4 V5 V6 V8"));
    const auto members = [this] {
        std::vector<DimensionRecord> found;
        for (const DimensionRecord& record : service().records())
            if (record.groupType == DimensionGroupType::Progressive)
                found.push_back(record);
        return found;
    };
    const std::size_t before = members().size();
    ASSERT_GT(before, 0u) << made.toStdString();
    window->rebuildAnnotationTree();
    select({ members().front().id });
    QString label;
    ModalScript tick;
    tick.then(answerText(QStringLiteral(" V7 "), &label));
    ASSERT_TRUE(choose("Add Progressive Tick...", std::move(tick)));
    EXPECT_EQ(label, QStringLiteral("Add Progressive Tick | Vertex ID:"));
    ASSERT_EQ(members().size(), before + 1) << status().toStdString();
    QStringList references;
    const std::vector<DimensionRecord> grown = members();
    for (const velto::GeometryReference& reference : grown.back().references)
        references << reference.id;
    EXPECT_TRUE(references.join(' ').endsWith(QStringLiteral("/V7"))) << references.join(' ').toStdString();
}

// Reference numbers 1 and 2 reach the view as 0 and 1; a failure is the
// one message box of the menu.
TEST_F(AnnotationList, ReattachReference)
{
    installRecords();
    select({ kD1 }); // one reference
    for (const auto& [number, error] :
        { std::pair { 2, "Unknown dimension or reference index" }, { 1, "No model is loaded" } }) {
        QString range;
        QString shown;
        ModalScript script;
        script
            .then([&range, number = number](QWidget* w) {
                auto* dialog = qobject_cast<QInputDialog*>(w);
                ASSERT_NE(dialog, nullptr);
                range = QStringLiteral("%1-%2 from %3")
                            .arg(dialog->intMinimum())
                            .arg(dialog->intMaximum())
                            .arg(dialog->intValue());
                dialog->setIntValue(number);
                dialog->accept();
            })
            .then(answerText(QStringLiteral("E5")))
            .then(readMessageBox(&shown));
        ASSERT_TRUE(choose("Reattach Reference...", std::move(script))) << number;
        EXPECT_EQ(range, QStringLiteral("1-2 from 1"));
        EXPECT_EQ(shown.toStdString(), "Reattach Failed | " + std::string(error)) << number;
    }
}

// Show, Hide, conversions, flips, resets and Delete reach every selected
// record of the kinds they apply to.
TEST_F(AnnotationList, EditsOnTheSelection)
{
    installRecords();
    select({ kD1, kD2, kR1 });
    ASSERT_TRUE(choose("Hide"));
    EXPECT_FALSE(record(kD1).visible);
    EXPECT_FALSE(record(kD2).visible);
    EXPECT_FALSE(mark(kR1)->visible);
    EXPECT_EQ(rowTexts(kR1).at(4), QStringLiteral("hidden"));
    ASSERT_TRUE(choose("Show"));
    EXPECT_TRUE(record(kD1).visible && mark(kR1)->visible);

    ASSERT_TRUE(choose("Convert to Diameter"));
    EXPECT_EQ(record(kD2).type, DimensionKind::Diameter);
    EXPECT_EQ(record(kD2).modelValue, 10.0);
    EXPECT_EQ(record(kD1).type, DimensionKind::EdgeLength);
    ASSERT_TRUE(choose("Flip Arrows"));
    EXPECT_EQ(record(kD1).arrowMode, velto::DimensionArrowMode::External); // from Fit

    ASSERT_TRUE(choose("Delete"));
    EXPECT_EQ(service().findDimension(kD1), nullptr);
    EXPECT_EQ(service().findDimension(kD2), nullptr);
    EXPECT_EQ(mark(kR1), nullptr);
    EXPECT_NE(mark(kR2), nullptr);
    EXPECT_EQ(list().topLevelItemCount(), 4);
}
