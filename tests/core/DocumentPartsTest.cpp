#include "core/DocumentParts.h"
#include "core/StepReader.h"
#include "core/SubShapeId.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace velto {
namespace {

Bnd_Box boxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    return box;
}

bool sameBox(const Bnd_Box& a, const Bnd_Box& b)
{
    return a.CornerMin().Distance(b.CornerMin()) < 1e-6 && a.CornerMax().Distance(b.CornerMax()) < 1e-6;
}

TEST(DocumentParts, EveryInstanceOfARepeatedSubAssemblyIsItsOwnPlacedPart)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // Two L-bracket sub-assemblies, each with three bolt-and-nut
    // sub-assemblies: the same component labels stand for several parts.
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    ModelIndex model;
    addDocumentParts(model, file.read.document, file.read.freeShapes);
    ASSERT_EQ(model.parts.size(), 18u);

    QSet<QString> ids;
    for (const PartIndex& part : model.parts)
        ids.insert(part.id);
    EXPECT_EQ(ids.size(), 18);

    // Each solid of the model as the plain reader places it has exactly one
    // part at the same place.
    std::vector<Bnd_Box> solids;
    for (TopExp_Explorer it(file.shape, TopAbs_SOLID); it.More(); it.Next())
        solids.push_back(boxOf(it.Current()));
    ASSERT_EQ(solids.size(), 18u);
    std::vector<bool> matched(solids.size(), false);
    for (const PartIndex& part : model.parts) {
        const Bnd_Box box = boxOf(part.shape);
        bool found = false;
        for (std::size_t i = 0; i < solids.size() && !found; ++i) {
            if (!matched[i] && sameBox(box, solids[i])) {
                matched[i] = true;
                found = true;
            }
        }
        EXPECT_TRUE(found) << part.id.toStdString() << " " << part.name.toStdString();
    }
    // Every nested id still resolves: the part text is all before the last "/".
    for (const PartIndex& part : model.parts) {
        SubShapeRef ref;
        QString error;
        EXPECT_TRUE(resolveSubShapeRef(model, part.id + QStringLiteral("/F1"), ref, error)) << error.toStdString();
        EXPECT_EQ(ref.part, &part);
    }
}

// Every face of a part placed deep in the assembly gets the colour the file
// gives its solid: COLOUR_RGB 0.78039215686 0.78039215686 0 on the plate,
// 1 0.56862745098 0 on the rod, and the predefined green, red and blue on the
// brackets, nuts and bolts.
TEST(DocumentParts, FacesOfPlacedPartsCarryTheirSolidsColours)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const test::RealStepFile& file = test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const struct {
        const char* namePrefix;
        RgbColor colour;
    } cases[] = {
        { "plate", { 0.78039215686, 0.78039215686, 0.0 } },
        { "rod", { 1.0, 0.56862745098, 0.0 } },
        { "l-bracket", { 0.0, 1.0, 0.0 } },
        { "nut", { 1.0, 0.0, 0.0 } },
        { "bolt", { 0.0, 0.0, 1.0 } },
    };
    int faces = 0;
    for (const PartIndex& part : file.model().parts) {
        SCOPED_TRACE(part.id.toStdString() + " " + part.name.toStdString());
        const auto expected = std::find_if(std::begin(cases), std::end(cases),
            [&](const auto& c) { return part.name.startsWith(QLatin1String(c.namePrefix)); });
        ASSERT_NE(expected, std::end(cases));
        for (const FaceRecord& face : part.faces) {
            ++faces;
            ASSERT_TRUE(face.colour.has_value()) << "F" << face.index;
            // Open CASCADE keeps colours in single precision.
            EXPECT_NEAR(face.colour->red, expected->colour.red, 1e-6);
            EXPECT_NEAR(face.colour->green, expected->colour.green, 1e-6);
            EXPECT_NEAR(face.colour->blue, expected->colour.blue, 1e-6);
        }
    }
    EXPECT_EQ(faces, 160);
}

TEST(DocumentParts, NamesAndEntriesOfSimpleParts)
{
    const QString path = test::tempPath("named.step");
    ASSERT_TRUE(test::writeNamedPartsStep(path,
        { { QStringLiteral("Bracket"), test::makeLBracket() }, { QStringLiteral("   "), test::makeCylinder() } }));
    const StepImportResult imported = readStepFile(path, nullptr, {});
    ASSERT_FALSE(imported.document.IsNull()) << imported.error.toStdString();
    const std::vector<DocumentLeafPart> leaves = collectLeafParts(imported.document, imported.freeShapes);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].name, "Bracket");
    // A blank name reads as "Shape <entry>".
    EXPECT_EQ(leaves[1].name, QStringLiteral("Shape ") + leaves[1].entry);
    EXPECT_TRUE(leaves[0].entry.startsWith(QStringLiteral("0:1:1:")));
    EXPECT_NE(leaves[0].entry, leaves[1].entry);
}

// An XCAF document in memory: assembly "top" holding `depth` nested
// sub-assemblies, the innermost holding one instance of a box product named
// "SOLID"; no instance has a name of its own. A second box instance sits
// directly under "top".
struct NestedDocument {
    Handle(TDocStd_Document) document = new TDocStd_Document("BinXCAF");
    TDF_LabelSequence freeShapes;

    explicit NestedDocument(int depth)
    {
        XCAFDoc_DocumentTool::Set(document->Main());
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        const TDF_Label box = shapes->AddShape(test::makeBox(), Standard_False);
        TDataStd_Name::Set(box, "SOLID");
        TDF_Label inner = box;
        for (int level = 0; level < depth; ++level) {
            const TDF_Label assembly = shapes->NewShape();
            shapes->AddComponent(assembly, inner, TopLoc_Location());
            inner = assembly;
        }
        const TDF_Label top = shapes->NewShape();
        TDataStd_Name::Set(top, "top");
        shapes->AddComponent(top, inner, TopLoc_Location());
        shapes->AddComponent(top, box, TopLoc_Location());
        shapes->UpdateAssemblies();
        shapes->GetFreeShapes(freeShapes);
    }
};

TEST(DocumentParts, AnUnnamedInstanceShowsItsProductsName)
{
    const NestedDocument nested(0);
    const std::vector<DocumentLeafPart> leaves = collectLeafParts(nested.document, nested.freeShapes);
    ASSERT_EQ(leaves.size(), 2u);
    for (const DocumentLeafPart& leaf : leaves) {
        EXPECT_NE(leaf.label, leaf.referred);
        EXPECT_EQ(leaf.name, "SOLID") << leaf.entry.toStdString();
    }
}

TEST(DocumentParts, RealFilesNameTheirUnnamedInstancesAfterWhatTheyReferTo)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // Each file's product holds its solid, named "SOLID" in the file, through
    // an instance without a name of its own.
    for (const char* name : { "ANC101.stp", "nist_ctc_01_asme1_ap242.stp", "nist_ctc_04_asme1_ap203.stp" }) {
        SCOPED_TRACE(name);
        const test::RealStepFile& file = test::realStepFile(QString::fromLatin1(name));
        ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
        const std::vector<DocumentLeafPart> leaves = collectLeafParts(file.read.document, file.read.freeShapes);
        ASSERT_FALSE(leaves.empty());
        EXPECT_EQ(leaves.front().name, "SOLID");
    }
}

TEST(DocumentParts, AssembliesNestedPastTheLimitAreLeftOutAndCounted)
{
    // The box inside kMaxAssemblyDepth sub-assemblies sits at depth
    // kMaxAssemblyDepth + 1 below the free shape "top".
    const NestedDocument tooDeep(kMaxAssemblyDepth);
    int skipped = -1;
    std::vector<DocumentLeafPart> leaves = collectLeafParts(tooDeep.document, tooDeep.freeShapes, &skipped);
    ASSERT_EQ(leaves.size(), 1u); // the box directly under "top"
    EXPECT_EQ(leaves.front().name, "SOLID");
    EXPECT_EQ(skipped, 1);
    ModelIndex model;
    EXPECT_EQ(addDocumentParts(model, tooDeep.document, tooDeep.freeShapes),
        QStringList { QStringLiteral("Assembly branches nested more than 64 levels deep were left out: 1") });
    EXPECT_EQ(model.parts.size(), 1u);

    const NestedDocument deepest(kMaxAssemblyDepth - 1);
    leaves = collectLeafParts(deepest.document, deepest.freeShapes, &skipped);
    EXPECT_EQ(leaves.size(), 2u);
    EXPECT_EQ(skipped, 0);
}

} // namespace
} // namespace velto
