/*
 * Calls the functions that turn a dimension record into displayable objects and measures the
 * resulting edges and labels, without a viewer. Linear dimensions give line work, two arrows and a
 * label, while notes and radial dimensions share a leader line, an arrow and a label. A radial
 * build also returns an adjusted record with the text position and symbol it settled on, from
 * which the note builder can make the same leader again. Each group also checks the error text of
 * the records it refuses.
 */
#include "presentation/DimensionBuilders.h"

#include "core/DimensionRecord.h"
#include "presentation/DimensionPresenter.h"

#include "tests/presentation/PresentationFixtures.h"
#include "tests/support/GeometryAssertions.h"

#include <AIS_Shape.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Prs3d_TextAspect.hxx>
#include <PrsDim_AngleDimension.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

// Justification and height are kept in the label's text aspect, where the tests read them back.
Handle(Prs3d_TextAspect) textAspect(const Handle(AIS_TextLabel) & label)
{
    return label->Attributes()->TextAspect();
}

// Everything one linear build returns. The objects come in a fixed order: line work, the two
// arrows, then the text below the line if there is one. The main label is kept apart from them.
struct LinearBuild {
    bool ok = false;
    QString error;
    Handle(AIS_TextLabel) label;
    std::vector<Handle(AIS_InteractiveObject)> objects;
};

// Returns the outcome even on failure, so that a refusal can be checked for its error and for what
// was left empty.
LinearBuild buildLinear(const DimensionPresenter& presenter, const DimensionRecord& record)
{
    LinearBuild b;
    b.ok = buildLinearDimensionPresentation(presenter, record, b.label, b.objects, b.error);
    return b;
}

TEST(LinearDimensionPresentation, TextOffsetWithoutPlacement)
{
    // The dimension line between (0,0) and (10,0) runs through the default text
    // point, offset to +Y in the XY plane: at max(1, value / 5) without a view
    // scale, at 25 pixels with one, at the flyout when the record has one.
    const struct {
        // Set as the model value independently of the points, which stay 10 apart, so the offset
        // can be seen to follow the value and not the distance.
        double value;
        double unitsPerPixel;
        double flyout; // negative: none
        double offset;
    } cases[]
        = { { 2.0, 0.0, -1.0, 1.0 }, { 20.0, 0.0, -1.0, 4.0 }, { 20.0, 0.2, -1.0, 5.0 }, { 20.0, 0.2, 7.5, 7.5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " scale " << c.unitsPerPixel);
        // A null context is enough because the objects are only built here and not displayed.
        DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
        presenter.setWorldUnitsPerPixel(c.unitsPerPixel);
        DimensionRecord record = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
        record.modelValue = c.value;
        if (c.flyout >= 0.0) {
            record.placement.flyout = c.flyout;
            // The flag, not the number, says whether the record has a flyout.
            record.placement.hasFlyout = true;
        }
        const LinearBuild b = buildLinear(presenter, record);
        ASSERT_TRUE(b.ok) << b.error.toStdString();
        ASSERT_EQ(b.objects.size(), 3u);
        const auto lines = test::edgeEnds(test::shapeOf(b.objects[0]));
        ASSERT_FALSE(lines.empty());
        // The first edge is the dimension line itself; equal heights at both ends show that it
        // runs parallel to the measured points.
        EXPECT_NEAR(lines[0].first.Y(), c.offset, 1e-9);
        EXPECT_NEAR(lines[0].second.Y(), c.offset, 1e-9);
        EXPECT_NEAR(std::abs(lines[0].second.X() - lines[0].first.X()), 10.0, 1e-9);
    }
}

// Covers the ordinary case in full: what is built, the line width, and the text with its
// justification, plane and position.
TEST(LinearDimensionPresentation, ObjectsLabelAndLineWork)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    DimensionRecord record = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    record.modelValue = 10.0;
    record.style.dimensionLineWeightMm = 0.5;
    const LinearBuild b = buildLinear(presenter, record);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    ASSERT_EQ(b.objects.size(), 3u);
    // Dimension line and two extension lines; both points lie in the plane, so
    // no connectors.
    EXPECT_EQ(test::edgeEnds(test::shapeOf(b.objects[0])).size(), 3u);
    // An arrow is two strokes.
    EXPECT_EQ(test::edgeEnds(test::shapeOf(b.objects[1])).size(), 2u);
    EXPECT_EQ(test::edgeEnds(test::shapeOf(b.objects[2])).size(), 2u);
    // The weight of 0.5 must reach the arrows as well as the line work, each as width 2.
    for (const auto& object : b.objects)
        EXPECT_DOUBLE_EQ(Handle(AIS_Shape)::DownCast(object)->Width(), 2.0);

    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(b.label->Text().ToExtString())), "10");
    EXPECT_EQ(textAspect(b.label)->HorizontalJustification(), Graphic3d_HTA_CENTER);
    EXPECT_EQ(textAspect(b.label)->VerticalJustification(), Graphic3d_VTA_BOTTOM);
    EXPECT_DOUBLE_EQ(textAspect(b.label)->Height(), 32.0);
    // Flipping keeps the text readable when the plane is seen from behind.
    EXPECT_TRUE(b.label->HasFlipping());
    // The text lies in the dimension's plane and reads along the measured direction.
    EXPECT_TRUE(sameDir(b.label->Orientation3D().Direction(), gp_Dir(0, 0, 1)));
    EXPECT_TRUE(sameDir(b.label->Orientation3D().XDirection(), gp_Dir(1, 0, 0)));
    // Above the line at 2 (value 10 / 5): 0.15 x 32 pixels at 0.1 a pixel.
    EXPECT_TRUE(samePoint(b.label->Position(), gp_Pnt(5, 2.48, 0)));
}

TEST(LinearDimensionPresentation, BelowTextAndCornerExtension)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    DimensionRecord record = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    record.modelValue = 10.0;
    record.style.belowText = QStringLiteral("4 places");
    // The corner points below count only with this flag set.
    record.hasCornerExtension = true;
    record.apex = gp_Pnt(-2, -2, 0);
    record.leg0 = gp_Pnt(0, -5, 0);
    record.leg1 = gp_Pnt(-5, 0, 0);
    const LinearBuild b = buildLinear(presenter, record);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    ASSERT_EQ(b.objects.size(), 4u);

    const auto lines = test::edgeEnds(test::shapeOf(b.objects[0]));
    // The usual three edges come first, so the corner adds numbers 3 and 4, each running from the
    // apex to one leg.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(samePoint(lines[3].first, record.apex));
    EXPECT_TRUE(samePoint(lines[3].second, record.leg0));
    EXPECT_TRUE(samePoint(lines[4].first, record.apex));
    EXPECT_TRUE(samePoint(lines[4].second, record.leg1));

    // The lower text is the last object, after the line work and the two arrows.
    const Handle(AIS_TextLabel) below = Handle(AIS_TextLabel)::DownCast(b.objects[3]);
    ASSERT_FALSE(below.IsNull());
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(below->Text().ToExtString())), "4 places");
    EXPECT_EQ(textAspect(below)->HorizontalJustification(), Graphic3d_HTA_CENTER);
    EXPECT_EQ(textAspect(below)->VerticalJustification(), Graphic3d_VTA_TOP);
    // The same gap as for the text above, 0.15 x 32 x 0.1 = 0.48, but downwards from the line at
    // 2. Top justification makes the text hang from this point.
    EXPECT_TRUE(samePoint(below->Position(), gp_Pnt(5, 2 - 0.48, 0)));
    // The main label carries the value alone.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(b.label->Text().ToExtString())), "10");
}

// Two equal points give no direction of their own, yet the build must succeed and not refuse.
TEST(LinearDimensionPresentation, CoincidentPointsMeasureAlongX)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    DimensionRecord record = test::linearRecord("d", gp_Pnt(3, 3, 0), gp_Pnt(3, 3, 0));
    const LinearBuild b = buildLinear(presenter, record);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_TRUE(sameDir(b.label->Orientation3D().XDirection(), gp_Dir(1, 0, 0)));
    // The arrows point along X, away from each other outside the empty line.
    const auto arrow = test::edgeEnds(test::shapeOf(b.objects[1]));
    ASSERT_EQ(arrow.size(), 2u);
    // 16 pixels at 0.1 a pixel, 15 degrees to each side.
    EXPECT_NEAR(std::abs(arrow[0].first.X() - arrow[0].second.X()), 1.6, 1e-9);
    // Each stroke spreads by 1.6 x tan 15°, about 0.43, from the arrow's centre line.
    EXPECT_NEAR(std::abs(arrow[0].first.Y() - arrow[0].second.Y()), 1.6 * std::tan(M_PI / 12), 1e-9);
}

TEST(LinearDimensionPresentation, Refusals)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    DimensionRecord record = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // With both the references and the points gone, there is nothing left to take endpoints from.
    record.references.clear();
    record.measurementPoints.clear();
    LinearBuild b = buildLinear(presenter, record);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, "Linear dimension has no measured endpoints");
    EXPECT_TRUE(b.objects.empty());

    // Points and direction both square to the plane: nothing to measure in it.
    record = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10));
    // The direction is set square to the plane too, so it cannot stand in for the points, whose
    // distance in the plane is zero.
    record.placement.direction = gp_Dir(0, 0, 1);
    record.placement.hasDirection = true;
    b = buildLinear(presenter, record);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, "Linear dimension geometry is degenerate");
}

// Shared by notes and radial dimensions, which return the same three objects. Only a radial build
// fills in the adjusted record; for a note it keeps its defaults.
struct LeaderBuild {
    bool ok = false;
    QString error;
    Handle(AIS_InteractiveObject) line;
    Handle(AIS_InteractiveObject) arrow;
    Handle(AIS_TextLabel) label;
    DimensionRecord adjusted;
};

LeaderBuild buildLeader(const DimensionPresenter& presenter, const DimensionRecord& record)
{
    LeaderBuild b;
    b.ok = buildLeaderNotePresentation(presenter, record, b.line, b.arrow, b.label, b.error);
    return b;
}

// The input record is left as it is; what the builder decides comes back in the adjusted copy.
LeaderBuild buildRadial(const DimensionPresenter& presenter, const DimensionRecord& record)
{
    LeaderBuild b;
    b.ok = buildDiameterPresentation(presenter, record, b.line, b.arrow, b.label, b.adjusted, b.error);
    return b;
}

TEST(LeaderNotePresentation, ArrowTipOnAnchorAndJustification)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    const gp_Pnt anchor(10, 5, 0);
    // Text to the right of the anchor: the landing runs along the text and the
    // text starts at the knee; to the left it ends there.
    const struct {
        gp_Pnt text;
        Graphic3d_HorizontalTextAlignment justification;
    } cases[] = { { gp_Pnt(30, 15, 0), Graphic3d_HTA_LEFT }, { gp_Pnt(-10, 15, 0), Graphic3d_HTA_RIGHT } };
    for (const auto& c : cases) {
        const LeaderBuild b = buildLeader(presenter, test::leaderRecord("n", anchor, c.text, "DEBURR"));
        ASSERT_TRUE(b.ok) << b.error.toStdString();
        EXPECT_EQ(textAspect(b.label)->HorizontalJustification(), c.justification);
        EXPECT_EQ(textAspect(b.label)->VerticalJustification(), Graphic3d_VTA_BOTTOM);
        EXPECT_TRUE(samePoint(b.label->Position(), c.text));
        const auto strokes = test::edgeEnds(test::shapeOf(b.arrow));
        ASSERT_EQ(strokes.size(), 2u);
        // Both strokes start at the tip, which must touch the anchor exactly.
        EXPECT_TRUE(samePoint(strokes[0].first, anchor));
        EXPECT_TRUE(samePoint(strokes[1].first, anchor));
        // The leader runs from the arrow's base to the landing, then along it.
        const auto leader = test::edgeEnds(test::shapeOf(b.line));
        ASSERT_EQ(leader.size(), 2u);
        // The two edges share the knee, so the leader has no gap where it turns into the landing.
        EXPECT_TRUE(samePoint(leader[0].second, leader[1].first));
        // The landing is level, parallel to the text's reading direction.
        EXPECT_NEAR(leader[1].first.Y(), leader[1].second.Y(), 1e-9);
    }
}

TEST(LeaderNotePresentation, Refusals)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    const gp_Pnt anchor(10, 5, 0);
    // Text placed on the anchor leaves a leader of no length.
    LeaderBuild b = buildLeader(presenter, test::leaderRecord("n", anchor, anchor, "X"));
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, "Leader note is too short");
    EXPECT_TRUE(b.label.IsNull());

    DimensionRecord record = test::leaderRecord("n", anchor, gp_Pnt(30, 15, 0), "X");
    // The position itself is still stored in the record; clearing the flag is enough to make it
    // count as missing.
    record.placement.hasTextPosition = false;
    b = buildLeader(presenter, record);
    EXPECT_EQ(b.error, "Leader note has no anchor or text position");
    record = test::leaderRecord("n", anchor, gp_Pnt(30, 15, 0), "X");
    record.measurementPoints.clear();
    b = buildLeader(presenter, record);
    EXPECT_EQ(b.error, "Leader note has no anchor or text position");
}

TEST(RadialLeaderPresentation, DefaultTextDistance)
{
    // A full circle has no arc middle: the leader leaves at 45 degrees between
    // the circle's X and Y, with its text at radius + max(5, 2 radius)
    // without a view scale and at radius + 60 pixels with one.
    const struct {
        double unitsPerPixel;
        double distance;
    } cases[] = { { 0.0, 30.0 }, { 0.1, 16.0 } };
    for (const auto& c : cases) {
        DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
        presenter.setWorldUnitsPerPixel(c.unitsPerPixel);
        const LeaderBuild b = buildRadial(
            presenter, test::radialRecord("r", DimensionKind::Radius, test::circleEdge(gp_Pnt(0, 0, 0), 10.0), 10.0));
        ASSERT_TRUE(b.ok) << b.error.toStdString();
        EXPECT_TRUE(b.adjusted.placement.hasTextPosition);
        // At 45 degrees each coordinate is the distance divided by the square root of 2, so 30
        // gives about 21.2, and the arrow tip on the circle is at about 7.07.
        const double d = c.distance / std::sqrt(2.0);
        const double r = 10.0 / std::sqrt(2.0);
        EXPECT_TRUE(samePoint(b.adjusted.placement.textPosition, gp_Pnt(d, d, 0), 1e-7));
        // The single measured point is the arrow tip on the circle.
        ASSERT_EQ(b.adjusted.measurementPoints.size(), 1u);
        EXPECT_TRUE(samePoint(b.adjusted.measurementPoints[0], gp_Pnt(r, r, 0), 1e-7));
        EXPECT_EQ(b.adjusted.style.valueSymbol, "R");
        const auto strokes = test::edgeEnds(test::shapeOf(b.arrow));
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_TRUE(samePoint(strokes[0].first, gp_Pnt(r, r, 0), 1e-7));
    }
}

TEST(RadialLeaderPresentation, GivenTextPositionAndDiameterSymbol)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    DimensionRecord record
        = test::radialRecord("r", DimensionKind::Diameter, test::circleEdge(gp_Pnt(5, 5, 0), 4.0), 8.0);
    // Straight above the centre (5, 5), so the leader meets the circle of radius 4 at (5, 9).
    record.placement.textPosition = gp_Pnt(5, 25, 0);
    record.placement.hasTextPosition = true;
    const LeaderBuild b = buildRadial(presenter, record);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    EXPECT_TRUE(samePoint(b.adjusted.placement.textPosition, gp_Pnt(5, 25, 0)));
    EXPECT_TRUE(samePoint(b.adjusted.measurementPoints.at(0), gp_Pnt(5, 9, 0), 1e-7));
    EXPECT_EQ(b.adjusted.style.valueSymbol, QString(QChar(0x00D8)));
    // Rebuilding from the adjusted record gives the same leader.
    const LeaderBuild again = buildLeader(presenter, b.adjusted);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(samePoint(again.label->Position(), b.label->Position()));
}

TEST(RadialLeaderPresentation, Refusals)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    // A straight edge is an edge all the same, and gets its own error; the shapes below are no
    // edges at all and share another.
    LeaderBuild b = buildRadial(presenter,
        test::radialRecord("r", DimensionKind::Radius, test::lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)), 10.0));
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.error, "Diameter edge is not circular");

    DimensionRecord record = test::radialRecord("r", DimensionKind::Radius, TopoDS_Edge(), 10.0);
    // Puts a face where an edge is expected.
    record.references[0].shape = BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Face();
    b = buildRadial(presenter, record);
    EXPECT_EQ(b.error, "Cannot build diameter leader from this geometry");
    // A null shape is refused with the same error as one of the wrong type.
    record.references[0].shape.Nullify();
    b = buildRadial(presenter, record);
    EXPECT_EQ(b.error, "Cannot build diameter leader from this geometry");
    EXPECT_TRUE(b.label.IsNull());
}

TEST(PrsDimDimensionBuilder, KindsAndRefusals)
{
    DimensionPresenter presenter { Handle(AIS_InteractiveContext)() };
    Handle(PrsDim_Dimension) dimension;
    bool angular = false;
    QString error;
    ASSERT_TRUE(buildPrsDimDimension(presenter, test::angleRecord("a", 90.0), dimension, angular, error))
        << error.toStdString();
    // The flag tells the caller that the dimension is an angle, in agreement with the type checked
    // next.
    EXPECT_TRUE(angular);
    EXPECT_FALSE(Handle(PrsDim_AngleDimension)::DownCast(dimension).IsNull());

    DimensionRecord twoRefs
        = test::radialRecord("r", DimensionKind::Radius, test::circleEdge(gp_Pnt(0, 0, 0), 10.0), 10.0);
    // A radius is measured on one reference, so a second one makes the record incomplete even
    // though both name the same circle.
    twoRefs.references.push_back(twoRefs.references[0]);
    // The handle still holds the angle from the successful build; emptied here, it shows that the
    // refused build leaves nothing in it.
    dimension.Nullify();
    EXPECT_FALSE(buildPrsDimDimension(presenter, twoRefs, dimension, angular, error));
    EXPECT_EQ(error, "Dimension record is incomplete");
    EXPECT_TRUE(dimension.IsNull());

    DimensionRecord noPlane = test::linearRecord("d", gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // The points are complete, so the missing plane alone causes the refusal.
    noPlane.placement.hasPlane = false;
    EXPECT_FALSE(buildPrsDimDimension(presenter, noPlane, dimension, angular, error));
    EXPECT_EQ(error, "Dimension record is incomplete");

    // Two parallel edges have no angle to show.
    DimensionRecord parallel = test::angleRecord("a", 0.0);
    parallel.references[1].shape = test::lineEdge(gp_Pnt(0, 5, 0), gp_Pnt(40, 5, 0));
    EXPECT_FALSE(buildPrsDimDimension(presenter, parallel, dimension, angular, error));
    // Only the presence of an error is checked here, not its wording.
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace velto
