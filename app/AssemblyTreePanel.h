#pragma once

#include "core/AssemblyTreeNode.h"

#include <QMap>
#include <QWidget>

#include <vector>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The product structure of the loaded model: assemblies down to their parts,
// each part with a check box that shows or hides it in the 3D view.
class AssemblyTreePanel : public QWidget {
    Q_OBJECT

public:
    // Item data roles of column 0.
    static constexpr int LabelEntryRole = Qt::UserRole;
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit AssemblyTreePanel(QWidget* parent = nullptr);

    // Replaces the whole tree; the first two levels are expanded.
    void setNodes(const std::vector<AssemblyTreeNode>& nodes);
    // Sets a part's check box; a change is reported like a click. A label
    // without a part item is ignored.
    void setLabelVisible(const QString& labelEntry, bool visible);

    QTreeWidget* tree() const { return m_tree; }
    QTreeWidgetItem* itemForLabel(const QString& labelEntry) const { return m_itemsByLabel.value(labelEntry); }

Q_SIGNALS:
    void labelSelected(const QString& labelEntry);
    // A part's check box is (or may have been) changed; receivers must take
    // a repeated report of the same state calmly.
    void visibilityChanged(const QString& labelEntry, bool visible);

private:
    void addNode(const AssemblyTreeNode& node, QTreeWidgetItem* parent);
    void onItemClicked(QTreeWidgetItem* item, int column);
    void onItemChanged(QTreeWidgetItem* item, int column);

    QTreeWidget* m_tree = nullptr;
    QToolButton* m_displayStatesButton = nullptr;
    std::vector<AssemblyTreeNode> m_nodes;
    QMap<QString, QTreeWidgetItem*> m_itemsByLabel;
};
