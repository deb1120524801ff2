/*
 * Checks dimension measurements from two sides: what a measuring call leaves behind in the
 * service, and whether its number is right. The first two tests are table-driven: rows of lambdas
 * capture shared fixture shapes, and a loop runs each against a service and inspects the result,
 * the record list and the undo depth. The last test walks STEP files and compares radii and
 * volumes with values taken straight from Open CASCADE. Counts of records and undo steps are
 * absolute, so each expected number depends on what the same service was asked before it.
 */
#include "core/CircularShapeAxis.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/LengthMeasurements.h"
#include "core/RadiusAngleMeasurements.h"

#include "tests/core/MeasurementShapes.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Cylinder.hxx>

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

using test::edgeBetween;
using test::planeFace;

const gp_Dir front(0, -1, 0);

using Store = std::function<MeasurementResult(DimensionService&)>;

// One table row. Both calls take the service as a parameter instead of capturing it, so the loop
// can hand each row a new service while the shapes stay shared.
struct StoreCase {
    const char* name;
    Store good; // succeeds on the fixtures
    Store bad; // fails on the fixtures
};

// Every storing operation commits what it measured with the service's
// current style and one undo step, and stores nothing when it fails.
TEST(StoredMeasurements, SuccessCommitsOneStepAndFailureStoresNothing)
{
    // The fixtures are found again by coordinates: the edges, faces and circles below are looked
    // up by end points, a point on the face or a centre. A change to these sizes must be carried
    // into the lookups and the expectations that rest on them.
    const PartIndex box = test::indexPart(test::makeBox(10, 20, 30));
    const PartIndex cyl = test::indexPart(test::makeCylinder(10, 30));
    const TopoDS_Edge x = edgeBetween(box, { 0, 0, 0 }, { 10, 0, 0 }).edge;
    const TopoDS_Edge y = edgeBetween(box, { 0, 0, 0 }, { 0, 20, 0 }).edge;
    // Parallel to x and 20 away in Y, whereas y meets x at the origin. The pair x, xFar therefore
    // serves the calls that need a gap, and the pair x, y the ones that must refuse.
    const TopoDS_Edge xFar = edgeBetween(box, { 0, 20, 0 }, { 10, 20, 0 }).edge;
    const TopoDS_Edge circle = test::circleAt(cyl, gp_Pnt(0, 0, 0), 10).edge;
    const TopoDS_Edge topCircle = test::circleAt(cyl, gp_Pnt(0, 0, 30), 10).edge;
    const TopoDS_Face x0 = planeFace(box, { 0, 1, 1 }, gp_Dir(1, 0, 0)).face;
    const TopoDS_Face x10 = planeFace(box, { 10, 1, 1 }, gp_Dir(1, 0, 0)).face;
    const TopoDS_Face side = test::firstFaceOfKind(cyl, SurfaceKind::Cylinder).face;
    const gp_Pnt o(0, 0, 0);
    // Offsets from o are 3, 4 and 0, with a length of 5. X and Y give a distance to store, while Z
    // gives 0, which is what makes the failing directional row fail.
    const gp_Pnt p(3, 4, 0);

    // The lambdas hold the shapes by reference, so the table must not outlive this function's
    // locals. Failures are provoked in different ways: the wrong kind of curve or surface, the
    // same point or edge given twice, a zero offset, edges that are not parallel. Note that two
    // parallel faces still have a measurable angle, while an edge against itself has none.
    const std::vector<StoreCase> cases {
        { "edge length", [&](DimensionService& s) { return s.addStraightEdgeLength(x, "E1", front); },
            [&](DimensionService& s) { return s.addStraightEdgeLength(circle, "E1", front); } },
        { "point offset",
            [&](DimensionService& s) { return s.addPointOffset(o, "V1", p, "V2", front, DistanceAxis::X); },
            [&](DimensionService& s) { return s.addPointOffset(o, "V1", o, "V2", front, DistanceAxis::Aligned); } },
        { "directional distance",
            [&](DimensionService& s) {
                // Along Y the offset from o to p is 4, so there is something to store.
                return s.measureDirectionalDistance(o, "V1", p, "V2", front, DistanceAxis::Y, gp_Dir(0, 1, 0));
            },
            [&](DimensionService& s) {
                // Along Z both points are at 0; a distance of nothing is refused and not stored as
                // 0.
                return s.measureDirectionalDistance(o, "V1", p, "V2", front, DistanceAxis::Z, gp_Dir(0, 0, 1));
            } },
        { "parallel edges", [&](DimensionService& s) { return s.addParallelEdgeDistance(x, "E1", xFar, "E2"); },
            [&](DimensionService& s) { return s.addParallelEdgeDistance(x, "E1", y, "E2"); } },
        { "minimum distance", [&](DimensionService& s) { return s.measureMinimumDistance(x, "E1", xFar, "E2", front); },
            [&](DimensionService& s) { return s.measureMinimumDistance(x, "E1", y, "E2", front); } },
        { "arc length", [&](DimensionService& s) { return s.measureArcLength(circle, "E1"); },
            [&](DimensionService& s) { return s.measureArcLength(x, "E1"); } },
        { "wire length",
            [&](DimensionService& s) {
                // The two edges share the corner at the origin and form a chain of 10 + 20 = 30.
                return s.measureWireLength({ x, y }, { "E1", "E2" });
            },
            [&](DimensionService& s) {
                // Same edges, but one id for two of them: each edge needs its own reference, so a
                // count mismatch is an error.
                return s.measureWireLength({ x, y }, { "E1" });
            } },
        { "coordinate", [&](DimensionService& s) { return s.measureCoordinate(p, "V2", DistanceAxis::Y, o, front); },
            [&](DimensionService& s) { return s.measureCoordinate(p, "V2", DistanceAxis::Aligned, o, front); } },
        { "center distance",
            [&](DimensionService& s) { return s.measureCenterDistance(circle, "E1", topCircle, "E2", front); },
            [&](DimensionService& s) { return s.measureCenterDistance(circle, "E1", x, "E2", front); } },
        { "axis distance",
            [&](DimensionService& s) {
                // The arc is placed off the cylinder's axis on purpose. The cylinder's own circles
                // are centred on that axis and would leave no distance between the two.
                return s.measureAxisDistance(side, "F1", test::makeArc({ 30, 0, 0 }, 5, 0, 1), "E1", front);
            },
            [&](DimensionService& s) { return s.measureAxisDistance(side, "F1", x0, "F2", front); } },
        { "plane distance",
            [&](DimensionService& s) { return s.measureParallelFaceDistance(x0, "F1", x10, "F2", front); },
            [&](DimensionService& s) { return s.measureParallelFaceDistance(x0, "F1", side, "F2", front); } },
        { "radius", [&](DimensionService& s) { return s.addRadius(circle, "E1"); },
            [&](DimensionService& s) { return s.addRadius(x, "E1"); } },
        { "diameter", [&](DimensionService& s) { return s.addDiameter(circle, "E1"); },
            [&](DimensionService& s) { return s.addDiameter(x, "E1"); } },
        { "diameter leader", [&](DimensionService& s) { return s.addDiameterLeader(circle, "E1"); },
            [&](DimensionService& s) { return s.addDiameterLeader(x, "E1"); } },
        { "edge angle", [&](DimensionService& s) { return s.addEdgeAngle(x, "E1", y, "E2"); },
            [&](DimensionService& s) { return s.addEdgeAngle(x, "E1", x, "E1"); } },
        { "face angle", [&](DimensionService& s) { return s.measureFaceAngle(x0, "F1", x10, "F2"); },
            [&](DimensionService& s) { return s.measureFaceAngle(x0, "F1", side, "F2"); } },
        { "edge-face angle", [&](DimensionService& s) { return s.measureEdgeFaceAngle(y, "E2", x0, "F1"); },
            [&](DimensionService& s) { return s.measureEdgeFaceAngle(circle, "E1", x0, "F1"); } },
        { "three-point angle",
            [&](DimensionService& s) { return s.measureThreePointAngle(p, "V1", o, "V2", gp_Pnt(0, 0, 1), "V3"); },
            [&](DimensionService& s) { return s.measureThreePointAngle(p, "V1", p, "V2", o, "V3"); } },
        { "part volume", [&](DimensionService& s) { return s.measurePartVolume(box.shape, "0:1:1:1"); },
            [&](DimensionService& s) { return s.measurePartVolume(x0, "F1"); } },
    };

    // A new service for each row keeps the counts below the same whatever the position of the row
    // in the table.
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionService service;
        // This call and the commit after it bring the undo depth to 2 and the record count to 1. A
        // non-empty start lets the failure checks tell "unchanged" from "cleared".
        service.setCurrentStyle(dimensionStylePreset("Inspection"), false);
        service.commitDimension(DimensionRecord());
        // Taken before either measurement, as the state that one undo must bring back at the end
        // of the loop.
        const DimensionList before = service.records();

        // The failing call goes first, so the successful one also proves that a failure leaves the
        // service usable and its counts where they were.
        const MeasurementResult failed = c.bad(service);
        EXPECT_FALSE(failed.ok);
        EXPECT_FALSE(failed.error.isEmpty());
        // A failed result must not carry a half-filled record that a caller could take for a
        // stored one.
        EXPECT_TRUE(failed.record.id.isEmpty());
        EXPECT_TRUE(failed.record.references.empty());
        EXPECT_EQ(service.records().size(), 1u);
        EXPECT_EQ(service.undoDepth(), 2u);

        const MeasurementResult stored = c.good(service);
        // Fatal, because the checks after it read the stored record. It leaves the whole test, so
        // later rows are not run once one fails here.
        ASSERT_TRUE(stored.ok) << stored.error.toStdString();
        EXPECT_TRUE(stored.error.isEmpty());
        EXPECT_TRUE(stored.warning.isEmpty());
        EXPECT_FALSE(stored.record.id.isEmpty());
        EXPECT_EQ(stored.record.styleName, "Inspection");
        // The same precision is expected of lengths, angles and the volume alike, since it comes
        // with the style and not with the kind of measurement.
        EXPECT_EQ(stored.record.precision, 3);
        ASSERT_EQ(service.records().size(), 2u);
        EXPECT_EQ(service.records().back().id, stored.record.id);
        // Compared without a tolerance: the record handed back and the one in the list must hold
        // one and the same number, not two separate computations of it.
        EXPECT_EQ(service.records().back().modelValue, stored.record.modelValue);
        // One more than the 2 from the setup: measuring and storing together are a single step for
        // the user, so a single undo takes both back.
        EXPECT_EQ(service.undoDepth(), 3u);
        ASSERT_TRUE(service.undo());
        EXPECT_EQ(service.records().size(), 1u);
        // Compares addresses, not contents: after the undo the list shares its element with the
        // copy taken earlier, so going back restores the old record itself and not a rebuilt equal
        // one.
        EXPECT_EQ(&service.records()[0], &before[0]);
    }
}

// Geometry without a curve or surface makes Open CASCADE throw inside the
// measurement; the caller gets a failed result, never the exception.
TEST(StoredMeasurements, GeometryKernelExceptionsBecomeErrors)
{
    // The builder gives these shapes a body but no curve or surface. They are not null shapes, so
    // a null check alone would let them through to the geometry code.
    BRep_Builder builder;
    TopoDS_Edge naked;
    builder.MakeEdge(naked);
    TopoDS_Face bare;
    builder.MakeFace(bare);
    // A proper edge for the two-operand rows, so that the failure there can be put down to the
    // other operand.
    const TopoDS_Edge line = test::makeSegment({}, { 1, 0, 0 });

    // One service serves all rows here. Nothing may be stored by any of them, so a single check
    // after the loop covers the whole table.
    DimensionService service;
    const std::vector<std::pair<const char*, Store>> cases {
        { "arc length", [&](DimensionService& s) { return s.measureArcLength(naked, "E1"); } },
        { "wire length",
            [&](DimensionService& s) {
                // The good edge stands first: its length of 1 must not come back as a partial
                // total when the second edge fails.
                return s.measureWireLength({ line, naked }, { "E1", "E2" });
            } },
        { "edge length", [&](DimensionService& s) { return s.addStraightEdgeLength(naked, "E1", front); } },
        { "radius", [&](DimensionService& s) { return s.addRadius(naked, "E1"); } },
        { "edge angle", [&](DimensionService& s) { return s.addEdgeAngle(naked, "E1", line, "E2"); } },
        { "parallel edges", [&](DimensionService& s) { return s.addParallelEdgeDistance(naked, "E1", line, "E2"); } },
        { "center distance",
            [&](DimensionService& s) { return s.measureCenterDistance(naked, "E1", naked, "E2", front); } },
        { "axis distance", [&](DimensionService& s) { return s.measureAxisDistance(naked, "E1", bare, "F1", front); } },
        { "plane distance",
            [&](DimensionService& s) { return s.measureParallelFaceDistance(bare, "F1", bare, "F2", front); } },
        { "face angle", [&](DimensionService& s) { return s.measureFaceAngle(bare, "F1", bare, "F2"); } },
        { "edge-face angle", [&](DimensionService& s) { return s.measureEdgeFaceAngle(naked, "E1", bare, "F1"); } },
        { "minimum distance",
            [&](DimensionService& s) { return s.measureMinimumDistance(naked, "E1", line, "E2", front); } },
        { "part volume", [&](DimensionService& s) { return s.measurePartVolume(bare, "F1"); } },
    };
    for (const auto& [name, store] : cases) {
        SCOPED_TRACE(name);
        // Declared outside the macro, because EXPECT_NO_THROW runs its statement in a block of its
        // own and the checks below need the result.
        MeasurementResult r;
        EXPECT_NO_THROW(r = store(service));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(service.records().empty());
    // Zero, not 2 as in the test above, since no style was set and no record committed beforehand.
    EXPECT_EQ(service.undoDepth(), 0u);

    // Where the kernel itself threw, its message is kept for the user.
    EXPECT_TRUE(service.measureArcLength(naked, "E1").error.startsWith("The geometry could not be measured"));
}

// On real files: the radius of every circular edge coaxial with a cylinder
// face is that cylinder's radius as Open CASCADE reports it, the axis is the
// cylinder's, and every solid's volume is Open CASCADE's volume.
TEST(StoredMeasurements, RealFilesAgreeWithOpenCascade)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // Some files carry the cylinders' end edges as B-splines, which are no
    // circles to measure; together the files hold hundreds of true circles.
    int circles = 0;
    for (const test::RealStepFile* file : test::allRealStepFiles()) {
        SCOPED_TRACE(file->name.toStdString());
        ASSERT_TRUE(file->ok()) << file->read.error.toStdString();
        const TopoDS_Shape& shape = file->shape;
        const PartIndex& part = file->wholePart();
        // Each file gets its own service, so its records do not pile up across files.
        DimensionService service;

        for (const FaceRecord& face : part.faces) {
            // The adaptor applies the face's placement, so the cylinder comes out in the same
            // coordinates as the edge centres and axes it is compared with below.
            const BRepAdaptor_Surface surface(face.face, Standard_True);
            if (surface.GetType() != GeomAbs_Cylinder)
                continue;
            const gp_Cylinder cylinder = surface.Cylinder();
            const double r = cylinder.Radius();

            gp_Ax1 axis;
            // Fatal, since the axis is filled in by this call and means nothing if it fails.
            ASSERT_TRUE(circularShapeAxis(face.face, axis));
            // IsParallel also accepts opposite directions, so the sense of the axis is left open
            // here.
            EXPECT_TRUE(axis.Direction().IsParallel(cylinder.Axis().Direction(), 1e-12));

            for (int e : face.adjacentEdges) {
                // Edge numbers start at 1 and the vector at 0: edge 1 is element 0.
                const EdgeRecord& edge = part.edges[static_cast<std::size_t>(e - 1)];
                // Keeps only circles around the cylinder's own axis. Being a circle is tested
                // first, because the axis and centre are of use only then. Direction and position
                // are both needed: a circle with a parallel axis beside this one may have another
                // radius.
                if (!edge.isCircle || !edge.circleAxis.Direction().IsParallel(cylinder.Axis().Direction(), 1e-9)
                    || gp_Lin(cylinder.Axis()).Distance(edge.circleCenter) > 1e-6)
                    continue;
                // Counts pairs of face and edge, so a circle between two cylinder faces is counted
                // from each side.
                ++circles;
                const MeasurementResult radius = service.addRadius(edge.edge, test::idOf(edge));
                ASSERT_TRUE(radius.ok) << radius.error.toStdString();
                // The tolerance is relative: a radius of 5 may be off by 5e-9. The diameter below
                // gets twice that, as its value is twice as large.
                EXPECT_NEAR(radius.record.modelValue, r, 1e-9 * r) << "F" << face.index << " E" << e;
                const MeasurementResult diameter = measureDiameter(edge.edge, test::idOf(edge));
                EXPECT_NEAR(diameter.record.modelValue, 2.0 * r, 2e-9 * r);
            }
        }

        int solids = 0;
        // The explorer visits solids by occurrence, so a solid used in several places is measured
        // in each of them.
        for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
            ++solids;
            GProp_GProps props;
            // No density is given, so the mass that comes out is the volume.
            BRepGProp::VolumeProperties(it.Current(), props);
            const MeasurementResult volume = service.measurePartVolume(it.Current(), QStringLiteral("solid"));
            ASSERT_TRUE(volume.ok) << volume.error.toStdString();
            // The tolerance scales with the volume and therefore needs it to be positive; a solid
            // with a negative volume fails here.
            EXPECT_NEAR(volume.record.modelValue, props.Mass(), 1e-9 * props.Mass());
            EXPECT_EQ(volume.record.modelUnit, "mm3");
        }
        // Without this, a file that yields no solid would pass by never entering the loop. The
        // circle count after the file loop guards the radius checks in the same way.
        EXPECT_GT(solids, 0);
    }
    EXPECT_GT(circles, 100);
}

} // namespace
} // namespace velto
