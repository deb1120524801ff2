#pragma once

#include "drawing/Bounds2d.h"

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace velto {

struct DimensionStyle;
struct DrawingView;

// How big a dimension text is on a drawing without asking a font: one set per
// arrangement, made from the drawing's style by makePlanarTextMetrics.
struct PlanarTextMetrics {
    double unitsPerPixel = 1.0; // view (sheet) length of one style pixel
    double charWidthFactor = 0.55; // average character width per unit of text height
    double lineHeightFactor = 1.2; // line pitch per unit of text height
    double paddingPixels = 1.5; // margin on each side of a text box
    double tolerance = 1e-6; // collision margin between placed boxes
};

// unitsPerPixel = max(1, lineSpacing) / (1.4 x max(1, textHeightPixels)), so a
// text of the style's height is lineSpacing / 1.4 high and one lane holds one
// line with room to spare; tolerance = max(1e-6, 0.03 x max(1, lineSpacing)).
PlanarTextMetrics makePlanarTextMetrics(const DimensionStyle& style);

// The view-plane box of `text` (lines split at line feeds, empty lines
// counted) written from `anchor` along `xDirection` in the plane of `normal`,
// with a text height of `height` pixels. alignX and alignY (clamped to 0..1)
// say where the anchor sits: 0 left / bottom, 0.5 middle, 1 right / top. A
// short x direction falls back to the view's X, a normal along it to the
// view's Y. An empty text gives an invalid box.
Bounds2d planarTextExtent(const gp_Pnt& anchor, const gp_Vec& xDirection, const gp_Dir& normal, const QString& text,
    double height, const PlanarTextMetrics& metrics, const DrawingView& view, double alignX, double alignY);

} // namespace velto
