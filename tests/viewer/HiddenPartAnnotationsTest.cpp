// Which annotations go when the parts they stand on are hidden: the rule on
// reference ids, case by case.
#include "viewer/HiddenPartAnnotations.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {
namespace {

TEST(HiddenPartAnnotations, AnAnnotationGoesOnlyWhenEveryReferenceLiesOnAHiddenPart)
{
    // Two parts at the top, and one inside a sub-assembly.
    const std::set<QString> hidden { QStringLiteral("0:1:1:2"), QStringLiteral("0:1:1:3"),
        QStringLiteral("0:1:1:1:4/0:1:1:8:1") };
    // Matches the whole part path, so hiding "0:1:1:1:4/0:1:1:8:1" hides neither its neighbour
    // ending in "8:2" nor the sub-assembly "0:1:1:1:4".
    const auto partHidden = [&](const QString& part) { return hidden.count(part) != 0; };
    // Only the id is filled in, so the expected results rest on the id text alone.
    const auto refs = [](std::initializer_list<const char*> ids) {
        std::vector<GeometryReference> references;
        for (const char* id : ids) {
            GeometryReference reference;
            reference.id = QString::fromLatin1(id);
            references.push_back(reference);
        }
        return references;
    };
    // A slash can separate levels of a part path as well as a part from its element. Cutting
    // "0:1:1:1:4/0:1:1:8:1" at its last slash would leave "0:1:1:1:4", which isn't in the hidden
    // set, yet that row must go. The frame id contains a hidden part's id as text but still keeps
    // its annotation. An empty list must give false, although "every reference is hidden" holds
    // trivially for it.
    const struct {
        const char* name;
        std::vector<GeometryReference> references;
        bool goes;
    } cases[] = {
        { "an edge of a hidden part", refs({ "0:1:1:2/E3" }), true },
        { "two hidden parts", refs({ "0:1:1:2/V1", "0:1:1:3/F4" }), true },
        { "a hidden part's origin", refs({ "0:1:1:3/part-origin" }), true },
        { "a hidden part as a whole", refs({ "0:1:1:2" }), true },
        { "an edge of a part in a sub-assembly", refs({ "0:1:1:1:4/0:1:1:8:1/E3" }), true },
        { "a part in a sub-assembly as a whole", refs({ "0:1:1:1:4/0:1:1:8:1" }), true },
        { "its neighbour in the sub-assembly", refs({ "0:1:1:1:4/0:1:1:8:2/E3" }), false },
        { "one end on a shown part", refs({ "0:1:1:2/V1", "0:1:1:1/V7" }), false },
        { "a frame, which no part carries", refs({ "0:1:1:2/E3", "cs-0:1:1:2" }), false },
        { "a shown part", refs({ "0:1:1:1/F2" }), false },
        { "no reference", refs({}), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(liesOnHiddenParts(c.references, partHidden), c.goes) << c.name;
}

} // namespace
} // namespace velto
