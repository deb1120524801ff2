/*
 * Checks when two directions count as parallel and how the world axis codes 1, 2 and 3 map to
 * directions and back. Test directions are mostly built in the XY plane from an angle, so a case
 * states its deviation from X outright. Code 0 means no axis: one lookup answers it with a
 * direction the caller supplies, the other returns it when nothing is near enough.
 */
#include "core/GeometryTolerances.h"

#include <gp.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

gp_Dir inXy(double angle)
{
    return gp_Dir(std::cos(angle), std::sin(angle), 0.0);
}

void expectDir(const gp_Dir& actual, const gp_Dir& expected, const char* what)
{
    // Comparing components keeps the sense: a reversed direction fails here, though it would pass
    // as parallel.
    EXPECT_NEAR(actual.X(), expected.X(), 1e-15) << what;
    EXPECT_NEAR(actual.Y(), expected.Y(), 1e-15) << what;
    EXPECT_NEAR(actual.Z(), expected.Z(), 1e-15) << what;
}

} // namespace

// Within the tolerance in either sense, and not a hair beyond it.
TEST(GeometryTolerances, ParallelEitherSenseHoldsItsToleranceBothWays)
{
    // Each pair of angles brackets a limit: 0.0009 passes and 0.0011 fails for recognition. Angles
    // near pi repeat this for the opposite sense.
    const struct {
        double angle;
        double tolerance;
        bool parallel;
    } cases[] = {
        { 0.0, kParallelAngleTolerance, true },
        { M_PI, kParallelAngleTolerance, true },
        { 1e-6, kParallelAngleTolerance, false },
        { M_PI - 1e-6, kParallelAngleTolerance, false },
        { 0.0009, kRecognitionAngleTolerance, true },
        { 0.0011, kRecognitionAngleTolerance, false },
        { M_PI - 0.0009, kRecognitionAngleTolerance, true },
        { M_PI - 0.0011, kRecognitionAngleTolerance, false },
        { 0.009, kSteelSectionAngleTolerance, true },
        { 0.011, kSteelSectionAngleTolerance, false },
        { M_PI / 2.0, kSteelSectionAngleTolerance, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parallelEitherSense(gp::DX(), inXy(c.angle), c.tolerance), c.parallel)
            << c.angle << " within " << c.tolerance;
        EXPECT_EQ(parallelEitherSense(inXy(c.angle), gp::DX(), c.tolerance), c.parallel) << "swapped " << c.angle;
    }
}

// Codes 1 to 3 are the world axes; every other code, aligned (0) among them,
// gives what the caller names.
TEST(GeometryTolerances, WorldAxisDirectionTakesTheCallersAnswerForNoAxis)
{
    // The fallback differs from the expected axis, so wrongly falling back would show.
    expectDir(worldAxisDirection(1, gp::DZ()), gp::DX(), "1");
    expectDir(worldAxisDirection(2, gp::DZ()), gp::DY(), "2");
    expectDir(worldAxisDirection(3, gp::DX()), gp::DZ(), "3");
    for (const int code : { 0, 4, -1 }) {
        expectDir(worldAxisDirection(code, gp::DX()), gp::DX(), "X for no axis");
        expectDir(worldAxisDirection(code, gp::DZ()), gp::DZ(), "Z for no axis");
    }
}

TEST(GeometryTolerances, WorldAxisAlongTriesXThenYThenZEitherSense)
{
    EXPECT_EQ(worldAxisAlong(inXy(0.0005), kRecognitionAngleTolerance), 1);
    EXPECT_EQ(worldAxisAlong(gp::DY().Reversed(), kRecognitionAngleTolerance), 2);
    EXPECT_EQ(worldAxisAlong(gp_Dir(0.0, 0.0005, -1.0), kRecognitionAngleTolerance), 3);
    EXPECT_EQ(worldAxisAlong(inXy(0.002), kRecognitionAngleTolerance), 0);
    // About 54.7 degrees from each axis.
    EXPECT_EQ(worldAxisAlong(gp_Dir(1.0, 1.0, 1.0), kRecognitionAngleTolerance), 0);
}
