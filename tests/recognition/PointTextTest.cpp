/*
 * Checks that coordinates and single numbers are printed with a fixed count of decimals and
 * without a minus sign on zero.
 */
#include "recognition/PointText.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(PointText, FixedNotationWithThreeOrTwoDecimals)
{
    // Both texts are rounded from the original value, not one from the other: 99.995001 gives
    // 99.995 with three decimals and 100.00 with two. Likewise -0.004 keeps its sign with three
    // and loses it with two.
    const struct {
        double x, y, z;
        const char* three;
        const char* two;
    } cases[] = {
        { 0, 0, 0, "(0.000, 0.000, 0.000)", "(0.00, 0.00, 0.00)" },
        { 0, 0, 1, "(0.000, 0.000, 1.000)", "(0.00, 0.00, 1.00)" },
        { 100, 50, 5, "(100.000, 50.000, 5.000)", "(100.00, 50.00, 5.00)" },
        { -0.7071067811865476, 0.7071067811865476, -1, "(-0.707, 0.707, -1.000)", "(-0.71, 0.71, -1.00)" },
        { 1234567.891, -0.0004, 0.0049, "(1234567.891, 0.000, 0.005)", "(1234567.89, 0.00, 0.00)" },
        { -0.0, -1e-12, -0.004, "(0.000, 0.000, -0.004)", "(0.00, 0.00, 0.00)" },
        { -0.0006, -0.006, -250, "(-0.001, -0.006, -250.000)", "(0.00, -0.01, -250.00)" },
        { 1e-9, 12.3456, 99.995001, "(0.000, 12.346, 99.995)", "(0.00, 12.35, 100.00)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.three);
        EXPECT_EQ(formatPoint3(c.x, c.y, c.z), c.three);
        EXPECT_EQ(formatPoint2(c.x, c.y, c.z), c.two);
        // The overloads that take a gp_XYZ must give the same text as those that take three
        // numbers.
        EXPECT_EQ(formatPoint3(gp_XYZ(c.x, c.y, c.z)), c.three);
        EXPECT_EQ(formatPoint2(gp_XYZ(c.x, c.y, c.z)), c.two);
    }
}

// A value that rounds to zero loses its minus sign at the printed precision
// only; any value that keeps a digit keeps its sign.
TEST(PointText, FixedNumberPrintsNoNegativeZero)
{
    // The sign depends on the rounded result: with no decimals -0.4 becomes 0 but -0.6 becomes -1.
    // In -100.001 the dropped digits leave -100.00, which is not zero and stays negative.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        { -0.0, 2, "0.00" },
        { -0.0, 0, "0" },
        { -0.4, 0, "0" },
        { -0.6, 0, "-1" },
        { -0.004, 2, "0.00" },
        { -0.006, 2, "-0.01" },
        { -0.004, 3, "-0.004" },
        { -0.00049, 3, "0.000" },
        { -1e-300, 4, "0.0000" },
        { -10.0, 2, "-10.00" },
        { -100.001, 2, "-100.00" },
        { 0.004, 2, "0.00" },
        { 12.345678, 3, "12.346" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFixed(c.value, c.decimals).toStdString(), c.text);
    }
}

} // namespace
} // namespace velto
