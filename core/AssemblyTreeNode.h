#pragma once

#include <QString>

#include <vector>

// One node of a loaded model's product structure, built when a model is
// displayed and shown by the assembly tree and the components menu. A node
// with children is an assembly, a leaf a part; the words shown for the kinds
// belong to the widgets, not to the node.
struct AssemblyTreeNode {
    QString name;
    // The label's entry text in the model document ("0:1:1:1"): the key by
    // which a part or assembly is shown, hidden and selected.
    QString labelEntry;
    // True for a leaf whose shape the viewer displays as a part.
    bool isPart = false;
    std::vector<AssemblyTreeNode> children;
};
