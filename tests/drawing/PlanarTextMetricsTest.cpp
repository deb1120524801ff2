/*
 * Checks how text is given a size on the view plane, from the metrics made out of a style, through
 * the box of a single text, to the geometry that gathers segments, texts and their common bounds.
 * The box sums rest on one rule: padding on both sides plus a character width or line height times
 * the text height, all scaled by the units per pixel. The view is centred away from the model's
 * origin, so a result left in model coordinates would be off by (100, 50).
 */
#include "drawing/PlanarTextMetrics.h"

#include "core/DimensionStyle.h"
#include "drawing/DrawingDimensionGeometry.h"
#include "drawing/DrawingView.h"

#include "core/DimensionRecord.h"

#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

// Looks down -Z: view x is model +X, view y is model +Y, centred at (100, 50, 0).
DrawingView topView()
{
    DrawingView view;
    view.id = QStringLiteral("top");
    view.frame = gp_Ax3(gp_Pnt(100, 50, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    return view;
}

PlanarTextMetrics quarterMetrics()
{
    PlanarTextMetrics metrics;
    metrics.unitsPerPixel = 0.25;
    return metrics;
}

// Compares a box with its four limits and names the case in each failure. The validity check is an
// ASSERT, so the limits of an invalid box are not compared; it leaves this helper only, and the
// calling test goes on.
void expectBox(const Bounds2d& box, double minX, double maxX, double minY, double maxY, const char* what)
{
    ASSERT_TRUE(box.valid) << what;
    EXPECT_NEAR(box.minX, minX, 1e-9) << what;
    EXPECT_NEAR(box.maxX, maxX, 1e-9) << what;
    EXPECT_NEAR(box.minY, minY, 1e-9) << what;
    EXPECT_NEAR(box.maxY, maxY, 1e-9) << what;
}

TEST(PlanarTextMetrics, MadeFromTheStyle)
{
    const PlanarTextMetrics metrics = makePlanarTextMetrics(DimensionStyle());
    EXPECT_DOUBLE_EQ(metrics.unitsPerPixel, 10.0 / (1.4 * 32.0));
    EXPECT_DOUBLE_EQ(metrics.charWidthFactor, 0.55);
    EXPECT_DOUBLE_EQ(metrics.lineHeightFactor, 1.2);
    EXPECT_DOUBLE_EQ(metrics.paddingPixels, 1.5);
    EXPECT_DOUBLE_EQ(metrics.tolerance, 0.3);

    // Zero spacing and zero height would give 0 / 0. The expected figures are those of both raised
    // to 1: 1 / (1.4 x 1) for the scale and 0.03 x 1 for the tolerance.
    DimensionStyle tiny;
    tiny.lineSpacing = 0.0;
    tiny.textHeightPixels = 0.0;
    const PlanarTextMetrics floored = makePlanarTextMetrics(tiny);
    EXPECT_DOUBLE_EQ(floored.unitsPerPixel, 1.0 / 1.4);
    EXPECT_DOUBLE_EQ(floored.tolerance, 0.03);
}

// Height 32 px at 0.25 units per pixel is 8; padding 2 x 1.5 x 0.25 = 0.75.
TEST(PlanarTextMetrics, ExtentOfTextsAndAlignments)
{
    const DrawingView view = topView();
    const PlanarTextMetrics metrics = quarterMetrics();
    const gp_Pnt anchor(100, 50, 0); // the view's centre: (0, 0) on the view plane
    const gp_Vec x(1, 0, 0);
    const gp_Dir z(0, 0, 1);
    struct Case {
        const char* name;
        QString text;
        gp_Vec xDirection;
        // The alignments say which share of the box lies before the anchor: 0 starts the box
        // there, 0.5 centres it and 1 ends it there. Values outside 0 to 1 are clamped, so -3 acts
        // as 0 and 7 as 1.
        double alignX;
        double alignY;
        double minX, maxX, minY, maxY;
    };
    const std::vector<Case> cases = {
        // 0.75 + 0.55 x 4 x 8 = 18.35 wide, 0.75 + 1.2 x 8 = 10.35 high.
        { "4 characters from the bottom left", "ABCD", x, 0.0, 0.0, 0.0, 18.35, 0.0, 10.35 },
        { "hanging below, centred", "ABCD", x, 0.5, 1.0, -9.175, 9.175, -10.35, 0.0 },
        { "alignment clamped", "ABCD", x, -3.0, 7.0, 0.0, 18.35, -10.35, 0.0 },
        { "ending at the anchor", "ABCD", x, 1.0, 0.0, -18.35, 0.0, 0.0, 10.35 },
        // Three lines (the empty one counts), the longest 2 characters:
        // 0.75 + 0.55 x 2 x 8 = 9.55 wide, 0.75 + 1.2 x 3 x 8 = 29.55 high.
        { "empty line counted", "ab\n\nc", x, 0.0, 0.0, 0.0, 9.55, 0.0, 29.55 },
        // Two characters outside the basic plane are two, not four.
        { "surrogate pairs", QString::fromUtf8("\xF0\x9D\x91\xA5\xF0\x9D\x91\xA6"), x, 0.0, 0.0, 0.0, 9.55, 0.0,
            10.35 },
        // Reading up the sheet: the text's up is -X.
        { "rotated a quarter turn", "ABCD", gp_Vec(0, 1, 0), 0.0, 0.0, -10.35, 0.0, 0.0, 18.35 },
        { "zero x direction reads along the view's X", "ABCD", gp_Vec(0, 0, 0), 0.0, 0.0, 0.0, 18.35, 0.0, 10.35 },
    };
    for (const Case& c : cases) {
        const Bounds2d box = planarTextExtent(anchor, c.xDirection, z, c.text, 32.0, metrics, view, c.alignX, c.alignY);
        expectBox(box, c.minX, c.maxX, c.minY, c.maxY, c.name);
    }
    // An empty text has no box at all, not even one the size of its padding.
    EXPECT_FALSE(planarTextExtent(anchor, x, z, QString(), 32.0, metrics, view, 0.0, 0.0).valid);

    // Heights below one pixel count as one; a non-positive scale as 1.
    PlanarTextMetrics unscaled = metrics;
    unscaled.unitsPerPixel = 0.0;
    // Both floors apply: 0.2 px counts as 1 and the scale 0 as 1. The padding is then 2 x 1.5 = 3,
    // the width 3 + 0.55 = 3.55 and the height 3 + 1.2 = 4.2.
    expectBox(planarTextExtent(anchor, x, z, "A", 0.2, unscaled, view, 0.0, 0.0), 0.0, 3.55, 0.0, 4.2, "unscaled");
}

// Boxes that only share an edge do not overlap, so neighbours may touch. The margin must exceed
// the gap between two boxes, and an invalid box overlaps nothing, however large the margin.
TEST(Bounds2d, OverlapIsStrictAndGrowsByTheMargin)
{
    Bounds2d a;
    a.add(0, 0);
    a.add(1, 1);
    Bounds2d touching;
    touching.add(1, 0);
    touching.add(2, 1);
    Bounds2d apart;
    apart.add(1.5, 0);
    apart.add(2, 1);
    Bounds2d inside;
    inside.add(0.25, 0.25);
    inside.add(0.5, 0.5);

    EXPECT_FALSE(a.overlaps(touching, 0.0));
    EXPECT_TRUE(a.overlaps(touching, 1e-9));
    // The gap is 1.5 - 1 = 0.5. The margin counts once for the pair, not once for each box;
    // otherwise 0.5 would already be enough.
    EXPECT_FALSE(a.overlaps(apart, 0.5));
    EXPECT_TRUE(a.overlaps(apart, 0.5001));
    // One box inside the other has no crossing edges but still overlaps, whichever of the two is
    // asked.
    EXPECT_TRUE(a.overlaps(inside, 0.0));
    EXPECT_TRUE(inside.overlaps(a, 0.0));
    EXPECT_FALSE(a.overlaps(Bounds2d(), 100.0));
    EXPECT_FALSE(Bounds2d().overlaps(a, 100.0));

    // The first point must set all four limits. If the box grew from zeros instead, minX would be
    // 0 rather than 3 and maxY 0 rather than -2.
    Bounds2d grown;
    grown.add(3, -2);
    EXPECT_TRUE(grown.valid);
    EXPECT_EQ(grown.minX, 3.0);
    EXPECT_EQ(grown.maxY, -2.0);
    grown.add(-1, 4);
    EXPECT_EQ(grown.minX, -1.0);
    EXPECT_EQ(grown.maxX, 3.0);
    EXPECT_EQ(grown.minY, -2.0);
    EXPECT_EQ(grown.maxY, 4.0);
}

// Follows one geometry through its life: begin() takes the ids and the pinned state from the
// record and the view, then each added piece is projected onto the view and widens the bounds.
TEST(DrawingDimensionGeometry, CollectsSegmentsAndTextsInViewCoordinates)
{
    const DrawingView view = topView();
    DimensionRecord record;
    record.id = QStringLiteral("D7");
    record.groupId = QStringLiteral("G1");
    record.placement.placementPinned = true;

    DrawingDimensionGeometry geometry;
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::NotBuilt);
    EXPECT_FALSE(geometry.bounds.valid);
    geometry.begin(record, view, DrawingDimensionKind::Linear);
    EXPECT_EQ(geometry.dimensionId, QStringLiteral("D7"));
    EXPECT_EQ(geometry.viewId, QStringLiteral("top"));
    EXPECT_EQ(geometry.groupId, QStringLiteral("G1"));
    EXPECT_TRUE(geometry.pinned);
    EXPECT_EQ(geometry.sourceIds, QStringList { QStringLiteral("D7") });

    // The ends lie at different heights, 3 and -2, which the view drops. Only the offset from its
    // centre remains: (110 - 100, 45 - 50) = (10, -5).
    geometry.addSegment(view, gp_Pnt(100, 50, 3), gp_Pnt(110, 45, -2), kSegmentRoleDimension, record.id);
    ASSERT_EQ(geometry.segments.size(), 1u);
    EXPECT_EQ(geometry.segments[0].start, QPointF(0, 0));
    EXPECT_EQ(geometry.segments[0].end, QPointF(10, -5));
    EXPECT_EQ(geometry.segments[0].role, QStringLiteral("dimension"));

    // An empty text leaves no entry behind, so the list holds only texts that have a box.
    geometry.addText(view, gp_Pnt(90, 60, 0), gp_Vec(1, 0, 0), gp_Dir(0, 0, 1), QString(), 32.0, quarterMetrics(),
        record.id, 0.0, 0.0);
    EXPECT_TRUE(geometry.texts.empty());
    geometry.addText(
        view, gp_Pnt(90, 60, 0), gp_Vec(1, 0, 0), gp_Dir(0, 0, 1), "ABCD", 32.0, quarterMetrics(), record.id, 0.0, 0.0);
    ASSERT_EQ(geometry.texts.size(), 1u);
    EXPECT_EQ(geometry.texts[0].anchor, QPointF(-10, 10));
    // The text starts at its anchor, x -10, and is 18.35 wide, so it ends at 8.35.
    EXPECT_NEAR(geometry.texts[0].box.maxX, 8.35, 1e-9);
    // Bounds: the segment's (0, 0)-(10, -5) and the text's (-10, 10)-(8.35, 20.35).
    EXPECT_NEAR(geometry.bounds.minX, -10.0, 1e-9);
    // The segment sets maxX and minY, the text minX and maxY, so losing either piece from the
    // bounds would fail here.
    EXPECT_NEAR(geometry.bounds.maxX, 10.0, 1e-9);
    EXPECT_NEAR(geometry.bounds.minY, -5.0, 1e-9);
    EXPECT_NEAR(geometry.bounds.maxY, 20.35, 1e-9);
}

} // namespace
} // namespace velto
