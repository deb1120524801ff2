#pragma once

#include "core/DimensionEnums.h"
#include "core/DimensionStyle.h"

#include <QByteArray>
#include <QString>

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <BRep_Builder.hxx>
#include <Prs3d_DimensionAspect.hxx>
#include <Quantity_NameOfColor.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <optional>
#include <vector>

// What every dimension presentation of the 3D view shares: colours, line
// widths, label sizes and fonts, the scale handed to the layouts, the open
// arrowhead and the line work of the custom dimensions. Sizes given in pixels
// stay screen sizes at any zoom because the presenter rebuilds its line work
// whenever the view scale changes.

namespace velto {

struct DimensionRecord;

inline constexpr Quantity_NameOfColor kDimensionColor = Quantity_NOC_YELLOW;
inline constexpr Quantity_NameOfColor kDimensionPreviewColor = Quantity_NOC_CYAN;

// The family a style names, trimmed; "Arial" when it names none.
QByteArray dimensionFontFamily(const DimensionStyle& style);

// `family` when the font manager has it; else, with a GUI application, the
// family the system substitutes for it when the font manager has that; else
// "DejaVu Sans" when that is installed (Debian's base font, so labels look
// alike on every machine that lacks the named font); else `family` for the
// font manager's own fallback.
QByteArray installedFontFamily(const QByteArray& family);

// Pixel width of custom line work and arrowheads: four per millimetre of
// dimensionLineWeightMm (0.25 when not positive), at least 1.
double dimensionLineWidth(const DimensionStyle& style);

// The screen height below which a value under a drawing scale is not drawn:
// paper-sized text on a model zoomed out to fit the view (a large assembly,
// a fine drawing scale) shrank to a smudge of 3 to 7 pixels. Below it the
// whole annotation (text, gaps, arrowheads) grows with the zoom instead of
// shrinking, so that it keeps its proportions.
inline constexpr double kLeastReadableTextPixels = 12.0;

// Model units per pixel of the style's pixel sizes: with a drawing scale
// (and both text heights), the one at which `textHeightPixels` prints at
// `textHeightMm`, but never less than makes the text
// kLeastReadableTextPixels high on screen; otherwise the view's.
double annotationLayoutScale(
    double textHeightMm, double textHeightPixels, double worldUnitsPerPixel, double drawingScale);

// Screen height of a label in pixels: the style's millimetres at the drawing
// scale, at least kLeastReadableTextPixels, when both scales are known, else
// its pixel height; at least 1.
double dimensionLabelHeight(const DimensionStyle& style, double worldUnitsPerPixel, double drawingScale);

// Model units per pixel given to the layouts: annotationLayoutScale of the
// style's text heights.
double presentationLayoutScale(const DimensionStyle& style, double worldUnitsPerPixel, double drawingScale);

// Font (with installedFontFamily), regular aspect, plain display, not zoomable.
void applyLabelFont(const Handle(AIS_TextLabel) & label, const DimensionStyle& style);

// The text as UTF-8 read as multibyte, which is how the kernel takes Unicode.
TCollection_ExtendedString labelText(const QString& text);

// Draws the object over the model, the way a value is read: in the view's
// topmost layer, with a depth of its own, so that neither the part it stands
// in or behind nor a face tint or presentation shown after it hides or
// washes it out.
void drawOverModel(const Handle(AIS_InteractiveObject) & object);

// Lays the label in the plane of `normal` at `position`, reading along the
// part of `textDirection` in that plane, lets it flip to stay readable and
// draws it over the model (drawOverModel).
void orientLabel(
    const Handle(AIS_TextLabel) & label, const gp_Pnt& position, const gp_Dir& normal, const gp_Dir& textDirection);

// Whether a view looking from `sight` (towards the viewer) sees the plane of
// `normal` too nearly edge-on (kLeastTextFacing) to read a text laid into
// it; never without a sight.
bool seenEdgeOn(const gp_Dir& normal, const std::optional<gp_Dir>& sight);

// A label laid into `plane` (orientLabel) that a view looking from `sight`
// sees nearly edge-on stands facing the viewer instead, at its size; once the
// view sees the plane well again it lies in it again. True when the label
// changed (a shown label must then be computed again).
bool faceViewerWhereEdgeOn(
    const Handle(AIS_TextLabel) & label, const gp_Ax2& plane, const std::optional<gp_Dir>& sight);

// A linear kind outside a progressive group with a placement plane: drawn as
// custom line work rather than by the kernel's dimension.
bool usesCustomLinearPresentation(const DimensionRecord& record);

// Line work of a dimension: `shape` (straight edges) in the dimension colour
// at `lineWidth` pixels, as a DimensionLineShape so that restyling can give it
// new edges in place.
Handle(AIS_Shape) makeLineShape(const TopoDS_Shape& shape, double lineWidth);

// An open arrowhead whose tip is base + length x direction and whose two
// strokes end halfWidth to either side of the base, across the direction in
// the plane of `normal` (or of Z, then X, when the direction is along it).
// Throws Standard_Failure when the strokes cannot be built (zero length).
Handle(AIS_Shape) makeArrowheadShape(const gp_Pnt& base, const gp_Dir& direction, const gp_Dir& normal, double length,
    double halfWidth, double lineWidth);

// One open arrowhead of a dimension's line work: its base and the direction
// its tip lies in.
struct DimensionArrowhead {
    gp_Pnt base;
    gp_Dir direction;
};

// What puts the edges of a dimension's line work into its compound.
using DimensionLineEdges = std::function<void(BRep_Builder&, TopoDS_Compound&)>;

// The line work of a custom dimension at its style's line width: the edges
// `addEdges` puts into one compound as a line shape (makeLineShape), then an
// open arrowhead (makeArrowheadShape) at each of `arrowheads`, all of one
// length and half width and across their directions in the plane of
// `normal`. `shapes` gets the line shape followed by the arrowheads in their
// order. False, with `shapes` as it was, when the kernel refuses an edge or an
// arrowhead: the caller says what that means to the user.
bool buildDimensionLineWork(const DimensionStyle& style, const DimensionLineEdges& addEdges,
    const std::vector<DimensionArrowhead>& arrowheads, const gp_Dir& normal, double arrowLength, double arrowHalfWidth,
    std::vector<Handle(AIS_InteractiveObject)>& shapes);

// The aspect of a kernel dimension with arrows `arrowLength` long: flat arrows,
// 3D text sized from the style (under a drawing scale, at least
// kLeastReadableTextPixels at a known `worldUnitsPerPixel`), no units,
// `precision` decimals, the arrow orientation of `arrowMode`, yellow or
// (preview) cyan.
Handle(Prs3d_DimensionAspect) makeDimensionAspect(double arrowLength, const DimensionStyle& style, int precision,
    DimensionArrowMode arrowMode, bool preview, double drawingScale, double worldUnitsPerPixel = 0.0);

} // namespace velto
