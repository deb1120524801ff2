#include "core/AngleDimensionLayout.h"
#include "core/DimensionPlacement.h"
#include "core/DimensionStyle.h"
#include "core/LinearDimensionLayout.h"

#include "tests/support/GeometryAssertions.h"

#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace velto {
namespace {

using test::sameDir;
using test::samePoint;

// tan 15 degrees.
const double kTan15 = 2.0 - std::sqrt(3.0);

DimensionPlacement planeThrough(const gp_Pnt& origin, const gp_Dir& normal)
{
    DimensionPlacement placement;
    placement.plane = gp_Pln(origin, normal);
    return placement;
}

const DimensionPlacement kXY = planeThrough(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
const gp_Dir kTowardsTop(0, 0, 1);

// Default style (arrow 16 px, extension 16 px, text 32 px) at 0.1 per pixel:
// arrow 1.6, extension gap 4 x 0.1, overshoot 0.5 x 16 x 0.1, text offset
// 0.15 x 32 x 0.1. A scale that is not positive stands for 0.1.
TEST(LinearDimensionLayout, DefaultStyleSizesAtScaleOneTenth)
{
    for (double scale : { 0.1, 0.0, -2.0 }) {
        const LinearDimensionLayout layout = layoutLinearDimension(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), kXY,
            gp_Vec(1, 0, 0), gp_Pnt(5, 5, 0), kTowardsTop, DimensionStyle(), scale);
        const std::string at = "scale " + std::to_string(scale);
        EXPECT_NEAR(layout.arrowLength, 1.6, 1e-12) << at;
        EXPECT_NEAR(layout.arrowHalfWidth, 1.6 * kTan15, 1e-12) << at;
        EXPECT_TRUE(samePoint(layout.extensionStart1, gp_Pnt(0, 0.4, 0))) << at; // the gap
        EXPECT_TRUE(samePoint(layout.extensionEnd1, gp_Pnt(0, 5.8, 0))) << at; // the overshoot
        EXPECT_TRUE(samePoint(layout.textAbove, gp_Pnt(5, 5.48, 0))) << at; // the text offset
        EXPECT_TRUE(samePoint(layout.textBelow, gp_Pnt(5, 4.52, 0))) << at;
        EXPECT_DOUBLE_EQ(layout.textHeight, 32.0) << at;
    }
}

TEST(LinearDimensionLayout, PlainDimensionAboveItsPoints)
{
    const LinearDimensionLayout layout = layoutLinearDimension(
        gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), kXY, gp_Vec(1, 0, 0), gp_Pnt(5, 5, 0), kTowardsTop, DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(0, 5, 0)));
    EXPECT_TRUE(samePoint(layout.dimensionEnd, gp_Pnt(10, 5, 0)));
    EXPECT_TRUE(samePoint(layout.extensionStart2, gp_Pnt(10, 0.4, 0)));
    EXPECT_TRUE(samePoint(layout.extensionEnd2, gp_Pnt(10, 5.8, 0)));
    EXPECT_FALSE(layout.hasAuxiliary1);
    EXPECT_FALSE(layout.hasAuxiliary2);
    EXPECT_FALSE(layout.hasCornerExtension);
    ASSERT_TRUE(layout.arrowsInside);
    EXPECT_TRUE(samePoint(layout.arrowBase1, gp_Pnt(1.6, 5, 0)));
    EXPECT_TRUE(sameDir(layout.arrowDirection1, gp_Dir(-1, 0, 0)));
    EXPECT_TRUE(samePoint(layout.arrowBase2, gp_Pnt(8.4, 5, 0)));
    EXPECT_TRUE(sameDir(layout.arrowDirection2, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(layout.textDirection, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(sameDir(layout.textNormal, kTowardsTop));
}

// At 0.125 per pixel an arrow is exactly 2 and three arrows exactly 6: a line
// that long still gets its arrows outside.
TEST(LinearDimensionLayout, ArrowsGoOutsideALineOfAtMostThreeArrows)
{
    struct Case {
        double length;
        bool inside;
    };
    for (const Case c : { Case { 6.0, false }, Case { 6.01, true }, Case { 1.0, false }, Case { 0.0, false } }) {
        const LinearDimensionLayout layout = layoutLinearDimension(gp_Pnt(0, 0, 0), gp_Pnt(c.length, 0, 0), kXY,
            gp_Vec(1, 0, 0), gp_Pnt(0, 5, 0), kTowardsTop, DimensionStyle(), 0.125);
        const std::string at = "length " + std::to_string(c.length);
        ASSERT_EQ(layout.arrowsInside, c.inside) << at;
        if (c.inside)
            continue;
        // Outside: each arrow points at its end of the line from beyond it.
        EXPECT_TRUE(samePoint(layout.arrowBase1, gp_Pnt(-2, 5, 0))) << at;
        EXPECT_TRUE(sameDir(layout.arrowDirection1, gp_Dir(1, 0, 0))) << at;
        EXPECT_TRUE(samePoint(layout.arrowBase2, gp_Pnt(c.length + 2, 5, 0))) << at;
        EXPECT_TRUE(sameDir(layout.arrowDirection2, gp_Dir(-1, 0, 0))) << at;
    }
}

TEST(LinearDimensionLayout, DimensionLineGoesToTheTextSide)
{
    // Text below: the line and extensions go down, the text still reads upright.
    LinearDimensionLayout layout = layoutLinearDimension(
        gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), kXY, gp_Vec(1, 0, 0), gp_Pnt(3, -5, 0), kTowardsTop, DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(0, -5, 0)));
    EXPECT_TRUE(samePoint(layout.extensionStart1, gp_Pnt(0, -0.4, 0)));
    EXPECT_TRUE(samePoint(layout.extensionEnd1, gp_Pnt(0, -5.8, 0)));
    EXPECT_TRUE(samePoint(layout.textAbove, gp_Pnt(5, -4.52, 0)));

    // Text level with the points: the side stays normal x direction (+Y).
    layout = layoutLinearDimension(
        gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), kXY, gp_Vec(1, 0, 0), gp_Pnt(20, 0, 0), kTowardsTop, DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(layout.extensionStart1, gp_Pnt(0, 0.4, 0)));

    // A vertical dimension seen from the front: measured along -Z, read
    // bottom to top, with the text's up towards -X.
    const DimensionPlacement xz = planeThrough(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0));
    layout = layoutLinearDimension(gp_Pnt(0, 0, 10), gp_Pnt(0, 0, 0), xz, gp_Vec(0, 0, -1), gp_Pnt(5, 0, 5),
        gp_Dir(0, -1, 0), DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(5, 0, 10)));
    EXPECT_TRUE(samePoint(layout.dimensionEnd, gp_Pnt(5, 0, 0)));
    EXPECT_TRUE(samePoint(layout.extensionStart1, gp_Pnt(0.4, 0, 10)));
    EXPECT_TRUE(sameDir(layout.textDirection, gp_Dir(0, 0, 1)));
    EXPECT_TRUE(samePoint(layout.textAbove, gp_Pnt(4.52, 0, 5)));
}

TEST(LinearDimensionLayout, PointsOffThePlaneGetAuxiliaryLinesBeyondTheGap)
{
    // The first point 3 above the plane (more than the 0.4 gap), the second
    // 0.3 above (less).
    const LinearDimensionLayout layout = layoutLinearDimension(
        gp_Pnt(0, 0, 3), gp_Pnt(10, 0, 0.3), kXY, gp_Vec(1, 0, 0), gp_Pnt(5, 5, 9), kTowardsTop, DimensionStyle(), 0.1);
    ASSERT_TRUE(layout.hasAuxiliary1);
    EXPECT_TRUE(samePoint(layout.auxiliaryStart1, gp_Pnt(0, 0, 2.6)));
    EXPECT_TRUE(samePoint(layout.auxiliaryEnd1, gp_Pnt(0, 0, 0)));
    EXPECT_TRUE(samePoint(layout.extensionStart1, gp_Pnt(0, 0, 0)));
    EXPECT_FALSE(layout.hasAuxiliary2);
    EXPECT_TRUE(samePoint(layout.extensionStart2, gp_Pnt(10, 0.4, 0)));
    // The text point is projected too.
    EXPECT_TRUE(samePoint(layout.dimensionEnd, gp_Pnt(10, 5, 0)));
}

TEST(LinearDimensionLayout, MeasuringDirectionFallsBackToThePoints)
{
    // Along the plane normal: the points give the direction.
    LinearDimensionLayout layout = layoutLinearDimension(
        gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), kXY, gp_Vec(0, 0, 1), gp_Pnt(5, 5, 0), kTowardsTop, DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(5, 0, 0)));
    EXPECT_TRUE(samePoint(layout.dimensionEnd, gp_Pnt(5, 10, 0)));

    // 1e-9 rad off the normal leaves only rounding noise in the plane; it must
    // not be taken for a measuring direction (here +X, across the points).
    layout = layoutLinearDimension(gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), kXY, gp_Vec(1e-9, 0, 1), gp_Pnt(5, 5, 0),
        kTowardsTop, DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.dimensionStart, gp_Pnt(5, 0, 0)));
    EXPECT_TRUE(samePoint(layout.dimensionEnd, gp_Pnt(5, 10, 0)));

    // Along the normal with both points on one normal line: nothing to measure.
    try {
        layoutLinearDimension(gp_Pnt(2, 2, 0), gp_Pnt(2, 2, 8), kXY, gp_Vec(0, 0, 1), gp_Pnt(5, 5, 0), kTowardsTop,
            DimensionStyle(), 0.1);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "linear dimension has no measured direction");
    }
}

// A right angle at the origin between +X and +Y: arrow 1.6, text gap
// (0.5 x 32 + 4) x 0.1 = 2.
TEST(AngleDimensionLayout, RightAngleWithTheTextFarOutside)
{
    const double rho = std::sqrt(800.0);
    const double r = rho - 2.0;
    const double h = std::sqrt(0.5);
    const AngleDimensionLayout layout = layoutAngleDimension(
        gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(20, 20, 7), DimensionStyle(), 0.1);
    EXPECT_NEAR(layout.angle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(layout.radius, r, 1e-9);
    EXPECT_TRUE(sameDir(layout.normal, gp_Dir(0, 0, 1)));
    EXPECT_TRUE(samePoint(layout.textPoint, gp_Pnt(20, 20, 0))); // projected into the angle's plane
    EXPECT_TRUE(samePoint(layout.arcStart, gp_Pnt(r, 0, 0)));
    EXPECT_TRUE(samePoint(layout.arcEnd, gp_Pnt(0, r, 0)));
    EXPECT_TRUE(samePoint(layout.extensionEnd1, gp_Pnt(r + 0.8, 0, 0)));
    EXPECT_TRUE(samePoint(layout.extensionEnd2, gp_Pnt(0, r + 0.8, 0)));
    EXPECT_TRUE(sameDir(layout.textDirection, gp_Dir(-h, h, 0)));
    // Both arrow bases lie just beyond the arc's ends, pointing along it.
    EXPECT_TRUE(sameDir(layout.arrowDirection1, gp_Dir(0, 1, 0)));
    EXPECT_TRUE(samePoint(layout.arrowBase1, gp_Pnt(r, -1.6, 0)));
    EXPECT_TRUE(sameDir(layout.arrowDirection2, gp_Dir(1, 0, 0)));
    EXPECT_TRUE(samePoint(layout.arrowBase2, gp_Pnt(-1.6, r, 0)));
    EXPECT_NEAR(layout.arrowHalfWidth, 1.6 * kTan15, 1e-12);
}

TEST(AngleDimensionLayout, TextAtTheVertexGoesOnTheBisector)
{
    const double h = std::sqrt(0.5);
    // 2a + g = 3.2 + 2 = 5.2 out along the bisector; the arc at 2a = 3.2.
    AngleDimensionLayout layout = layoutAngleDimension(
        gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(0, 0, 0), DimensionStyle(), 0.1);
    EXPECT_TRUE(samePoint(layout.textPoint, gp_Pnt(5.2 * h, 5.2 * h, 0)));
    EXPECT_NEAR(layout.radius, 3.2, 1e-12);

    // A text point close to the vertex keeps the arc two arrows out.
    layout = layoutAngleDimension(
        gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), gp_Pnt(1, 0, 0), DimensionStyle(), 0.1);
    EXPECT_NEAR(layout.radius, 3.2, 1e-12);
    EXPECT_TRUE(sameDir(layout.textDirection, gp_Dir(0, 1, 0)));
}

TEST(AngleDimensionLayout, ObtuseAngleEndArrowPointsBackAlongTheArc)
{
    const double h = std::sqrt(0.5);
    const AngleDimensionLayout layout = layoutAngleDimension(
        gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(-10, 10, 0), gp_Pnt(0, 12, 0), DimensionStyle(), 0.1);
    EXPECT_NEAR(layout.angle, 0.75 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(layout.radius, 10.0, 1e-12);
    EXPECT_TRUE(samePoint(layout.arcEnd, gp_Pnt(-10 * h, 10 * h, 0)));
    EXPECT_TRUE(sameDir(layout.arrowDirection2, gp_Dir(h, h, 0)));
    EXPECT_TRUE(samePoint(layout.arrowBase2, gp_Pnt(-10 * h - 1.6 * h, 10 * h - 1.6 * h, 0)));
}

// A 60 degree angle at the origin between +X and the ray at 60 degrees, the
// text 30 from the vertex at a given angle from +X: the arc (radius 30 - 2,
// the text gap at scale 0.1) spans the two rays, or the two turned through
// the vertex (at 180 and 240 degrees) when the text lies nearer those; a
// text beside the rays (between 60 and 180, or -120 and 0) keeps the nearer
// pair and the arc runs on to it. Angles in degrees from the first ray drawn.
TEST(AngleDimensionLayout, TheTextChoosesWhereTheArcGoes)
{
    struct Case {
        double text; // from +X
        bool turned; // the rays through the vertex
        double from; // the drawn arc, from the first drawn ray
        double to;
    };
    const Case cases[] = {
        { 30, false, 0, 60 }, // inside the angle
        { 210, true, 0, 60 }, // in the opposite angle
        { 100, false, 0, 100 }, // beside the second ray, 40 past it, 80 short of -X
        { 170, true, -10, 60 }, // 110 past the second ray, 10 short of -X
        { -30, false, -30, 60 }, // 30 short of +X, 90 past the ray at 240
        { -100, true, 0, 80 }, // 20 past the ray at 240, 100 short of +X
        { 120, false, 0, 120 }, // halfway: the rays themselves
    };
    const double r = 28.0;
    const double deg = std::numbers::pi / 180.0;
    for (const Case& c : cases) {
        const std::string at = "text at " + std::to_string(c.text);
        const gp_Pnt text(30.0 * std::cos(c.text * deg), 30.0 * std::sin(c.text * deg), 0.0);
        const AngleDimensionLayout layout = layoutAngleDimension(
            gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0), gp_Pnt(5, 5 * std::sqrt(3.0), 0), text, DimensionStyle(), 0.1);
        const double first = c.turned ? 180.0 : 0.0;
        const gp_Dir ray1(std::cos(first * deg), std::sin(first * deg), 0);
        const gp_Dir ray2(std::cos((first + 60) * deg), std::sin((first + 60) * deg), 0);
        EXPECT_NEAR(layout.angle, 60 * deg, 1e-12) << at;
        EXPECT_TRUE(sameDir(layout.rayDirection1, ray1)) << at;
        EXPECT_TRUE(sameDir(layout.rayDirection2, ray2)) << at;
        EXPECT_TRUE(samePoint(layout.arcStart, gp_Pnt(gp_Vec(ray1).XYZ() * r))) << at;
        EXPECT_TRUE(samePoint(layout.arcEnd, gp_Pnt(gp_Vec(ray2).XYZ() * r))) << at;
        EXPECT_TRUE(samePoint(layout.extensionEnd1, gp_Pnt(gp_Vec(ray1).XYZ() * (r + 0.8)))) << at;
        EXPECT_TRUE(samePoint(layout.extensionEnd2, gp_Pnt(gp_Vec(ray2).XYZ() * (r + 0.8)))) << at;
        EXPECT_NEAR(layout.drawnArcFrom, c.from * deg, 1e-9) << at;
        EXPECT_NEAR(layout.drawnArcTo, c.to * deg, 1e-9) << at;
        EXPECT_TRUE(samePoint(layout.textPoint, text)) << at;
        // The arc reaches the text: its point under the text lies on the way
        // from the vertex to the text.
        const gp_Pnt under = arcPoint(layout, (c.text - first) * deg);
        EXPECT_TRUE(samePoint(under, gp_Pnt(text.XYZ() * (r / 30.0)))) << at;
    }
}

TEST(AngleDimensionLayout, RefusesDegenerateAndCollinearRays)
{
    struct Case {
        const char* name;
        gp_Pnt first;
        gp_Pnt second;
        const char* message;
    };
    const std::vector<Case> cases = {
        { "first point on the vertex", gp_Pnt(0, 0, 0), gp_Pnt(0, 10, 0), "angle dimension has a degenerate ray" },
        { "second point within 1e-7", gp_Pnt(10, 0, 0), gp_Pnt(5e-8, 0, 0), "angle dimension has a degenerate ray" },
        { "opposite rays", gp_Pnt(10, 0, 0), gp_Pnt(-5, 0, 0), "angle rays are collinear" },
        { "same ray", gp_Pnt(10, 0, 0), gp_Pnt(3, 0, 0), "angle rays are collinear" },
        // 1e-13 rad apart: the normal would be rounding noise.
        { "rays parallel up to rounding", gp_Pnt(10, 0, 0), gp_Pnt(10, 1e-12, 0), "angle rays are collinear" },
    };
    for (const Case& c : cases) {
        try {
            layoutAngleDimension(c.first, gp_Pnt(0, 0, 0), c.second, gp_Pnt(5, 5, 0), DimensionStyle(), 0.1);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
}

} // namespace
} // namespace velto
