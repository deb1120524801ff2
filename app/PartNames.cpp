#include "app/PartNames.h"

#include "core/DisplayText.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

struct PartPlace {
    QString id;
    QString name;
    QStringList above; // the names of the nodes above the part, outermost first
};

void collectParts(const std::vector<AssemblyTreeNode>& nodes, QStringList& above, std::vector<PartPlace>& out)
{
    for (const AssemblyTreeNode& node : nodes) {
        // A name is shown inside a sentence: a line break or an escape code
        // a file gave it must not break the sentence up.
        const QString name = velto::escapeControlCharacters(node.name);
        if (node.isPart)
            out.push_back({ node.labelEntry, name, above });
        above.push_back(name);
        collectParts(node.children, above, out);
        above.pop_back();
    }
}

// The last `count` names above the part, nearest last.
QStringList nearest(const QStringList& above, qsizetype count)
{
    return above.mid(std::max<qsizetype>(0, above.size() - count));
}

} // namespace

QHash<QString, QString> partDisplayNames(const std::vector<AssemblyTreeNode>& tree)
{
    std::vector<PartPlace> parts;
    QStringList above;
    collectParts(tree, above, parts);

    std::map<QString, std::vector<const PartPlace*>> byName;
    for (const PartPlace& part : parts)
        byName[part.name].push_back(&part);

    QHash<QString, QString> names;
    const QString separator = QStringLiteral(" \u203a ");
    for (const auto& [name, sharing] : byName) {
        if (sharing.size() == 1) {
            names.insert(sharing.front()->id, name);
            continue;
        }
        // The fewest names above that tell the most of them apart; those
        // still alike (the same part twice in one assembly) are numbered.
        qsizetype deepest = 0;
        for (const PartPlace* part : sharing)
            deepest = std::max(deepest, part->above.size());
        qsizetype count = 0;
        qsizetype mostDistinct = 1;
        for (qsizetype k = 1; k <= deepest; ++k) {
            QSet<QString> distinct;
            for (const PartPlace* part : sharing)
                distinct.insert(nearest(part->above, k).join(separator));
            if (distinct.size() > mostDistinct) {
                mostDistinct = distinct.size();
                count = k;
            }
        }
        // Parts still alike are numbered in the tree's order.
        QHash<QString, int> alike;
        QStringList paths;
        for (const PartPlace* part : sharing) {
            paths << nearest(part->above, count).join(separator);
            ++alike[paths.back()];
        }
        QHash<QString, int> numbered;
        for (std::size_t i = 0; i < sharing.size(); ++i) {
            const PartPlace* part = sharing[i];
            const QString& path = paths[static_cast<qsizetype>(i)];
            QString shown = path.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, path);
            if (alike.value(path) > 1)
                shown += QStringLiteral(" #%1").arg(++numbered[path]);
            names.insert(part->id, shown);
        }
    }
    return names;
}
