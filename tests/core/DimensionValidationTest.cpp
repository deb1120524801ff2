/*
 * Checks how dimensions are compared by what they measure, and which issues a list of them
 * produces. A small builder makes records from a kind, reference ids and an axis. The key test
 * fixes the text that identifies a measurement, including which kinds ignore the order of their
 * references. The other tests pass whole lists to the validation and check which record is
 * reported, against which original, and in what order.
 */
#include "core/DimensionValidation.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace velto;

namespace {

// Sets only the id, kind, axis and reference ids; the rest keeps its defaults, including a state
// that raises no issue. The ids are stored in the order given, which matters for the kinds whose
// key depends on order.
DimensionRecord record(const QString& id, DimensionKind kind, std::initializer_list<const char*> referenceIds,
    DistanceAxis axis = DistanceAxis::Aligned)
{
    DimensionRecord r;
    r.id = id;
    r.type = kind;
    r.distanceAxis = axis;
    for (const char* referenceId : referenceIds) {
        GeometryReference reference;
        reference.id = QString::fromLatin1(referenceId);
        r.references.push_back(reference);
    }
    return r;
}

} // namespace

TEST(DimensionValidation, ReferenceKeys)
{
    struct Case {
        DimensionRecord record;
        // The key is the kind, the number of the axis and the ids, separated by bars. For a point
        // distance the ids are sorted as text, not by number, so V10 comes before v2. A coordinate
        // keeps its order, and a record without references still ends with a bar.
        QString expected;
    };
    const Case cases[] = {
        { record(QStringLiteral("a"), DimensionKind::PointDistance, { "V2", "V1" }),
            QStringLiteral("point_distance|0|V1|V2") },
        { record(QStringLiteral("a"), DimensionKind::PointDistance, { "v2", "V10", "V1" }, DistanceAxis::Z),
            QStringLiteral("point_distance|3|V1|V10|v2") },
        { record(QStringLiteral("a"), DimensionKind::Coordinate, { "V2", "V1" }),
            QStringLiteral("coordinate|0|V2|V1") },
        { record(QStringLiteral("a"), DimensionKind::FaceArea, {}), QStringLiteral("face_area|0|") },
        // The vertex of a three-point angle stays in the middle; only its
        // arms may swap.
        { record(QStringLiteral("a"), DimensionKind::ThreePointAngle, { "V9", "V5", "V1" }),
            QStringLiteral("three_point_angle|0|V1|V5|V9") },
        { record(QStringLiteral("a"), DimensionKind::ThreePointAngle, { "V1", "V9", "V5" }),
            QStringLiteral("three_point_angle|0|V1|V9|V5") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dimensionReferenceKey(c.record), c.expected);
}

TEST(DimensionValidation, DuplicatesAndStates)
{
    struct Case {
        const char* name;
        DimensionRecord first;
        DimensionRecord second;
        bool duplicate;
    };
    // Whatever the key treats as equal counts as a duplicate here, even two volumes without
    // references. Leaders are the exception: two notes on F4 agree in kind, axis and reference and
    // are still both accepted.
    const Case cases[] = {
        { "same edge", record(QStringLiteral("a"), DimensionKind::EdgeLength, { "E3" }),
            record(QStringLiteral("b"), DimensionKind::EdgeLength, { "E3" }), true },
        { "same edge, other axis", record(QStringLiteral("a"), DimensionKind::EdgeLength, { "E3" }, DistanceAxis::X),
            record(QStringLiteral("b"), DimensionKind::EdgeLength, { "E3" }, DistanceAxis::Y), false },
        { "distance either way", record(QStringLiteral("a"), DimensionKind::PointDistance, { "V1", "V2" }),
            record(QStringLiteral("b"), DimensionKind::PointDistance, { "V2", "V1" }), true },
        { "coordinates reversed", record(QStringLiteral("a"), DimensionKind::Coordinate, { "V1", "V2" }),
            record(QStringLiteral("b"), DimensionKind::Coordinate, { "V2", "V1" }), false },
        { "no references", record(QStringLiteral("a"), DimensionKind::PartVolume, {}),
            record(QStringLiteral("b"), DimensionKind::PartVolume, {}), true },
        { "other kind", record(QStringLiteral("a"), DimensionKind::Radius, { "E1" }),
            record(QStringLiteral("b"), DimensionKind::Diameter, { "E1" }), false },
        { "angle with arms swapped", record(QStringLiteral("a"), DimensionKind::ThreePointAngle, { "V1", "V2", "V3" }),
            record(QStringLiteral("b"), DimensionKind::ThreePointAngle, { "V3", "V2", "V1" }), true },
        { "angle at another vertex", record(QStringLiteral("a"), DimensionKind::ThreePointAngle, { "V1", "V2", "V3" }),
            record(QStringLiteral("b"), DimensionKind::ThreePointAngle, { "V2", "V1", "V3" }), false },
        { "two notes on one face", record(QStringLiteral("a"), DimensionKind::Leader, { "F4" }),
            record(QStringLiteral("b"), DimensionKind::Leader, { "F4" }), false },
    };
    for (const Case& c : cases) {
        const std::vector<DimensionIssue> issues = validateDimensions({ c.first, c.second });
        // Has to be an assertion that stops the test, because the checks below index the first
        // issue and would read past the end of an empty list.
        ASSERT_EQ(issues.size(), c.duplicate ? 1u : 0u) << c.name;
        if (c.duplicate) {
            EXPECT_EQ(issues[0].state, 0) << c.name;
            // The later record is the one reported, and the earlier one is named as its original.
            EXPECT_EQ(issues[0].id, QStringLiteral("b")) << c.name;
            EXPECT_EQ(issues[0].otherId, QStringLiteral("a")) << c.name;
            EXPECT_EQ(issues[0].message, QStringLiteral("Duplicate measurement of the same references")) << c.name;
        }
    }
}

TEST(DimensionValidation, StateIssuesComeFirstAndTheFirstRecordStaysTheOriginal)
{
    DimensionRecord first = record(QStringLiteral("a"), DimensionKind::EdgeLength, { "E1" });
    // A hidden record still takes part: it remains the original that the later ones are measured
    // against.
    first.visible = false;
    DimensionRecord dangling = record(QStringLiteral("b"), DimensionKind::EdgeLength, { "E1" });
    dangling.state = DimensionState::Dangling;
    DimensionRecord third = record(QStringLiteral("c"), DimensionKind::EdgeLength, { "E1" });
    DimensionRecord invalid = record(QStringLiteral("d"), DimensionKind::EdgeLength, { "E2" });
    invalid.state = DimensionState::Invalid;

    // Issues follow the order of the records, and within one record the state comes before the
    // duplicate. So b gives two issues, dangling and then duplicate of a. Next comes c, and last
    // d, which is invalid but alone on E2.
    const std::vector<DimensionIssue> issues = validateDimensions({ first, dangling, third, invalid });
    ASSERT_EQ(issues.size(), 4u);
    EXPECT_EQ(issues[0].state, 1);
    EXPECT_EQ(issues[0].id, QStringLiteral("b"));
    EXPECT_TRUE(issues[0].otherId.isEmpty());
    EXPECT_EQ(issues[0].message, QStringLiteral("Dimension has unresolved geometry references"));
    EXPECT_EQ(issues[1].state, 0);
    EXPECT_EQ(issues[1].id, QStringLiteral("b"));
    EXPECT_EQ(issues[1].otherId, QStringLiteral("a"));
    EXPECT_EQ(issues[2].id, QStringLiteral("c"));
    // Compared with a, not with b, although b has the same key and stands nearer: a duplicate does
    // not replace the original.
    EXPECT_EQ(issues[2].otherId, QStringLiteral("a"));
    EXPECT_EQ(issues[3].state, 2);
    EXPECT_EQ(issues[3].id, QStringLiteral("d"));
    EXPECT_EQ(issues[3].message, QStringLiteral("Dimension is invalid"));

    EXPECT_TRUE(validateDimensions({}).empty());
}
