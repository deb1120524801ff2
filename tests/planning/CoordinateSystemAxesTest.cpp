/*
 * Runs validateCoordinateSystemAxes over tables of x, y and z vectors and checks both outcomes:
 * accepted axes come back as a unit, perpendicular, right-handed frame, refused ones come back
 * unchanged with a message. The function rewrites its arguments in place, so each case works on
 * copies of its table row. X keeps its direction, y loses its part along x, and the given z
 * matters only when y is parallel to x. The last test goes through the overload that takes a whole
 * record.
 */
#include "planning/CoordinateSystemAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace velto {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

::testing::AssertionResult near(const gp_XYZ& actual, const gp_XYZ& expected)
{
    // A NaN component makes this comparison false, so it ends in the failure text and cannot pass
    // as near.
    if ((actual - expected).Modulus() <= 1e-12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ") != ("
                                         << expected.X() << ", " << expected.Y() << ", " << expected.Z() << ")";
}

// The first six checks also hold for a mirrored frame; only the triple product tells the two
// apart, being -1 when z points the wrong way.
void expectOrthonormalRightHanded(const gp_XYZ& x, const gp_XYZ& y, const gp_XYZ& z)
{
    EXPECT_NEAR(x.Modulus(), 1.0, 1e-12);
    EXPECT_NEAR(y.Modulus(), 1.0, 1e-12);
    EXPECT_NEAR(z.Modulus(), 1.0, 1e-12);
    EXPECT_NEAR(x.Dot(y), 0.0, 1e-12);
    EXPECT_NEAR(y.Dot(z), 0.0, 1e-12);
    EXPECT_NEAR(z.Dot(x), 0.0, 1e-12);
    EXPECT_NEAR(x.Crossed(y).Dot(z), 1.0, 1e-12); // +1: right-handed
}

TEST(CoordinateSystemAxes, ValidInputsBecomeAnOrthonormalRightHandedFrame)
{
    // Used by the skew row: (1, 1, 0) shrinks to (r2, r2, 0). Y = (-1, 1, 0.5) is already
    // perpendicular to it and has length 1.5, which gives (-2/3, 2/3, 1/3); their cross product is
    // (r2/3, -r2/3, 4 r2/3).
    const double r2 = std::sqrt(0.5);
    const struct {
        const char* name;
        gp_XYZ x, y, z;
        gp_XYZ expectedX, expectedY, expectedZ;
    } cases[] = {
        { "lengths are dropped, y loses its part along x", { 2, 0, 0 }, { 1, 1, 0 }, { 0, 0, 0 }, { 1, 0, 0 },
            { 0, 1, 0 }, { 0, 0, 1 } },
        { "given z is ignored when y is usable, even left-handed", { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, { 1, 0, 0 },
            { 0, 1, 0 }, { 0, 0, 1 } },
        { "y parallel to x: y comes from z cross x", { 1, 0, 0 }, { 3, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 } },
        { "y opposite to x counts as parallel", { 1, 0, 0 }, { -2, 0, 0 }, { 0, 0, 5 }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 } },
        { "z is made perpendicular to x too", { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 } },
        { "permuted axes", { 0, 0, 1 }, { 1, 0, 0 }, { 5, 5, 5 }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { "skew input", { 1, 1, 0 }, { -1, 1, 0.5 }, { 0, 0, 0 }, { r2, r2, 0 }, { -2.0 / 3, 2.0 / 3, 1.0 / 3 },
            { r2 / 3, -r2 / 3, 4 * r2 / 3 } },
        { "short but above the zero threshold", { 1e-5, 0, 0 }, { 0, 1e-5, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gp_XYZ x = c.x, y = c.y, z = c.z;
        // A marker instead of an empty string, so that a success which cleared the error would be
        // noticed too.
        QString error = QStringLiteral("untouched");
        ASSERT_TRUE(validateCoordinateSystemAxes(x, y, z, &error));
        EXPECT_EQ(error, "untouched");
        EXPECT_TRUE(near(x, c.expectedX));
        EXPECT_TRUE(near(y, c.expectedY));
        EXPECT_TRUE(near(z, c.expectedZ));
        expectOrthonormalRightHanded(x, y, z);
    }
}

TEST(CoordinateSystemAxes, DegenerateInputsAreRefusedAndLeftAsTheyWere)
{
    const char* nonZero = "Coordinate system axes must be non-zero";
    const char* collinear = "Coordinate system axes are collinear";
    // The zero test works on squared length: 1e-6 squares to 1e-12 and is refused here, while 1e-5
    // squares to 1e-10 and is accepted in the test above. NaN gets the non-zero message, an
    // infinite x the collinear one.
    const struct {
        const char* name;
        gp_XYZ x, y, z;
        const char* message;
    } cases[] = {
        { "zero x", { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, nonZero },
        { "zero y", { 1, 0, 0 }, { 0, 0, 0 }, { 0, 0, 1 }, nonZero },
        { "squared length exactly at the threshold", { 1e-6, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, nonZero },
        { "y parallel to x and zero z", { 1, 0, 0 }, { 3, 0, 0 }, { 0, 0, 0 }, collinear },
        { "all three parallel", { 1, 0, 0 }, { 3, 0, 0 }, { -1, 0, 0 }, collinear },
        { "y nearly parallel within the threshold", { 1, 0, 0 }, { 1, 1e-7, 0 }, { 2, 0, 0 }, collinear },
        { "NaN in x", { kNaN, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, nonZero },
        { "NaN in y", { 1, 0, 0 }, { 0, kNaN, 0 }, { 0, 0, 1 }, nonZero },
        { "infinite x", { kInf, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, collinear },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gp_XYZ x = c.x, y = c.y, z = c.z;
        QString error;
        EXPECT_FALSE(validateCoordinateSystemAxes(x, y, z, &error));
        EXPECT_EQ(error, c.message);
        // Unchanged, NaN included.
        for (const auto& [after, before] : { std::pair { x, c.x }, std::pair { y, c.y }, std::pair { z, c.z } }) {
            for (int i = 1; i <= 3; ++i) {
                // NaN is unequal to itself, so EXPECT_EQ would fail on a component that was
                // rightly left alone.
                if (std::isnan(before.Coord(i)))
                    EXPECT_TRUE(std::isnan(after.Coord(i)));
                else
                    EXPECT_EQ(after.Coord(i), before.Coord(i));
            }
        }
        EXPECT_FALSE(validateCoordinateSystemAxes(x, y, z)); // no error output needed
    }
}

TEST(CoordinateSystemAxes, RecordAxesAreRewrittenInPlace)
{
    CoordinateSystemRecord record;
    // X is +Y. (1, 1, 0) without its part along +Y is +X, and +Y cross +X is -Z, so the given +Z
    // has to flip.
    record.xDir = gp_Dir(0, 1, 0);
    record.yDir = gp_Dir(1, 1, 0);
    record.zDir = gp_Dir(0, 0, 1); // would be left-handed with X = +Y, Y = +X
    ASSERT_TRUE(validateCoordinateSystemAxes(record));
    EXPECT_TRUE(record.xDir.IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_TRUE(record.yDir.IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_TRUE(record.zDir.IsEqual(gp_Dir(0, 0, -1), 1e-12));

    // With y equal to x and z opposite to it, no second direction is left to build a frame from.
    CoordinateSystemRecord allAlong;
    allAlong.yDir = allAlong.xDir;
    allAlong.zDir = gp_Dir(-1, 0, 0);
    QString error;
    EXPECT_FALSE(validateCoordinateSystemAxes(allAlong, &error));
    EXPECT_EQ(error, "Coordinate system axes are collinear");
    EXPECT_TRUE(allAlong.zDir.IsEqual(gp_Dir(-1, 0, 0), 0.0));
}

} // namespace
} // namespace velto
