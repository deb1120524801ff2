/*
 * Recognises holes in real STEP files and compares them with tables of expected kinds, sizes and
 * counts. holeTable condenses the records into rows of like holes, and expectTable sorts both
 * sides before comparing, so the order of recognition plays no part there. circleDiameters checks
 * the hole patterns in the same spirit. The last test does the opposite: it reads one file twice
 * and demands the same records in the same order, down to the last bit.
 */
#include "recognition/holes/HoleRecognition.h"

#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace velto {
namespace {

// The shared read of a real file; the test fails when it cannot be read.
const TopoDS_Shape& realShape(const QString& name)
{
    // The shape returned is part of the record that realStepFile hands out, so both references
    // live only as long as that record.
    const test::RealStepFile& file = test::realStepFile(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The caller therefore goes on with whatever shape is there.
    EXPECT_TRUE(file.ok()) << file.read.error.toStdString();
    return file.shape;
}

// One line of a hole table: holes alike in kind, size, ends and thread.
struct TableRow {
    HoleKind kind;
    double diameter;
    double depth;
    bool through;
    bool drillPoint;
    std::string thread; // empty for none
    int count;
};

// Rows stand in the order in which their first hole appears and keep that hole's sizes. Later
// holes are measured against these, not against each other.
std::vector<TableRow> holeTable(const RecognizedHoles& result)
{
    std::vector<TableRow> rows;
    for (const HoleRecord& hole : result.holes) {
        const std::string thread = hole.threadSuggestion ? hole.threadSuggestion->designation.toStdString() : "";
        const auto same = [&](const TableRow& row) {
            return row.kind == hole.kind && std::abs(row.diameter - hole.diameter) < 1e-3
                && std::abs(row.depth - hole.depth) < 1e-3 && row.through == hole.through
                && row.drillPoint == hole.drillPoint && thread == row.thread;
        };
        auto it = std::find_if(rows.begin(), rows.end(), same);
        if (it == rows.end()) {
            // Starts at 0 because the increment below counts the first hole as well. push_back may
            // move the rows, so the iterator has to be fetched again afterwards.
            rows.push_back({ hole.kind, hole.diameter, hole.depth, hole.through, hole.drillPoint, thread, 0 });
            it = std::prev(rows.end());
        }
        ++it->count;
    }
    return rows;
}

// Serves as the failure message, so that a mismatch shows the whole table found and not just one
// differing number.
std::string describe(const std::vector<TableRow>& rows)
{
    std::string text;
    for (const TableRow& row : rows) {
        text += std::to_string(row.count) + " x " + holeKindName(row.kind).toStdString() + " d "
            + std::to_string(row.diameter) + " depth " + std::to_string(row.depth)
            + (row.through ? " through" : " blind") + (row.drillPoint ? " point" : "") + " " + row.thread + "\n";
    }
    return text;
}

// Takes `expected` by value because it is sorted here. A test may list its rows in whatever order
// reads best.
void expectTable(const RecognizedHoles& result, std::vector<TableRow> expected)
{
    std::vector<TableRow> actual = holeTable(result);
    const auto key = [](const TableRow& r) {
        // Sizes become whole thousandths, so 62.863 compares as 62863 and tiny differences in the
        // computed sizes neither upset the sorting nor fail the comparison. Thread and count are
        // not in the key and are compared separately below.
        return std::make_tuple(static_cast<int>(r.kind), std::round(r.diameter * 1000), std::round(r.depth * 1000),
            r.through, r.drillPoint);
    };
    const auto byKey = [&](const TableRow& a, const TableRow& b) { return key(a) < key(b); };
    std::sort(actual.begin(), actual.end(), byKey);
    std::sort(expected.begin(), expected.end(), byKey);
    // Ends only this helper when the numbers of rows differ, before `expected` is indexed out of
    // range; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(key(actual[i]), key(expected[i])) << describe(actual);
        EXPECT_EQ(actual[i].thread, expected[i].thread) << describe(actual);
        EXPECT_EQ(actual[i].count, expected[i].count) << describe(actual);
    }
}

// Pitch-circle diameters of the circular patterns, ascending.
std::vector<double> circleDiameters(const RecognizedHoles& result)
{
    std::vector<double> diameters;
    for (const HolePattern& pattern : result.patterns) {
        // These checks hold for each pattern in the files used here. A file with a row of holes,
        // or with evenly spaced ones, would fail them and needs checks of its own.
        EXPECT_EQ(pattern.kind, HolePatternKind::Circular);
        EXPECT_EQ(pattern.pitch, 0.0); // four holes at rectangle corners: uneven gaps
        EXPECT_EQ(pattern.holes.size(), 4u);
        // Rounded to thousandths so that the tests can compare whole vectors exactly.
        diameters.push_back(std::round(pattern.pitchCircleDiameter * 1000) / 1000);
    }
    std::sort(diameters.begin(), diameters.end());
    return diameters;
}

// The tables were checked face by face against the files' cylinders and
// cones: every full turn of material around an axis is in a hole, and every
// inward cylinder left out turns through less (fillets, slot ends, open
// channels, engraved text).

TEST(HoleRecognitionRealFiles, PlateWithBoresAndDrilledHoles)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RecognizedHoles result = recognizeHoles(realShape(QStringLiteral("nist_ctc_01_asme1_ap242.stp")));
    expectTable(result,
        {
            { HoleKind::Plain, 25.0, 50.0, true, false, "", 4 },
            { HoleKind::Plain, 35.0, 100.0, true, false, "", 4 },
            { HoleKind::Plain, 20.0, 45.0, false, true, "", 2 },
        });
    // Corners of 320 x 90 and 650 x 350 rectangles.
    EXPECT_EQ(circleDiameters(result), (std::vector<double> { 332.415, 738.241 }));
}

TEST(HoleRecognitionRealFiles, MachinedPartWithCountersunkCounterboredAndTappedHoles)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RecognizedHoles result = recognizeHoles(realShape(QStringLiteral("nist_ctc_04_asme1_ap203.stp")));
    // Only the 12.1 holes get a thread. The tap drills for M12 and M8 are 10.25 and 6.75; 10.106
    // and 6.647 miss them by 0.144 and 0.103, just too far for a suggestion.
    expectTable(result,
        {
            { HoleKind::Countersunk, 14.0, 30.0, true, false, "", 30 },
            { HoleKind::Plain, 12.1, 15.0, false, true, "M14", 2 },
            { HoleKind::Counterbored, 12.0, 40.0, false, true, "", 4 },
            // Tapped holes modelled at the M12 and M8 minor diameters.
            { HoleKind::Plain, 10.106, 30.0, false, true, "", 4 },
            { HoleKind::Plain, 6.647, 25.0, false, true, "", 12 },
            { HoleKind::Plain, 10.0, 27.5, true, false, "", 4 },
        });
    for (const HoleRecord& hole : result.holes) {
        // The table compares only the main diameter and depth, so the sizes of the widened entry
        // are checked here, hole by hole.
        if (hole.kind == HoleKind::Countersunk) {
            EXPECT_NEAR(hole.countersinkDiameter, 20.0, 1e-6);
            EXPECT_NEAR(hole.countersinkAngleDeg, 90.0, 1e-6);
        } else if (hole.kind == HoleKind::Counterbored) {
            EXPECT_NEAR(hole.counterboreDiameter, 20.0, 1e-6);
            EXPECT_NEAR(hole.counterboreDepth, 20.0, 1e-6);
        }
    }
    // Three circles of four take in 12 of the 56 holes; the others belong to no pattern.
    EXPECT_EQ(circleDiameters(result), (std::vector<double> { 193.197, 200.0, 212.426 }));
}

TEST(HoleRecognitionRealFiles, PrismaticBenchmarkPart)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const RecognizedHoles result = recognizeHoles(realShape(QStringLiteral("ANC101.stp")));
    // Holes of one diameter fall into separate rows when their depths differ, as the 26.2 ones do
    // with 58.9 and 62.863.
    expectTable(result,
        {
            { HoleKind::Plain, 26.2, 58.9, true, false, "", 4 },
            { HoleKind::Plain, 26.2, 62.863, true, false, "", 1 },
            { HoleKind::Plain, 15.36, 59.675, false, false, "", 9 },
            { HoleKind::Plain, 38.75, 98.75, false, false, "", 1 },
            { HoleKind::MultiStep, 77.54, 178.25, true, false, "", 1 },
        });
    const auto bore = std::find_if(
        result.holes.begin(), result.holes.end(), [](const HoleRecord& h) { return h.kind == HoleKind::MultiStep; });
    // Has to stop the test when there is no such hole, since the lines below dereference the
    // iterator.
    ASSERT_NE(bore, result.holes.end());
    EXPECT_NEAR(bore->counterboreDiameter, 116.26, 1e-6);
    EXPECT_NEAR(bore->counterboreDepth, 10.0, 1e-6);
    EXPECT_EQ(bore->segments.size(), 4u);
    EXPECT_EQ(circleDiameters(result), (std::vector<double> { 390.049 }));
}

TEST(HoleRecognitionRealFiles, FileReadTwiceGivesTheSameHolesInTheSameOrder)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // A second, independent read: what is compared is the whole path from
    // the file to the records.
    const QString name = QStringLiteral("nist_ctc_01_asme1_ap242.stp");
    const RecognizedHoles first = recognizeHoles(realShape(name));
    const RecognizedHoles second = recognizeHoles(test::readStepShape(test::realStepDir() + QLatin1Char('/') + name));
    // Equal sizes come first, because the loop uses one index for both lists.
    ASSERT_EQ(first.holes.size(), second.holes.size());
    for (std::size_t i = 0; i < first.holes.size(); ++i) {
        SCOPED_TRACE(i);
        const HoleRecord& a = first.holes[i];
        const HoleRecord& b = second.holes[i];
        // No tolerance anywhere in this loop: the same file has to give the same faces and the
        // same floating-point values, with 0.0 allowing no distance or angle at all.
        EXPECT_EQ(a.faces, b.faces);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.through, b.through);
        EXPECT_EQ(a.diameter, b.diameter);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_TRUE(a.entryPoint.IsEqual(b.entryPoint, 0.0));
        EXPECT_TRUE(a.direction.IsEqual(b.direction, 0.0));
        ASSERT_EQ(a.segments.size(), b.segments.size());
        for (std::size_t s = 0; s < a.segments.size(); ++s)
            EXPECT_EQ(a.segments[s].faces, b.segments[s].faces);
    }
    ASSERT_EQ(first.patterns.size(), second.patterns.size());
    for (std::size_t i = 0; i < first.patterns.size(); ++i) {
        // Patterns name their holes by index, so equal lists mean the same holes only because the
        // loop above has compared the records one by one.
        EXPECT_EQ(first.patterns[i].holes, second.patterns[i].holes);
        EXPECT_EQ(first.patterns[i].pitchCircleDiameter, second.patterns[i].pitchCircleDiameter);
    }
}

} // namespace
} // namespace velto
