#include "core/StepShapeCensus.h"
#include "core/StepStructureCheck.h"

#include "tests/support/DamagedStepFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace velto {
namespace {

// The ids of the counted entities, in file order.
std::vector<std::uint64_t> idsOf(const StepEntityGraph& graph, const std::vector<std::uint32_t>& entities)
{
    std::vector<std::uint64_t> ids;
    for (std::uint32_t entity : entities)
        ids.push_back(graph.ids[entity]);
    return ids;
}

// A solid of two faces sharing their one edge, in the shape of what the
// writers make: representation #1 holds solid #2, whose shell #3 lists faces
// #4 and #5; each face's loop #8/#9 runs along edge #12 through an oriented
// edge #10/#11. The surfaces, curves and points are placeholders.
const QByteArray kTwoFaces = "#1=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#2),#99);"
                             "#2=MANIFOLD_SOLID_BREP('',#3);"
                             "#3=CLOSED_SHELL('',(#4,#5));"
                             "#4=ADVANCED_FACE('',(#6),#90,.T.);"
                             "#5=ADVANCED_FACE('',(#7),#90,.F.);"
                             "#6=FACE_OUTER_BOUND('',#8,.T.);"
                             "#7=FACE_BOUND('',#9,.T.);"
                             "#8=EDGE_LOOP('',(#10));"
                             "#9=EDGE_LOOP('',(#11));"
                             "#10=ORIENTED_EDGE('',*,*,#12,.T.);"
                             "#11=ORIENTED_EDGE('',*,*,#12,.F.);"
                             "#12=EDGE_CURVE('',#13,#13,#91,.T.);"
                             "#13=VERTEX_POINT('',#92);"
                             "#90=PLANE('',#93);#91=CIRCLE('',#93,5.);#92=CARTESIAN_POINT('',(5.,0.,0.));"
                             "#93=AXIS2_PLACEMENT_3D('',#92,$,$);#99=REPRESENTATION_CONTEXT('','');";

// A hole's feature definition with a shape of its own: a solid of one face
// #47, tied to the feature #43 by the shape definition #40.
const QByteArray kHoleFeature
    = "#40=SHAPE_DEFINITION_REPRESENTATION(#41,#42);#41=PRODUCT_DEFINITION_SHAPE('','',#43);"
      "#43=(CHARACTERIZED_OBJECT('','')FEATURE_DEFINITION()INSTANCED_FEATURE()ROUND_HOLE()"
      "SHAPE_ASPECT('','',#44,.T.));#44=PRODUCT_DEFINITION_SHAPE('','',$);"
      "#42=SHAPE_REPRESENTATION('explicit geometry branch',(#45),#99);#45=MANIFOLD_SOLID_BREP('',#46);"
      "#46=CLOSED_SHELL('',(#47));#47=ADVANCED_FACE('',(#6),#90,.T.);";

TEST(StepShapeCensus, CountsWhatTheShapesDefineOnceEachWhateverKindTheFileNamesThem)
{
    const struct {
        const char* name;
        QByteArray data;
        std::initializer_list<std::uint64_t> starts; // ids the transfer took up
        std::vector<std::uint64_t> faces;
        std::vector<std::uint64_t> edges;
    } cases[] = {
        { "two faces on one edge", kTwoFaces, { 1 }, { 4, 5 }, { 12 } },
        // The transfer may take up the solid rather than its representation.
        { "from the solid", kTwoFaces, { 2 }, { 4, 5 }, { 12 } },
        { "nothing taken up", kTwoFaces, {}, {}, {} },
        // Named by the wrong kind, the face and the edge still belong to the
        // shape. An edge under the keyword of an oriented edge refers to
        // its curve where an oriented edge names its edge: the curve is no
        // edge of the file's.
        { "face and edge of the wrong kind",
            QByteArray(kTwoFaces)
                .replace("#5=ADVANCED_FACE", "#5=DIRECTION")
                .replace("#12=EDGE_CURVE", "#12=ORIENTED_EDGE"),
            { 1 }, { 4, 5 }, { 12 } },
        // An oriented edge no loop uses still names an edge.
        { "oriented edge on its own",
            kTwoFaces + "#60=ORIENTED_EDGE('',*,*,#61,.T.);#61=EDGE_CURVE('',#13,#13,#91,.T.);", { 1, 60 }, { 4, 5 },
            { 12, 61 } },
        // Keywords are case-insensitive, blanks may surround them.
        { "lower case", QByteArray(kTwoFaces).replace("#4=ADVANCED_FACE(", "#4 =  advanced_face ("), { 1 }, { 4, 5 },
            { 12 } },
        // A face set may list oriented faces: the face each names counts,
        // not the oriented face.
        { "oriented face", QByteArray(kTwoFaces).replace("(#4,#5)", "(#4,#20)") + "#20=ORIENTED_FACE('',*,#5,.F.);",
            { 1 }, { 4, 5 }, { 12 } },
        // A surface model no representation holds is not transferred: its
        // faces are no part of the model.
        { "stray surface model",
            kTwoFaces
                + "#30=SHELL_BASED_SURFACE_MODEL('',(#31));#31=OPEN_SHELL('',(#32));"
                  "#32=FACE_SURFACE('',(#6),#90,.T.);",
            { 1 }, { 4, 5 }, { 12 } },
        // Placed twice through mapped items: still two faces and one edge.
        { "mapped twice",
            kTwoFaces
                + "#40=SHAPE_REPRESENTATION('',(#41,#42),#99);#41=MAPPED_ITEM('',#43,#93);"
                  "#42=MAPPED_ITEM('',#43,#93);#43=REPRESENTATION_MAP(#93,#1);",
            { 40 }, { 4, 5 }, { 12 } },
        // A product's shape counts even when the transfer took up nothing
        // of it: the shape definition ties it in.
        { "shape definition",
            kTwoFaces
                + "#50=SHAPE_DEFINITION_REPRESENTATION(#51,#1);#51=PRODUCT_DEFINITION_SHAPE('','',#52);"
                  "#52=PRODUCT_DEFINITION('','',$,$);",
            {}, { 4, 5 }, { 12 } },
        // A form feature's shape (the volume a hole takes away) is no part's:
        // its face is no face of the model's.
        { "form feature", kTwoFaces + kHoleFeature, { 1 }, { 4, 5 }, { 12 } },
        // A solid under the keyword of an annotation is still a solid: its
        // faces are missing from the model.
        { "solid under an annotation's keyword",
            QByteArray(kTwoFaces).replace("#2=MANIFOLD_SOLID_BREP(", "#2=TEXT_LITERAL("), { 1 }, { 4, 5 }, { 12 } },
        // The face list is the shell's second parameter; a reference in its
        // name's place is none of its faces.
        { "not the face list",
            QByteArray(kTwoFaces).replace("#3=CLOSED_SHELL('',(#4,#5))", "#3=CLOSED_SHELL(#13,(#4,#5))"), { 1 },
            { 4, 5 }, { 12 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepStructureScan scan = scanStepStructure(test::stepFileAround(c.data));
        ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        std::vector<std::uint32_t> starts;
        for (std::uint64_t id : c.starts)
            starts.push_back(scan.graph.indexOf(id));
        const StepShapeCensus census = countShapeEntities(scan.graph, starts);
        EXPECT_EQ(idsOf(scan.graph, census.faces), c.faces);
        EXPECT_EQ(idsOf(scan.graph, census.edges), c.edges);
    }
}

// What the shapes are made of, down to their points, and no further: a
// representation's context (its units, where sound files carry entities
// the kernel reads against their types) is no part of any shape, whether
// the representation is written as one entity or as a complex instance.
TEST(StepShapeCensus, ReachesWhatTheShapesAreMadeOfButNoRepresentationsContext)
{
    const QByteArray context = "#99=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#98)) "
                               "REPRESENTATION_CONTEXT('',''));#98=(NAMED_UNIT(*) PLANE_ANGLE_UNIT());";
    const QByteArray simple = QByteArray(kTwoFaces).replace("#99=REPRESENTATION_CONTEXT('','');", context);
    // The same with every representation a complex instance, its context
    // the third parameter of its REPRESENTATION part; a long keyword's end
    // tells a representation too.
    const QByteArray complex = QByteArray(simple).replace("#1=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#2),#99);",
        "#1=(ADVANCED_BREP_SHAPE_REPRESENTATION() REPRESENTATION('',(#2),#99) SHAPE_REPRESENTATION());");
    const QByteArray longKeyword = QByteArray(simple).replace(
        "#1=ADVANCED_BREP_SHAPE_REPRESENTATION(", "#1=MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION(");
    const std::vector<std::uint64_t> shape = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 90, 91, 92, 93 };
    for (const QByteArray& data : { simple, complex, longKeyword }) {
        SCOPED_TRACE(data.left(120).toStdString());
        const StepStructureScan scan = scanStepStructure(test::stepFileAround(data));
        ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        const StepShapeCensus census = countShapeEntities(scan.graph, { scan.graph.indexOf(1) });
        std::vector<std::uint64_t> reached;
        for (std::uint32_t n = 0; n < census.reached.size(); ++n) {
            if (census.reached[n])
                reached.push_back(scan.graph.ids[n]);
        }
        std::sort(reached.begin(), reached.end());
        EXPECT_EQ(reached, shape);
    }
}

// How each entity is tied to the shapes: through shape entities only, or
// first through an entity of another family, whose note it then falls
// under. The placement #93 that the plane and the text share belongs to the
// shapes.
TEST(StepShapeCensus, TellsWhatTiesAnEntityToTheShapes)
{
    const QByteArray data = QByteArray(kTwoFaces).replace("(#2),#99)", "(#2,#50),#99)")
        + "#50=TEXT_LITERAL('','5 CM',#93,'baseline right',.RIGHT.,#51);"
          "#51=DRAUGHTING_PRE_DEFINED_TEXT_FONT('ISO 3098-1 font A');"
          "#60=SHAPE_DEFINITION_REPRESENTATION(#61,#62);#61=PRODUCT_DEFINITION_SHAPE('','',#63);"
          "#63=PRODUCT_DEFINITION('','',$,$);"
          "#62=GEOMETRICALLY_BOUNDED_2D_WIREFRAME_REPRESENTATION('',(#66),#99);#66=AXIS2_PLACEMENT_2D('',$,$);"
          "#70=CARTESIAN_POINT('',(0.,0.,0.));"
        + kHoleFeature;
    const StepStructureScan scan = scanStepStructure(test::stepFileAround(data));
    ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
    const StepShapeCensus census = countShapeEntities(scan.graph, { scan.graph.indexOf(1) });
    const auto as = [](StepKeywordFamily family) { return static_cast<std::uint8_t>(family); };
    const struct {
        std::uint64_t id;
        std::uint8_t reachedAs;
    } cases[] = {
        { 2, as(StepKeywordFamily::Shape) },
        { 12, as(StepKeywordFamily::Shape) },
        { 93, as(StepKeywordFamily::Shape) },
        { 50, as(StepKeywordFamily::Annotation) },
        { 51, as(StepKeywordFamily::Annotation) },
        // A shape definition of a drawing is a drawing entity, and so is
        // what hangs from it.
        { 60, as(StepKeywordFamily::Drawing) },
        { 66, as(StepKeywordFamily::Drawing) },
        { 40, as(StepKeywordFamily::Feature) },
        { 41, as(StepKeywordFamily::Feature) },
        { 47, as(StepKeywordFamily::Feature) },
        { 70, StepShapeCensus::kUnreached },
    };
    for (const auto& c : cases)
        EXPECT_EQ(census.reachedAs[scan.graph.indexOf(c.id)], c.reachedAs) << "#" << c.id;
    EXPECT_EQ(idsOf(scan.graph, census.faces), (std::vector<std::uint64_t> { 4, 5 }));
}

TEST(StepShapeCensus, TheGraphFindsEntitiesByIdDenseOrSparse)
{
    for (const QByteArray& data : { QByteArray("#3=A(#1);#1=B();"), QByteArray("#3=A(#900000000);#900000000=B();") }) {
        SCOPED_TRACE(data.toStdString());
        const StepStructureScan scan = scanStepStructure(test::stepFileAround(data));
        ASSERT_TRUE(scan.error.isEmpty()) << scan.error.toStdString();
        ASSERT_EQ(scan.graph.size(), 2u);
        EXPECT_EQ(scan.graph.indexOf(3), 0u);
        EXPECT_EQ(scan.graph.indexOf(scan.graph.ids[1]), 1u);
        EXPECT_EQ(scan.graph.targets, std::vector<std::uint32_t> { 1 });
        EXPECT_EQ(scan.graph.indexOf(2), StepEntityGraph::kNone);
        EXPECT_EQ(scan.graph.indexOf(900000001), StepEntityGraph::kNone);
    }
    // A refused file keeps no graph.
    EXPECT_EQ(scanStepStructure(test::stepFileAround("#1=A(#1);")).graph.size(), 0u);
}

} // namespace
} // namespace velto
