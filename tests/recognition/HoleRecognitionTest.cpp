#include "recognition/holes/HoleRecognition.h"

#include "core/PartIndex.h"

#include "tests/support/FreeformFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {
namespace {

constexpr double kEps = 1e-6;

TopoDS_Shape cylinder(const gp_Pnt& base, const gp_Dir& direction, double diameter, double length)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, direction), diameter / 2.0, length).Shape();
}

TopoDS_Shape cutAll(TopoDS_Shape shape, const std::vector<TopoDS_Shape>& tools)
{
    for (const TopoDS_Shape& tool : tools)
        shape = BRepAlgoAPI_Cut(shape, tool).Shape();
    return shape;
}

// A plate with its lower corner at the origin and through holes along Z at
// the given (x, y), cut by tools from z = -1 to thickness + 1.
TopoDS_Shape plateWithHoles(double dx, double dy, double thickness, double diameter, const std::vector<gp_Pnt>& centres)
{
    std::vector<TopoDS_Shape> tools;
    for (const gp_Pnt& c : centres)
        tools.push_back(cylinder(gp_Pnt(c.X(), c.Y(), -1), gp::DZ(), diameter, thickness + 2));
    return cutAll(BRepPrimAPI_MakeBox(dx, dy, thickness).Shape(), tools);
}

SurfaceKind kindOfFace(const TopoDS_Shape& shape, int number)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return makeFaceRecord(TopoDS::Face(faces(number)), number).surfaceKind;
}

void expectPoint(const gp_Pnt& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, kEps);
    EXPECT_NEAR(actual.Y(), y, kEps);
    EXPECT_NEAR(actual.Z(), z, kEps);
}

void expectDirection(const gp_Dir& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, kEps);
    EXPECT_NEAR(actual.Y(), y, kEps);
    EXPECT_NEAR(actual.Z(), z, kEps);
}

TEST(HoleRecognition, PlainThroughHolesAndTheirTapDrillThreads)
{
    const struct {
        double diameter;
        const char* thread; // null: none
        double pitch;
    } cases[] = {
        { 5.0, "M6", 1.0 }, // exactly the M6 tap drill
        { 5.2, nullptr, 0.0 }, // 0.2 from it
        { 6.8, "M8", 1.25 }, // 0.05 from the M8 tap drill 6.75
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diameter);
        const TopoDS_Shape plate = plateWithHoles(40, 40, 10, c.diameter, { gp_Pnt(20, 20, 0) });
        const RecognizedHoles result = recognizeHoles(plate);
        ASSERT_EQ(result.holes.size(), 1u);
        const HoleRecord& hole = result.holes[0];
        EXPECT_EQ(hole.kind, HoleKind::Plain);
        EXPECT_TRUE(hole.through);
        EXPECT_FALSE(hole.drillPoint);
        EXPECT_NEAR(hole.diameter, c.diameter, kEps);
        EXPECT_NEAR(hole.depth, 10.0, kEps);
        // Equal radii at both ends: entered at the start of the tool's axis.
        expectPoint(hole.entryPoint, 20, 20, 0);
        expectDirection(hole.direction, 0, 0, 1);
        ASSERT_EQ(hole.faces.size(), 1u);
        EXPECT_EQ(kindOfFace(plate, hole.faces[0]), SurfaceKind::Cylinder);
        ASSERT_EQ(hole.segments.size(), 1u);
        EXPECT_EQ(hole.segments[0].faces, hole.faces);
        EXPECT_EQ(hole.counterboreDiameter, 0.0);
        EXPECT_EQ(hole.countersinkDiameter, 0.0);
        if (c.thread) {
            ASSERT_TRUE(hole.threadSuggestion.has_value());
            EXPECT_EQ(hole.threadSuggestion->designation, QString::fromLatin1(c.thread));
            EXPECT_DOUBLE_EQ(hole.threadSuggestion->pitch, c.pitch);
        } else {
            EXPECT_FALSE(hole.threadSuggestion.has_value());
        }
        EXPECT_TRUE(result.patterns.empty());
    }
}

TEST(HoleRecognition, BlindDrilledHoleEndsInAPointLeftOutOfItsDepth)
{
    // Diameter 8, 12 deep from the top of a 20 thick plate, with a 118 degree
    // point below: the tip lies 4 / tan(59 deg) = 2.403441 further down. The
    // tool's axis points up, so the open end is the far end of the axis.
    const double tip = 4.0 / std::tan(59.0 * M_PI / 180.0);
    const TopoDS_Shape tool = BRepAlgoAPI_Fuse(cylinder(gp_Pnt(20, 20, 8), gp::DZ(), 8, 13),
        BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(20, 20, 8), -gp::DZ()), 4, 0, tip).Shape())
                                  .Shape();
    const TopoDS_Shape plate = cutAll(BRepPrimAPI_MakeBox(40, 40, 20).Shape(), { tool });

    const RecognizedHoles result = recognizeHoles(plate);
    ASSERT_EQ(result.holes.size(), 1u);
    const HoleRecord& hole = result.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::Plain);
    EXPECT_FALSE(hole.through);
    EXPECT_TRUE(hole.drillPoint);
    EXPECT_NEAR(hole.diameter, 8.0, kEps);
    EXPECT_NEAR(hole.depth, 12.0, kEps);
    EXPECT_FALSE(hole.threadSuggestion.has_value()); // 8 is 0.5 from the M10 tap drill
    expectPoint(hole.entryPoint, 20, 20, 20);
    expectDirection(hole.direction, 0, 0, -1);
    ASSERT_EQ(hole.segments.size(), 2u);
    EXPECT_EQ(hole.segments[1].kind, 1);
    EXPECT_NEAR(hole.segments[1].startDepth, 12.0, kEps);
    EXPECT_NEAR(hole.segments[1].endDepth, 12.0 + tip, kEps);
    EXPECT_NEAR(hole.segments[1].coneAngleDeg, 118.0, 1e-6);
    EXPECT_EQ(hole.faces.size(), 2u);

    // The centre line reaches past the tip by the overhang: max(2, 8 / 4).
    EXPECT_DOUBLE_EQ(hole.centerlineOverhang(), 2.0);
    const HoleCenterline line = holeCenterline(hole, hole.centerlineOverhang());
    expectPoint(line.start, 20, 20, 22);
    expectPoint(line.end, 20, 20, 20 - 12 - tip - 2);
}

TEST(HoleRecognition, BlindFlatBottomedHoleIsEnteredFromItsOpenEnd)
{
    // Through diameter 10 at (25, 30), blind diameter 8 ten deep from the top
    // at (75, 30); both tools point up.
    const RecognizedHoles result = recognizeHoles(test::makeBoxWithHoles());
    ASSERT_EQ(result.holes.size(), 2u);
    const auto blind
        = std::find_if(result.holes.begin(), result.holes.end(), [](const HoleRecord& h) { return !h.through; });
    ASSERT_NE(blind, result.holes.end());
    EXPECT_EQ(blind->kind, HoleKind::Plain);
    EXPECT_FALSE(blind->drillPoint);
    EXPECT_NEAR(blind->diameter, 8.0, kEps);
    EXPECT_NEAR(blind->depth, 10.0, kEps);
    expectPoint(blind->entryPoint, 75, 30, 20);
    expectDirection(blind->direction, 0, 0, -1);
    EXPECT_EQ(blind->faces.size(), 1u); // the flat bottom is no hole face

    const auto through
        = std::find_if(result.holes.begin(), result.holes.end(), [](const HoleRecord& h) { return h.through; });
    ASSERT_NE(through, result.holes.end());
    EXPECT_NEAR(through->diameter, 10.0, kEps);
    EXPECT_NEAR(through->depth, 20.0, kEps);
}

TEST(HoleRecognition, CounterboredHoleIsEnteredFromTheCounterbore)
{
    // Pilot 6.8 through a 20 thick plate, counterbore 11 and 6 deep from the
    // top. A plain 6.8 hole would suggest M8; a counterbored one never does.
    const TopoDS_Shape plate = cutAll(BRepPrimAPI_MakeBox(40, 40, 20).Shape(),
        { cylinder(gp_Pnt(20, 20, -1), gp::DZ(), 6.8, 22), cylinder(gp_Pnt(20, 20, 14), gp::DZ(), 11, 7) });
    const RecognizedHoles result = recognizeHoles(plate);
    ASSERT_EQ(result.holes.size(), 1u);
    const HoleRecord& hole = result.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::Counterbored);
    EXPECT_TRUE(hole.through);
    EXPECT_NEAR(hole.diameter, 6.8, kEps);
    EXPECT_NEAR(hole.counterboreDiameter, 11.0, kEps);
    EXPECT_NEAR(hole.counterboreDepth, 6.0, kEps);
    EXPECT_NEAR(hole.depth, 20.0, kEps);
    EXPECT_FALSE(hole.threadSuggestion.has_value());
    expectPoint(hole.entryPoint, 20, 20, 20);
    expectDirection(hole.direction, 0, 0, -1);
    ASSERT_EQ(hole.segments.size(), 2u);
    EXPECT_NEAR(hole.segments[0].startRadius, 5.5, kEps);
    EXPECT_NEAR(hole.segments[0].endDepth, 6.0, kEps);
    EXPECT_NEAR(hole.segments[1].startDepth, 6.0, kEps);
    EXPECT_NEAR(hole.segments[1].endDepth, 20.0, kEps);
    EXPECT_EQ(hole.faces.size(), 2u);
}

// Parts whose cylinders (and circles) are stored as splines make the holes
// of the analytic parts above.
TEST(HoleRecognition, SplineCylindersMakeTheSameHoles)
{
    // Every curve and surface a spline: the through hole of the holed block
    // and a counterbored hole.
    const RecognizedHoles box = recognizeHoles(test::freeformCopy(test::makeBoxWithHoles()));
    const auto through
        = std::find_if(box.holes.begin(), box.holes.end(), [](const HoleRecord& h) { return h.through; });
    ASSERT_NE(through, box.holes.end());
    EXPECT_NEAR(through->diameter, 10.0, kEps);
    EXPECT_NEAR(through->depth, 20.0, kEps);
    EXPECT_NEAR(std::abs(through->direction.Z()), 1.0, kEps);

    const RecognizedHoles counterbored
        = recognizeHoles(test::freeformCopy(cutAll(BRepPrimAPI_MakeBox(40, 40, 20).Shape(),
            { cylinder(gp_Pnt(20, 20, -1), gp::DZ(), 6.8, 22), cylinder(gp_Pnt(20, 20, 14), gp::DZ(), 11, 7) })));
    ASSERT_EQ(counterbored.holes.size(), 1u);
    const HoleRecord& hole = counterbored.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::Counterbored);
    EXPECT_TRUE(hole.through);
    EXPECT_NEAR(hole.diameter, 6.8, kEps);
    EXPECT_NEAR(hole.counterboreDiameter, 11.0, kEps);
    EXPECT_NEAR(hole.counterboreDepth, 6.0, kEps);
    EXPECT_NEAR(hole.depth, 20.0, kEps);
    expectPoint(hole.entryPoint, 20, 20, 20);
    expectDirection(hole.direction, 0, 0, -1);

    // Spline walls, a plane bottom: the blind hole stays blind.
    const RecognizedHoles walls = recognizeHoles(test::splineSurfacesCopy(test::makeBoxWithHoles()));
    ASSERT_EQ(walls.holes.size(), 2u);
    const auto blind
        = std::find_if(walls.holes.begin(), walls.holes.end(), [](const HoleRecord& h) { return !h.through; });
    ASSERT_NE(blind, walls.holes.end());
    EXPECT_EQ(blind->kind, HoleKind::Plain);
    EXPECT_NEAR(blind->diameter, 8.0, kEps);
    EXPECT_NEAR(blind->depth, 10.0, kEps);
    expectPoint(blind->entryPoint, 75, 30, 20);
    expectDirection(blind->direction, 0, 0, -1);

    // A spline boss standing on a plate is no hole.
    EXPECT_TRUE(recognizeHoles(test::freeformCopy(BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(40, 40, 10).Shape(),
                                   cylinder(gp_Pnt(20, 20, 10), gp::DZ(), 10, 5))
                                                      .Shape()))
                    .holes.empty());
}

TEST(HoleRecognition, CountersunkHoleFromToolsOfOppositeAxisSense)
{
    // Diameter 6.6 through a 10 thick plate; a 90 degree countersink cone
    // whose axis points down meets the top at diameter 12 and the bore 2.7
    // lower.
    const TopoDS_Shape plate = cutAll(BRepPrimAPI_MakeBox(40, 40, 10).Shape(),
        { cylinder(gp_Pnt(20, 20, -1), gp::DZ(), 6.6, 12),
            BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(20, 20, 11), -gp::DZ()), 7, 3, 4).Shape() });
    const RecognizedHoles result = recognizeHoles(plate);
    ASSERT_EQ(result.holes.size(), 1u);
    const HoleRecord& hole = result.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::Countersunk);
    EXPECT_TRUE(hole.through);
    EXPECT_NEAR(hole.diameter, 6.6, kEps);
    EXPECT_NEAR(hole.countersinkDiameter, 12.0, kEps);
    EXPECT_NEAR(hole.countersinkAngleDeg, 90.0, 1e-6);
    EXPECT_NEAR(hole.depth, 10.0, kEps);
    EXPECT_FALSE(hole.threadSuggestion.has_value());
    expectPoint(hole.entryPoint, 20, 20, 10);
    expectDirection(hole.direction, 0, 0, -1);
    ASSERT_EQ(hole.segments.size(), 2u);
    EXPECT_NEAR(hole.segments[0].endDepth, 2.7, kEps);
    EXPECT_NEAR(hole.segments[0].endRadius, 3.3, kEps);
}

TEST(HoleRecognition, TaperedAndMultiStepHoles)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 40, 10).Shape();

    // A cone from radius 4 at z = -1 to radius 2 at z = 11 leaves radius
    // 4 - 2/12 at the bottom face and 4 - 22/12 at the top: a tapered hole
    // of the smaller diameter, entered at its wide end.
    const RecognizedHoles tapered = recognizeHoles(
        cutAll(block, { BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 4, 2, 12).Shape() }));
    ASSERT_EQ(tapered.holes.size(), 1u);
    EXPECT_EQ(tapered.holes[0].kind, HoleKind::Tapered);
    EXPECT_TRUE(tapered.holes[0].through);
    EXPECT_NEAR(tapered.holes[0].diameter, 2 * (4 - 22.0 / 12), kEps);
    EXPECT_FALSE(tapered.holes[0].threadSuggestion.has_value());
    expectPoint(tapered.holes[0].entryPoint, 20, 20, 0);
    expectDirection(tapered.holes[0].direction, 0, 0, 1);

    // Diameters 16 and 12, 3 deep each, above an 8 through: multi-step with
    // the first step as its counterbore.
    const RecognizedHoles stepped = recognizeHoles(cutAll(block,
        { cylinder(gp_Pnt(20, 20, 7), gp::DZ(), 16, 4), cylinder(gp_Pnt(20, 20, 4), gp::DZ(), 12, 7),
            cylinder(gp_Pnt(20, 20, -1), gp::DZ(), 8, 12) }));
    ASSERT_EQ(stepped.holes.size(), 1u);
    const HoleRecord& hole = stepped.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::MultiStep);
    EXPECT_TRUE(hole.through);
    EXPECT_NEAR(hole.diameter, 8.0, kEps);
    EXPECT_NEAR(hole.counterboreDiameter, 16.0, kEps);
    EXPECT_NEAR(hole.counterboreDepth, 3.0, kEps);
    EXPECT_EQ(hole.countersinkDiameter, 0.0);
    EXPECT_NEAR(hole.depth, 10.0, kEps);
    expectPoint(hole.entryPoint, 20, 20, 10);
    ASSERT_EQ(hole.segments.size(), 3u);
    EXPECT_NEAR(hole.segments[1].startRadius, 6.0, kEps);
    EXPECT_EQ(hole.faces.size(), 3u);
}

TEST(HoleRecognition, BoreSplitIntoHalvesIsOneHole)
{
    // Two half-cylinder cuts make one bore of two faces; one alone is a
    // D-shaped pocket with half a turn, which is no hole.
    const TopoDS_Shape half1
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ(), gp::DX()), 5, 12, M_PI).Shape();
    const TopoDS_Shape half2
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ(), -gp::DX()), 5, 12, M_PI).Shape();
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 40, 10).Shape();

    const TopoDS_Shape split = cutAll(block, { half1, half2 });
    const RecognizedHoles result = recognizeHoles(split);
    ASSERT_EQ(result.holes.size(), 1u);
    const HoleRecord& hole = result.holes[0];
    EXPECT_EQ(hole.kind, HoleKind::Plain);
    EXPECT_TRUE(hole.through);
    EXPECT_NEAR(hole.diameter, 10.0, kEps);
    ASSERT_EQ(hole.faces.size(), 2u);
    EXPECT_LT(hole.faces[0], hole.faces[1]);
    ASSERT_EQ(hole.segments.size(), 1u);
    EXPECT_EQ(hole.segments[0].faces, hole.faces);
    for (const int face : hole.faces)
        EXPECT_EQ(kindOfFace(split, face), SurfaceKind::Cylinder);

    EXPECT_TRUE(recognizeHoles(cutAll(block, { half1 })).holes.empty());
}

TEST(HoleRecognition, ShapesWithoutHoles)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 40, 10).Shape();
    const struct {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        // Open channels along the block's side edges, with the cylinder's
        // seam outside the block and inside it.
        { "channel at x = 40", cutAll(block, { cylinder(gp_Pnt(40, 20, -1), gp::DZ(), 10, 12) }) },
        { "channel at x = 0", cutAll(block, { cylinder(gp_Pnt(0, 20, -1), gp::DZ(), 10, 12) }) },
        { "channel along the top edge", cutAll(block, { cylinder(gp_Pnt(-1, 20, 10), gp::DX(), 6, 42) }) },
        { "boss", test::makeCylinder(10, 30) },
        { "stepped shaft", test::makeSteppedShaft() },
        { "sphere", BRepPrimAPI_MakeSphere(10).Shape() },
        { "torus", BRepPrimAPI_MakeTorus(20, 5).Shape() },
        { "filleted block", test::makeFilletedBlock() },
        { "null shape", TopoDS_Shape() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecognizedHoles result = recognizeHoles(c.shape);
        EXPECT_TRUE(result.holes.empty());
        EXPECT_TRUE(result.patterns.empty());
    }
}

TEST(HoleRecognition, CoaxialBoresInSeparateWallsAreSeparateHoles)
{
    // A slot 10 high across the middle of a 30 high block leaves two walls;
    // one drill passes through both.
    const TopoDS_Shape part = cutAll(BRepPrimAPI_MakeBox(40, 40, 30).Shape(),
        { BRepPrimAPI_MakeBox(gp_Pnt(-1, 10, 10), 42, 20, 10).Shape(), cylinder(gp_Pnt(20, 20, -1), gp::DZ(), 6, 32) });
    const RecognizedHoles result = recognizeHoles(part);
    ASSERT_EQ(result.holes.size(), 2u);
    for (const HoleRecord& hole : result.holes) {
        EXPECT_TRUE(hole.through);
        EXPECT_NEAR(hole.depth, 10.0, kEps);
        expectDirection(hole.direction, 0, 0, 1);
    }
    // In axial order within their coaxial group.
    expectPoint(result.holes[0].entryPoint, 20, 20, 0);
    expectPoint(result.holes[1].entryPoint, 20, 20, 20);
    EXPECT_TRUE(result.patterns.empty()); // two holes are never a pattern
}

TEST(HoleRecognition, PatternsOnAPlate)
{
    // Three diameter 6 holes on a radius 50 circle about (75, 75).
    std::vector<gp_Pnt> onCircle;
    for (const double deg : { 0.0, 120.0, 240.0 })
        onCircle.emplace_back(75 + 50 * std::cos(deg * M_PI / 180), 75 + 50 * std::sin(deg * M_PI / 180), 0);
    const RecognizedHoles circular = recognizeHoles(plateWithHoles(150, 150, 10, 6, onCircle));
    ASSERT_EQ(circular.holes.size(), 3u);
    ASSERT_EQ(circular.patterns.size(), 1u);
    const HolePattern& circle = circular.patterns[0];
    EXPECT_EQ(circle.kind, HolePatternKind::Circular);
    EXPECT_EQ(circle.holes, (std::vector<std::uint64_t> { 0, 1, 2 }));
    EXPECT_NEAR(circle.pitch, 120.0, 1e-9);
    EXPECT_NEAR(circle.pitchCircleDiameter, 100.0, kEps);
    expectPoint(circle.location, 75, 75, 0);

    const RecognizedHoles row
        = recognizeHoles(plateWithHoles(60, 20, 10, 6, { gp_Pnt(10, 10, 0), gp_Pnt(20, 10, 0), gp_Pnt(30, 10, 0) }));
    ASSERT_EQ(row.patterns.size(), 1u);
    EXPECT_EQ(row.patterns[0].kind, HolePatternKind::Linear);
    EXPECT_NEAR(row.patterns[0].pitch, 10.0, kEps);
    EXPECT_EQ(row.patterns[0].holes.size(), 3u);

    const RecognizedHoles uneven
        = recognizeHoles(plateWithHoles(60, 20, 10, 6, { gp_Pnt(10, 10, 0), gp_Pnt(20, 10, 0), gp_Pnt(35, 10, 0) }));
    EXPECT_EQ(uneven.holes.size(), 3u);
    EXPECT_TRUE(uneven.patterns.empty());
}

TEST(HoleRecognition, SameShapeGivesTheSameHolesEveryTime)
{
    const TopoDS_Shape part = cutAll(test::makeBoxWithHoles(),
        { cylinder(gp_Pnt(50, 10, -1), gp::DZ(), 5, 22), cylinder(gp_Pnt(50, 50, 14), gp::DZ(), 9, 7),
            cylinder(gp_Pnt(50, 50, -1), gp::DZ(), 5, 22) });
    const RecognizedHoles a = recognizeHoles(part);
    const RecognizedHoles b = recognizeHoles(part);
    ASSERT_EQ(a.holes.size(), 4u);
    ASSERT_EQ(a.holes.size(), b.holes.size());
    for (std::size_t i = 0; i < a.holes.size(); ++i) {
        EXPECT_EQ(a.holes[i].faces, b.holes[i].faces);
        EXPECT_EQ(a.holes[i].kind, b.holes[i].kind);
        EXPECT_TRUE(a.holes[i].entryPoint.IsEqual(b.holes[i].entryPoint, 0.0));
    }
    // Holes come by their coaxial group, and groups by their first face.
    for (std::size_t i = 1; i < a.holes.size(); ++i)
        EXPECT_LT(a.holes[i - 1].faces.front(), a.holes[i].faces.front());
}

} // namespace
} // namespace velto
