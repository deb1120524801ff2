/*
 * Drives an AssemblyTreePanel through its public calls and through simulated mouse clicks, then
 * checks the resulting tree items and the signals sent. Small helpers build nested node lists,
 * which setNodes turns into tree items; the tests then reach those items by position or by label
 * entry. Signal spies attached after a fill count only what the later steps cause. The tests that
 * click or grab pixels show the panel first, because they depend on rows having a real position in
 * the viewport.
 */
#include "app/AssemblyTreePanel.h"

#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The third value, true, marks a node as a part; the empty list means it has no children.
AssemblyTreeNode part(const QString& name, const QString& entry)
{
    return AssemblyTreeNode { name, entry, true, {} };
}

// The children are taken by value so that a braced list can be passed in and then moved into the
// node.
AssemblyTreeNode assembly(const QString& name, const QString& entry, std::vector<AssemblyTreeNode> children)
{
    return AssemblyTreeNode { name, entry, false, std::move(children) };
}

// A bench with a vice: two levels of assemblies over four parts.
std::vector<AssemblyTreeNode> bench()
{
    return { assembly("Bench", "0:1:1:1",
        { part("Top plate", "0:1:1:2"),
            assembly("Vice", "0:1:1:3", { part("Jaw", "0:1:1:4"), part("Screw", "0:1:1:5") }),
            part("Leg", "0:1:1:6") }) };
}

// Returns viewport coordinates, as the mouse clicks need. For a cell starting at x = 40 the area
// spans 42 to 63, so its centre is at x = 52.
QRect checkBoxArea(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The indicator sits at the left of the item's text cell.
    const QRect cell = tree->visualItemRect(item);
    return QRect(cell.left() + 2, cell.top(), 22, cell.height());
}

// Filling the tree is no user action: a report per check box would show
// every part again, redrawing the view each time.
TEST(AssemblyTreePanel, FillingTheTreeReportsNothing)
{
    AssemblyTreePanel panel;
    QSignalSpy visibility(&panel, &AssemblyTreePanel::visibilityChanged);
    QSignalSpy selected(&panel, &AssemblyTreePanel::labelSelected);
    panel.setNodes(bench());
    // The second fill replaces items that already exist, so removing old rows has to be as silent
    // as adding new ones.
    panel.setNodes(bench());
    EXPECT_EQ(visibility.count(), 0);
    EXPECT_EQ(selected.count(), 0);
    // Afterwards a user's change is reported as before.
    panel.tree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(visibility.count(), 1);
}

TEST(AssemblyTreePanel, BuildsKindsIconsCheckBoxesAndTwoOpenLevels)
{
    AssemblyTreePanel panel;
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
    EXPECT_EQ(panel.width(), 266);

    panel.setNodes(bench());
    ASSERT_EQ(panel.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = panel.tree()->topLevelItem(0);
    QTreeWidgetItem* vice = root->child(1);
    QTreeWidgetItem* jaw = vice->child(0);
    EXPECT_EQ(root->text(0).toStdString(), "Bench");
    EXPECT_EQ(root->data(0, AssemblyTreePanel::KindRole).toString().toStdString(), "asm");
    EXPECT_EQ(root->data(0, AssemblyTreePanel::LabelEntryRole).toString().toStdString(), "0:1:1:1");
    EXPECT_EQ(vice->data(0, AssemblyTreePanel::KindRole).toString().toStdString(), "asm");
    EXPECT_EQ(jaw->data(0, AssemblyTreePanel::KindRole).toString().toStdString(), "part");
    EXPECT_FALSE(root->flags() & Qt::ItemIsUserCheckable);
    // Qt draws a check box wherever the check state role holds a value, even without the checkable
    // flag, so an assembly must leave the role unset as well.
    EXPECT_FALSE(root->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(jaw->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(jaw->checkState(0), Qt::Checked);
    EXPECT_FALSE(root->icon(0).isNull());
    // QIcon has no equality operator, so the icons are rendered at 16 pixels and compared as
    // images: the two assemblies match, and a part differs from them.
    EXPECT_EQ(root->icon(0).pixmap(16).toImage(), vice->icon(0).pixmap(16).toImage());
    EXPECT_NE(root->icon(0).pixmap(16).toImage(), jaw->icon(0).pixmap(16).toImage());

    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(vice->isExpanded());
    EXPECT_EQ(panel.itemForLabel("0:1:1:4"), jaw);
    EXPECT_EQ(panel.itemForLabel("0:1:1:3"), nullptr); // assemblies have no box

    // A third level of assemblies stays closed.
    panel.setNodes({ assembly("A", "1", { assembly("B", "2", { assembly("C", "3", { part("D", "4") }) }) }) });
    QTreeWidgetItem* a = panel.tree()->topLevelItem(0);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(a->child(0)->isExpanded());
    EXPECT_FALSE(a->child(0)->child(0)->isExpanded());

    panel.setNodes({});
    EXPECT_EQ(panel.tree()->topLevelItemCount(), 0);
    // This entry came from the first fill. The lookup has to forget it along with the tree, or it
    // would hand out an item that is no longer there.
    EXPECT_EQ(panel.itemForLabel("0:1:1:4"), nullptr);
}

TEST(AssemblyTreePanel, ASinglePartIsOneCheckedItem)
{
    AssemblyTreePanel panel;
    panel.setNodes({ part("Bracket", "0:1:1:1") });
    ASSERT_EQ(panel.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* item = panel.tree()->topLevelItem(0);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(item->data(0, AssemblyTreePanel::KindRole).toString().toStdString(), "part");
    EXPECT_EQ(item->childCount(), 0);
}

TEST(AssemblyTreePanel, ClickingBoxesReportsVisibilityAndClickingItemsSelects)
{
    AssemblyTreePanel panel;
    panel.resize(266, 400);
    std::vector<AssemblyTreeNode> nodes = bench();
    nodes.push_back(assembly("", "", { part("Loose", "0:1:1:9") })); // an item without label entry
    panel.setNodes(nodes);
    panel.show();
    // Clicks are aimed at row rectangles, so the window has to be on screen before they are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, velto::test::kEventTimeoutMs));
    QSignalSpy visibility(&panel, &AssemblyTreePanel::visibilityChanged);
    QSignalSpy selected(&panel, &AssemblyTreePanel::labelSelected);

    QTreeWidget* tree = panel.tree();
    QTreeWidgetItem* plate = panel.itemForLabel("0:1:1:2");
    // Parts start checked, so the first click hides the plate and the second, below, shows it
    // again.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, checkBoxArea(tree, plate).center());
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_EQ(visibility.at(0).at(0).toString().toStdString(), "0:1:1:2");
    EXPECT_FALSE(visibility.at(0).at(1).toBool());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, checkBoxArea(tree, plate).center());
    ASSERT_EQ(visibility.count(), 2);
    EXPECT_TRUE(visibility.at(1).at(1).toBool());

    // Drops whatever the box clicks may have selected, so the count below covers just the next two
    // clicks.
    selected.clear();
    QTreeWidgetItem* vice = tree->topLevelItem(0)->child(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(vice).center());
    QTreeWidgetItem* nameless = tree->topLevelItem(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(nameless).center());
    // Two items were clicked but one report is expected: the item with an empty label entry has
    // nothing to name in the signal.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString().toStdString(), "0:1:1:3");
}

TEST(AssemblyTreePanel, SetLabelVisibleReportsOnlyRealChanges)
{
    AssemblyTreePanel panel;
    panel.setNodes(bench());
    QSignalSpy visibility(&panel, &AssemblyTreePanel::visibilityChanged);

    panel.setLabelVisible("0:1:1:5", true); // already shown
    panel.setLabelVisible("9:9", false); // no such item
    panel.setLabelVisible("0:1:1:3", false); // an assembly has no box
    EXPECT_EQ(visibility.count(), 0);

    // A change made by code is reported like a click, with the label entry first and the new
    // visibility second.
    panel.setLabelVisible("0:1:1:5", false);
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_EQ(visibility.at(0).at(0).toString().toStdString(), "0:1:1:5");
    EXPECT_FALSE(visibility.at(0).at(1).toBool());
    EXPECT_EQ(panel.itemForLabel("0:1:1:5")->checkState(0), Qt::Unchecked);
}

TEST(AssemblyTreePanel, ARepeatedLabelEntryIsKeyedByItsLaterItem)
{
    AssemblyTreePanel panel;
    panel.setNodes({ part("First", "0:1:1:7"), part("Second", "0:1:1:7") });
    // Both items stay in the tree, but the entry leads to the second one, so the first can't be
    // reached by its label.
    EXPECT_EQ(panel.itemForLabel("0:1:1:7"), panel.tree()->topLevelItem(1));
    QSignalSpy visibility(&panel, &AssemblyTreePanel::visibilityChanged);
    panel.setLabelVisible("0:1:1:7", false);
    EXPECT_EQ(panel.tree()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(panel.tree()->topLevelItem(0)->checkState(0), Qt::Checked);
    // One report, although two items carry the entry, because the first keeps its check mark.
    EXPECT_EQ(visibility.count(), 1);
}

// The expander arrow turns when its node opens: the pixels left of the row
// (the branch indicator) differ between the closed and the open node.
TEST(AssemblyTreePanel, TheExpanderArrowTurnsWhenTheNodeOpens)
{
    AssemblyTreePanel panel;
    panel.resize(266, 300);
    panel.setNodes(bench());
    panel.show();
    QTreeWidget* tree = panel.tree();
    QTreeWidgetItem* vice = tree->topLevelItem(0)->child(1);
    ASSERT_NE(vice, nullptr);
    ASSERT_GT(vice->childCount(), 0);
    // The row is measured anew on each call. The strip is one indentation wide and ends where the
    // row begins: with a row at x = 40 and an indentation of 20 it covers 20 to 39, leaving out
    // the text and icon.
    const auto branch = [&] {
        const QRect row = tree->visualItemRect(vice);
        const QRect indicator(row.left() - tree->indentation(), row.top(), tree->indentation(), row.height());
        return tree->viewport()->grab(indicator).toImage();
    };
    // The fill leaves this node open, so it is closed first to get both states.
    vice->setExpanded(false);
    const QImage closed = branch();
    vice->setExpanded(true);
    const QImage open = branch();
    // Two null images would compare equal, and images of different sizes would compare unequal
    // whatever the arrow did, so both cases are ruled out before the pixels are compared.
    ASSERT_FALSE(closed.isNull());
    ASSERT_EQ(closed.size(), open.size());
    EXPECT_NE(closed, open) << "the same arrow for a closed and an open node";
}

} // namespace
