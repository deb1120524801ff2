#include "core/DimensionList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {
namespace {

DimensionRecord labelled(const QString& label)
{
    DimensionRecord record;
    record.id = label;
    record.rationale = label;
    return record;
}

QStringList labels(const DimensionList& list)
{
    QStringList out;
    for (const DimensionRecord& record : list)
        out.append(record.rationale);
    return out;
}

TEST(DimensionList, CopiesShareRecordsUntilOneSideChanges)
{
    DimensionList original(std::vector<DimensionRecord> { labelled("a"), labelled("b"), labelled("c") });
    const DimensionList copy = original;

    original.append(labelled("d"));
    DimensionRecord replaced = original[1];
    replaced.rationale = "B";
    original.replace(1, replaced);

    EXPECT_EQ(labels(copy), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(labels(original), (QStringList { "a", "B", "c", "d" }));
    // Records neither side replaced are one object, not copies.
    EXPECT_EQ(&copy[0], &original[0]);
    EXPECT_EQ(&copy[2], &original[2]);
    EXPECT_NE(&copy[1], &original[1]);
}

TEST(DimensionList, RemoveIfKeepsOrderAndLeavesCopiesAlone)
{
    DimensionList list(std::vector<DimensionRecord> { labelled("a"), labelled("b"), labelled("c"), labelled("b") });
    const DimensionList before = list;

    EXPECT_EQ(list.removeIf([](const DimensionRecord& r) { return r.rationale == "b"; }), 2u);
    EXPECT_EQ(labels(list), (QStringList { "a", "c" }));
    EXPECT_EQ(labels(before), (QStringList { "a", "b", "c", "b" }));
    EXPECT_EQ(list.removeIf([](const DimensionRecord& r) { return r.rationale == "x"; }), 0u);

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(before.size(), 4u);
}

TEST(DimensionList, ReadsLikeAVectorOfRecords)
{
    const DimensionList empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.find("a"), nullptr);
    EXPECT_EQ(empty.indexOf("a"), -1);

    DimensionList list(std::vector<DimensionRecord> { labelled("a"), labelled("b"), labelled("b") });
    EXPECT_EQ(list.end() - list.begin(), 3);
    EXPECT_EQ(list.indexOf("b"), 1);
    EXPECT_EQ(list.find("b"), &list[1]);
    EXPECT_EQ(list.find("B"), nullptr); // ids compare exactly
    const auto it = std::find_if(list.begin(), list.end(), [](const DimensionRecord& r) { return r.id == "b"; });
    EXPECT_EQ(it - list.begin(), 1);

    // A caller's own copy is independent of the list.
    std::vector<DimensionRecord> mine = list;
    mine[0].rationale = "changed";
    EXPECT_EQ(list.front().rationale, "a");
    EXPECT_EQ(list.back().id, "b");
}

} // namespace
} // namespace velto
