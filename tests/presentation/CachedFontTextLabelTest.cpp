// A label that keeps its font for all labels must take the same room and
// the same click area as the library's own label, in every justification and
// with or without a plane of its own.
#include "presentation/CachedFontTextLabel.h"

#include "tests/presentation/PresentationFixtures.h"

#include <AIS_InteractiveContext.hxx>
#include <Graphic3d_Group.hxx>
#include <PrsMgr_Presentation.hxx>
#include <Select3D_SensitiveEntity.hxx>
#include <SelectMgr_Selection.hxx>
#include <SelectMgr_SensitiveEntity.hxx>

#include <gtest/gtest.h>

namespace {

// Both boxes start out void and grow as parts are combined into them. The drawn one is in single
// precision, the clicked one in double.
struct Areas {
    Graphic3d_BndBox4f drawn;
    Select3D_BndBox3d clicked;
};

// Displays the label just long enough to have its graphics and its selection computed, then
// collects their boxes.
Areas areasOf(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_TextLabel) & label)
{
    // Display mode 0 and selection mode 0, without redrawing the viewer. Before this call the
    // label has neither groups nor sensitive entities to measure.
    context->Display(label, 0, 0, Standard_False);
    Areas areas;
    for (const Handle(PrsMgr_Presentation) & presentation : label->Presentations())
        for (const Handle(Graphic3d_Group) & group : presentation->Groups())
            areas.drawn.Combine(group->BoundingBox());
    // The same mode as the one the label was displayed with; another mode would not have been
    // computed.
    const Handle(SelectMgr_Selection)& selection = label->Selection(0);
    for (const Handle(SelectMgr_SensitiveEntity) & entity : selection->Entities())
        areas.clicked.Combine(entity->BaseSensitive()->BoundingBox());
    // Takes the label out again so that the next one is measured in an empty context. The boxes
    // are already values of their own.
    context->Remove(label, Standard_False);
    return areas;
}

TEST(CachedFontTextLabel, TakesTheRoomAndClickAreaOfTheLibrarysLabel)
{
    const Handle(AIS_InteractiveContext) context = velto::test::makeWindowlessContext();
    struct Case {
        const char* text;
        Graphic3d_HorizontalTextAlignment across;
        Graphic3d_VerticalTextAlignment up;
        bool ownPlane;
    };
    const Case cases[] = {
        { "Ra 3.2", Graphic3d_HTA_LEFT, Graphic3d_VTA_BOTTOM, true },
        { "Ra 12.5", Graphic3d_HTA_CENTER, Graphic3d_VTA_CENTER, true },
        { "Ra 0.8", Graphic3d_HTA_RIGHT, Graphic3d_VTA_TOP, true },
        { "Ø25.4", Graphic3d_HTA_LEFT, Graphic3d_VTA_BOTTOM, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Areas expected;
        Areas cached;
        // The library's label goes first and sets the expectation; both labels then get exactly
        // the same settings.
        for (const bool keepsFont : { false, true }) {
            Handle(AIS_TextLabel) label
                = keepsFont ? Handle(AIS_TextLabel)(new velto::CachedFontTextLabel) : new AIS_TextLabel;
            // The flag has the bytes read as UTF-8, without which the Ø would come out as two
            // characters.
            label->SetText(TCollection_ExtendedString(c.text, Standard_True));
            label->SetPosition(gp_Pnt(10.0, 20.0, 30.0));
            label->SetHeight(18.0);
            label->SetHJustification(c.across);
            label->SetVJustification(c.up);
            // Without a plane of its own the text faces the viewer, which is drawn in a different
            // way and so needs its own case.
            if (c.ownPlane)
                label->SetOrientation3D(gp_Ax2(gp_Pnt(10.0, 20.0, 30.0), gp_Dir(0.0, 1.0, 1.0), gp::DX()));
            (keepsFont ? cached : expected) = areasOf(context, label);
        }
        // Two void boxes could match without proving anything, so the expected ones must hold
        // something first.
        ASSERT_TRUE(expected.drawn.IsValid());
        ASSERT_TRUE(expected.clicked.IsValid());
        for (int i = 0; i < 3; ++i) {
            // The drawn boxes hold floats and are compared to within a few units in the last
            // place; the click boxes are doubles with a fixed tolerance.
            EXPECT_FLOAT_EQ(cached.drawn.CornerMin()[i], expected.drawn.CornerMin()[i]) << "drawn box, axis " << i;
            EXPECT_FLOAT_EQ(cached.drawn.CornerMax()[i], expected.drawn.CornerMax()[i]) << "drawn box, axis " << i;
            EXPECT_NEAR(cached.clicked.CornerMin()[i], expected.clicked.CornerMin()[i], 1e-6)
                << "click area, axis " << i;
            EXPECT_NEAR(cached.clicked.CornerMax()[i], expected.clicked.CornerMax()[i], 1e-6)
                << "click area, axis " << i;
        }
    }
}

} // namespace
