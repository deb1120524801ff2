/*
 * Checks how dimensionBlends turns the fillet and chamfer features of a part into drawing
 * callouts, or into messages where a callout finds nothing to anchor on. The tests build a small
 * solid, index it as one part, and either pass on the features recognised in it or hand-write
 * features that name one of its faces. Hand-written features let the parameters vary while the
 * geometry stays fixed, which shows what comes from each. Face and edge numbers start at 1, so
 * they are reduced by one wherever they index the part's vectors.
 */
#include "planning/blends/BlendCallouts.h"

#include "core/PartIndex.h"
#include "recognition/features/FeatureRecognition.h"

#include "tests/planning/PlanningFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velto;

namespace {

// 50 x 40 x 30 block with fillets of the radius on its four vertical edges.
TopoDS_Shape filletedBlock(double radius)
{
    const TopoDS_Shape block = test::makeBox(50, 40, 30);
    BRepFilletAPI_MakeFillet fillet(block);
    // The map holds each edge once although two faces share it, so no edge is given to the fillet
    // builder twice.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(block, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(TopoDS::Edge(edges(i)), a, b);
        // The ends of a vertical edge differ by 30 in Z and those of a horizontal one by 0, so any
        // limit in between picks out the four uprights.
        if (std::abs(BRep_Tool::Pnt(a).Z() - BRep_Tool::Pnt(b).Z()) > 1.0)
            fillet.Add(radius, TopoDS::Edge(edges(i)));
    }
    // No separate Build() call is needed: Shape() builds the result first if that has not been
    // done.
    return fillet.Shape();
}

// 50 x 40 x 30 block with 2 x 2 chamfers on its two top edges along X, so
// each chamfer ends in a side face on an edge as long as the chamfer is wide.
// (Where chamfers meet at a corner the end edge is a longer mitre.)
TopoDS_Shape chamferedBlock()
{
    const TopoDS_Shape block = test::makeBox(50, 40, 30);
    BRepFilletAPI_MakeChamfer chamfer(block);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    // Adding a chamfer with two distances also takes a face next to the edge, to say on which side
    // the first distance is measured, hence the map from edges to faces. With 2 and 2 either face
    // gives the same cut.
    TopExp::MapShapesAndAncestors(block, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
        TopoDS_Vertex a;
        TopoDS_Vertex b;
        TopExp::Vertices(edge, a, b);
        const gp_Pnt pa = BRep_Tool::Pnt(a);
        const gp_Pnt pb = BRep_Tool::Pnt(b);
        // Both ends near the top at Z = 30 leave four edges; equal Y at both ends keeps the two
        // that run along X.
        if (pa.Z() > 29.0 && pb.Z() > 29.0 && std::abs(pa.Y() - pb.Y()) < 1e-9)
            chamfer.Add(2.0, 2.0, edge, TopoDS::Face(edgeFaces.FindFromIndex(i).First()));
    }
    return chamfer.Shape();
}

// The first feature of the kind, or null. The pointer goes into the graph's own vector, so callers
// keep the graph in a variable that outlives it; a graph passed as a temporary would leave it
// dangling.
const Feature* featureOfKind(const FeatureGraph& graph, FeatureKind kind)
{
    for (const Feature& f : graph.features) {
        if (f.kind == kind)
            return &f;
    }
    return nullptr;
}

// Fields not set here keep their defaults, so a test rests only on the kind, id, faces and
// parameters it passes.
Feature blendFeature(FeatureKind kind, const QString& id, const QStringList& faces, const QJsonObject& params)
{
    Feature f;
    f.id = id;
    f.kind = kind;
    f.faces = faces;
    f.params = params;
    return f;
}

FeatureGraph graphOf(std::initializer_list<Feature> features)
{
    FeatureGraph graph;
    graph.features = features;
    return graph;
}

// The number in an edge reference of part P: "P/E12" gives 12. Another prefix, or text that is not
// a number, gives 0, which no edge has, so callers check for at least 1 before they subtract one
// to index.
int edgeNumber(const QString& referenceId)
{
    return referenceId.startsWith(QStringLiteral("P/E")) ? referenceId.mid(3).toInt() : 0;
}

TEST(BlendCallouts, NumbersAndReferenceIds)
{
    // Numbers are rounded to three decimals and lose their trailing zeros: 12.3456 becomes 12.346,
    // while 2.0004 rounds to 2.000 and is written 2.
    const std::pair<double, const char*> cases[] = {
        { 2.5, "2.5" },
        { 3.0, "3" },
        { 0.125, "0.125" },
        { 12.3456, "12.346" },
        { 0.0004, "0" },
        { 100.0, "100" },
        { -1.5, "-1.5" },
        { 2.0004, "2" },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(formatBlendNumber(x), QString::fromLatin1(expected)) << x;
    // The part's id may itself hold colons; the slash alone sets off the letter and number.
    EXPECT_EQ(blendReferenceId(QStringLiteral("0:1:1:2"), QLatin1Char('E'), 12), QStringLiteral("0:1:1:2/E12"));
}

TEST(BlendCallouts, RecognisedFilletsAndChamfers)
{
    const PartIndex filleted = test::indexOnePart(filletedBlock(2.5));
    const FeatureGraph filletGraph = recognizeFeatures(filleted);
    BlendCalloutPlan plan = dimensionBlends(filleted, filletGraph);
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
    ASSERT_EQ(plan.callouts.size(), 1u);
    const BlendCallout& fillet = plan.callouts[0];
    EXPECT_EQ(fillet.kind, BlendCalloutKind::FilletNote);
    // Four equal fillets form one feature and so one note, its count written in front of the
    // radius.
    EXPECT_EQ(fillet.text, QStringLiteral("4-R2.5"));
    EXPECT_EQ(fillet.featureId, QStringLiteral("fillet-group-A"));
    const int arc = edgeNumber(fillet.referenceId);
    ASSERT_GE(arc, 1) << fillet.referenceId.toStdString();
    const EdgeRecord& arcEdge = filleted.edges[static_cast<std::size_t>(arc - 1)];
    EXPECT_TRUE(arcEdge.isCircle);
    EXPECT_NEAR(arcEdge.circleRadius, 2.5, 1e-9);
    // Half-way up a vertical fillet, on its surface, facing out of the block,
    // in a horizontal plane.
    EXPECT_NEAR(fillet.anchor.Z(), 15.0, 1e-9);
    // The plane's normal may point up or down, so only its size along Z is held.
    EXPECT_NEAR(std::abs(fillet.planeNormal.Z()), 1.0, 1e-12);
    EXPECT_NEAR(fillet.direction.Z(), 0.0, 1e-9);
    // The block's centre, at the same height as the anchor: a positive product with the vector
    // from here to the anchor means the note leads away from the material.
    const gp_Pnt centre(25, 20, 15);
    EXPECT_GT(gp_Vec(centre, fillet.anchor).Dot(gp_Vec(fillet.direction)), 0.0);

    const PartIndex chamfered = test::indexOnePart(chamferedBlock());
    // This replaces the callouts that `fillet` refers to, so `fillet` must not be read from here
    // on.
    plan = dimensionBlends(chamfered, recognizeFeatures(chamfered));
    EXPECT_TRUE(plan.messages.isEmpty()) << plan.messages.join('\n').toStdString();
    ASSERT_EQ(plan.callouts.size(), 1u);
    const BlendCallout& chamfer = plan.callouts[0];
    EXPECT_EQ(chamfer.kind, BlendCalloutKind::ChamferNote);
    EXPECT_EQ(chamfer.text, QStringLiteral("2-C2"));
    // Anchored on a slanted end edge of the width 2 * sqrt(2).
    const int end = edgeNumber(chamfer.referenceId);
    ASSERT_GE(end, 1);
    // The cut takes 2 off each side, so its slanted edge is sqrt(4 + 4) = 2.828 long.
    EXPECT_NEAR(chamfered.edges[static_cast<std::size_t>(end - 1)].length, 2.0 * std::sqrt(2.0), 1e-9);
    // The note lies in the block's side plane across the chamfer: its plane
    // normal runs along the chamfer, along X.
    EXPECT_NEAR(std::abs(chamfer.planeNormal.X()), 1.0, 1e-9);
    // The chamfer leans equally up and sideways, so its unit normal has a Z of sqrt(0.5) = 0.707,
    // positive because it points out of the block.
    EXPECT_NEAR(chamfer.direction.Z(), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(chamfer.anchor.Z(), 29.0, 1e-9); // centroid of the chamfer face
}

TEST(BlendCallouts, FilletCountsAndRadii)
{
    const PartIndex part = test::indexOnePart(filletedBlock(2.5));
    const FeatureGraph recognisedGraph = recognizeFeatures(part);
    const Feature* recognised = featureOfKind(recognisedGraph, FeatureKind::Fillet);
    ASSERT_NE(recognised, nullptr);
    // One face is enough even for the rows with a count of 4: the count is read from the
    // parameters, not from the number of faces.
    const QStringList faces { recognised->faces.front() };

    struct Case {
        const char* name;
        QJsonObject params;
        const char* text; // empty: a message instead
        const char* message;
    };
    // The count is written only when it is a whole number above 1 that fits an int; otherwise the
    // note is the bare radius. The radius may miss the arc's 2.5 by up to about 0.01: 2.509 is
    // 0.009 off and is written as given, 2.52 is 0.02 off and gets a message. A missing radius
    // reads as 0.
    const Case cases[] = {
        { "count 4", { { "count", 4 }, { "radius", 2.5 } }, "4-R2.5", "" },
        { "count 1", { { "count", 1 }, { "radius", 2.5 } }, "R2.5", "" },
        { "no count", { { "radius", 2.5 } }, "R2.5", "" },
        { "count 0", { { "count", 0 }, { "radius", 2.5 } }, "R2.5", "" },
        { "negative count", { { "count", -3 }, { "radius", 2.5 } }, "R2.5", "" },
        { "count not whole", { { "count", 2.5 }, { "radius", 2.5 } }, "R2.5", "" },
        { "count as text", { { "count", "4" }, { "radius", 2.5 } }, "R2.5", "" },
        { "count past int", { { "count", 1e300 }, { "radius", 2.5 } }, "R2.5", "" },
        { "within 0.01", { { "count", 2 }, { "radius", 2.509 } }, "2-R2.509", "" },
        { "beyond 0.01", { { "count", 2 }, { "radius", 2.52 } }, "",
            "fillet-group-A: no arc edge of radius 2.52 to anchor" },
        { "no radius", { { "count", 2 } }, "", "fillet-group-A: no arc edge of radius 0 to anchor" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlendCalloutPlan plan = dimensionBlends(
            part, graphOf({ blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-A"), faces, c.params) }));
        // Tests the first character, so an empty text selects the branch that expects a message.
        if (*c.text) {
            ASSERT_EQ(plan.callouts.size(), 1u);
            EXPECT_EQ(plan.callouts[0].text.toStdString(), std::string(c.text));
            EXPECT_TRUE(plan.messages.isEmpty());
        } else {
            EXPECT_TRUE(plan.callouts.empty());
            ASSERT_EQ(plan.messages.size(), 1);
            EXPECT_EQ(plan.messages[0].toStdString(), std::string(c.message));
        }
    }

    // A side face, bounded by lines only, cannot carry a fillet note.
    int plane = 0;
    // The fillet faces are centred at half height too, so the surface kind is what singles out a
    // flat side. Which of the four is found does not matter.
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && std::abs(face.centroid().Z() - 15.0) < 1e-6)
            plane = face.index;
    }
    ASSERT_GT(plane, 0);
    // The part does have arcs of radius 2.5, but not on this face: the search keeps to the edges
    // of the face the feature names.
    const BlendCalloutPlan onPlane = dimensionBlends(part,
        graphOf({ blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-B"),
            { QStringLiteral("F%1").arg(plane) }, { { "radius", 2.5 } }) }));
    EXPECT_EQ(onPlane.messages, QStringList { QStringLiteral("fillet-group-B: no arc edge of radius 2.5 to anchor") });
}

// Both circles miss the wanted radius by exactly 0.0078125, which is within the tolerance, so only
// the order of the edges can decide between them. Radii that are not exact in binary could make
// one miss slightly smaller and hide the tie.
TEST(BlendCallouts, EqualRadiusMissesGoToTheLaterEdge)
{
    // The top of a thin tube: a ring face bounded by circles of radius
    // 2.0078125 and 1.9921875, each 1/128 from 2 (exact in binary).
    const TopoDS_Shape tube = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(2.0078125, 5).Shape(),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 1.9921875, 7).Shape())
                                  .Shape();
    const PartIndex part = test::indexOnePart(tube);
    int ring = 0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && face.centroid().Z() > 4.0)
            ring = face.index;
    }
    ASSERT_GT(ring, 0);
    // Overwritten at each circle, so it ends as the last one in the face's own edge order, the
    // order in which the tie is settled.
    int later = 0;
    for (const int e : part.faces[static_cast<std::size_t>(ring - 1)].adjacentEdges) {
        if (part.edges[static_cast<std::size_t>(e - 1)].isCircle)
            later = e;
    }
    const BlendCalloutPlan plan = dimensionBlends(part,
        graphOf({ blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-A"),
            { QStringLiteral("F%1").arg(ring) }, { { "radius", 2.0 } }) }));
    ASSERT_EQ(plan.callouts.size(), 1u);
    EXPECT_EQ(plan.callouts[0].referenceId, QStringLiteral("P/E%1").arg(later));
    EXPECT_EQ(plan.callouts[0].text, QStringLiteral("R2"));
}

TEST(BlendCallouts, ChamferNoteOnlyNearFortyFiveDegrees)
{
    const PartIndex part = test::indexOnePart(chamferedBlock());
    const FeatureGraph recognisedGraph = recognizeFeatures(part);
    const Feature* recognised = featureOfKind(recognisedGraph, FeatureKind::Chamfer);
    ASSERT_NE(recognised, nullptr);
    const QStringList faces { recognised->faces.front() };
    // The true length of the chamfer's end edge, so every row finds its anchor and only the angle
    // and setback decide the kind of callout.
    const double width = 2.0 * std::sqrt(2.0);

    struct Case {
        const char* name;
        double angle;
        double setback;
        BlendCalloutKind kind;
        const char* text;
    };
    // A note needs an angle within 1 degree of 45 and a setback above 0; otherwise the callout is
    // a width without text. The setback of 1 differs from the block's real 2 on purpose of the
    // check: "2-C1" can only come from the parameters.
    const Case cases[] = {
        { "44.2 degrees", 44.2, 1.0, BlendCalloutKind::ChamferNote, "2-C1" },
        { "46 degrees, inclusive", 46.0, 1.0, BlendCalloutKind::ChamferNote, "2-C1" },
        { "46.5 degrees", 46.5, 1.0, BlendCalloutKind::ChamferWidth, "" },
        { "43.9 degrees", 43.9, 1.0, BlendCalloutKind::ChamferWidth, "" },
        { "no setback", 45.0, 0.0, BlendCalloutKind::ChamferWidth, "" },
        { "odd setback", 45.0, 1.23456, BlendCalloutKind::ChamferNote, "2-C1.235" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject params { { "count", 2 }, { "width", width }, { "angleDeg", c.angle },
            { "setback", c.setback } };
        const BlendCalloutPlan plan = dimensionBlends(
            part, graphOf({ blendFeature(FeatureKind::Chamfer, QStringLiteral("chamfer-group-A"), faces, params) }));
        ASSERT_EQ(plan.callouts.size(), 1u);
        EXPECT_EQ(plan.callouts[0].kind, c.kind);
        EXPECT_EQ(plan.callouts[0].text.toStdString(), std::string(c.text));
    }

    // No edge of the chamfer face is 3 long.
    const BlendCalloutPlan miss = dimensionBlends(part,
        graphOf({ blendFeature(FeatureKind::Chamfer, QStringLiteral("chamfer-group-A"), faces,
            { { "width", 3.0 }, { "angleDeg", 45.0 }, { "setback", 2.0 } }) }));
    // The angle and setback would do for a note, but the nearest edge length is 2.828, so there is
    // a message and no callout.
    EXPECT_TRUE(miss.callouts.empty());
    EXPECT_EQ(miss.messages, QStringList { QStringLiteral("chamfer-group-A: no bevel-width edge to anchor") });
}

TEST(BlendCallouts, ClosedEdgeTakesTheFacesOwnAxis)
{
    // The top disk of a cylinder of radius 1, 4 high: its only edge is a full
    // circle, whose ends coincide, so the edge gives no direction.
    const PartIndex part = test::indexOnePart(test::makeCylinder(1.0, 4.0));
    int top = 0;
    for (const FaceRecord& face : part.faces) {
        if (face.surfaceKind == SurfaceKind::Plane && face.centroid().Z() > 3.0)
            top = face.index;
    }
    ASSERT_GT(top, 0);
    // The width is the circumference of the radius 1 circle, 6.283, so that the closed edge is
    // matched by its length. At 30 degrees the callout is a width, not a note.
    const BlendCalloutPlan plan = dimensionBlends(part,
        graphOf({ blendFeature(FeatureKind::Chamfer, QStringLiteral("chamfer-group-A"),
            { QStringLiteral("F%1").arg(top) }, { { "width", 2.0 * std::numbers::pi }, { "angleDeg", 30.0 } }) }));
    ASSERT_EQ(plan.callouts.size(), 1u);
    const BlendCallout& c = plan.callouts[0];
    EXPECT_EQ(c.kind, BlendCalloutKind::ChamferWidth);
    // A tolerance of 0 asks for the face's own axis direction itself, not one worked out to be
    // close to it.
    EXPECT_TRUE(c.planeNormal.IsEqual(part.faces[static_cast<std::size_t>(top - 1)].axisDirection, 0.0));
    EXPECT_NEAR(c.anchor.Distance(gp_Pnt(0, 0, 4)), 0.0, 1e-9);
    EXPECT_NEAR(c.direction.Z(), 1.0, 1e-12);
}

TEST(BlendCallouts, AnchorFacesThatDoNotName)
{
    const PartIndex part = test::indexOnePart(test::makeChamferedBlock());
    // Keeps "F999" below a well-formed name that points past the last face.
    ASSERT_LT(part.faces.size(), 999u);
    // A face name is a capital F and plain digits, from 1 to the number of faces. Signs, spaces,
    // trailing letters, another letter, no digits, a number too large for an int and an empty list
    // all count as no face.
    const QStringList bad[] = { { "f3" }, { "F0" }, { "F3a" }, {}, { "F999" }, { " F3" }, { "F+3" }, { "F-1" }, { "F" },
        { "E3" }, { "F99999999999999999999" } };
    for (const QStringList& faces : bad) {
        SCOPED_TRACE(faces.join(',').toStdString());
        const BlendCalloutPlan plan = dimensionBlends(part,
            graphOf(
                { blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-C"), faces, { { "radius", 3 } }) }));
        EXPECT_TRUE(plan.callouts.empty());
        // The radius is given, yet the message is about the face: the face is looked up before any
        // arc is sought.
        EXPECT_EQ(plan.messages, QStringList { QStringLiteral("fillet-group-C: no anchor face") });
    }
}

TEST(BlendCallouts, FeatureOrderAndOtherKinds)
{
    const PartIndex part = test::indexOnePart(filletedBlock(2.5));
    const FeatureGraph recognisedGraph = recognizeFeatures(part);
    const Feature* fillet = featureOfKind(recognisedGraph, FeatureKind::Fillet);
    ASSERT_NE(fillet, nullptr);
    EXPECT_TRUE(dimensionBlends(part, FeatureGraph()).callouts.empty());

    // It names the fillet's face, so nothing but its kind keeps it from getting a callout.
    Feature hole = blendFeature(FeatureKind::HoleGroup, QStringLiteral("hole-group-A"), fillet->faces, {});
    Feature overall = blendFeature(FeatureKind::Overall, QStringLiteral("overall"), {}, {});
    // Of the six features two give callouts, two give messages and two are passed over in silence.
    // A feature that fails does not stop those after it, and callouts and messages each keep the
    // graph's order.
    const FeatureGraph graph = graphOf({
        hole,
        blendFeature(FeatureKind::Chamfer, QStringLiteral("chamfer-group-A"), {}, {}),
        blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-A"), fillet->faces, fillet->params),
        blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-B"), fillet->faces, { { "radius", 9 } }),
        overall,
        blendFeature(FeatureKind::Fillet, QStringLiteral("fillet-group-C"), fillet->faces, { { "radius", 2.5 } }),
    });
    const BlendCalloutPlan plan = dimensionBlends(part, graph);
    ASSERT_EQ(plan.callouts.size(), 2u);
    EXPECT_EQ(plan.callouts[0].featureId, QStringLiteral("fillet-group-A"));
    EXPECT_EQ(plan.callouts[1].featureId, QStringLiteral("fillet-group-C"));
    // The parentheses around the list are needed: the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(plan.messages,
        (QStringList { QStringLiteral("chamfer-group-A: no anchor face"),
            QStringLiteral("fillet-group-B: no arc edge of radius 9 to anchor") }));
}

} // namespace
