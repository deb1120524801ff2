/*
 * Pins the geometry behind sketch editing: where two segments cross, which point the cursor snaps
 * to, and how one line cuts another in two. Crossings matter to the other two as well, since they
 * are both snap candidates and cutting points. The three functions return whether they found
 * something and hand results back through out-parameters.
 */
#include "sheet/SketchGeometry.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Leaves the kind unset, as a default entity is a line; tests that need a circle change it
// afterwards.
SketchEntity line(const QPointF& a, const QPointF& b, const QString& id = QStringLiteral("l"))
{
    SketchEntity entity;
    entity.id = id;
    entity.a = a;
    entity.b = b;
    return entity;
}

// Only a single common point counts. Collinear segments share a whole stretch and a zero-length
// one has no direction, so both report no crossing. In "beyond the end" the carrying lines would
// meet at (5, 0), one past the end at x = 4.
TEST(SegmentIntersection, CrossingsTouchingEndsAndParallelSegments)
{
    struct Case {
        const char* name;
        QPointF p1, p2, q1, q2;
        bool crosses;
        QPointF at;
    };
    const Case cases[] = {
        { "cross", { 0, 0 }, { 10, 10 }, { 0, 10 }, { 10, 0 }, true, { 5, 5 } },
        { "touching ends", { 0, 0 }, { 4, 0 }, { 4, 0 }, { 4, 3 }, true, { 4, 0 } },
        { "beyond the end", { 0, 0 }, { 4, 0 }, { 5, -1 }, { 5, 1 }, false, {} },
        { "parallel", { 0, 0 }, { 4, 0 }, { 0, 1 }, { 4, 1 }, false, {} },
        { "collinear overlap", { 0, 0 }, { 4, 0 }, { 2, 0 }, { 6, 0 }, false, {} },
        { "degenerate", { 1, 1 }, { 1, 1 }, { 0, 0 }, { 2, 2 }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A point no case can produce, so that a miss which still writes its result is noticed.
        QPointF at(-99, -99);
        EXPECT_EQ(segmentIntersection(c.p1, c.p2, c.q1, c.q2, at), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(at.x(), c.at.x(), 1e-12);
            EXPECT_NEAR(at.y(), c.at.y(), 1e-12);
        } else {
            EXPECT_EQ(at, QPointF(-99, -99));
        }
    }
}

TEST(SnapSketchPoint, NearestCandidateWinsAndTiesKeepTheEarlierOne)
{
    // Two lines crossing at (5, 5); the first one ends at (5, 7).
    std::vector<SketchEntity> entities { line({ 5, 0 }, { 5, 7 }), line({ 0, 5 }, { 10, 5 }) };
    QPointF snapped;
    // The crossing is about 0.45 away and the end point (5, 7) about 1.61, so the crossing wins
    // although end points are considered first.
    ASSERT_TRUE(snapSketchPoint(entities, QPointF(5.2, 5.4), 3.0, snapped));
    EXPECT_EQ(snapped, QPointF(5, 5));
    // (5, 6) is 1 from the end point (5, 7) and 1 from the crossing: the end
    // point comes first and wins.
    ASSERT_TRUE(snapSketchPoint(entities, QPointF(5, 6), 3.0, snapped));
    EXPECT_EQ(snapped, QPointF(5, 7));

    // A candidate exactly at the radius does not snap, and a miss leaves the
    // out-parameter alone.
    snapped = QPointF(-1, -1);
    // The nearest candidate is the end (10, 5), at 13 - 10 = 3, exactly the radius.
    EXPECT_FALSE(snapSketchPoint(entities, QPointF(13, 5), 3.0, snapped));
    EXPECT_EQ(snapped, QPointF(-1, -1));
}

TEST(SnapSketchPoint, CirclesOfferOnlyTheirCentreAndTextsNothing)
{
    SketchEntity circle;
    circle.kind = static_cast<int>(SketchEntityKind::Circle);
    circle.a = QPointF(50, 50);
    circle.radius = 10;
    SketchEntity text;
    text.kind = static_cast<int>(SketchEntityKind::Text);
    text.a = QPointF(60, 50);
    const std::vector<SketchEntity> entities { circle, text };
    QPointF snapped;
    // The cursor is 0.5 from (60, 50), which is both on the circle's rim and the anchor of the
    // text. Neither is offered, and the centre is 10.5 away.
    EXPECT_FALSE(snapSketchPoint(entities, QPointF(60.5, 50), 2.0, snapped));
    ASSERT_TRUE(snapSketchPoint(entities, QPointF(51, 50), 2.0, snapped));
    EXPECT_EQ(snapped, QPointF(50, 50));
}

TEST(SplitSketchLine, NeverCutsWithinAThousandthOfAnEnd)
{
    // Style and colour differ from the defaults, so the checks on the second piece show that they
    // were copied from the target.
    SketchEntity target = line({ 0, 0 }, { 10, 0 }, "target");
    target.lineStyle = 3;
    target.color = QColor(1, 2, 3);
    SketchEntity first;
    SketchEntity second;

    // The cut would fall 0.0005 from the start, under the limit of 0.001; the next one, at 0.002,
    // is allowed.
    EXPECT_FALSE(splitSketchLine(target, line({ 0.0005, -1 }, { 0.0005, 1 }), first, second));
    ASSERT_TRUE(splitSketchLine(target, line({ 0.002, -1 }, { 0.002, 1 }), first, second));
    EXPECT_EQ(first.id, "target");
    // Both pieces keep the target's id, so the id does not tell them apart until one is changed.
    EXPECT_EQ(second.id, "target");
    EXPECT_EQ(first.a, QPointF(0, 0));
    EXPECT_NEAR(first.b.x(), 0.002, 1e-12);
    EXPECT_NEAR(second.a.x(), 0.002, 1e-12);
    EXPECT_EQ(second.b, QPointF(10, 0));
    EXPECT_EQ(second.lineStyle, 3);
    EXPECT_EQ(second.color, QColor(1, 2, 3));

    // Its a and b would cross the target at (5, 0) if it were a line; the kind alone makes it
    // unusable as a cutter.
    SketchEntity circle = line({ 5, -1 }, { 5, 1 });
    circle.kind = static_cast<int>(SketchEntityKind::Circle);
    EXPECT_FALSE(splitSketchLine(target, circle, first, second));
    EXPECT_FALSE(splitSketchLine(target, line({ 20, -1 }, { 20, 1 }), first, second));
}

} // namespace
} // namespace velto
