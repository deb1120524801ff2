/*
 * Checks that curves and surfaces stored as splines are recognised as circles and cylinders when
 * they lie close enough to one, and refused otherwise. The first three tests build single edges
 * and faces from known geometry, exact or approximated, and compare the fit with the numbers that
 * went in, including the tolerance used to judge an edge. The last test turns a whole plate and
 * boss into splines, indexes them, and follows the same bore and rim through the face and edge
 * records, radius, diameter and axis distance measurements, and snap points. The small helpers
 * ahead of the tests make edges and compare axes.
 */
#include "core/AnalyticFit.h"
#include "core/CircularShapeAxis.h"
#include "core/DimensionService.h"
#include "core/LengthMeasurements.h"
#include "core/PartIndex.h"
#include "core/RadiusAngleMeasurements.h"
#include "core/SnapCandidates.h"

#include "tests/support/FreeformFixtures.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

using test::approximated;
using test::approximatedSurface;
using test::exactBSpline;
using test::exactBSplineSurface;
using test::faceOf;
using test::freeformCopy;

// With the default of 0 the edge keeps the tolerance MakeEdge gives it, 1e-7. UpdateEdge can only
// raise a tolerance, so a value below that would have no effect.
TopoDS_Edge edgeOf(const Handle(Geom_Curve) & curve, double tolerance = 0.0)
{
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve).Edge();
    if (tolerance > 0.0)
        BRep_Builder().UpdateEdge(edge, tolerance);
    return edge;
}

// Compares lines, not frames: IsParallel also accepts the opposite direction, and the axis may
// have its origin anywhere along the line, because only the distance from the point to the
// infinite line counts.
bool sameAxisLine(const gp_Ax1& axis, const gp_Pnt& point, const gp_Dir& direction)
{
    return axis.Direction().IsParallel(direction, 1e-7) && gp_Lin(axis).Distance(point) < 1e-6;
}

// A tilted frame, so that no answer comes out right by lying in XY.
const gp_Ax2 kTilted(gp_Pnt(1, 2, 3), gp_Dir(0, 0.6, 0.8), gp_Dir(1, 0, 0));

// Circles stored as splines count when they lie within the tolerance of a
// circle; near-circles, near-straight arcs and lines do not.
TEST(AnalyticFit, SplineCurvesThatAreCirclesAndThoseThatAreNot)
{
    const Handle(Geom_Circle) circle = new Geom_Circle(kTilted, 5.0);
    struct Case {
        std::string name;
        TopoDS_Edge edge;
        bool circular;
        // Read only when circular is true, as is the span; the refused cases leave both at 0.
        double radius;
        double span; // radians the fitted arc covers
    };
    // Three poles on the line y = x / 2, unevenly spaced, so the curve is straight but its
    // parameter does not run at constant speed.
    TColgp_Array1OfPnt straight(1, 3);
    straight.SetValue(1, gp_Pnt(0, 0, 0));
    straight.SetValue(2, gp_Pnt(4, 2, 0));
    straight.SetValue(3, gp_Pnt(10, 5, 0));
    // The outcomes turn on the distance from the nearest circle. The 5.002 x 5 ellipse strays
    // 0.001 from a circle of R5.001, ten times the 1e-4 allowed here, while the 5.00001 x 5 one
    // strays only 5e-6 from R5.000005.
    const std::vector<Case> cases {
        { "rational spline of a full circle", edgeOf(exactBSpline(circle)), true, 5.0, 2.0 * M_PI },
        // What another exporter writes: a polynomial spline some 1e-6 off.
        { "polynomial spline of a quarter arc", edgeOf(approximated(circle, 0.0, M_PI / 2.0)), true, 5.0, M_PI / 2.0 },
        { "polynomial spline of a 300 degree arc", edgeOf(approximated(circle, 1.0, 1.0 + 5.0 * M_PI / 3.0)), true, 5.0,
            5.0 * M_PI / 3.0 },
        // 1e-5 out of round: inside the 1e-4 floor of the tolerance.
        { "ellipse 5.00001 x 5", edgeOf(approximated(new Geom_Ellipse(kTilted, 5.00001, 5.0), 0.0, 2.0 * M_PI)), true,
            5.000005, 2.0 * M_PI },
        { "ellipse 5.002 x 5", edgeOf(approximated(new Geom_Ellipse(kTilted, 5.002, 5.0), 0.0, 2.0 * M_PI)), false, 0,
            0 },
        { "straight spline", edgeOf(new Geom_BezierCurve(straight)), false, 0, 0 },
        // Sags 1.25e-6 over its length: straight within the tolerance.
        { "arc of radius 1e5 over 1 mm",
            edgeOf(approximated(new Geom_Circle(gp_Ax2(gp::Origin(), gp::DZ()), 1e5), 0.0, 1e-5)), false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EdgeCircle> fitted = edgeCircle(c.edge);
        // An ASSERT, since the code below dereferences the fit: a wrong answer ends the test here
        // and the remaining cases do not run.
        ASSERT_EQ(fitted.has_value(), c.circular);
        EXPECT_EQ(isCircularEdge(c.edge), c.circular);
        if (!fitted)
            continue;
        EXPECT_TRUE(fitted->fitted);
        EXPECT_NEAR(fitted->circle.Radius(), c.radius, 2e-5);
        EXPECT_LT(fitted->circle.Location().Distance(gp_Pnt(1, 2, 3)), 1e-4);
        EXPECT_TRUE(fitted->circle.Axis().Direction().IsParallel(gp_Dir(0, 0.6, 0.8), 1e-5));
        // Only the length of the range is compared, so the fitted circle may put its zero angle
        // anywhere. The 300 degree arc, for one, has to cover 5.236 radians.
        EXPECT_NEAR(fitted->last - fitted->first, c.span, 1e-5);
    }

    // A circle stored as one keeps its own parameters.
    const std::optional<EdgeCircle> stored = edgeCircle(BRepBuilderAPI_MakeEdge(circle, 0.5, 2.0).Edge());
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->fitted);
    EXPECT_DOUBLE_EQ(stored->first, 0.5);
    EXPECT_DOUBLE_EQ(stored->last, 2.0);
    // A null edge gives no circle and does not throw.
    EXPECT_FALSE(edgeCircle(TopoDS_Edge()).has_value());
}

// The tolerance is the edge's own, between a floor and a ceiling: an edge the
// kernel already holds to 0.005 is round at that, one that claims 0.5 is
// still held to 0.01.
TEST(AnalyticFit, ToleranceIsTheEdgesOwnWithinFloorAndCeiling)
{
    // The first two cases share this curve and differ only in the edge's tolerance, so the change
    // from refused to accepted comes from the tolerance alone.
    const Handle(Geom_Curve) slightlyOval = approximated(new Geom_Ellipse(kTilted, 5.002, 5.0), 0.0, 2.0 * M_PI);
    const Handle(Geom_Curve) oval = approximated(new Geom_Ellipse(kTilted, 5.05, 5.0), 0.0, 2.0 * M_PI);
    struct Case {
        const char* name;
        TopoDS_Edge edge;
        double tolerance;
        bool circular;
    };
    // The expected tolerances show the clamp: 1e-7 is raised to 1e-4, 0.005 passes unchanged, and
    // 0.5 is cut to 0.01. The last ellipse strays 0.025 even from the circle midway between its
    // axes, R5.025, so it would pass at 0.5 but fails at 0.01.
    const std::vector<Case> cases {
        { "0.002 out, edge held to 1e-7", edgeOf(slightlyOval), 1e-4, false },
        { "0.002 out, edge held to 0.005", edgeOf(slightlyOval, 0.005), 0.005, true },
        { "0.05 out, edge held to 0.5", edgeOf(oval, 0.5), 0.01, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(fitTolerance(c.edge), c.tolerance);
        EXPECT_EQ(edgeCircle(c.edge).has_value(), c.circular);
    }
}

TEST(AnalyticFit, SplineSurfacesThatAreCylindersAndThoseThatAreNot)
{
    const gp_Ax3 frame(gp_Pnt(10, 20, 0), gp::DZ());
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(frame, 4.0);
    struct Case {
        std::string name;
        TopoDS_Face face;
        bool cylindrical;
    };
    // The two refused shapes fail in different ways. The elliptic one is straight along Z but
    // 0.001 off R4.001 around its section; the cone is round at every height but widens from R4 to
    // about R6.38 over its 12 mm.
    const std::vector<Case> cases {
        { "rational spline of a whole cylinder", faceOf(exactBSplineSurface(cylinder, 0.0, 2.0 * M_PI, 0.0, 12.0)),
            true },
        { "polynomial spline of half a cylinder", faceOf(approximatedSurface(cylinder, 0.0, M_PI, 0.0, 12.0)), true },
        { "elliptic cylinder 4.002 x 4",
            faceOf(approximatedSurface(
                new Geom_SurfaceOfLinearExtrusion(new Geom_Ellipse(frame.Ax2(), 4.002, 4.0), gp::DZ()), 0.0, 2.0 * M_PI,
                0.0, 12.0)),
            false },
        { "cone", faceOf(exactBSplineSurface(new Geom_ConicalSurface(frame, 0.2, 4.0), 0.0, 2.0 * M_PI, 0.0, 12.0)),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FaceCylinder> fitted = faceCylinder(c.face);
        ASSERT_EQ(fitted.has_value(), c.cylindrical);
        if (!fitted)
            continue;
        EXPECT_TRUE(fitted->fitted);
        EXPECT_NEAR(fitted->radius, 4.0, 1e-5);
        EXPECT_TRUE(sameAxisLine(fitted->position.Axis(), gp_Pnt(10, 20, 0), gp::DZ()));
        // A forward face has the surface's own normal, away from the axis.
        EXPECT_TRUE(fitted->outward);
        // Reversing a face leaves its surface untouched and flips only the orientation, so outward
        // has to take the orientation into account.
        const std::optional<FaceCylinder> reversed = faceCylinder(TopoDS::Face(c.face.Reversed()));
        ASSERT_TRUE(reversed.has_value());
        EXPECT_FALSE(reversed->outward);
    }
}

// A plate with a Ø10 hole and a Ø6 boss whose every surface and curve is
// stored as a spline: the index, the measurements and the snaps see the
// circles and cylinders the analytic part has.
TEST(AnalyticFit, SplinePartMeasuresLikeItsAnalyticOriginal)
{
    // The cutter runs from z = -1 to z = 9, past both sides of the plate, so no cutter face
    // coincides with a plate face.
    const TopoDS_Shape plate = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(60, 40, 8).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 5.0, 10.0).Shape())
                                   .Shape();
    const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(45, 20, 8), gp::DZ()), 3.0, 5.0).Shape();
    ModelIndex model;
    model.addPart(QStringLiteral("plate"), QStringLiteral("plate"), freeformCopy(plate));
    model.addPart(QStringLiteral("boss"), QStringLiteral("boss"), freeformCopy(boss));
    // Both references are taken after the last addPart, so adding a part cannot leave them
    // dangling.
    const PartIndex& holed = model.parts[0];
    const PartIndex& pin = model.parts[1];

    // The pointers refer to records inside the part and hold only as long as model does.
    const auto cylinders = [](const PartIndex& part) {
        std::vector<const FaceRecord*> found;
        for (const FaceRecord& face : part.faces) {
            if (face.surfaceKind == SurfaceKind::Cylinder)
                found.push_back(&face);
        }
        return found;
    };
    const std::vector<const FaceRecord*> bore = cylinders(holed);
    ASSERT_EQ(bore.size(), 1u);
    EXPECT_NEAR(bore[0]->radius, 5.0, 1e-6);
    // The material lies around the bore, so its face looks towards the axis; the boss's face looks
    // away from it.
    EXPECT_FALSE(bore[0]->outwardFromAxis);
    const std::vector<const FaceRecord*> shaft = cylinders(pin);
    ASSERT_EQ(shaft.size(), 1u);
    EXPECT_TRUE(shaft[0]->outwardFromAxis);

    // The bore has a rim at z = 0 and another at z = 8; the centre picks the upper one.
    const EdgeRecord* rim = nullptr;
    for (const EdgeRecord& edge : holed.edges) {
        if (edge.isCircle && edge.circleCenter.Distance(gp_Pnt(20, 20, 8)) < 1e-6)
            rim = &edge;
    }
    ASSERT_NE(rim, nullptr);
    // These two checks make sure the part really is stored as splines. Were the rim or bore
    // analytic, the rest would pass without exercising the fit.
    ASSERT_EQ(BRepAdaptor_Curve(rim->edge).GetType(), GeomAbs_BSplineCurve);
    ASSERT_EQ(BRepAdaptor_Surface(bore[0]->face).GetType(), GeomAbs_BSplineSurface);
    EXPECT_EQ(rim->curveKind, CurveKind::Circle);
    EXPECT_NEAR(rim->circleRadius, 5.0, 1e-6);

    const MeasurementResult radius = measureRadius(rim->edge, QStringLiteral("plate/E1"));
    ASSERT_TRUE(radius.ok) << radius.error.toStdString();
    EXPECT_NEAR(radius.record.modelValue, 5.0, 1e-6);
    // 1.5 radii from the centre, in the rim's plane.
    ASSERT_TRUE(radius.record.placement.hasTextPosition);
    EXPECT_NEAR(radius.record.placement.textPosition.Distance(gp_Pnt(20, 20, 8)), 7.5, 1e-6);
    EXPECT_NEAR(radius.record.placement.textPosition.Z(), 8.0, 1e-6);
    const MeasurementResult diameter = measureDiameter(rim->edge, QStringLiteral("plate/E1"));
    ASSERT_TRUE(diameter.ok);
    EXPECT_NEAR(diameter.record.modelValue, 10.0, 1e-6);

    gp_Ax1 boreAxis;
    gp_Ax1 pinAxis;
    ASSERT_TRUE(circularShapeAxis(bore[0]->face, boreAxis));
    ASSERT_TRUE(circularShapeAxis(shaft[0]->face, pinAxis));
    EXPECT_TRUE(sameAxisLine(boreAxis, gp_Pnt(20, 20, 0), gp::DZ()));
    DimensionService service;
    const MeasurementResult axes = service.measureAxisDistance(
        bore[0]->face, QStringLiteral("plate/F1"), shaft[0]->face, QStringLiteral("boss/F1"), gp_Dir(0, 0, 1));
    ASSERT_TRUE(axes.ok) << axes.error.toStdString();
    // The axes stand at x = 20 and x = 45 with the same y, hence 25.
    EXPECT_NEAR(axes.record.modelValue, 25.0, 1e-6);

    // The pick point lies on the rim itself, 5 from the centre, and the centre must still be among
    // the candidates; other candidates are ignored.
    bool centre = false;
    for (const SnapCandidate& snap : snapCandidates(rim->edge, gp_Pnt(25, 20, 8)))
        centre = centre || (snap.kind == SnapKind::Center && snap.point.Distance(gp_Pnt(20, 20, 8)) < 1e-6);
    EXPECT_TRUE(centre);
}

} // namespace
} // namespace velto
