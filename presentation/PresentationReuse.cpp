/*
 * Updates a shown presentation object from a freshly built one, so that a restyle can keep the
 * shown object. keepRestyledObject finds the type of both by downcast, compares how they look, and
 * passes a matching pair to movedLabel or reshapedLines; otherwise the rebuilt object is the
 * answer. The helpers only read the rebuilt object and write its position, height or edges into
 * the shown one. A null context is allowed: the shown object is then changed directly.
 */
#include "presentation/PresentationReuse.h"

#include "presentation/DimensionLineShape.h"

#include <AIS_TextLabel.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <Precision.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_TextAspect.hxx>

namespace velto {

namespace {

// Opposite directions count as different, so a label turned to read the other way is not taken for
// the same one.
bool sameDirection(const gp_Dir& a, const gp_Dir& b)
{
    return a.IsEqual(b, Precision::Angular());
}

// Everything the kernel's label compute reads, except the position (with an
// oriented label it draws at the origin and leaves the position to the
// transform persistence) and the height.
bool drawsAlikeButHeight(const AIS_TextLabel& a, const AIS_TextLabel& b)
{
    // The orientations are read only after both labels are known to have one. A label that
    // faceViewerWhereEdgeOn turned to the viewer has none, so it is replaced rather than moved.
    // Main and X direction together fix the whole axis system, so Y needs no test.
    if (!a.HasOrientation3D() || !b.HasOrientation3D() || a.HasFlipping() != b.HasFlipping()
        || a.HasOwnAnchorPoint() != b.HasOwnAnchorPoint() || !a.Text().IsEqual(b.Text())
        || !a.FontName().IsEqual(b.FontName()) || a.FontAspect() != b.FontAspect()
        || !sameDirection(a.Orientation3D().Direction(), b.Orientation3D().Direction())
        || !sameDirection(a.Orientation3D().XDirection(), b.Orientation3D().XDirection()))
        return false;
    const Handle(Prs3d_TextAspect)& ta = a.Attributes()->TextAspect();
    const Handle(Prs3d_TextAspect)& tb = b.Attributes()->TextAspect();
    return ta->HorizontalJustification() == tb->HorizontalJustification()
        && ta->VerticalJustification() == tb->VerticalJustification()
        && ta->Aspect()->Color().IsEqual(tb->Aspect()->Color())
        && ta->Aspect()->DisplayType() == tb->Aspect()->DisplayType()
        && ta->Aspect()->GetTextAngle() == tb->Aspect()->GetTextAngle();
}

double heightOf(const AIS_TextLabel& label)
{
    return label.Attributes()->TextAspect()->Height();
}

RestyledObject movedLabel(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_TextLabel) & shown,
    const Handle(AIS_TextLabel) & wanted)
{
    const gp_Pnt& position = wanted->Position();
    // The position and height also feed the next compute.
    shown->SetPosition(position);
    // Must be read before SetHeight, after which both heights are equal. The comparison is exact,
    // so the slightest change of height counts as a resize.
    const bool resized = heightOf(*shown) != heightOf(*wanted);
    if (resized)
        shown->SetHeight(heightOf(*wanted));
    // Not computed yet: its first compute places and sizes it. (The upcast
    // is spelled out: GCC does not take a handle's conversion operator in a
    // braced initializer.)
    if (shown->TransformPersistence().IsNull())
        return { Handle(AIS_InteractiveObject)(shown), false };
    const Handle(Graphic3d_TransformPers) anchor = new Graphic3d_TransformPers(Graphic3d_TMF_ZoomPers, position);
    if (context.IsNull())
        shown->SetTransformPersistence(anchor);
    else
        context->SetTransformPersistence(shown, anchor);
    // Here the label has been computed before, so a new height leaves its drawn text out of date
    // until the caller computes it again. A label that only moved needs nothing more.
    return { Handle(AIS_InteractiveObject)(shown), resized };
}

// Widths are compared exactly: a line weight changed from 0.25 to 0.5 mm takes the width from 1 to
// 2 pixels, and the rebuilt object is then used.
bool sameLineLook(const DimensionLineShape& a, const DimensionLineShape& b)
{
    Quantity_Color colourA;
    Quantity_Color colourB;
    a.Color(colourA);
    b.Color(colourB);
    return a.HasColor() == b.HasColor() && colourA.IsEqual(colourB) && a.Width() == b.Width()
        && a.Attributes()->WireAspect()->Aspect()->Color().IsEqual(b.Attributes()->WireAspect()->Aspect()->Color())
        && a.Attributes()->WireAspect()->Aspect()->Width() == b.Attributes()->WireAspect()->Aspect()->Width();
}

RestyledObject reshapedLines(const Handle(AIS_InteractiveContext) & context, const Handle(DimensionLineShape) & shown,
    const Handle(DimensionLineShape) & wanted)
{
    // The new edges must be in place before Redisplay, which computes from them. Standard_False
    // leaves the viewer unrefreshed, so the redraw is up to the caller. An object not on display
    // is only marked, to be computed when next shown.
    shown->Set(wanted->Shape());
    if (!context.IsNull() && context->IsDisplayed(shown))
        context->Redisplay(shown, Standard_False);
    else
        shown->SetToUpdate();
    return { Handle(AIS_InteractiveObject)(shown), false };
}

} // namespace

RestyledObject keepRestyledObject(const Handle(AIS_InteractiveContext) & context,
    const Handle(AIS_InteractiveObject) & current, const Handle(AIS_InteractiveObject) & rebuilt)
{
    // With nothing shown there is nothing to keep. The answer may itself be a null object when
    // nothing was rebuilt.
    if (current.IsNull() || rebuilt.IsNull())
        return { rebuilt, false };
    const Handle(AIS_TextLabel) shownLabel = Handle(AIS_TextLabel)::DownCast(current);
    const Handle(AIS_TextLabel) wantedLabel = Handle(AIS_TextLabel)::DownCast(rebuilt);
    if (!shownLabel.IsNull() && !wantedLabel.IsNull() && drawsAlikeButHeight(*shownLabel, *wantedLabel))
        return movedLabel(context, shownLabel, wantedLabel);
    // A downcast to another type gives a null handle, so a mixed pair, such as a label against
    // line work, passes both tests and ends at the rebuilt object.
    const Handle(DimensionLineShape) shownLines = Handle(DimensionLineShape)::DownCast(current);
    const Handle(DimensionLineShape) wantedLines = Handle(DimensionLineShape)::DownCast(rebuilt);
    if (!shownLines.IsNull() && !wantedLines.IsNull() && sameLineLook(*shownLines, *wantedLines))
        return reshapedLines(context, shownLines, wantedLines);
    return { rebuilt, false };
}

} // namespace velto
