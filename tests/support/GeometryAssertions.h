/*
 * Compares Open CASCADE points and directions and Qt points within a tolerance, and tells whether
 * coordinates are finite. The comparisons return a GoogleTest AssertionResult rather than a bool,
 * so a failed EXPECT_TRUE prints the actual and the expected coordinates.
 */
#pragma once

#include <QPointF>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace velto::test {

inline ::testing::AssertionResult samePoint(const gp_Pnt& actual, const gp_Pnt& expected, double tolerance = 1e-9)
{
    // The limit holds for the straight-line distance and includes the tolerance itself. A NaN
    // coordinate makes this comparison false and so counts as a mismatch.
    if (actual.Distance(expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.X() << ", " << actual.Y() << ", " << actual.Z()
                                         << "), expected (" << expected.X() << ", " << expected.Y() << ", "
                                         << expected.Z() << ")";
}

inline ::testing::AssertionResult sameDir(const gp_Dir& actual, const gp_Dir& expected, double tolerance = 1e-9)
{
    // Compares component by component, so opposite directions such as (0, 0, 1) and (0, 0, -1) do
    // not match.
    if (actual.XYZ().IsEqual(expected.XYZ(), tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.X() << ", " << actual.Y() << ", " << actual.Z()
                                         << "), expected (" << expected.X() << ", " << expected.Y() << ", "
                                         << expected.Z() << ")";
}

inline ::testing::AssertionResult samePoint2d(const QPointF& actual, const QPointF& expected, double tolerance = 1e-9)
{
    // Each axis is checked alone: with a tolerance of 1, an offset of (1, 1) passes although its
    // length is about 1.41.
    if (std::abs(actual.x() - expected.x()) <= tolerance && std::abs(actual.y() - expected.y()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << "), expected ("
                                         << expected.x() << ", " << expected.y() << ")";
}

inline bool isFinite(const gp_Pnt& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

inline bool isFinite(const gp_Dir& d)
{
    return std::isfinite(d.X()) && std::isfinite(d.Y()) && std::isfinite(d.Z());
}

} // namespace velto::test
