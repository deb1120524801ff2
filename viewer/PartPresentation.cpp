/*
 * Keeps one face boundary style on the part's own drawer and on the drawers of its separately
 * coloured sub-shapes, and remembers the on/off choice so that it outlasts a new reading of the
 * styles.
 */
#include "viewer/PartPresentation.h"

#include <AIS_ColoredDrawer.hxx>
#include <Prs3d_LineAspect.hxx>

IMPLEMENT_STANDARD_RTTIEXT(PartPresentation, XCAFPrs_AISObject)

void applyFaceBoundaryAspect(const Handle(Prs3d_Drawer) & drawer, bool visible)
{
    drawer->SetFaceBoundaryDraw(visible);
    drawer->SetFaceBoundaryAspect(new Prs3d_LineAspect(Quantity_NOC_BLACK, Aspect_TOL_SOLID, 1.0));
}

PartPresentation::PartPresentation(const TDF_Label& label, bool faceBoundaries)
    : XCAFPrs_AISObject(label)
    , faceBoundaries_(faceBoundaries)
{
    applyFaceBoundaryAspect(myDrawer, faceBoundaries_);
}

void PartPresentation::setFaceBoundaries(bool visible)
{
    faceBoundaries_ = visible;
    applyFaceBoundaryAspect(myDrawer, visible);
    for (AIS_DataMapOfShapeDrawer::Iterator it(myShapeColors); it.More(); it.Next())
        applyFaceBoundaryAspect(it.Value(), visible);
}

void PartPresentation::DispatchStyles(const Standard_Boolean toSyncStyles)
{
    // The base call comes first because it sets up the per-shape drawers that setFaceBoundaries
    // then walks through.
    XCAFPrs_AISObject::DispatchStyles(toSyncStyles);
    setFaceBoundaries(faceBoundaries_);
}
