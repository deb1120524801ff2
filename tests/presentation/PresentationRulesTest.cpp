#include "presentation/PresentationRules.h"

#include "core/DimensionRecord.h"

#include "tests/presentation/PresentationFixtures.h"
#include "tests/support/GeometryAssertions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Prs3d_ArrowAspect.hxx>
#include <Prs3d_TextAspect.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velto {
namespace {

using test::samePoint;

TEST(PresentationRules, LineWidthFromDimensionLineWeight)
{
    const struct {
        double weightMm;
        double pixels;
    } cases[] = { { 0.25, 1.0 }, { 0.5, 2.0 }, { 0.35, 1.4 }, { 0.1, 1.0 }, { 0.0, 1.0 }, { -2.0, 1.0 } };
    for (const auto& c : cases) {
        DimensionStyle style;
        style.dimensionLineWeightMm = c.weightMm;
        EXPECT_DOUBLE_EQ(dimensionLineWidth(style), c.pixels) << c.weightMm;
    }
}

TEST(PresentationRules, LabelHeightAndLayoutScale)
{
    DimensionStyle style; // 3.5 mm, 32 pixels
    // Without a drawing scale the style's pixel height, whatever the zoom.
    EXPECT_DOUBLE_EQ(dimensionLabelHeight(style, 0.1, 0.0), 32.0);
    EXPECT_DOUBLE_EQ(dimensionLabelHeight(style, 0.0, 0.5), 32.0);
    // At 1:2 a 3.5 mm text is 7 model units, 70 pixels at 0.1 units a pixel.
    EXPECT_DOUBLE_EQ(dimensionLabelHeight(style, 0.1, 0.5), 70.0);
    // Zoomed out until those 7 units are 0.007 pixels: still 12 pixels, the
    // least a value is read at.
    EXPECT_DOUBLE_EQ(dimensionLabelHeight(style, 1000.0, 0.5), 12.0);
    style.textHeightPixels = 0.25;
    EXPECT_DOUBLE_EQ(dimensionLabelHeight(style, 0.1, 0.0), 1.0);

    style = DimensionStyle();
    EXPECT_DOUBLE_EQ(presentationLayoutScale(style, 0.3, 0.0), 0.3);
    // 3.5 mm at 1:2 is 7 units over 32 pixels.
    EXPECT_DOUBLE_EQ(presentationLayoutScale(style, 0.3, 0.5), 7.0 / 32.0);
    // At 7 units a pixel those 7 units are one pixel: the layout grows so
    // that its 32 pixel text shows 12 pixels high, 84 units over 32.
    EXPECT_DOUBLE_EQ(presentationLayoutScale(style, 7.0, 0.5), 84.0 / 32.0);
    EXPECT_DOUBLE_EQ(presentationLayoutScale(style, std::nan(""), 0.5), 7.0 / 32.0);
    style.textHeightMm = 0.0;
    EXPECT_DOUBLE_EQ(presentationLayoutScale(style, 0.3, 0.5), 0.3);
}

TEST(PresentationRules, FontFamilies)
{
    DimensionStyle style;
    EXPECT_EQ(dimensionFontFamily(style), QByteArray("Arial"));
    style.fontFamily = QStringLiteral("  Noto Sans CJK JP ");
    EXPECT_EQ(dimensionFontFamily(style), QByteArray("Noto Sans CJK JP"));
    for (const char* blank : { "", "   ", "\t" }) {
        style.fontFamily = QString::fromLatin1(blank);
        EXPECT_EQ(dimensionFontFamily(style), QByteArray("Arial")) << '"' << blank << '"';
    }
    style.fontFamily = QString::fromUtf8("Gr\xc3\xb6tesk");
    EXPECT_EQ(dimensionFontFamily(style), QByteArray("Gr\xc3\xb6tesk"));

    // DejaVu Sans comes with every Debian installation this program supports.
    EXPECT_EQ(installedFontFamily("DejaVu Sans"), QByteArray("DejaVu Sans"));
    EXPECT_EQ(installedFontFamily("No Such Font Family 7731"), QByteArray("DejaVu Sans"));
    // The kernel has no face named Arial; it draws the one Qt draws for it
    // (the set-up installs Liberation Sans, of Arial's widths), not the far
    // wider DejaVu Sans the layouts did not measure.
    EXPECT_EQ(installedFontFamily("Arial"), QByteArray("Liberation Sans"));
}

TEST(PresentationRules, LabelFontFallsBackToAnInstalledFont)
{
    Handle(AIS_TextLabel) label = new AIS_TextLabel();
    DimensionStyle style;
    style.fontFamily = QStringLiteral("No Such Font Family 7731");
    applyLabelFont(label, style);
    EXPECT_STREQ(label->FontName().ToCString(), "DejaVu Sans");
    EXPECT_EQ(label->FontAspect(), Font_FontAspect_Regular);
}

TEST(PresentationRules, CustomLinearKinds)
{
    for (int kind = 0; kind <= 19; ++kind) {
        DimensionRecord record;
        record.type = static_cast<DimensionKind>(kind);
        record.placement.hasPlane = true;
        const bool linear = kind == 0 || kind == 1 || kind == 5 || kind == 11 || kind == 15 || kind == 16 || kind == 17;
        EXPECT_EQ(usesCustomLinearPresentation(record), linear) << kind;
        record.placement.hasPlane = false;
        EXPECT_FALSE(usesCustomLinearPresentation(record)) << kind;
        record.placement.hasPlane = true;
        record.groupType = DimensionGroupType::Progressive;
        EXPECT_FALSE(usesCustomLinearPresentation(record)) << kind;
        record.groupType = DimensionGroupType::Chain;
        EXPECT_EQ(usesCustomLinearPresentation(record), linear) << kind;
    }
}

TEST(PresentationRules, ArrowheadStrokes)
{
    // The tip is 2 along the direction; the strokes end 0.5 to either side of
    // the base, across the direction in the plane.
    Handle(AIS_Shape) arrow = makeArrowheadShape(gp_Pnt(1, 1, 0), gp_Dir(1, 0, 0), gp_Dir(0, 0, 1), 2.0, 0.5, 3.0);
    auto ends = test::edgeEnds(arrow->Shape());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(samePoint(ends[0].first, gp_Pnt(3, 1, 0)));
    EXPECT_TRUE(samePoint(ends[1].first, gp_Pnt(3, 1, 0)));
    // X x Z is -Y: the first stroke goes to the -Y side.
    EXPECT_TRUE(samePoint(ends[0].second, gp_Pnt(1, 0.5, 0)));
    EXPECT_TRUE(samePoint(ends[1].second, gp_Pnt(1, 1.5, 0)));
    EXPECT_DOUBLE_EQ(arrow->Width(), 3.0);
    Quantity_Color colour;
    arrow->Color(colour);
    EXPECT_EQ(colour.Name(), Quantity_NOC_YELLOW);

    // Along the normal: Z x Z is zero, Z x Z again, so Z x X = +Y.
    arrow = makeArrowheadShape(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(0, 0, -1), 1.0, 0.25, 1.0);
    ends = test::edgeEnds(arrow->Shape());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(samePoint(ends[0].first, gp_Pnt(0, 0, 1)));
    EXPECT_TRUE(samePoint(ends[0].second, gp_Pnt(0, 0.25, 0)));
    EXPECT_TRUE(samePoint(ends[1].second, gp_Pnt(0, -0.25, 0)));
}

TEST(PresentationRules, DimensionLineWorkInOrderOrNotAtAll)
{
    DimensionStyle style;
    style.dimensionLineWeightMm = 0.5; // 2 pixels
    const auto twoEdges = [](BRep_Builder& builder, TopoDS_Compound& lines) {
        builder.Add(lines, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
        builder.Add(lines, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 5, 0)).Edge());
    };
    std::vector<Handle(AIS_InteractiveObject)> shapes;
    ASSERT_TRUE(buildDimensionLineWork(style, twoEdges,
        { { gp_Pnt(2, 0, 0), gp_Dir(-1, 0, 0) }, { gp_Pnt(8, 0, 0), gp_Dir(1, 0, 0) } }, gp_Dir(0, 0, 1), 2.0, 0.5,
        shapes));
    // The lines first, then the arrowheads in their order, all yellow at the
    // style's width.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(test::edgeEnds(test::shapeOf(shapes[0])).size(), 2u);
    const gp_Pnt tips[] = { gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0) };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Handle(AIS_Shape) shape = Handle(AIS_Shape)::DownCast(shapes[i]);
        ASSERT_FALSE(shape.IsNull());
        EXPECT_DOUBLE_EQ(shape->Width(), 2.0);
        Quantity_Color colour;
        shape->Color(colour);
        EXPECT_EQ(colour.Name(), Quantity_NOC_YELLOW);
        if (i > 0)
            EXPECT_TRUE(samePoint(test::edgeEnds(shape->Shape()).front().first, tips[i - 1])) << i;
    }

    // A refused edge or an arrowhead of no size builds nothing and leaves
    // what the caller holds.
    const auto degenerate = [](BRep_Builder& builder, TopoDS_Compound& lines) {
        builder.Add(lines, BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1)).Edge());
    };
    const std::vector<Handle(AIS_InteractiveObject)> held = shapes;
    EXPECT_FALSE(buildDimensionLineWork(
        style, degenerate, { { gp_Pnt(2, 0, 0), gp_Dir(1, 0, 0) } }, gp_Dir(0, 0, 1), 2.0, 0.5, shapes));
    EXPECT_EQ(shapes, held);
    EXPECT_FALSE(buildDimensionLineWork(
        style, twoEdges, { { gp_Pnt(2, 0, 0), gp_Dir(1, 0, 0) } }, gp_Dir(0, 0, 1), 0.0, 0.0, shapes));
    EXPECT_EQ(shapes, held);
    // With no arrowheads only the lines are built.
    ASSERT_TRUE(buildDimensionLineWork(style, twoEdges, {}, gp_Dir(0, 0, 1), 2.0, 0.5, shapes));
    EXPECT_EQ(shapes.size(), 1u);
}

TEST(PresentationRules, DimensionAspect)
{
    DimensionStyle style; // 32 pixel text, 16 pixel arrows and extensions
    Handle(Prs3d_DimensionAspect) aspect = makeDimensionAspect(8.0, style, 3, DimensionArrowMode::External, false, 0.0);
    EXPECT_STREQ(aspect->ValueStringFormat().ToCString(), "%.3f");
    EXPECT_EQ(aspect->ArrowOrientation(), Prs3d_DAO_External);
    EXPECT_FALSE(aspect->IsArrows3d());
    EXPECT_TRUE(aspect->IsText3d());
    EXPECT_TRUE(aspect->IsTextShaded());
    EXPECT_FALSE(aspect->IsUnitsDisplayed());
    EXPECT_EQ(aspect->TextHorizontalPosition(), Prs3d_DTHP_Center);
    EXPECT_EQ(aspect->TextVerticalPosition(), Prs3d_DTVP_Above);
    // The pixel sizes at 0.5 units a pixel: 32 and 16 pixels.
    EXPECT_DOUBLE_EQ(aspect->TextAspect()->Height(), 16.0);
    EXPECT_DOUBLE_EQ(aspect->ExtensionSize(), 8.0);
    EXPECT_DOUBLE_EQ(aspect->ArrowAspect()->Length(), 8.0);
    EXPECT_DOUBLE_EQ(aspect->ArrowTailSize(), 8.0);
    EXPECT_EQ(aspect->LineAspect()->Aspect()->Color().Name(), Quantity_NOC_YELLOW);

    // At 1:2 a 3.5 mm text is 7 model units high, whatever the arrows.
    aspect = makeDimensionAspect(0.25, style, 1, DimensionArrowMode::Internal, true, 0.5);
    EXPECT_DOUBLE_EQ(aspect->TextAspect()->Height(), 7.0);
    EXPECT_DOUBLE_EQ(
        makeDimensionAspect(0.25, style, 1, DimensionArrowMode::Internal, true, 0.5, 0.1)->TextAspect()->Height(), 7.0);
    // Zoomed out to 7 units a pixel, that is one pixel: it is drawn 12 pixels
    // high, 84 units.
    EXPECT_DOUBLE_EQ(
        makeDimensionAspect(0.25, style, 1, DimensionArrowMode::Internal, true, 0.5, 7.0)->TextAspect()->Height(),
        84.0);
    EXPECT_EQ(aspect->ArrowOrientation(), Prs3d_DAO_Internal);
    EXPECT_STREQ(aspect->ValueStringFormat().ToCString(), "%.1f");
    EXPECT_EQ(aspect->LineAspect()->Aspect()->Color().Name(), Quantity_NOC_CYAN);
    EXPECT_EQ(aspect->TextAspect()->Aspect()->Color().Name(), Quantity_NOC_CYAN);

    for (int mode : { 0, 7, -1 }) {
        aspect = makeDimensionAspect(1.0, style, 0, static_cast<DimensionArrowMode>(mode), false, 0.0);
        EXPECT_EQ(aspect->ArrowOrientation(), Prs3d_DAO_Fit) << mode;
    }
    // A tiny arrow never makes the text vanish.
    aspect = makeDimensionAspect(1e-9, style, 2, DimensionArrowMode::Fit, false, 0.0);
    EXPECT_DOUBLE_EQ(aspect->TextAspect()->Height(), 0.001);
}

} // namespace
} // namespace velto
