#pragma once

#include <AIS_TextLabel.hxx>
#include <Quantity_Color.hxx>

#include <optional>

namespace velto {

// A text label that measures its text with a font kept for all labels of one
// font, style and size. The library's label opens and parses the font file
// again for every label it computes and for every selection it builds, which
// made a project with thousands of roughness labels take minutes to show.
// The label draws and selects as the library's does, except that a text
// laid into a plane and seen from behind turns about the middle of its lines
// (see Compute).
class CachedFontTextLabel : public AIS_TextLabel {
    DEFINE_STANDARD_RTTI_INLINE(CachedFontTextLabel, AIS_TextLabel)

public:
    // A box of this colour behind the text, laid and turned with it, so that
    // the text reads against whatever lies behind. (The library's subtitle
    // box stands apart from a text laid into a plane that flips.)
    void setBackdrop(const Quantity_Color& colour) { backdrop_ = colour; }
    const std::optional<Quantity_Color>& backdrop() const { return backdrop_; }

protected:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager, const Handle(Prs3d_Presentation) & presentation,
        const Standard_Integer mode) override;
    void ComputeSelection(const Handle(SelectMgr_Selection) & selection, const Standard_Integer mode) override;

private:
    // The text's centre, width and height in the label's plane (its
    // formatted box, as the library's label takes it), and the middle of its
    // lines from descender to ascender when asked; false when no font can be
    // found for the label.
    bool measureText(
        const gp_Pnt& position, gp_Pnt& centre, double& width, double& height, gp_Pnt* linesMiddle = nullptr) const;
    // The frame the text is drawn in: the plane it is laid in, or, facing
    // the viewer, the screen's.
    const gp_Ax2& textFrame() const;
    // Maps the frame's XY plane onto the text's, its origin onto `centre`.
    gp_Trsf textPlane(const gp_Pnt& position, const gp_Pnt& centre) const;

    std::optional<Quantity_Color> backdrop_;
};

} // namespace velto
