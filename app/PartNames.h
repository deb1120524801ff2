#pragma once

#include "core/AssemblyTreeNode.h"

#include <QHash>
#include <QString>

#include <vector>

// The names by which the window names the parts of a model: the names the
// assembly tree shows. Where several parts share a name (the same nut used
// five times), each is told apart by the nearest names above it in the tree
// that differ ("nut_1 (l-bracket-assembly_2 › nut-bolt-assembly_1)"), and
// where the whole path above them is the same too, by its place among them
// in the tree ("nut_1 #2").
QHash<QString, QString> partDisplayNames(const std::vector<AssemblyTreeNode>& tree);
