#include "recognition/archetype/PartArchetype.h"

#include "core/PartIndex.h"
#include "recognition/steel/BentSheet.h"
#include "recognition/steel/BoxSection.h"

#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>

using namespace velto;

namespace {

// Installs a catalogue for one test and puts the previous one back.
struct ScopedCatalogues {
    BoxSectionCatalog boxes = boxSectionCatalog();
    BentSheetCatalog sheets = bentSheetCatalog();
    ~ScopedCatalogues()
    {
        setBoxSectionCatalog(boxes);
        setBentSheetCatalog(sheets);
    }
};

void expectDirection(const gp_Dir& actual, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(actual.X(), x, 1e-12) << what;
    EXPECT_NEAR(actual.Y(), y, 1e-12) << what;
    EXPECT_NEAR(actual.Z(), z, 1e-12) << what;
}

const FaceRecord& faceOfId(const PartIndex& part, const QString& id)
{
    const int number = id.section(QStringLiteral("/F"), 1).toInt();
    return part.faces.at(static_cast<std::size_t>(number - 1));
}

} // namespace

TEST(PartArchetype, NamesOfTheKinds)
{
    const struct {
        int value;
        const char* name;
    } cases[] = { { 0, "unknown" }, { 1, "plate" }, { 2, "shaft" }, { 3, "solid_block" }, { 4, "box_section" },
        { 5, "bent_sheet" }, { 6, "unknown" }, { -1, "unknown" } };
    for (const auto& c : cases)
        EXPECT_EQ(archetypeName(static_cast<ArchetypeKind>(c.value)), QString::fromLatin1(c.name)) << c.value;
}

// Boxes at the corner of the world axes: the thin extent over the middle one
// decides plate or block; the sorted extents decide the axes. A box's faces
// are numbered -X, +X, -Y, +Y, -Z, +Z, so of two equal faces along Z the
// first is F5.
TEST(PartArchetype, PlatesAndBlocksFromTheirExtents)
{
    const struct {
        double dx, dy, dz;
        ArchetypeKind kind;
        double confidence;
        gp_Dir primary, secondary, normal;
        QStringList reasons;
    } cases[] = {
        { 100, 50, 5, ArchetypeKind::Plate, 0.80, gp::DX(), gp::DY(), gp::DZ(),
            { "largest plate face P/F5", "thin axis z ratio 0.10" } },
        // Equal x and y keep their order: y is the larger of the two.
        { 50, 50, 5, ArchetypeKind::Plate, 0.80, gp::DY(), gp::DX(), gp::DZ(),
            { "largest plate face P/F5", "thin axis z ratio 0.10" } },
        { 40, 10, 40, ArchetypeKind::Plate, 0.65, gp::DZ(), gp::DX(), gp::DY(),
            { "largest plate face P/F3", "thin axis y ratio 0.25" } },
        { 50, 50, 13, ArchetypeKind::SolidBlock, 0.70, gp::DY(), gp::DX(), gp::DZ(),
            { "largest block face P/F5", "planar bounded body with 6 faces", "not plate-thin: min/mid ratio 0.26" } },
        { 10, 10, 10, ArchetypeKind::SolidBlock, 0.70, gp::DZ(), gp::DY(), gp::DX(),
            { "largest block face P/F1", "planar bounded body with 6 faces", "not plate-thin: min/mid ratio 1.00" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " x " << c.dy << " x " << c.dz);
        const PartArchetype result = classifyPartArchetype(test::indexPart(test::makeBox(c.dx, c.dy, c.dz)));
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_NEAR(result.confidence, c.confidence, 1e-9);
        EXPECT_EQ(result.partId, QStringLiteral("P"));
        EXPECT_EQ(result.reasons, c.reasons);
        expectDirection(result.primaryAxis, c.primary.X(), c.primary.Y(), c.primary.Z(), "primary");
        expectDirection(result.secondaryAxis, c.secondary.X(), c.secondary.Y(), c.secondary.Z(), "secondary");
        expectDirection(result.normalAxis, c.normal.X(), c.normal.Y(), c.normal.Z(), "normal");
        EXPECT_TRUE(result.axisFaceId.isEmpty());
    }
}

TEST(PartArchetype, CylinderOfDiameterTenAndLengthHundredIsAShaft)
{
    const PartIndex part
        = test::indexPart(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 100).Shape());
    const PartArchetype result = classifyPartArchetype(part);
    ASSERT_EQ(result.kind, ArchetypeKind::Shaft);
    // Mantle 2 pi r h over mantle plus two discs: h / (h + r) = 100 / 105.
    const double share = 100.0 / 105.0;
    EXPECT_NEAR(result.confidence, 0.55 + 0.3 * share + 0.1, 1e-6);
    EXPECT_EQ(
        result.reasons, (QStringList { "dominant coaxial cylinder area share 0.95", "length/diameter ratio 10.00" }));
    EXPECT_EQ(faceOfId(part, result.axisFaceId).surfaceKind, SurfaceKind::Cylinder);
    EXPECT_TRUE(result.axisFaceId.startsWith(QStringLiteral("P/F")));
    EXPECT_TRUE(result.dominantFaceId.isEmpty());
    expectDirection(result.primaryAxis, 0, 0, 1, "primary");
    expectDirection(result.normalAxis, 0, 0, 1, "normal");
    expectDirection(result.secondaryAxis, 0, 1, 0, "secondary");
}

TEST(PartArchetype, PartsThatAreNeitherShaftNorBlock)
{
    // A bore makes the cube neither a block (a cylinder) nor a shaft (the
    // bore's share is small); a disc is too short to be a shaft.
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp_Dir(0, 0, 1)), 5, 42).Shape();
    const PartArchetype boredCube
        = classifyPartArchetype(test::indexPart(BRepAlgoAPI_Cut(test::makeBox(40, 40, 40), bore).Shape()));
    EXPECT_EQ(boredCube.kind, ArchetypeKind::Unknown);
    EXPECT_EQ(boredCube.partId, QStringLiteral("P"));
    EXPECT_EQ(boredCube.reasons, QStringList { "no mechanical archetype matched" });
    EXPECT_DOUBLE_EQ(boredCube.confidence, 0.0);

    const PartArchetype disc = classifyPartArchetype(test::indexPart(test::makeCylinder(50, 10)));
    EXPECT_EQ(disc.kind, ArchetypeKind::Plate);
    ASSERT_EQ(disc.reasons.size(), 2);
    EXPECT_EQ(disc.reasons[1], QStringLiteral("thin axis z ratio 0.10"));
    expectDirection(disc.normalAxis, 0, 0, 1, "normal");

    PartIndex empty;
    empty.id = QStringLiteral("E");
    const PartArchetype none = classifyPartArchetype(empty);
    EXPECT_EQ(none.kind, ArchetypeKind::Unknown);
    EXPECT_EQ(none.partId, QStringLiteral("E"));
    EXPECT_EQ(none.reasons, QStringList { "no mechanical archetype matched" });
}

TEST(PartArchetype, SectionsCountOnlyWhenTheCatalogueHasThem)
{
    ScopedCatalogues restore;
    const PartIndex tube = test::indexPart(test::makeBoxTube(600));
    const PartIndex bent = test::indexPart(test::makeBentL(2.0, 3.0));

    // Recognised sections outside the (empty) catalogues fall through to the
    // geometric tests: ten planar walls and ends make the tube a block.
    setBoxSectionCatalog({});
    setBentSheetCatalog({});
    EXPECT_EQ(classifyPartArchetype(tube).kind, ArchetypeKind::SolidBlock);
    EXPECT_NE(classifyPartArchetype(bent).kind, ArchetypeKind::BentSheet);

    setBoxSectionCatalog({ { { 50, 100, 4, QStringLiteral(" RHS 100x50x4 ") } }, 0.5 });
    setBentSheetCatalog({ { 2.0 }, 0.3 });
    const PartArchetype box = classifyPartArchetype(tube);
    EXPECT_EQ(box.kind, ArchetypeKind::BoxSection);
    EXPECT_DOUBLE_EQ(box.confidence, 0.9);
    EXPECT_EQ(box.reasons, QStringList { "hollow box section RHS 100x50x4" });
    for (const gp_Dir& axis : { box.primaryAxis, box.secondaryAxis, box.normalAxis })
        EXPECT_NEAR(std::abs(axis.Z()), 1.0, 1e-9);
    // The largest planar faces are the two outer 100 x 600 walls.
    EXPECT_NEAR(faceOfId(tube, box.dominantFaceId).area(), 100.0 * 600.0, 1e-6);

    const PartArchetype sheet = classifyPartArchetype(bent);
    EXPECT_EQ(sheet.kind, ArchetypeKind::BentSheet);
    EXPECT_DOUBLE_EQ(sheet.confidence, 0.9);
    EXPECT_EQ(sheet.reasons, QStringList { "bent sheet, 1 bend(s), thickness 2.00" });
    for (const gp_Dir& axis : { sheet.primaryAxis, sheet.secondaryAxis, sheet.normalAxis })
        EXPECT_NEAR(std::abs(axis.Y()), 1.0, 1e-9); // the bend runs across the 20 wide sheet
    // The upright's two walls, 37 x 20 past the bend, are the largest.
    EXPECT_NEAR(faceOfId(bent, sheet.dominantFaceId).area(), 37.0 * 20.0, 1e-6);
}

TEST(PartArchetype, LargestPlanarFaceAlongADirection)
{
    const PartIndex part = test::indexPart(test::makeBox(100, 50, 5));
    const struct {
        gp_Dir direction;
        int face; // 0: none
    } cases[] = {
        { gp_Dir(0, 0, 1), 5 },
        { gp_Dir(0, 0, -1), 5 }, // either sense; the first of the equal pair
        { gp_Dir(1, 0, 0), 1 },
        { gp_Dir(0, 1, 0.0009), 3 }, // within 0.001 rad
        { gp_Dir(0, 1, 0.0011), 0 },
    };
    for (const auto& c : cases) {
        const FaceRecord* face = largestPlanarFaceAlong(part, c.direction);
        EXPECT_EQ(face ? face->index : 0, c.face)
            << c.direction.X() << " " << c.direction.Y() << " " << c.direction.Z();
    }
}
