/*
 * Checks that DimensionList acts as a value: a copy keeps its contents whatever is done to the
 * list it came from, while records that neither side replaced stay one shared object. The tests
 * take a copy, change the source by append, replace, removeIf or clear, and read both again. Two
 * helpers turn records into strings and back, so that a whole list can be compared in one line.
 * The last test makes a long run of pseudo-random edits to a list and a plain string list side by
 * side, which carries the edits across chunk boundaries.
 */
#include "core/DimensionList.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace velto {
namespace {

// Puts the label in both the id and the rationale. Lookups go by id and labels() reads the
// rationale, so a test can change one and leave the other, as the first test does when it turns
// "b" into "B".
DimensionRecord labelled(const QString& label)
{
    DimensionRecord record;
    record.id = label;
    record.rationale = label;
    return record;
}

// Walks the list with a range loop, so each comparison also exercises the iterators.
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
    // replace() must put a new object in the changed list; writing into the shared one would alter
    // the copy too.
    EXPECT_NE(&copy[1], &original[1]);
}

TEST(DimensionList, RemoveIfKeepsOrderAndLeavesCopiesAlone)
{
    DimensionList list(std::vector<DimensionRecord> { labelled("a"), labelled("b"), labelled("c"), labelled("b") });
    const DimensionList before = list;

    // The result is the number of records removed, here both of the "b" records, and zero when
    // nothing matches.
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
    // With duplicate ids the first match counts: in a, b, b the answer is 1. find() returns a
    // pointer into the list, not to a copy, and a missing id gives a null pointer or -1.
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

// Appends, replacements and removals across chunk boundaries, checked against
// a plain vector after every step; every earlier copy must still read as it
// did when it was taken.
TEST(DimensionList, MatchesAPlainVectorAcrossChunksAndKeepsEveryCopy)
{
    // A fixed seed and plain remainders give the same sequence on each run, so a failure comes
    // back at the same step.
    std::mt19937 random(7);
    DimensionList list;
    QStringList model;
    std::vector<std::pair<DimensionList, QStringList>> copies;
    // Labels are never reused, so each one names a single record in the list. The count check
    // after a removal relies on this.
    int next = 0;
    std::size_t largest = 0;
    for (int step = 0; step < 1000; ++step) {
        const int op = static_cast<int>(random() % 10);
        // Seven draws in ten append, two replace and one removes at most four records, so the list
        // gains roughly 450 records over the 1000 steps. An empty model forces an append, because
        // the other branches take a remainder by its size.
        if (op < 7 || model.isEmpty()) {
            const QString label = QString::number(next++);
            list.append(labelled(label));
            model.append(label);
        } else if (op < 9) {
            const auto i = static_cast<std::size_t>(random() % static_cast<unsigned>(model.size()));
            const QString label = QString::number(next++);
            list.replace(i, labelled(label));
            model[static_cast<qsizetype>(i)] = label;
        } else {
            // A few records anywhere, often in different chunks.
            QSet<QString> drop;
            // Draws one to four labels. The same label may be drawn twice, and the set then holds
            // it once, so its size is the number of records to be removed.
            for (unsigned k = 1 + random() % 4; k > 0; --k)
                drop.insert(model[static_cast<qsizetype>(random() % static_cast<unsigned>(model.size()))]);
            const std::size_t removed
                = list.removeIf([&drop](const DimensionRecord& r) { return drop.contains(r.rationale); });
            EXPECT_EQ(removed, static_cast<std::size_t>(drop.size()));
            model.removeIf([&drop](const QString& label) { return drop.contains(label); });
        }
        ASSERT_EQ(labels(list), model) << "step " << step;
        ASSERT_EQ(list.size(), static_cast<std::size_t>(model.size()));
        largest = std::max(largest, list.size());
        // Takes a copy at steps 0, 40 and so on up to 960, 25 in all, each with the labels it must
        // still show at the end.
        if (step % 40 == 0)
            copies.emplace_back(list, model);
    }
    // Guards the test itself: a list that stayed within a few chunks would not exercise the
    // boundaries.
    EXPECT_GT(largest, 3 * DimensionList::chunkSize);
    for (const auto& [copy, expected] : copies)
        EXPECT_EQ(labels(copy), expected);
}

} // namespace
} // namespace velto
