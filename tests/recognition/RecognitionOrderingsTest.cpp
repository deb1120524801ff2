/*
 * Pins down the order in which recognised groups and candidates are listed. The tests fill small
 * records by hand, sort them in place and compare the resulting sequence, so no shape has to be
 * modelled. Hole, chamfer and fillet groups hold positions in a separate record vector, and the
 * sort looks up its keys there; the other kinds are sorted as records themselves. Several keys
 * differ by less than 0.001 on purpose, to show which comparisons treat such values as equal and
 * which are exact.
 */
#include "recognition/ordering/RecognitionOrderings.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Sets just the fields that the hole cases vary; the rest of the record keeps its defaults.
HoleRecord hole(double diameter, bool through, double depth)
{
    HoleRecord h;
    h.diameter = diameter;
    h.through = through;
    h.depth = depth;
    return h;
}

TEST(RecognitionOrderings, HoleGroups)
{
    // Group members are zero-based positions in `holes`. In the blind case depth 10.002 leads
    // because it exceeds 10 and 10.0005 by more than 0.001, while those two tie and stay as { 0 },
    // { 2 }. In the full tie the input starts with { 2 } yet { 0 } is expected first, so order of
    // formation is read from the member positions, not from where a group stands in the vector.
    const struct {
        const char* name;
        std::vector<HoleRecord> holes;
        std::vector<RecognitionGroup> groups;
        std::vector<RecognitionGroup> expected;
    } cases[] = {
        // 10 and 10.0008 count as one diameter, so through comes first.
        { "diameter within tolerance, through first", { hole(10, false, 8), hole(10.0008, true, 20) }, { { 0 }, { 1 } },
            { { 1 }, { 0 } } },
        // Diameter decides before the through flag.
        { "larger diameter first", { hole(8, true, 20), hole(12, false, 5) }, { { 0 }, { 1 } }, { { 1 }, { 0 } } },
        { "deeper blind first", { hole(6, false, 10), hole(6, false, 10.002), hole(6, false, 10.0005) },
            { { 0 }, { 1 }, { 2 } }, { { 1 }, { 0 }, { 2 } } },
        // Equal keys within 0.001: more holes first, then order of formation.
        { "more holes first", { hole(6, true, 10), hole(6, true, 10.0004), hole(6, true, 10) }, { { 0 }, { 1, 2 } },
            { { 1, 2 }, { 0 } } },
        { "formation order on a full tie", { hole(6, true, 10), hole(6, true, 10), hole(6, true, 10) },
            { { 2 }, { 0 }, { 1 } }, { { 0 }, { 1 }, { 2 } } },
        // Keys are read from the first member only.
        { "first member decides", { hole(5, true, 10), hole(20, true, 10), hole(8, true, 10) }, { { 0, 1 }, { 2 } },
            { { 2 }, { 0, 1 } } },
        { "empty", {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the sort works in place, so each case sorts a copy.
        std::vector<RecognitionGroup> groups = c.groups;
        sortHoleGroups(groups, c.holes);
        EXPECT_EQ(groups, c.expected);
    }
}

TEST(RecognitionOrderings, ChamferAndFilletGroups)
{
    const std::vector<ChamferCandidate> chamfers {
        { 1, 2.0, 45, 45, 2, 2, true },
        { 2, 3.0, 45, 45, 3, 3, true },
        { 3, 2.0008, 45, 45, 2, 2, true },
        { 4, 2.0, 45, 45, 2, 2, false },
    };
    // Both groups of width about 2 stand around the width 3 group, which has to move to the front
    // past the first of them.
    std::vector<RecognitionGroup> chamferGroups { { 0 }, { 1 }, { 2, 3 } };
    sortChamferGroups(chamferGroups, chamfers);
    // Width 3 first; widths 2 and 2.0008 tie, so the bigger group leads.
    EXPECT_EQ(chamferGroups, (std::vector<RecognitionGroup> { { 1 }, { 2, 3 }, { 0 } }));

    // Equal radii: the concave group of five comes before the convex group of
    // three; convexity takes no part.
    std::vector<FilletCandidate> fillets;
    // The groups below rely on the push order: positions 0 to 2 are convex with radius 5, 3 to 7
    // concave with radius 5.0005, and 8 is the lone radius 1.
    for (int i = 0; i < 3; ++i)
        fillets.push_back({ i + 1, 5.0, true });
    for (int i = 0; i < 5; ++i)
        fillets.push_back({ i + 4, 5.0005, false });
    fillets.push_back({ 9, 1.0, false });
    // The smallest radius is listed first, so it has to travel to the end.
    std::vector<RecognitionGroup> filletGroups { { 8 }, { 0, 1, 2 }, { 3, 4, 5, 6, 7 } };
    sortFilletGroups(filletGroups, fillets);
    EXPECT_EQ(filletGroups, (std::vector<RecognitionGroup> { { 3, 4, 5, 6, 7 }, { 0, 1, 2 }, { 8 } }));
}

TEST(RecognitionOrderings, ShaftSegmentsAndKeyways)
{
    // Starts 0 and 0.0005 tie: the larger radius comes first.
    std::vector<ShaftSegment> segments { { 10.0, 0.0, 30.0, { 1 } }, { 15.0, 0.0005, 20.0, { 2 } },
        { 8.0, -20.0, 0.0, { 3 } } };
    // The start along the axis is the leading key: the segment from -20 comes first although its
    // radius 8 is the smallest.
    sortShaftSegments(segments);
    // The checks below index three elements, so a wrong size must stop the test here.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].faces, std::vector<std::int32_t> { 3 });
    EXPECT_EQ(segments[1].faces, std::vector<std::int32_t> { 2 });
    EXPECT_EQ(segments[2].faces, std::vector<std::int32_t> { 1 });

    // No tolerance on a keyway's start; equal starts keep floor-face order.
    std::vector<KeywayCandidate> keyways { { 9, 5.0005, 20, 6, 3, 0, { 9 } }, { 4, 5.0, 20, 6, 3, 0, { 4 } },
        { 7, 5.0, 20, 6, 3, 0, { 7 } } };
    // The start 5.0005 lands behind both starts of 5.0, a gap that counts as a tie for the shaft
    // segments above.
    sortKeyways(keyways);
    EXPECT_EQ(keyways[0].floorFace, 4);
    EXPECT_EQ(keyways[1].floorFace, 7);
    EXPECT_EQ(keyways[2].floorFace, 9);
}

// The floor face serves as the label by which a pocket is found again after sorting; the other
// arguments are the sort keys.
PocketCandidate pocket(std::int32_t floor, double length, double width, double depth, gp_Pnt centroid)
{
    PocketCandidate p;
    p.floorFace = floor;
    p.length = length;
    p.width = width;
    p.depth = depth;
    p.floorCentroid = centroid;
    return p;
}

TEST(RecognitionOrderings, Pockets)
{
    // Sizes sort from large to small, centroid coordinates from small to large. Footprint is
    // length times width, so 20 x 10 and 10 x 20 both give 200 and depth 6 beats 5. In the last
    // case floor 5 stays ahead of floor 3, which shows that the face number is no key.
    const struct {
        const char* name;
        std::vector<PocketCandidate> pockets;
        std::vector<std::int32_t> expectedFloors;
    } cases[] = {
        // Footprints 200 and 225: the larger first whatever the depth.
        { "footprint first", { pocket(1, 20, 10, 30, gp_Pnt()), pocket(2, 15, 15, 1, gp_Pnt()) }, { 2, 1 } },
        { "then depth", { pocket(1, 20, 10, 5, gp_Pnt()), pocket(2, 10, 20, 6, gp_Pnt()) }, { 2, 1 } },
        { "then x", { pocket(1, 20, 10, 5, gp_Pnt(3, 0, 0)), pocket(2, 20, 10, 5.0005, gp_Pnt(1, 9, 9)) }, { 2, 1 } },
        { "x within tolerance, then y",
            { pocket(1, 20, 10, 5, gp_Pnt(1.0005, 2, 0)), pocket(2, 20, 10, 5, gp_Pnt(1, 1, 7)) }, { 2, 1 } },
        // The last key has no tolerance.
        { "z exact", { pocket(1, 20, 10, 5, gp_Pnt(1, 1, 0.0004)), pocket(2, 20, 10, 5, gp_Pnt(1, 1, 0)) }, { 2, 1 } },
        { "tie keeps input order", { pocket(5, 20, 10, 5, gp_Pnt(1, 1, 1)), pocket(3, 20, 10, 5, gp_Pnt(1, 1, 1)) },
            { 5, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PocketCandidate> pockets = c.pockets;
        sortPockets(pockets);
        // Comparing labels alone keeps the expected values short and leaves the records without
        // need of an equality operator.
        std::vector<std::int32_t> floors;
        for (const PocketCandidate& p : pockets)
            floors.push_back(p.floorFace);
        EXPECT_EQ(floors, c.expectedFloors);
    }
}

TEST(RecognitionOrderings, ChamferNeighboursAndFaceLists)
{
    // Longest shared edge first, exactly; equal lengths keep neighbour order.
    std::vector<ChamferNeighbour> neighbours { { 2, 10.0 }, { 5, 10.0004 }, { 7, 3.0 }, { 9, 10.0 } };
    // Face 5 leads by a mere 0.0004, and face 9 stays behind face 2 because their lengths are
    // identical.
    sortChamferNeighbours(neighbours);
    std::vector<std::int32_t> order;
    for (const ChamferNeighbour& n : neighbours)
        order.push_back(n.face);
    EXPECT_EQ(order, (std::vector<std::int32_t> { 5, 2, 9, 7 }));

    std::vector<std::int32_t> faces { 12, 3, 40, 7 };
    sortFaceList(faces);
    EXPECT_EQ(faces, (std::vector<std::int32_t> { 3, 7, 12, 40 }));
}

} // namespace
} // namespace velto
