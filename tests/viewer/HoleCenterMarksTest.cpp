// The centre lines the 3D view draws on a hole: plain geometry, worked out
// by hand.
#include "viewer/HoleCenterMarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velto {
namespace {

struct Segment {
    gp_Pnt start;
    gp_Pnt end;
};

void expectSegment(const HoleCenterline& line, const Segment& expected, const std::string& what)
{
    EXPECT_LT(line.start.Distance(expected.start), 1e-9)
        << what << ": start (" << line.start.X() << ", " << line.start.Y() << ", " << line.start.Z() << ")";
    EXPECT_LT(line.end.Distance(expected.end), 1e-9)
        << what << ": end (" << line.end.X() << ", " << line.end.Y() << ", " << line.end.Z() << ")";
}

HoleRecord hole(const gp_Pnt& entry, const gp_Dir& direction, double diameter, double depth)
{
    HoleRecord record;
    record.entryPoint = entry;
    record.direction = direction;
    record.diameter = diameter;
    record.depth = depth;
    return record;
}

TEST(HoleCenterMarks, TheAxisAndACrossOverTheMouthReachTheOverhangPastTheWidestCircle)
{
    // A through hole of diameter 10 entering the top of a 20 thick block at
    // (25, 30, 20) and running down -Z: the axis runs 2.5 above the top to
    // 2.5 below the bottom; the cross lies on the top face along X and along
    // (-Z) x X = -Y, each arm 5 + 2.5 from the centre.
    const HoleRecord through = hole(gp_Pnt(25, 30, 20), gp_Dir(0, 0, -1), 10.0, 20.0);
    // A counterbored hole along +Y from the origin, diameter 6 in a
    // counterbore of 11, 15 deep to the end of its last step: the cross
    // reaches 5.5 + 2 along X and along Y x X = -Z.
    HoleRecord counterbored = hole(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0), 6.0, 9.0);
    counterbored.counterboreDiameter = 11.0;
    counterbored.counterboreDepth = 4.0;
    counterbored.segments = { HoleSegment {}, HoleSegment {} };
    counterbored.segments.back().endDepth = 15.0;
    // A countersunk M6 clearance hole, 6.6 in a 90 degree sink of 13 at the
    // top of a 10 thick plate at (40, 0, 10), along -Z: the sink's rim is the
    // widest circle, so the cross reaches 6.5 + 2 along X and along -Y.
    HoleRecord countersunk = hole(gp_Pnt(40, 0, 10), gp_Dir(0, 0, -1), 6.6, 10.0);
    countersunk.countersinkDiameter = 13.0;
    countersunk.countersinkAngleDeg = 90.0;
    const struct {
        const char* name;
        HoleRecord hole;
        double overhang;
        Segment axis;
        Segment first;
        Segment second;
    } cases[] = {
        { "through hole", through, 2.5, { gp_Pnt(25, 30, 22.5), gp_Pnt(25, 30, -2.5) },
            { gp_Pnt(17.5, 30, 20), gp_Pnt(32.5, 30, 20) }, { gp_Pnt(25, 37.5, 20), gp_Pnt(25, 22.5, 20) } },
        { "counterbore", counterbored, 2.0, { gp_Pnt(0, -2, 0), gp_Pnt(0, 17, 0) },
            { gp_Pnt(-7.5, 0, 0), gp_Pnt(7.5, 0, 0) }, { gp_Pnt(0, 0, 7.5), gp_Pnt(0, 0, -7.5) } },
        { "countersink", countersunk, 2.0, { gp_Pnt(40, 0, 12), gp_Pnt(40, 0, -2) },
            { gp_Pnt(31.5, 0, 10), gp_Pnt(48.5, 0, 10) }, { gp_Pnt(40, 8.5, 10), gp_Pnt(40, -8.5, 10) } },
    };
    for (const auto& c : cases) {
        const std::vector<HoleCenterline> lines = holeCenterMarks(c.hole, c.overhang);
        ASSERT_EQ(lines.size(), 3u) << c.name;
        expectSegment(lines[0], c.axis, std::string(c.name) + " axis");
        expectSegment(lines[1], c.first, std::string(c.name) + " first cross line");
        expectSegment(lines[2], c.second, std::string(c.name) + " second cross line");
    }
}

TEST(HoleCenterMarks, ASlantedHoleGetsACrossSquareToItsAxis)
{
    // Along (1, 1, 0): Z is the model axis square to it, the other cross line
    // runs along (1, 1, 0) x Z = (1, -1, 0). Diameter 8, overhang 2: arms of 6.
    const HoleRecord slanted = hole(gp_Pnt(10, 0, 5), gp_Dir(1, 1, 0), 8.0, 12.0);
    const std::vector<HoleCenterline> lines = holeCenterMarks(slanted, 2.0);
    ASSERT_EQ(lines.size(), 3u);
    const double r = 6.0 / std::sqrt(2.0);
    expectSegment(lines[1], { gp_Pnt(10, 0, -1), gp_Pnt(10, 0, 11) }, "along Z");
    expectSegment(lines[2], { gp_Pnt(10 - r, r, 5), gp_Pnt(10 + r, -r, 5) }, "square to Z and the axis");
}

TEST(HoleCenterMarks, NoNegativeReachAndNoCrossWithoutADiameter)
{
    const HoleRecord plain = hole(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 4.0, 6.0);
    const std::vector<HoleCenterline> lines = holeCenterMarks(plain, -3.0);
    ASSERT_EQ(lines.size(), 3u);
    expectSegment(lines[0], { gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 6) }, "axis");
    expectSegment(lines[1], { gp_Pnt(-2, 0, 0), gp_Pnt(2, 0, 0) }, "cross over the mouth alone");

    const std::vector<HoleCenterline> noDiameter
        = holeCenterMarks(hole(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 0.0, 6.0), 2.0);
    EXPECT_EQ(noDiameter.size(), 1u);
}

} // namespace
} // namespace velto
