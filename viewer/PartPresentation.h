#pragma once

#include <Prs3d_Drawer.hxx>
#include <TDF_Label.hxx>
#include <XCAFPrs_AISObject.hxx>

// One leaf part shaded in the colours of its document, with its face
// boundaries drawn as thin black lines. The document's styles would give
// the boundaries the curve colour (white unless the file says otherwise),
// which vanishes on a light part; the boundary aspect is therefore set
// again on every drawer each time the styles are read.
class PartPresentation : public XCAFPrs_AISObject {
public:
    PartPresentation(const TDF_Label& label, bool faceBoundaries);

    // Takes effect on the next computation (SetToUpdate and Redisplay).
    void setFaceBoundaries(bool visible);
    bool faceBoundaries() const { return faceBoundaries_; }

    void DispatchStyles(const Standard_Boolean toSyncStyles = Standard_False) override;

    DEFINE_STANDARD_RTTIEXT(PartPresentation, XCAFPrs_AISObject)

private:
    bool faceBoundaries_;
};

// Face boundaries on or off, black, solid, 1 pixel wide.
void applyFaceBoundaryAspect(const Handle(Prs3d_Drawer) & drawer, bool visible);
