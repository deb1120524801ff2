/*
 * Checks the builders that turn a dimension record and its model-space layout into flat view
 * geometry: segments tagged with roles, text boxes and the bounds around both. The tests pass
 * records, with a finished layout or placement where the builder takes one, together with the top
 * view and the shared metrics, and compare against figures worked out by hand. Two scales are in
 * play: plainLayout() places lines, gaps and text anchors at 0.1 units per pixel, while the text
 * boxes are sized at 0.25. Changing one scale therefore moves only part of the expected numbers.
 */
#include "drawing/PlanarDimensionBuilders.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"

#include "tests/support/GeometryAssertions.h"

#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velto {
namespace {

using test::samePoint2d;

// The top view at the origin: view coordinates are model x and y.
DrawingView topView()
{
    DrawingView view;
    view.id = QStringLiteral("top");
    // gp_Ax3 takes the normal first and the X direction second; Y follows as Z x X, which is +Y
    // here, so the view is not mirrored against the model.
    view.frame = gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    return view;
}

PlanarTextMetrics metrics()
{
    PlanarTextMetrics m;
    // At this scale a 32 px text is 32 x 0.25 = 8 units high, the 8 in the box sums below.
    m.unitsPerPixel = 0.25;
    return m;
}

// The stored value and the distance between the two points are both 10, so they must be changed
// together to keep the record consistent.
DimensionRecord distanceRecord()
{
    DimensionRecord record;
    record.id = QStringLiteral("D1");
    record.type = DimensionKind::MinimumDistance;
    record.modelValue = 10.0;
    record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0) };
    return record;
}

// Keeps the segments' order and repeats, so comparing with a list checks the number of pieces and
// their sequence as well as their roles.
QStringList rolesOf(const DrawingDimensionGeometry& geometry)
{
    QStringList roles;
    for (const DrawingDimensionSegment& segment : geometry.segments)
        roles << segment.role;
    return roles;
}

// Lays out a dimension from p1 to (10, 0, 0), measured along X, whose line passes through (5, 5,
// 0). Only p1 varies, so that a test can lift it off the sheet plane z = 0.
LinearDimensionLayout plainLayout(const gp_Pnt& p1 = gp_Pnt(0, 0, 0))
{
    return layoutLinearDimension(p1, gp_Pnt(10, 0, 0), DimensionPlacement(), gp_Vec(1, 0, 0), gp_Pnt(5, 5, 0),
        gp_Dir(0, 0, 1), DimensionStyle(), 0.1);
}

TEST(PlanarDimensionBuilders, PlainLinearLayoutHasFiveSegmentsInRoleOrder)
{
    const DimensionRecord record = distanceRecord();
    const DrawingDimensionGeometry geometry = buildPlanarLinearLayout(record, plainLayout(), topView(), metrics());
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Linear);
    EXPECT_EQ(geometry.dimensionId, QStringLiteral("D1"));
    EXPECT_EQ(rolesOf(geometry), (QStringList { "dimension", "extension", "extension", "arrow", "arrow" }));
    // The line takes its y from (5, 5, 0) and its ends stand over the measured points at x 0 and
    // 10.
    EXPECT_TRUE(samePoint2d(geometry.segments[0].start, QPointF(0, 5)));
    EXPECT_TRUE(samePoint2d(geometry.segments[0].end, QPointF(10, 5)));
    // Arrows run from their bases to the tips at the line's ends (arrow 1.6).
    EXPECT_TRUE(samePoint2d(geometry.segments[3].start, QPointF(1.6, 5)));
    EXPECT_TRUE(samePoint2d(geometry.segments[3].end, QPointF(0, 5)));
    for (const DrawingDimensionSegment& segment : geometry.segments)
        EXPECT_EQ(segment.ownerId, QStringLiteral("D1"));

    // No below text: one text, centred on its anchor above the line (offset
    // 0.15 x 32 x 0.1 = 0.48); at 0.25 units per pixel "10" is two characters
    // of 8: 0.75 + 0.55 x 2 x 8 = 9.55 wide, 0.75 + 1.2 x 8 = 10.35 high.
    ASSERT_EQ(geometry.texts.size(), 1u);
    const DrawingDimensionText& text = geometry.texts[0];
    EXPECT_EQ(text.text, QStringLiteral("10"));
    EXPECT_TRUE(samePoint2d(text.anchor, QPointF(5, 5.48)));
    // Half of the 9.55 width lies on either side of x 5, while the box starts at the anchor's y:
    // the text is centred across and stands on its anchor.
    EXPECT_NEAR(text.box.minX, 5 - 4.775, 1e-9);
    EXPECT_NEAR(text.box.maxX, 5 + 4.775, 1e-9);
    EXPECT_NEAR(text.box.minY, 5.48, 1e-9);
    EXPECT_NEAR(text.box.maxY, 5.48 + 10.35, 1e-9);
    // Bounds: the extension lines start 0.4 above the points (gap 4 x 0.1).
    EXPECT_NEAR(geometry.bounds.minY, 0.4, 1e-9);
    // The top of the text sets this limit: 5.48 + 10.35 = 15.83. Across, the text spans only 0.225
    // to 9.775, inside the line's 0 to 10, so the x limits come from the line.
    EXPECT_NEAR(geometry.bounds.maxY, 15.83, 1e-9);
    EXPECT_NEAR(geometry.bounds.minX, 0.0, 1e-9);
    EXPECT_NEAR(geometry.bounds.maxX, 10.0, 1e-9);
}

TEST(PlanarDimensionBuilders, LinearLayoutWithEverything)
{
    DimensionRecord record = distanceRecord();
    record.style.belowText = QStringLiteral("REF");
    // The first point 5 above the sheet plane gets an auxiliary line.
    LinearDimensionLayout layout = plainLayout(gp_Pnt(0, 0, 5));
    // The corner pieces are set by hand on a finished layout, so what is tested is how the builder
    // carries them over, not how a layout finds them.
    layout.hasCornerExtension = true;
    layout.cornerApex = gp_Pnt(0, 0, 0);
    layout.cornerLeg0 = gp_Pnt(-2, 0, 0);
    layout.cornerLeg1 = gp_Pnt(0, -2, 0);
    const DrawingDimensionGeometry geometry = buildPlanarLinearLayout(record, layout, topView(), metrics());
    // The auxiliary line comes first and the two corner legs last. The dimension line is thus at
    // index 1 here, not 0 as in the plain layout, which matters to code that reads segments by
    // index.
    EXPECT_EQ(rolesOf(geometry),
        (QStringList { "auxiliary", "dimension", "extension", "extension", "arrow", "arrow", "corner-extension",
            "corner-extension" }));
    ASSERT_EQ(geometry.texts.size(), 2u);
    // The below text hangs from its anchor 0.48 under the line.
    EXPECT_EQ(geometry.texts[1].text, QStringLiteral("REF"));
    EXPECT_NEAR(geometry.texts[1].box.maxY, 4.52, 1e-9);
    EXPECT_NEAR(geometry.texts[1].box.minY, 4.52 - 10.35, 1e-9);
    // The corner leg that ends at x -2 sets this limit, which shows that the corner pieces count
    // towards the bounds.
    EXPECT_NEAR(geometry.bounds.minX, -2.0, 1e-9);
}

// Runs the same note with its tip on either side of the knee at x 10. The anchor stays at the knee
// both times; only the side to which the text extends changes.
TEST(PlanarDimensionBuilders, LeaderTextStartsOrEndsAtTheKnee)
{
    DimensionRecord record;
    record.id = QStringLiteral("L1");
    record.type = DimensionKind::Leader;
    for (const double tipX : { 0.0, 20.0 }) {
        const LeaderNoteLayout layout = layoutLeaderNote(
            gp_Pnt(tipX, 0, 0), gp_Pnt(10, 10, 0), gp_Dir(0, 0, 1), DimensionStyle(), 0.25, "NOTE", "top", -1.0);
        const DrawingDimensionGeometry geometry
            = buildPlanarLeaderLayout(record, layout, topView(), QStringLiteral("NOTE"), metrics());
        EXPECT_EQ(geometry.kind, DrawingDimensionKind::Leader);
        EXPECT_EQ(rolesOf(geometry), (QStringList { "leader", "leader-landing", "arrow" }));
        EXPECT_TRUE(samePoint2d(geometry.segments[0].start, QPointF(tipX, 0)));
        ASSERT_EQ(geometry.texts.size(), 1u);
        const Bounds2d& box = geometry.texts[0].box;
        EXPECT_TRUE(samePoint2d(geometry.texts[0].anchor, QPointF(10, 10)));
        if (tipX < 10.0)
            EXPECT_NEAR(box.minX, 10.0, 1e-9) << "tip on the left: the text starts at the knee";
        else
            EXPECT_NEAR(box.maxX, 10.0, 1e-9) << "tip on the right: the text ends at the knee";
        // The box starts at the knee's height for both tips, so the text stands on the landing's
        // level and does not straddle it.
        EXPECT_NEAR(box.minY, 10.0, 1e-9);
    }
}

// A text-only dimension has no lines, so its bounds are those of its text. The record's own 16 px,
// half the 32 px used in the other sums, must decide the size of the box.
TEST(PlanarDimensionBuilders, TextLayoutUsesTheStoredHeight)
{
    DimensionRecord record;
    record.id = QStringLiteral("A1");
    record.type = DimensionKind::FaceArea;
    record.style.textHeightPixels = 16.0;
    TextLabelPlacement placement;
    placement.position = gp_Pnt(3, 4, 0);
    placement.text = QStringLiteral("AB");
    const DrawingDimensionGeometry geometry = buildPlanarTextLayout(record, placement, topView(), metrics());
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Text);
    EXPECT_TRUE(geometry.segments.empty());
    ASSERT_EQ(geometry.texts.size(), 1u);
    // 16 px at 0.25: h = 4; 0.75 + 0.55 x 2 x 4 = 5.15 wide, 0.75 + 4.8 high.
    EXPECT_NEAR(geometry.texts[0].box.maxX - geometry.texts[0].box.minX, 5.15, 1e-9);
    EXPECT_NEAR(geometry.texts[0].box.maxY - geometry.texts[0].box.minY, 5.55, 1e-9);
    // The box stands on the placement's position, y 4, and nothing else widens the bounds.
    EXPECT_NEAR(geometry.bounds.minY, 4.0, 1e-9);
}

// Two members measured from a shared origin along X, at 0 and 60. The first one's text position
// puts the baseline at y 20, and only the second one is pinned, so that a test can see what the
// group takes from a single member.
std::vector<DimensionRecord> progressiveMembers(const QString& groupId)
{
    std::vector<DimensionRecord> records;
    for (double position : { 0.0, 60.0 }) {
        DimensionRecord record;
        // The size is read before the record is added, so the ids are P1 and P2.
        record.id = QStringLiteral("P%1").arg(records.size() + 1);
        record.groupId = groupId;
        record.groupType = DimensionGroupType::Progressive;
        record.modelValue = position;
        // For position 0 both points coincide at the origin; that is a valid first member as long
        // as another one lies away from it.
        record.measurementPoints = { gp_Pnt(0, 0, 0), gp_Pnt(position, 0, 0) };
        record.placement.direction = gp_Dir(1, 0, 0);
        record.placement.plane = gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        records.push_back(record);
    }
    records[0].placement.textPosition = gp_Pnt(0, 20, 0);
    records[0].placement.hasTextPosition = true;
    records[1].placement.placementPinned = true;
    return records;
}

TEST(PlanarDimensionBuilders, ProgressiveGroup)
{
    const std::vector<DimensionRecord> records = progressiveMembers(QStringLiteral("G7"));
    // The group holds pointers into records, which must stay alive and must not grow while the
    // group is used.
    const std::vector<const DimensionRecord*> group = { &records[0], &records[1] };
    const DrawingDimensionGeometry geometry = buildPlanarProgressiveLayout(group, topView(), metrics());
    EXPECT_EQ(geometry.kind, DrawingDimensionKind::Progressive);
    EXPECT_EQ(geometry.dimensionId, QStringLiteral("progressive:G7"));
    EXPECT_EQ(geometry.groupId, QStringLiteral("G7"));
    EXPECT_EQ(geometry.viewId, QStringLiteral("top"));
    // One pinned member, here P2, is enough to make the whole group pinned.
    EXPECT_TRUE(geometry.pinned);
    EXPECT_EQ(geometry.sourceIds, (QStringList { "P1", "P2" }));
    // Two segments for the group as a whole come first, then four for each member: feature, two
    // extensions and arrow. P1 has indices 2 to 5 and P2 has 6 to 9.
    EXPECT_EQ(rolesOf(geometry),
        (QStringList { "progressive-baseline", "progressive-origin", "progressive-feature", "progressive-extension",
            "progressive-extension", "arrow", "progressive-feature", "progressive-extension", "progressive-extension",
            "arrow" }));
    // The shared baseline and origin belong to the group's id, while a member's pieces carry the
    // member's own id.
    EXPECT_EQ(geometry.segments[0].ownerId, QStringLiteral("G7"));
    EXPECT_EQ(geometry.segments[1].ownerId, QStringLiteral("G7"));
    EXPECT_EQ(geometry.segments[6].ownerId, QStringLiteral("P2"));
    EXPECT_TRUE(samePoint2d(geometry.segments[0].end, QPointF(60, 20)));
    ASSERT_EQ(geometry.texts.size(), 2u);
    EXPECT_EQ(geometry.texts[1].text, QStringLiteral("60"));
    // Anchor past the baseline: overshoot 10 x 0.25 plus 6 x 0.25. The text
    // reads up the sheet, so its box lies left of the anchor (its top is -X).
    EXPECT_TRUE(samePoint2d(geometry.texts[1].anchor, QPointF(60, 24)));
    // With the text turned, its 10.35 height runs along -X, from 60 to 49.65, and its 9.55 width
    // runs along Y, half of it, 4.775, above the anchor.
    EXPECT_NEAR(geometry.texts[1].box.maxX, 60.0, 1e-9);
    EXPECT_NEAR(geometry.texts[1].box.minX, 60.0 - 10.35, 1e-9);
    EXPECT_NEAR(geometry.texts[1].box.maxY, 24.0 + 4.775, 1e-9);

    // Without a group id the geometry takes the first member's id, with no "progressive:" prefix.
    const std::vector<DimensionRecord> unnamed = progressiveMembers(QString());
    const std::vector<const DimensionRecord*> unnamedGroup = { &unnamed[0], &unnamed[1] };
    EXPECT_EQ(buildPlanarProgressiveLayout(unnamedGroup, topView(), metrics()).dimensionId, QStringLiteral("P1"));
    // An empty group is not an error: it gives geometry that is marked as not built.
    EXPECT_EQ(buildPlanarProgressiveLayout({}, topView(), metrics()).kind, DrawingDimensionKind::NotBuilt);

    std::vector<DimensionRecord> flat = progressiveMembers(QStringLiteral("G8"));
    // All the measured points now coincide, though modelValue still says 60. Such a group has no
    // length to draw and must throw, unlike the empty one above.
    flat[1].measurementPoints[1] = gp_Pnt(0, 0, 0);
    const std::vector<const DimensionRecord*> flatGroup = { &flat[0], &flat[1] };
    EXPECT_THROW(buildPlanarProgressiveLayout(flatGroup, topView(), metrics()), std::invalid_argument);
}

} // namespace
} // namespace velto
