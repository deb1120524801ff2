#include "presentation/CachedFontTextLabel.h"

#include <AIS_InteractiveContext.hxx>
#include <Font_FTFont.hxx>
#include <Graphic3d_ArrayOfTriangles.hxx>
#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_Group.hxx>
#include <Graphic3d_Text.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <Prs3d_Text.hxx>
#include <Prs3d_TextAspect.hxx>
#include <Select3D_SensitiveFace.hxx>
#include <Select3D_SensitivePoint.hxx>
#include <SelectMgr_EntityOwner.hxx>
#include <SelectMgr_Selection.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <V3d_Viewer.hxx>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace velto {

namespace {

// One font per face, style, size and resolution. A view shows labels in a
// handful of sizes; should a program ever ask for many, the fonts are let go
// of and loaded again as they are asked for.
Handle(Font_FTFont)
    sharedFont(const TCollection_AsciiString& name, Font_FontAspect aspect, const Font_FTFontParams& params)
{
    using Key = std::tuple<std::string, int, unsigned, unsigned, int>;
    static std::mutex mutex;
    static std::map<Key, Handle(Font_FTFont)> fonts;
    constexpr std::size_t kMostFonts = 64;
    const Key key { name.ToCString(), static_cast<int>(aspect), params.PointSize, params.Resolution,
        static_cast<int>(params.FontHinting) };
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    if (fonts.size() >= kMostFonts)
        fonts.clear();
    Handle(Font_FTFont) font = Font_FTFont::FindAndCreate(name, aspect, params);
    fonts.emplace(key, font);
    return font;
}

// A filled box a quarter of the text's height wider than the text all
// round, in the text's plane (`plane` maps the plane's XY onto it, centred
// on the text), drawn unlit and pushed a little behind the text that
// follows it.
void drawBackdrop(const Handle(Prs3d_Presentation) & presentation, const gp_Trsf& plane, double width, double height,
    const Quantity_Color& colour)
{
    const double margin = 0.25 * height;
    const double dx = 0.5 * width + margin;
    const double dy = 0.5 * height + margin;
    Handle(Graphic3d_ArrayOfTriangles) box = new Graphic3d_ArrayOfTriangles(4, 6);
    for (const gp_Pnt& corner :
        { gp_Pnt(-dx, -dy, 0.0), gp_Pnt(dx, -dy, 0.0), gp_Pnt(dx, dy, 0.0), gp_Pnt(-dx, dy, 0.0) })
        box->AddVertex(corner.Transformed(plane));
    box->AddEdges(1, 2, 3);
    box->AddEdges(1, 3, 4);
    Handle(Graphic3d_AspectFillArea3d) fill = new Graphic3d_AspectFillArea3d();
    fill->SetInteriorStyle(Aspect_IS_SOLID);
    fill->SetInteriorColor(colour);
    fill->SetShadingModel(Graphic3d_TOSM_UNLIT);
    fill->SetFaceCulling(Graphic3d_TypeOfBackfacingModel_DoubleSided);
    fill->SetPolygonOffsets(Aspect_POM_Fill, 4.0f, 64.0f);
    const Handle(Graphic3d_Group) group = presentation->NewGroup();
    group->SetGroupPrimitivesAspect(fill);
    group->AddPrimitiveArray(box);
}

} // namespace

const gp_Ax2& CachedFontTextLabel::textFrame() const
{
    // Facing the viewer, the text lies in the plane of the screen, which
    // its transform persistence turns to the viewer: the label's own frame
    // (the plane it was laid in before) no longer holds.
    static const gp_Ax2 screen = gp::XOY();
    return myHasOrientation3D ? myOrientation3D : screen;
}

gp_Trsf CachedFontTextLabel::textPlane(const gp_Pnt& position, const gp_Pnt& centre) const
{
    gp_Pnt at = centre;
    if (myHasOrientation3D)
        return calculateLabelTrsf(position, at);
    gp_Trsf plane;
    plane.SetTranslation(gp_Vec(centre.XYZ()));
    return plane;
}

bool CachedFontTextLabel::measureText(
    const gp_Pnt& position, gp_Pnt& centre, double& width, double& height, gp_Pnt* linesMiddle) const
{
    const Handle(Prs3d_TextAspect)& aspect = myDrawer->TextAspect();
    if (GetContext().IsNull() || GetContext()->CurrentViewer().IsNull())
        return false;
    const Graphic3d_RenderingParams& rendering = GetContext()->CurrentViewer()->DefaultRenderingParams();
    Font_FTFontParams params;
    params.PointSize = static_cast<unsigned int>(aspect->Height());
    params.Resolution = rendering.Resolution;
    params.FontHinting = rendering.FontHinting;
    const Handle(Font_FTFont) font
        = sharedFont(aspect->Aspect()->Font(), aspect->Aspect()->GetTextFontAspect(), params);
    if (font.IsNull())
        return false;
    const NCollection_String text(myText.ToExtString());
    const Font_Rect box = font->BoundingBox(text, aspect->HorizontalJustification(), aspect->VerticalJustification());
    width = std::abs(box.Width());
    height = std::abs(box.Height());

    // The box is centred on the text whatever its justification.
    centre = position;
    const gp_Ax2& frame = textFrame();
    const gp_XYZ up = frame.YDirection().XYZ();
    const gp_XYZ along = frame.XDirection().XYZ();
    if (aspect->VerticalJustification() == Graphic3d_VTA_BOTTOM)
        centre.ChangeCoord() += up * height * 0.5;
    else if (aspect->VerticalJustification() == Graphic3d_VTA_TOP)
        centre.ChangeCoord() -= up * height * 0.5;
    if (aspect->HorizontalJustification() == Graphic3d_HTA_LEFT)
        centre.ChangeCoord() += along * width * 0.5;
    else if (aspect->HorizontalJustification() == Graphic3d_HTA_RIGHT)
        centre.ChangeCoord() -= along * width * 0.5;

    // The middle of the text's lines from the lowest descender to the
    // highest ascender, the first baseline an ascender under the top of the
    // formatted box: how the layout and the hit test box the text.
    if (linesMiddle != nullptr) {
        const double lineGap = font->LineSpacing() - (font->Ascender() - font->Descender());
        *linesMiddle = position;
        linesMiddle->ChangeCoord()
            += up * (0.5 * (box.Top + box.Bottom) + 0.5 * lineGap) + along * (0.5 * (box.Left + box.Right));
    }
    return true;
}

void CachedFontTextLabel::Compute(const Handle(PrsMgr_PresentationManager) &,
    const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode)
{
    if (mode != 0)
        return;
    const Handle(Prs3d_TextAspect)& aspect = myDrawer->TextAspect();
    gp_Pnt position = Position();
    const bool zoomable = aspect->Aspect()->GetTextZoomable();
    if (myHasOrientation3D) {
        aspect->Aspect()->SetTextZoomable(myHasFlipping);
        SetTransformPersistence(new Graphic3d_TransformPers(Graphic3d_TMF_ZoomPers, position));
        position = gp::Origin();
    } else if (zoomable || TransformPersistence().IsNull() || TransformPersistence()->Mode() != Graphic3d_TMF_2d) {
        SetTransformPersistence(
            new Graphic3d_TransformPers(zoomable ? Graphic3d_TMF_RotatePers : Graphic3d_TMF_ZoomRotatePers, position));
        position = gp::Origin();
    }

    gp_Pnt centre;
    double width = 0.0;
    double height = 0.0;
    gp_Pnt linesMiddle;
    const bool measured = measureText(position, centre, width, height, &linesMiddle);
    if (measured && backdrop_)
        drawBackdrop(presentation, textPlane(position, centre), width, height, *backdrop_);
    const Handle(Graphic3d_Group) group = presentation->NewGroup();
    if (myHasOrientation3D) {
        // Seen from behind, the text is turned half round about this point
        // to read the right way up. The library turns it about the middle of
        // its box, which reaches a whole line's height up from a baseline
        // on the anchor: turned about that, a value seen from below or
        // behind stood up to half a text height off the place it was laid
        // out, highlighted and clicked at. About the middle of its lines it
        // covers the same place from either side.
        if (myHasFlipping)
            group->SetFlippingOptions(
                Standard_True, gp_Ax2(linesMiddle, myOrientation3D.Direction(), myOrientation3D.XDirection()));
        gp_Ax2 orientation = myOrientation3D;
        orientation.SetLocation(position);
        const bool ownAnchor = myHasFlipping ? false : bool(HasOwnAnchorPoint());
        const Handle(Graphic3d_Text) text = Prs3d_Text::Draw(group, aspect, myText, orientation, ownAnchor);
        text->SetTextFormatter(myFormatter);
        if (myHasFlipping && measured)
            group->SetFlippingOptions(Standard_False, gp_Ax2());
    } else {
        const Handle(Graphic3d_Text) text = Prs3d_Text::Draw(group, aspect, myText, position);
        text->SetTextFormatter(myFormatter);
    }
    if (!measured)
        return;
    const gp_Trsf plane = textPlane(position, centre);
    const gp_Pnt low = gp_Pnt(-width * 0.5, -height * 0.5, 0.0).Transformed(plane);
    const gp_Pnt high = gp_Pnt(width * 0.5, height * 0.5, 0.0).Transformed(plane);
    Graphic3d_BndBox4f& box = group->ChangeBoundingBox();
    box.Add(
        Graphic3d_Vec4(static_cast<float>(low.X()), static_cast<float>(low.Y()), static_cast<float>(low.Z()), 1.0f));
    box.Add(
        Graphic3d_Vec4(static_cast<float>(high.X()), static_cast<float>(high.Y()), static_cast<float>(high.Z()), 1.0f));
}

void CachedFontTextLabel::ComputeSelection(const Handle(SelectMgr_Selection) & selection, const Standard_Integer mode)
{
    if (mode != 0)
        return;
    const Handle(SelectMgr_EntityOwner) owner = new SelectMgr_EntityOwner(this, 10);
    gp_Pnt position = Position();
    if (!TransformPersistence().IsNull() && TransformPersistence()->Mode() != Graphic3d_TMF_2d)
        position = gp::Origin();
    gp_Pnt centre;
    double width = 0.0;
    double height = 0.0;
    if (!measureText(position, centre, width, height)) {
        selection->Add(new Select3D_SensitivePoint(owner, position));
        return;
    }
    const gp_Trsf plane = textPlane(position, centre);
    const double dx = width * 0.5;
    const double dy = height * 0.5;
    TColgp_Array1OfPnt corners(1, 5);
    corners.ChangeValue(1) = gp_Pnt(-dx, -dy, 0.0).Transformed(plane);
    corners.ChangeValue(2) = gp_Pnt(-dx, dy, 0.0).Transformed(plane);
    corners.ChangeValue(3) = gp_Pnt(dx, dy, 0.0).Transformed(plane);
    corners.ChangeValue(4) = gp_Pnt(dx, -dy, 0.0).Transformed(plane);
    corners.ChangeValue(5) = corners.Value(1);
    selection->Add(new Select3D_SensitiveFace(owner, corners, Select3D_TOS_INTERIOR));
}

} // namespace velto
