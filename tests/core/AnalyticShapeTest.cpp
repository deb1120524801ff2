#include "core/AnalyticShape.h"
#include "core/PartIndex.h"

#include "tests/support/FreeformFixtures.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace velto {
namespace {

constexpr double kPi = std::numbers::pi;

// A 60 x 40 x 8 plate with a Ø10 through hole about (20, 20) and its corner
// at (60, 40) rounded with R4: a whole bore (with a seam) and a quarter
// cylinder between two lines, each met by planes at circles or arcs.
TopoDS_Shape roundedPlateWithHole()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(60, 40, 8).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next()) {
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(TopoDS::Edge(it.Current()), a, b);
        const gp_Pnt pa = BRep_Tool::Pnt(a);
        const gp_Pnt pb = BRep_Tool::Pnt(b);
        if (pa.X() == 60 && pa.Y() == 40 && pb.X() == 60 && pb.Y() == 40)
            fillet.Add(4.0, TopoDS::Edge(it.Current()));
    }
    return BRepAlgoAPI_Cut(
        fillet.Shape(), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 5, 10).Shape())
        .Shape();
}

// The plate less the hole less what the round takes off its corner.
const double kPlateVolume = 60.0 * 40 * 8 - kPi * 5 * 5 * 8 - (4 * 4 - kPi * 4 * 4 / 4) * 8;

PartIndex partOf(const TopoDS_Shape& shape)
{
    ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("plate"), shape);
    return model.parts.front();
}

// The volume integrated to a relative error of 1e-7, spline faces included.
double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, 1e-7);
    return props.Mass();
}

TopTools_IndexedMapOfShape mapOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map;
}

int countOf(const TopoDS_Shape& shape, GeomAbs_SurfaceType type)
{
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        n += BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == type ? 1 : 0;
    return n;
}

// The plate written as some exporters write it, read into the part index:
// its analytic shape has the faces, edges and vertices of the part, in the
// same order, with the cylinders the plate has (the bore about (20, 20) with
// R5, the round about (56, 36) with R4) and circles; the plate's volume; and
// the part's own shape stays as it was read.
TEST(AnalyticShape, SplineCopiesComeBackOnTheirCylindersAndCircles)
{
    const TopoDS_Shape plate = roundedPlateWithHole();
    struct Case {
        const char* form;
        std::function<TopoDS_Shape(const TopoDS_Shape&)> copy;
    };
    const Case cases[] = {
        { "cylinders and circles as splines", test::splineCylindersAndCirclesCopy },
        { "cylinders as splines", test::splineSurfacesCopy },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const TopoDS_Shape copy = c.copy(plate);
        ASSERT_EQ(countOf(copy, GeomAbs_Cylinder), 0) << "the fixture has the form it names";
        const PartIndex part = partOf(copy);
        const TopoDS_Shape& analytic = part.analyticShape();
        ASSERT_FALSE(analytic.IsSame(part.shape));

        EXPECT_TRUE(BRepCheck_Analyzer(analytic).IsValid());
        EXPECT_NEAR(volumeOf(analytic), kPlateVolume, 1e-3);
        EXPECT_EQ(countOf(analytic, GeomAbs_Cylinder), 2);
        EXPECT_EQ(countOf(part.shape, GeomAbs_Cylinder), 0) << "the part's own shape is left alone";

        const TopTools_IndexedMapOfShape faces = mapOf(analytic, TopAbs_FACE);
        const TopTools_IndexedMapOfShape edges = mapOf(analytic, TopAbs_EDGE);
        const TopTools_IndexedMapOfShape vertices = mapOf(analytic, TopAbs_VERTEX);
        ASSERT_EQ(faces.Extent(), int(part.faces.size()));
        ASSERT_EQ(edges.Extent(), int(part.edges.size()));
        ASSERT_EQ(vertices.Extent(), int(part.vertices.size()));
        int cylinders = 0;
        for (const FaceRecord& record : part.faces) {
            const BRepAdaptor_Surface surface(TopoDS::Face(faces(record.index)));
            if (record.surfaceKind != SurfaceKind::Cylinder) {
                EXPECT_NE(surface.GetType(), GeomAbs_Cylinder) << "F" << record.index;
                continue;
            }
            ++cylinders;
            ASSERT_EQ(surface.GetType(), GeomAbs_Cylinder) << "F" << record.index;
            const gp_Cylinder cylinder = surface.Cylinder();
            EXPECT_TRUE(cylinder.Axis().Direction().IsParallel(gp::DZ(), 1e-6));
            const bool bore = std::abs(cylinder.Radius() - 5) < 1e-5;
            const gp_Pnt centre = bore ? gp_Pnt(20, 20, 0) : gp_Pnt(56, 36, 0);
            EXPECT_NEAR(cylinder.Radius(), bore ? 5.0 : 4.0, 1e-5);
            EXPECT_LT(gp_Lin(cylinder.Axis()).Distance(centre), 1e-5);
        }
        EXPECT_EQ(cylinders, 2);
        int circles = 0;
        for (const EdgeRecord& record : part.edges) {
            if (!record.isCircle)
                continue;
            ++circles;
            const BRepAdaptor_Curve curve(TopoDS::Edge(edges(record.index)));
            ASSERT_EQ(curve.GetType(), GeomAbs_Circle) << "E" << record.index;
            EXPECT_NEAR(curve.Circle().Radius(), record.circleRadius, 1e-9);
            // The edge still runs from its first vertex to its last.
            EXPECT_LT(curve.Value(curve.FirstParameter()).Distance(record.firstPoint), 1e-5);
            EXPECT_LT(curve.Value(curve.LastParameter()).Distance(record.lastPoint), 1e-5);
        }
        // Two rims of the bore, two quarter arcs of the round.
        EXPECT_EQ(circles, 4);
        for (const VertexRecord& record : part.vertices)
            EXPECT_EQ(BRep_Tool::Pnt(TopoDS::Vertex(vertices(record.index))).Distance(record.point), 0.0);
    }
}

// A part with nothing stored as a spline that is a cylinder or circle, or
// with splines that are none, has no analytic shape of its own; nor has one
// whose planes are splines too, where the curves of its circles on those
// faces could only be approximated.
TEST(AnalyticShape, APartWithoutSuchSplinesOrWithSplinePlanesKeepsItsShape)
{
    const TopoDS_Shape plate = roundedPlateWithHole();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    for (const TopoDS_Shape& shape : { plate, box, test::freeformCopy(box) }) {
        const PartIndex part = partOf(shape);
        EXPECT_EQ(part.analyticShapeCache, nullptr);
        EXPECT_TRUE(part.analyticShape().IsSame(part.shape));
    }
    const PartIndex freeform = partOf(test::freeformCopy(plate));
    ASSERT_NE(freeform.analyticShapeCache, nullptr) << "the bore and the round are fitted";
    EXPECT_TRUE(freeform.analyticShape().IsSame(freeform.shape));
}

// The fits the part index made of the part's spline faces and edges.
AnalyticFits fitsOf(const PartIndex& part)
{
    AnalyticFits fits;
    for (const FaceRecord& record : part.faces) {
        const std::optional<FaceCylinder> fit = faceCylinder(record.face);
        if (fit && fit->fitted)
            fits.cylinders.emplace_back(record.face, *fit);
    }
    for (const EdgeRecord& record : part.edges) {
        const std::optional<EdgeCircle> fit = edgeCircle(record.edge);
        if (fit && fit->fitted)
            fits.circles.emplace_back(record.edge, *fit);
    }
    return fits;
}

// A cylinder that the faces do not lie on (a fit gone wrong) makes a face
// whose curves leave its edges: the rebuild is refused and the part keeps
// its own shape.
TEST(AnalyticShape, ACylinderTheFaceIsNotOnLeavesTheShape)
{
    const PartIndex part = partOf(test::splineCylindersAndCirclesCopy(roundedPlateWithHole()));
    const AnalyticFits right = fitsOf(part);
    ASSERT_EQ(right.cylinders.size(), 2u);
    ASSERT_FALSE(rebuildOnAnalyticGeometry(part.shape, right).IsNull());

    struct Case {
        const char* fault;
        std::function<void(FaceCylinder&)> spoil;
    };
    const Case cases[] = {
        { "radius 0.5 too large", [](FaceCylinder& fit) { fit.radius += 0.5; } },
        { "axis 0.5 aside",
            [](FaceCylinder& fit) {
                fit.position.SetLocation(fit.position.Location().Translated(gp_Vec(0.5, 0, 0)));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        AnalyticFits wrong = right;
        c.spoil(wrong.cylinders.front().second);
        EXPECT_TRUE(rebuildOnAnalyticGeometry(part.shape, wrong).IsNull());
        const AnalyticShapeCache cache(part.shape, wrong);
        EXPECT_TRUE(cache.shape().IsSame(part.shape));
    }
}

// Fits that no sound fit gives (numbers that are no numbers, a cylinder or
// circle of no size or of a size past any part, an arc off its edge, a shape
// that is not the part's own) never make a wrong shape: what is rebuilt is
// rebuilt on the plate's own cylinders and circles (radii 4 and 5) and has
// the plate's volume, or nothing is and the part keeps its own shape.
// Nothing throws or faults on the way.
TEST(AnalyticShape, HostileFitsNeverMakeAWrongShape)
{
    const PartIndex part = partOf(test::splineCylindersAndCirclesCopy(roundedPlateWithHole()));
    const AnalyticFits right = fitsOf(part);
    ASSERT_EQ(right.cylinders.size(), 2u);
    ASSERT_FALSE(right.circles.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TopoDS_Shape stranger = test::splineCylindersAndCirclesCopy(roundedPlateWithHole());

    struct Case {
        const char* fault;
        std::function<void(AnalyticFits&)> spoil;
    };
    const auto everyCylinder = [](const std::function<void(FaceCylinder&)>& spoil) {
        return [spoil](AnalyticFits& fits) {
            for (auto& [face, fit] : fits.cylinders)
                spoil(fit);
        };
    };
    const auto everyCircle = [](const std::function<void(EdgeCircle&)>& spoil) {
        return [spoil](AnalyticFits& fits) {
            for (auto& [edge, fit] : fits.circles)
                spoil(fit);
        };
    };
    const Case cases[] = {
        { "cylinder radius nan", everyCylinder([nan](FaceCylinder& fit) { fit.radius = nan; }) },
        { "cylinder radius infinite", everyCylinder([inf](FaceCylinder& fit) { fit.radius = inf; }) },
        { "cylinder radius 1e308", everyCylinder([](FaceCylinder& fit) { fit.radius = 1e308; }) },
        { "cylinder radius 0", everyCylinder([](FaceCylinder& fit) { fit.radius = 0.0; }) },
        { "cylinder axis at nan",
            everyCylinder([nan](FaceCylinder& fit) { fit.position.SetLocation(gp_Pnt(nan, 0, 0)); }) },
        { "cylinder axis at 1e308",
            everyCylinder([](FaceCylinder& fit) { fit.position.SetLocation(gp_Pnt(1e308, 1e308, 0)); }) },
        { "circle radius nan", everyCircle([nan](EdgeCircle& fit) { fit.circle.SetRadius(nan); }) },
        { "circle radius 1e308", everyCircle([](EdgeCircle& fit) { fit.circle.SetRadius(1e308); }) },
        { "circle radius 0.5 too large",
            everyCircle([](EdgeCircle& fit) { fit.circle.SetRadius(fit.circle.Radius() + 0.5); }) },
        { "circle range nan", everyCircle([nan](EdgeCircle& fit) { fit.last = nan; }) },
        { "circle range empty", everyCircle([](EdgeCircle& fit) { fit.last = fit.first; }) },
        { "circle range a turn too long", everyCircle([](EdgeCircle& fit) { fit.last += 2.0 * kPi; }) },
        { "the bore's cylinder on the round",
            [](AnalyticFits& fits) { std::swap(fits.cylinders[0].second, fits.cylinders[1].second); } },
        { "faces of another shape",
            [&stranger](AnalyticFits& fits) {
                TopExp_Explorer it(stranger, TopAbs_FACE);
                fits.cylinders.front().first = TopoDS::Face(it.Current());
            } },
        { "edges of another shape",
            [&stranger](AnalyticFits& fits) {
                TopExp_Explorer it(stranger, TopAbs_EDGE);
                fits.circles.front().first = TopoDS::Edge(it.Current());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        AnalyticFits wrong = right;
        c.spoil(wrong);
        const TopoDS_Shape rebuilt = rebuildOnAnalyticGeometry(part.shape, wrong);
        const AnalyticShapeCache cache(part.shape, wrong);
        if (rebuilt.IsNull()) {
            EXPECT_TRUE(cache.shape().IsSame(part.shape));
            continue;
        }
        EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
        EXPECT_NEAR(volumeOf(rebuilt), kPlateVolume, 1e-3);
        const auto plateRadius = [](double r) { return std::abs(r - 4.0) < 1e-5 || std::abs(r - 5.0) < 1e-5; };
        for (TopExp_Explorer it(rebuilt, TopAbs_FACE); it.More(); it.Next()) {
            const BRepAdaptor_Surface surface(TopoDS::Face(it.Current()));
            if (surface.GetType() == GeomAbs_Cylinder)
                EXPECT_PRED1(plateRadius, surface.Cylinder().Radius());
        }
        for (TopExp_Explorer it(rebuilt, TopAbs_EDGE); it.More(); it.Next()) {
            const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
            if (curve.GetType() == GeomAbs_Circle)
                EXPECT_PRED1(plateRadius, curve.Circle().Radius());
        }
    }
}

// A disc whose rim the file stores as a spline: the rim lies on the disc's
// plane alone, so only the rim's own curve tells a wrong circle (0.5 too
// large, or turned a quarter round) from the right one.
TEST(AnalyticShape, ARimOnAPlaneAloneIsRebuiltOnlyOnItsOwnCircle)
{
    const gp_Ax2 frame(gp_Pnt(5, 6, 7), gp::DZ());
    const Handle(Geom_Curve) rim = GeomConvert::CurveToBSplineCurve(new Geom_Circle(frame, 10));
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim).Edge()).Wire();
    const PartIndex part = partOf(BRepBuilderAPI_MakeFace(gp_Pln(frame), wire).Face());
    const AnalyticFits right = fitsOf(part);
    ASSERT_EQ(right.circles.size(), 1u);
    const TopoDS_Shape rebuilt = rebuildOnAnalyticGeometry(part.shape, right);
    ASSERT_FALSE(rebuilt.IsNull());
    TopExp_Explorer edge(rebuilt, TopAbs_EDGE);
    const BRepAdaptor_Curve curve(TopoDS::Edge(edge.Current()));
    ASSERT_EQ(curve.GetType(), GeomAbs_Circle);
    EXPECT_NEAR(curve.Circle().Radius(), 10.0, 1e-6);
    EXPECT_LT(curve.Circle().Location().Distance(gp_Pnt(5, 6, 7)), 1e-6);

    AnalyticFits larger = right;
    larger.circles.front().second.circle.SetRadius(10.5);
    EXPECT_TRUE(rebuildOnAnalyticGeometry(part.shape, larger).IsNull());
    // A whole circle run from another start: the same points, but the
    // rebuilt edge would begin a quarter turn away from its vertex.
    AnalyticFits turned = right;
    turned.circles.front().second.circle.Rotate(gp_Ax1(gp_Pnt(5, 6, 7), gp::DZ()), kPi / 2);
    EXPECT_TRUE(rebuildOnAnalyticGeometry(part.shape, turned).IsNull());
}

// Odd parts written with their cylinders as splines: a bore whose seam is
// not where its cylinder's turn starts, a wall thinner than the fit
// tolerance, a bore thinner than it, a blind bore with its bottom: each is
// rebuilt, and holds together with the volume of the part itself.
TEST(AnalyticShape, OddSplineFacesRebuildWhole)
{
    const auto plate = [](double thickness, gp_Ax2 bore, double radius, double depth) {
        return BRepAlgoAPI_Cut(
            BRepPrimAPI_MakeBox(60, 40, thickness).Shape(), BRepPrimAPI_MakeCylinder(bore, radius, depth).Shape())
            .Shape();
    };
    const gp_Ax2 through(gp_Pnt(20, 20, -1), gp::DZ());
    struct Case {
        const char* part;
        TopoDS_Shape shape;
    };
    const Case cases[] = {
        { "seam at 135 degrees", plate(8, gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ(), gp_Dir(-1, 1, 0)), 5, 10) },
        { "seam at 180 degrees, axis reversed", plate(8, gp_Ax2(gp_Pnt(20, 20, 9), -gp::DZ(), -gp::DX()), 5, 10) },
        { "wall 0.2 um thick", plate(2e-4, through, 5, 10) },
        { "bore 0.2 um across", plate(8, through, 1e-4, 10) },
        { "blind bore", plate(8, gp_Ax2(gp_Pnt(20, 20, 3), gp::DZ()), 5, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const double volume = volumeOf(c.shape);
        for (const auto& copy : { test::splineCylindersAndCirclesCopy, test::splineSurfacesCopy }) {
            const PartIndex part = partOf(copy(c.shape));
            const TopoDS_Shape& analytic = part.analyticShape();
            ASSERT_FALSE(analytic.IsSame(part.shape));
            EXPECT_TRUE(BRepCheck_Analyzer(analytic).IsValid());
            EXPECT_NEAR(volumeOf(analytic), volume, 1e-6 * volume + 1e-6);
        }
    }
}

// Asked from many threads at once, the part gives every one the one shape it
// rebuilt, and that shape is what a fresh rebuild from the same fits gives.
TEST(AnalyticShape, EveryThreadGetsTheOneRebuiltShape)
{
    const PartIndex part = partOf(test::splineCylindersAndCirclesCopy(roundedPlateWithHole()));
    std::vector<TopoDS_Shape> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&part, &seen, i] { seen[i] = part.analyticShape(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const TopoDS_Shape& shape : seen)
        EXPECT_TRUE(shape.IsSame(seen.front()));
    ASSERT_FALSE(seen.front().IsSame(part.shape));

    const TopoDS_Shape fresh = rebuildOnAnalyticGeometry(part.shape, fitsOf(part));
    ASSERT_FALSE(fresh.IsNull());
    const TopTools_IndexedMapOfShape cached = mapOf(seen.front(), TopAbs_FACE);
    const TopTools_IndexedMapOfShape rebuilt = mapOf(fresh, TopAbs_FACE);
    ASSERT_EQ(cached.Extent(), rebuilt.Extent());
    for (int n = 1; n <= cached.Extent(); ++n) {
        const BRepAdaptor_Surface a(TopoDS::Face(cached(n)));
        const BRepAdaptor_Surface b(TopoDS::Face(rebuilt(n)));
        ASSERT_EQ(a.GetType(), b.GetType()) << "F" << n;
        if (a.GetType() == GeomAbs_Cylinder) {
            EXPECT_EQ(a.Cylinder().Radius(), b.Cylinder().Radius());
            EXPECT_EQ(a.Cylinder().Location().Distance(b.Cylinder().Location()), 0.0);
        }
    }
}

} // namespace
} // namespace velto
