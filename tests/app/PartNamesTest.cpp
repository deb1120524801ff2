// The names the window gives parts: the assembly tree's, with the instances
// of one part told apart by the assemblies above them, or by their place.
#include "app/PartNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

AssemblyTreeNode part(const char* name, const char* id)
{
    return AssemblyTreeNode { QString::fromUtf8(name), QString::fromUtf8(id), true, {} };
}

AssemblyTreeNode assembly(const char* name, const char* id, std::vector<AssemblyTreeNode> children)
{
    return AssemblyTreeNode { QString::fromUtf8(name), QString::fromUtf8(id), false, std::move(children) };
}

TEST(PartNames, InstancesOfOnePartAreToldApartByTheTreeAboveThem)
{
    // Two brackets, each with nut-and-bolt pairs below it; a nut-bolt pair
    // named alike under both brackets; two washers in the top assembly.
    const std::vector<AssemblyTreeNode> tree { assembly("as1", "a",
        { assembly("bracket-assembly_1", "a/1",
              { part("bracket", "a/1/b"),
                  assembly("nut-bolt_1", "a/1/n1", { part("nut", "a/1/n1/n"), part("bolt", "a/1/n1/b") }),
                  assembly("nut-bolt_2", "a/1/n2", { part("nut", "a/1/n2/n"), part("bolt", "a/1/n2/b") }) }),
            part("plate", "a/p"),
            assembly("bracket-assembly_2", "a/2",
                { part("bracket", "a/2/b"), assembly("nut-bolt_1", "a/2/n1", { part("nut", "a/2/n1/n") }) }),
            part("washer", "a/w1"), part("washer", "a/w2"), part("50%2 shim", "a/s"),
            part("two\nlines\x1b[2J", "a/t") }) };

    const QHash<QString, QString> names = partDisplayNames(tree);
    const std::map<std::string, std::string> expected {
        { "a/p", "plate" },
        { "a/1/b", "bracket (bracket-assembly_1)" },
        { "a/2/b", "bracket (bracket-assembly_2)" },
        // One level above is not enough: both brackets hold a "nut-bolt_1".
        { "a/1/n1/n", "nut (bracket-assembly_1 \u203a nut-bolt_1)" },
        { "a/1/n2/n", "nut (bracket-assembly_1 \u203a nut-bolt_2)" },
        { "a/2/n1/n", "nut (bracket-assembly_2 \u203a nut-bolt_1)" },
        { "a/1/n1/b", "bolt (nut-bolt_1)" },
        { "a/1/n2/b", "bolt (nut-bolt_2)" },
        // Nothing above tells them apart: their place in the tree does.
        { "a/w1", "washer #1" },
        { "a/w2", "washer #2" },
        { "a/s", "50%2 shim" },
        // Shown within a sentence, a name cannot break it up.
        { "a/t", "two\\nlines\\x1b[2J" },
    };
    ASSERT_EQ(names.size(), static_cast<qsizetype>(expected.size()));
    for (const auto& [id, name] : expected)
        EXPECT_EQ(names.value(QString::fromStdString(id)).toStdString(), name) << id;
}

} // namespace
