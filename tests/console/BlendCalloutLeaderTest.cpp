// "blends dimension" on parts made here, then the drawing: a callout's
// leader ends on a line the sheet draws for the fillet it names, in the view
// it is drawn in; a fillet no view shows is left off the sheet with its
// reason. The arrow tips are read from the drawing report and taken back
// into the model through the view they sit in, then compared with the
// fillet's own geometry and with the view's visible lines.
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"

#include "session/ModelSession.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using velto::ModelSession;
namespace test = velto::test;

QJsonObject parseObject(const QString& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    EXPECT_TRUE(document.isObject()) << reply.left(400).toStdString();
    return document.object();
}

// Rounds every edge of `shape` whose two ends pass the test.
TopoDS_Shape roundEdges(
    const TopoDS_Shape& shape, double radius, const std::function<bool(const gp_Pnt&, const gp_Pnt&)>& chosen)
{
    BRepFilletAPI_MakeFillet round(shape);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(TopoDS::Edge(it.Current()), a, b);
        if (!a.IsNull() && !b.IsNull() && chosen(BRep_Tool::Pnt(a), BRep_Tool::Pnt(b)))
            round.Add(radius, TopoDS::Edge(it.Current()));
    }
    return round.Shape();
}

// A shaft of radius 5 along +Z from z = 0 to 20 about (x, y), its side made
// of two half cylinders that run on into each other.
TopoDS_Shape splitShaft(double x, double y)
{
    const gp_Pnt east(x + 5, y, 0);
    const gp_Pnt west(x - 5, y, 0);
    BRepBuilderAPI_MakeWire outline(
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(east, gp_Pnt(x, y + 5, 0), west).Value()).Edge(),
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(west, gp_Pnt(x, y - 5, 0), east).Value()).Edge());
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 20)).Shape();
}

// A screw-like part turned about Z: a shank of radius 3 from z = 0 to 20,
// a head of radius 10 from z = 20 to 26 whose top outer edge is rounded
// with radius 4 (a torus about Z of radii 6 and 4, its tube centred at
// z = 22).
TopoDS_Shape roundedHeadScrew()
{
    BRepBuilderAPI_MakePolygon profile;
    for (const gp_Pnt& p :
        { gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0), gp_Pnt(3, 0, 20), gp_Pnt(10, 0, 20), gp_Pnt(10, 0, 26), gp_Pnt(0, 0, 26) })
        profile.Add(p);
    profile.Close();
    const TopoDS_Shape turned = BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(profile.Wire()).Face(), gp::OZ()).Shape();
    return roundEdges(turned, 4.0, [](const gp_Pnt& a, const gp_Pnt& b) {
        auto onRim = [](const gp_Pnt& p) {
            return std::abs(p.Z() - 26) < 1e-6 && std::abs(std::hypot(p.X(), p.Y()) - 10) < 1e-6;
        };
        return onRim(a) && onRim(b);
    });
}

struct Drawing {
    QJsonObject report;
    gp_Pnt centre; // where every view's frame sits: the middle of the model's box

    const QJsonObject* placement(const QString& viewId, QJsonObject& out) const
    {
        for (const QJsonValue& view : report.value("layout").toObject().value("views").toArray()) {
            if (view.toObject().value("id").toString() == viewId) {
                out = view.toObject();
                return &out;
            }
        }
        return nullptr;
    }

    std::optional<QJsonObject> dimensionWithText(const QString& text) const
    {
        for (const QJsonValue& d : report.value("projectedDimensions").toObject().value("dimensions").toArray()) {
            if (d.toObject().value("text").toString() == text)
                return d.toObject();
        }
        return std::nullopt;
    }

    // A sheet point of the view in the view's own coordinates (model mm, u
    // along its X axis, v downwards).
    QPointF toView(const QString& viewId, const QPointF& sheet) const
    {
        QJsonObject view;
        if (!placement(viewId, view))
            return { std::nan(""), std::nan("") };
        const QJsonObject to = view.value("sheetBoundsMm").toObject();
        const QJsonObject from = view.value("projectedBounds").toObject();
        return { (sheet.x() - to.value("x").toDouble()) / to.value("width").toDouble() * from.value("width").toDouble()
                + from.value("x").toDouble(),
            (sheet.y() - to.value("y").toDouble()) / to.value("height").toDouble() * from.value("height").toDouble()
                + from.value("y").toDouble() };
    }

    // How far the view point lies from the nearest visible line of the view.
    double distanceToVisibleInk(const QString& viewId, const QPointF& p) const
    {
        double nearest = std::numeric_limits<double>::infinity();
        for (const QJsonValue& view : report.value("projectedViews").toArray()) {
            if (view.toObject().value("viewId").toString() != viewId)
                continue;
            for (const QJsonValue& value : view.toObject().value("segments").toArray()) {
                const QJsonObject s = value.toObject();
                if (s.value("visibility").toString() != QLatin1String("visible"))
                    continue;
                const QPointF a(s.value("start").toObject().value("x").toDouble(),
                    s.value("start").toObject().value("y").toDouble());
                const QPointF b(
                    s.value("end").toObject().value("x").toDouble(), s.value("end").toObject().value("y").toDouble());
                const QPointF ab = b - a;
                const double length2 = QPointF::dotProduct(ab, ab);
                const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
                const QPointF foot = a + ab * t;
                nearest = std::min(nearest, std::hypot(p.x() - foot.x(), p.y() - foot.y()));
            }
        }
        return nearest;
    }
};

QPointF arrowTip(const QJsonObject& dimension)
{
    const QJsonObject tip = dimension.value("lineWork").toObject().value("lineStartMm").toObject();
    return { tip.value("xMm").toDouble(), tip.value("yMm").toDouble() };
}

Drawing drawingOf(ModelSession& session)
{
    Drawing drawing;
    drawing.report = parseObject(session.runCommand(QStringLiteral("drawing report json")));
    const velto::PartIndex& part = session.model().parts.front();
    drawing.centre = gp_Pnt((part.boundsMin().XYZ() + part.boundsMax().XYZ()) / 2.0);
    return drawing;
}

void loadShape(ModelSession& session, const TopoDS_Shape& shape)
{
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), shape);
    session.loadParts(std::move(model));
}

// The 60 x 40 x 20 block's vertical edge at (60, 40) is rounded with radius
// 5; beside the block stands a shaft of the same radius whose two halves
// meet smoothly. The shaft rounds nothing off, so the callout names the
// block's fillet alone, and its leader ends on the fillet's arc where the
// top view draws it: 5 from the fillet's axis at (55, 35), in the block's
// corner quarter.
TEST(BlendCalloutLeader, EndsOnTheFilletArcNotOnAShaftOfItsRadius)
{
    const TopoDS_Shape block = roundEdges(test::makeBox(60, 40, 20), 5.0, [](const gp_Pnt& a, const gp_Pnt& b) {
        return std::abs(a.X() - 60) < 1e-6 && std::abs(a.Y() - 40) < 1e-6 && std::abs(b.X() - 60) < 1e-6
            && std::abs(b.Y() - 40) < 1e-6;
    });
    const TopoDS_Shape both = velto::test::compoundOf({ splitShaft(-20, 20), block });
    ModelSession session;
    loadShape(session, both);

    EXPECT_EQ(session.runCommand(QStringLiteral("blends dimension")), "Created 1 chamfer/fillet callout(s)");
    const Drawing drawing = drawingOf(session);
    const std::optional<QJsonObject> callout = drawing.dimensionWithText(QStringLiteral("R5"));
    ASSERT_TRUE(callout)
        << QJsonDocument(drawing.report.value("projectedDimensions").toObject()).toJson().left(2000).toStdString();
    EXPECT_EQ(callout->value("status").toString(), "projected");
    ASSERT_EQ(callout->value("viewId").toString(), "top");

    // The top view looks down Z: u runs along X, v down the sheet against Y.
    const QPointF tip = drawing.toView("top", arrowTip(*callout));
    const double x = drawing.centre.X() + tip.x();
    const double y = drawing.centre.Y() - tip.y();
    EXPECT_NEAR(std::hypot(x - 55, y - 35), 5.0, 0.01) << x << ", " << y;
    EXPECT_GT(x, 55 - 0.01);
    EXPECT_GT(y, 35 - 0.01);
    EXPECT_LT(drawing.distanceToVisibleInk("top", tip), 0.2);
}

// The screw's head blend seen from above shows no arc of radius 4, only
// circles: the callout goes to a view across the axis, where the blend's
// outline is the quarter circle of radius 4 about (±6, 22), and its leader
// ends on that quarter. The head's own cylinder, which runs on smoothly
// into the blend all the way round, gets no callout.
TEST(BlendCalloutLeader, RevolvedHeadBlendIsCalledOutWhereItsArcShows)
{
    ModelSession session;
    loadShape(session, roundedHeadScrew());
    EXPECT_EQ(session.runCommand(QStringLiteral("blends dimension")), "Created 1 chamfer/fillet callout(s)");

    const Drawing drawing = drawingOf(session);
    const std::optional<QJsonObject> callout = drawing.dimensionWithText(QStringLiteral("R4"));
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->value("status").toString(), "projected");
    // The first principal view across Z: the front looks along +Y, its u
    // along X and its v down the sheet against Z.
    ASSERT_EQ(callout->value("viewId").toString(), "front");
    const QPointF tip = drawing.toView("front", arrowTip(*callout));
    const double x = drawing.centre.X() + tip.x();
    const double z = drawing.centre.Z() - tip.y();
    EXPECT_NEAR(std::hypot(std::abs(x) - 6, z - 22), 4.0, 0.01) << x << ", " << z;
    EXPECT_GT(std::abs(x), 6 - 0.01);
    EXPECT_GT(z, 22 - 0.01);
    EXPECT_LT(drawing.distanceToVisibleInk("front", tip), 0.2);
}

// Three tiers stacked on one corner: 60 x 60, 50 x 50 and 40 x 40, 10 high
// each, their far vertical corners rounded with radius 3, 5 and 8. Seen
// from above, the three fillets' arcs lie on one diagonal and their
// callouts' leaders all point out along it, so that each inner leader ran
// on through the outer fillets' arrows and up their leaders: "R8", "R5" and
// "R3" on one line, nobody could tell which radius is where. Each callout
// now has a leader of its own, still ending on its own fillet's arc; no
// other callout's arrow lies on it; the sheet's checks count no shared
// leader and the export says nothing more than its success.
TEST(BlendCalloutLeader, FilletsLinedUpAlongTheirCommonNormalHaveALeaderEach)
{
    TopoDS_Shape tiers = test::makeBox(60, 60, 10);
    for (const auto& [size, z] : { std::pair { 50.0, 10.0 }, std::pair { 40.0, 20.0 } })
        tiers = BRepAlgoAPI_Fuse(tiers, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, z), size, size, 10).Shape()).Shape();
    for (const auto& [size, radius] : { std::pair { 60.0, 3.0 }, std::pair { 50.0, 5.0 }, std::pair { 40.0, 8.0 } }) {
        tiers = roundEdges(tiers, radius, [size = size](const gp_Pnt& a, const gp_Pnt& b) {
            auto onCorner
                = [size](const gp_Pnt& p) { return std::abs(p.X() - size) < 1e-6 && std::abs(p.Y() - size) < 1e-6; };
            return onCorner(a) && onCorner(b);
        });
    }
    ModelSession session;
    loadShape(session, tiers);
    EXPECT_EQ(session.runCommand(QStringLiteral("blends dimension")), "Created 3 chamfer/fillet callout(s)");

    const Drawing drawing = drawingOf(session);
    const QJsonObject solver = drawing.report["projectedDimensions"].toObject()["solver"].toObject();
    EXPECT_EQ(solver["sharedLeaders"], 0);
    struct Callout {
        const char* text;
        double radius;
        double corner; // the rounded corner's x and y
        QPointF tip; // on the sheet
        QPointF knee;
    };
    Callout callouts[] = { { "R3", 3, 60, {}, {} }, { "R5", 5, 50, {}, {} }, { "R8", 8, 40, {}, {} } };
    for (Callout& c : callouts) {
        SCOPED_TRACE(c.text);
        const std::optional<QJsonObject> callout = drawing.dimensionWithText(QString::fromLatin1(c.text));
        ASSERT_TRUE(callout);
        ASSERT_EQ(callout->value("viewId").toString(), "top");
        c.tip = arrowTip(*callout);
        const QJsonObject knee = callout->value("lineWork").toObject().value("lineEndMm").toObject();
        c.knee = QPointF(knee.value("xMm").toDouble(), knee.value("yMm").toDouble());
        // The top view looks down Z: u runs along X, v down the sheet
        // against Y. The fillet's axis stands at (corner - r, corner - r).
        const QPointF tip = drawing.toView("top", c.tip);
        const double x = drawing.centre.X() + tip.x() - (c.corner - c.radius);
        const double y = drawing.centre.Y() - tip.y() - (c.corner - c.radius);
        EXPECT_NEAR(std::hypot(x, y), c.radius, 0.01) << "on its own fillet's arc";
        EXPECT_GT(std::min(x, y), -0.01) << "in the corner's quarter";
    }
    for (const Callout& c : callouts) {
        for (const Callout& other : callouts) {
            if (&other == &c)
                continue;
            const QPointF d = c.knee - c.tip;
            const double t
                = std::clamp(QPointF::dotProduct(other.tip - c.tip, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF off = c.tip + t * d - other.tip;
            EXPECT_GT(std::hypot(off.x(), off.y()), 1.0) << other.text << "'s arrow on " << c.text << "'s leader";
        }
    }

    const QJsonObject validation = parseObject(session.runCommand(QStringLiteral("dimension validate")));
    EXPECT_EQ(validation["layout"].toObject()["sharedLeaders"], 0);
    const QString dxf = test::tempPath(QStringLiteral("tiers.dxf"));
    EXPECT_EQ(session.runCommand(QStringLiteral("drawing export dxf ") + dxf), "Exported 2D drawing to " + dxf);
}

// A callout kept from before (a project saved earlier) whose leader ends
// inside the head's top face in the top view, on no line of the blend, is
// left off the sheet and the report says why; the same note ending on the
// blend's outline in the front view stays.
TEST(BlendCalloutLeader, AKeptCalloutOffItsFeatureIsLeftOffWithItsReason)
{
    ModelSession session;
    loadShape(session, roundedHeadScrew());
    const velto::PartIndex& part = session.model().parts.front();
    QString blend;
    for (const velto::FaceRecord& face : part.faces) {
        if (face.surfaceKind == velto::SurfaceKind::Torus)
            blend = QStringLiteral("p/F%1").arg(face.index);
    }
    ASSERT_FALSE(blend.isEmpty());

    velto::DimensionService& service = session.dimensionService();
    auto note = [&](const gp_Pnt& anchor, const QString& view, const QString& text) {
        velto::MeasurementResult made = service.addLeader(anchor, blend, anchor.Translated(gp_Vec(0, 0, 16)), text);
        ASSERT_TRUE(made.ok);
        velto::DimensionRecord record = made.record;
        record.intentKey = QStringLiteral("fillet-group-A/blend");
        record.placement.viewId = view;
        ASSERT_TRUE(service.updateDimension(record));
    };
    // On the tube 60 degrees up, 8 from the axis: inside the head's top seen
    // from above. On the outline seen from the front: 45 degrees up the tube
    // in the plane across the view, out along -X.
    note(gp_Pnt(-(6 + 4 * std::cos(M_PI / 3)), 0, 22 + 4 * std::sin(M_PI / 3)), QStringLiteral("top"), "R4 kept");
    note(gp_Pnt(-(6 + 4 * std::cos(M_PI / 4)), 0, 22 + 4 * std::sin(M_PI / 4)), QStringLiteral("front"), "R4 outline");

    const Drawing drawing = drawingOf(session);
    const std::optional<QJsonObject> kept = drawing.dimensionWithText(QStringLiteral("R4 kept"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value("status").toString(), "missingGeometry");
    EXPECT_EQ(kept->value("omittedReason").toString(), "calloutFeatureNotShown");
    const std::optional<QJsonObject> outline = drawing.dimensionWithText(QStringLiteral("R4 outline"));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->value("status").toString(), "projected");

    const QString text = session.runCommand(QStringLiteral("drawing report"));
    EXPECT_TRUE(text.endsWith("projected dimensions 1; omitted dimensions 1 [calloutFeatureNotShown]"))
        << text.toStdString();
    const QJsonArray layoutWarnings
        = drawing.report.value("layout").toObject().value("validation").toObject().value("warnings").toArray();
    EXPECT_TRUE(layoutWarnings.contains(QStringLiteral("calloutFeatureNotShown:1")));
}

// A cube with a closed cavity inside, a drum whose two rims are rounded: no
// view sees the cavity's fillets. The command says so, and the sheet leaves
// the callout off with its reason.
TEST(BlendCalloutLeader, AFilletNoViewShowsIsLeftOff)
{
    const TopoDS_Shape drum = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, 12), gp_Dir(0, 0, 1)), 8.0, 16.0).Shape();
    const TopoDS_Shape cavity = roundEdges(drum, 3.0, [](const gp_Pnt& a, const gp_Pnt& b) {
        return std::abs(a.Z() - b.Z()) < 1e-6; // the two rims, not the seam
    });
    ModelSession session;
    loadShape(session, BRepAlgoAPI_Cut(test::makeBox(40, 40, 40), cavity).Shape());

    EXPECT_EQ(session.runCommand(QStringLiteral("blends dimension")),
        "Created 1 chamfer/fillet callout(s)\nWarnings:\n"
        "fillet-group-A: no view shows a line of it; its callout is left off the drawing");
    const Drawing drawing = drawingOf(session);
    const std::optional<QJsonObject> callout = drawing.dimensionWithText(QStringLiteral("2-R3"));
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->value("status").toString(), "missingGeometry");
    EXPECT_EQ(callout->value("omittedReason").toString(), "calloutFeatureNotShown");
    EXPECT_TRUE(session.runCommand(QStringLiteral("drawing report"))
                    .endsWith("projected dimensions 0; omitted dimensions 1 [calloutFeatureNotShown]"));
}

// The M6 countersunk screw's thread core is a cylinder of radius 2.46 cut
// into rings between the turns; it rounds off no edge, and the screw has no
// fillet at all.
TEST(BlendCalloutLeader, TheThreadCoreOfTheM6ScrewIsNoFillet)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    const velto::test::RealStepFile& file
        = velto::test::realStepFile(QStringLiteral("../step-extra/M6-1x12-countersunk-screw.step"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    ModelSession session;
    session.loadParts(file.model());
    EXPECT_EQ(session.runCommand(QStringLiteral("blends dimension")), "No chamfer/fillet dimensions created");
}

} // namespace
