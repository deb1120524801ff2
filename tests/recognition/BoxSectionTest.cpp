/*
 * Checks the recognition of rectangular and square tubes, their catalogue designations and the
 * dimensions planned from them. The solid is indexed, recognition finds four outer and four inner
 * walls and measures the section, and the planner turns those wall references back into faces to
 * place width, height, thickness and length. A tube counts as recognised without a catalogue
 * entry; the catalogue adds only the match and the name. Wall order matters throughout, since the
 * planner and the tests pick faces by their place in the list.
 */
#include "recognition/steel/BoxSection.h"

#include "core/ReferenceIds.h"
#include "tests/recognition/ProfileFixtures.h"
#include "tests/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Braced section entries are given as width, height, thickness and name; an empty name asks for a
// designation made from the sizes.
BoxSectionCatalog catalogOf(std::vector<BoxSectionSpec> sections, double tolerance)
{
    BoxSectionCatalog catalog;
    catalog.sections = std::move(sections);
    catalog.tolerance = tolerance;
    return catalog;
}

// Square tube 50 x 50 with walls `wall`, 600 long along +Z.
TopoDS_Shape squareTube(double wall)
{
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(50.0, 50.0, 600.0).Shape();
    // The cutter runs from z = -1 to 601, past both ends of the tube, so the cut goes clean
    // through and no end faces coincide. For a wall of 3.2 the opening is 50 - 6.4 = 43.6 wide.
    const TopoDS_Shape inner
        = BRepPrimAPI_MakeBox(gp_Pnt(wall, wall, -1), 50.0 - 2 * wall, 50.0 - 2 * wall, 602.0).Shape();
    return BRepAlgoAPI_Cut(outer, inner).Shape();
}

} // namespace

TEST(BoxSectionRecognition, RectangularTubeSizesAndFaces)
{
    const PartIndex part = test::indexPart(test::makeBoxTube());
    const BoxSectionRecognition r = recognizeBoxSection(part, BoxSectionCatalog {});
    ASSERT_TRUE(r.recognized);
    // The 100 wide walls (normal X) have the larger area: the span across them is the width.
    EXPECT_NEAR(r.width, 50.0, 1e-6);
    EXPECT_NEAR(r.height, 100.0, 1e-6);
    // Half the difference between outer and inner span: the outer walls stand at x = 0 and x = 50,
    // the inner ones at x = 4 and x = 46.
    EXPECT_NEAR(r.thickness, 4.0, 1e-6);
    EXPECT_NEAR(r.length, 600.0, 1e-6);
    EXPECT_NEAR(std::abs(r.axis.Z()), 1.0, 1e-9);
    EXPECT_NEAR(r.centre.Distance(gp_Pnt(25, 50, 300)), 0.0, 1e-6);
    EXPECT_FALSE(r.catalogMatch);
    EXPECT_TRUE(r.designation.isEmpty());
    ASSERT_EQ(r.outerFaces.size(), 4);
    ASSERT_EQ(r.innerFaces.size(), 4);
    // Outer walls of the first pair at x = 0 and x = 50, then y = 0 and y = 100.
    const double expected[4][2] = { { 0, -1 }, { 50, -1 }, { -1, 0 }, { -1, 100 } };
    // In the table -1 means that the coordinate is not compared, so each wall is checked only
    // along its own normal. The order tested here, first pair before second, is what the planner
    // relies on.
    for (int i = 0; i < 4; ++i) {
        const FaceRecord* f = faceByRef(part, r.outerFaces[i]);
        ASSERT_NE(f, nullptr);
        if (expected[i][0] >= 0)
            EXPECT_NEAR(f->centroid().X(), expected[i][0], 1e-6) << i;
        else
            EXPECT_NEAR(f->centroid().Y(), expected[i][1], 1e-6) << i;
    }
}

TEST(BoxSectionRecognition, CatalogueMatchAndDesignation)
{
    // The measured section is 50 x 100 x 4. Thickness 4.4 is 0.4 off and fits the tolerance of
    // 0.5, 4.6 is 0.6 off and does not. A given name is trimmed and used; an empty one gives a
    // text built from the sizes. An entry with a zero size does not stop the search from reaching
    // the next one. Without a match the designation stays empty.
    struct Case {
        std::vector<BoxSectionSpec> sections;
        double tolerance;
        bool match;
        const char* designation;
    };
    const Case cases[] = {
        // Found turned by 90 degrees; tolerance 0 means 0.5; measured width first.
        { { { 100, 50, 4, QString() } }, 0.0, true, "RHS 50x100x4" },
        { { { 50, 100, 4.4, QStringLiteral("  Tube A ") } }, 0.5, true, "Tube A" },
        { { { 50, 100, 4.6, QString() } }, 0.5, false, "" },
        { { { 0, 100, 4, QStringLiteral("bad") }, { 50, 100, 4, QStringLiteral("second") } }, 0.5, true, "second" },
        { {}, 0.5, false, "" },
    };
    const PartIndex part = test::indexPart(test::makeBoxTube());
    for (const Case& c : cases) {
        const BoxSectionRecognition r = recognizeBoxSection(part, catalogOf(c.sections, c.tolerance));
        ASSERT_TRUE(r.recognized);
        EXPECT_EQ(r.catalogMatch, c.match) << c.designation;
        EXPECT_EQ(r.designation.toStdString(), c.designation);
    }
    const BoxSectionRecognition square
        = recognizeBoxSection(test::indexPart(squareTube(3.2)), catalogOf({ { 50, 50, 3.2, QString() } }, 0.5));
    EXPECT_EQ(square.designation.toStdString(), "SHS 50x50x3.2");
}

TEST(BoxSectionRecognition, ProcessCatalogueIsReplacedWhole)
{
    // The catalogue is shared by the process, so the previous one is kept and set again at the
    // end. The entry is stored as 100 x 50 and matches the tube measured as 50 x 100.
    const BoxSectionCatalog before = boxSectionCatalog();
    setBoxSectionCatalog(catalogOf({ { 100, 50, 4, QStringLiteral("T") } }, 0.25));
    ASSERT_EQ(boxSectionCatalog().sections.size(), 1u);
    EXPECT_DOUBLE_EQ(boxSectionCatalog().tolerance, 0.25);
    EXPECT_EQ(recognizeBoxSection(test::indexPart(test::makeBoxTube()), boxSectionCatalog()).designation,
        QStringLiteral("T"));
    setBoxSectionCatalog(before);
}

TEST(BoxSectionRecognition, OtherPartsAreNotBoxSections)
{
    // The last shape comes from the same fixture as the recognised tube, called with 10.0, so four
    // hollow walls alone do not make a box section.
    const TopoDS_Shape shapes[] = { test::makeBox(), test::makeSteppedShaft(), test::makeBoxWithHoles(),
        test::makeBentL(), test::makeAngle50(), test::makeBoxTube(10.0) };
    for (const TopoDS_Shape& shape : shapes)
        EXPECT_FALSE(recognizeBoxSection(test::indexPart(shape), BoxSectionCatalog {}).recognized);
}

TEST(BoxSectionRecognition, UnequalWallsAreRejected)
{
    // Walls 3, 3, 3 and 3.4 in a 600 long part: the agreement limit is 0.3.
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(50.0, 100.0, 600.0).Shape();
    // The opening spans x from 3 to 46.6 and y from 3 to 97. That leaves 50 - 46.6 = 3.4 at one
    // wall, 0.4 more than the others and above the limit.
    const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(3, 3, -1), 43.6, 94.0, 602.0).Shape();
    const PartIndex part = test::indexPart(BRepAlgoAPI_Cut(outer, inner).Shape());
    EXPECT_FALSE(recognizeBoxSection(part, BoxSectionCatalog {}).recognized);
}

TEST(BoxSectionHelpers, SizeTextsAndDesignations)
{
    const std::pair<double, const char*> sizes[]
        = { { 100, "100" }, { 3.2, "3.2" }, { 2.25, "2.25" }, { 0.004, "0" }, { 2.999, "3" }, { 10.5, "10.5" } };
    for (const auto& [value, text] : sizes)
        EXPECT_EQ(formatProfileSize(value).toStdString(), text) << value;
    // A section is named square when width and height differ by no more than the tolerance, here
    // 0.4 against 0.5, yet both measured sizes are still written out.
    EXPECT_EQ(boxSectionDesignation(50, 50.4, 3.2, 0.5).toStdString(), "SHS 50x50.4x3.2");
    EXPECT_EQ(boxSectionDesignation(100, 50, 4, 0.5).toStdString(), "RHS 100x50x4");
}

TEST(BoxSectionDimensioning, TubePlanHoldsWidthHeightThicknessLength)
{
    const PartIndex part = test::indexPart(test::makeBoxTube());
    const BoxSectionRecognition r = recognizeBoxSection(part, BoxSectionCatalog {});
    const BoxSectionDimensionPlan plan = dimensionBoxSection(part, r);
    EXPECT_TRUE(plan.messages.isEmpty());
    ASSERT_EQ(plan.dimensions.size(), 4u);
    const char* keys[] = { "width", "height", "thickness", "length" };
    const double values[] = { 50, 100, 4, 600 };
    const int axes[] = { 1, 2, 1, 3 };
    // The plan keeps a fixed order, which the three tables follow. Axis index 1 is X, 2 is Y and 3
    // is Z; the thickness shares X with the width because it is taken through a wall of the first
    // pair.
    for (int i = 0; i < 4; ++i) {
        const PlannedLinearDimension& d = plan.dimensions[static_cast<std::size_t>(i)];
        EXPECT_EQ(d.key.toStdString(), keys[i]);
        EXPECT_NEAR(d.value, values[i], 1e-6);
        EXPECT_EQ(d.axisIndex, axes[i]) << keys[i];
        EXPECT_TRUE(d.hasSideDirection);
        EXPECT_TRUE(d.firstRef.startsWith(QStringLiteral("P/F")));
        // The two points lie one value apart along the measuring direction.
        EXPECT_NEAR(std::abs(gp_Vec(d.firstPoint, d.secondPoint).Dot(gp_Vec(d.direction))), values[i], 1e-6) << keys[i];
    }
    // The thickness runs from the first outer wall (x = 0) to the inner wall at x = 4.
    const PlannedLinearDimension& t = plan.dimensions[2];
    // Plan references carry the prefix P/ before the face name. It is cut off here because the
    // face lookup expects the bare name, as recognition stores it.
    EXPECT_NEAR(faceByRef(part, t.secondRef.section(QLatin1Char('/'), 1))->centroid().X(), 4.0, 1e-6);
    EXPECT_NEAR(t.firstPoint.X(), 0.0, 1e-6);
    EXPECT_NEAR(t.secondPoint.X(), 4.0, 1e-6);

    const BoxSectionDimensionPlan none = dimensionBoxSection(part, BoxSectionRecognition {});
    EXPECT_TRUE(none.dimensions.empty());
    EXPECT_EQ(none.messages, QStringList { QStringLiteral("part is not a recognized box section") });
    BoxSectionRecognition broken = r;
    // The list still has four entries but one names no face, so the failure comes from the lookup.
    broken.outerFaces[2] = QStringLiteral("F999");
    EXPECT_EQ(dimensionBoxSection(part, broken).messages,
        QStringList { QStringLiteral("box-section wall faces unresolved") });
    // Three walls are left and F999 is still among them, yet the message is the one about the
    // outer faces: the number of walls is checked before the references are looked up.
    broken.outerFaces.removeLast();
    EXPECT_EQ(dimensionBoxSection(part, broken).messages,
        QStringList { QStringLiteral("box-section outer faces unresolved") });
}
