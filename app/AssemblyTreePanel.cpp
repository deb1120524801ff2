/*
 * Builds a fixed-width side panel with a tree of nodes and turns clicks and check box changes on
 * its rows into signals carrying the row's label entry. setNodes stores the nodes, and addNode
 * then makes the items recursively and files those of parts in a map by label. setLabelVisible
 * finds its item through that map, and a change it makes travels through itemChanged and
 * onItemChanged, as a user's change does. The map holds plain pointers to items the tree owns, so
 * both are emptied and refilled together.
 */
#include "app/AssemblyTreePanel.h"

#include "app/AppResources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

AssemblyTreePanel::AssemblyTreePanel(QWidget* parent)
    : QWidget(parent)
{
    velto::ensureAppResources();
    setObjectName(QStringLiteral("AssemblyTreePanel"));
    // A plain QWidget subclass does not paint its style sheet background or border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(266);
    // The id selector keeps the border on the panel itself; without it the child widgets would
    // take it on as well.
    setStyleSheet(QStringLiteral("#AssemblyTreePanel { background: white; border-right: 1px solid #e0e4ea; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("AssemblyHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(44);
    header->setStyleSheet(QStringLiteral("#AssemblyHeader { background: white; border-bottom: 1px solid #eceef2; }"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 8, 10, 8);
    headerLayout->setSpacing(7);
    auto* title = new QLabel(tr("Assembly"), header);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; font-size: 12.5px; color: #1e2530; }"));
    headerLayout->addWidget(title);
    headerLayout->addStretch();
    m_displayStatesButton = new QToolButton(header);
    m_displayStatesButton->setIcon(QIcon(QStringLiteral(":/icons/assemblyPanel.svg")));
    m_displayStatesButton->setIconSize(QSize(15, 15));
    m_displayStatesButton->setFixedSize(28, 28);
    m_displayStatesButton->setToolTip(tr("Display states"));
    m_displayStatesButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #e0e4ea; border-radius: 6px; background: white; color: #49515f; }"
        "QToolButton:hover { background: #f3f5f8; }"));
    headerLayout->addWidget(m_displayStatesButton);
    layout->addWidget(header);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: white; border: none; outline: none; padding: 6px 4px; }"
        "QTreeWidget::item { min-height: 25px; border-radius: 5px; padding: 0px 2px; color: #49515f;"
        " font-size: 12.5px; }"
        "QTreeWidget::item:selected { background: #e9f1fe; color: #2a4f93; }"
        "QTreeWidget::item:hover:!selected { background: #f3f5f8; }"
        "QTreeWidget::branch { background: transparent; }"
        "QTreeWidget::branch:has-children:closed { image: url(:/icons/chevron.svg); }"
        "QTreeWidget::branch:has-children:open { image: url(:/icons/chevron-down.svg); }"
        "QTreeWidget::indicator { width: 14px; height: 14px; border: 1.4px solid #c2c9d3; border-radius: 3px;"
        " background: white; margin-right: 6px; }"
        "QTreeWidget::indicator:checked { background: #2f6fed; border: 1.4px solid #2f6fed;"
        " image: url(:/icons/check.svg); }"));
    layout->addWidget(m_tree, 1);

    // A click on a check box raises both signals, so it changes the part's visibility and also
    // selects its label.
    connect(m_tree, &QTreeWidget::itemClicked, this, &AssemblyTreePanel::onItemClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &AssemblyTreePanel::onItemChanged);
}

void AssemblyTreePanel::setNodes(const std::vector<AssemblyTreeNode>& nodes)
{
    if (&nodes != &m_nodes)
        m_nodes = nodes;
    // clear() below deletes the items, so the map goes first and keeps no pointer to a deleted
    // one.
    m_itemsByLabel.clear();
    // Building the items reports every check box as changed; nothing was
    // changed by the user, and each report would show its part again.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    for (const AssemblyTreeNode& node : m_nodes)
        addNode(node, nullptr);
    // Depth counts from 0: the top rows and their children are opened, so rows of the third level
    // show.
    m_tree->expandToDepth(1);
}

// Adds one node and, depth first, all below it; a null parent makes a top-level row. The item's
// constructor hangs it into the tree, which then owns it.
void AssemblyTreePanel::addNode(const AssemblyTreeNode& node, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, node.name);
    item->setData(0, LabelEntryRole, node.labelEntry);
    // A default: a node with children becomes "asm" below, whatever its isPart says. A childless
    // node that is no part keeps "part" and its icon, but gets no check box.
    item->setData(0, KindRole, QStringLiteral("part"));
    if (node.isPart) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // If two parts share a label entry, the later item replaces the earlier one here.
        m_itemsByLabel.insert(node.labelEntry, item);
    } else {
        // Tree items are user-checkable by default, and onItemChanged relies on this flag to tell
        // parts from other rows.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    if (!node.children.empty()) {
        item->setData(0, KindRole, QStringLiteral("asm"));
        for (const AssemblyTreeNode& child : node.children)
            addNode(child, item);
    }
    const bool assembly = item->data(0, KindRole).toString() == QLatin1String("asm");
    item->setIcon(0, QIcon(assembly ? QStringLiteral(":/icons/asm.svg") : QStringLiteral(":/icons/part.svg")));
}

void AssemblyTreePanel::setLabelVisible(const QString& labelEntry, bool visible)
{
    QTreeWidgetItem* item = m_itemsByLabel.value(labelEntry);
    if (!item)
        return;
    const Qt::CheckState state = visible ? Qt::Checked : Qt::Unchecked;
    // An unchanged state is not set again, so a receiver of visibilityChanged that calls back here
    // with the same state starts no loop.
    if (item->checkState(0) != state)
        item->setCheckState(0, state);
}

void AssemblyTreePanel::onItemClicked(QTreeWidgetItem* item, int /*column*/)
{
    if (!item)
        return;
    const QString labelEntry = item->data(0, LabelEntryRole).toString();
    if (!labelEntry.isEmpty())
        Q_EMIT labelSelected(labelEntry);
}

void AssemblyTreePanel::onItemChanged(QTreeWidgetItem* item, int column)
{
    // itemChanged comes for other changes of an item's data too, not just for its check box, so a
    // report may repeat the present state.
    if (column != 0 || !item || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const QString labelEntry = item->data(0, LabelEntryRole).toString();
    if (labelEntry.isEmpty())
        return;
    Q_EMIT visibilityChanged(labelEntry, item->checkState(0) == Qt::Checked);
}
