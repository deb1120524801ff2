/*
 * Estimates the space a dimension text takes in a view from character and line counts instead of a
 * font. The style is first turned into a scale and a tolerance; the extent function then sizes a
 * box with that scale, places it in the text's own 3D plane and projects it into the view.
 */
#include "drawing/PlanarTextMetrics.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionStyle.h"
#include "drawing/DrawingView.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace velto {

namespace {

double clampedAlignment(double value)
{
    // The negated comparison also sends NaN to 0, which a plain test for values at or below zero
    // would let through.
    if (!(value > 0.0))
        return 0.0;
    return std::min(value, 1.0);
}

} // namespace

PlanarTextMetrics makePlanarTextMetrics(const DimensionStyle& style)
{
    const double spacing = std::max(1.0, style.lineSpacing);
    PlanarTextMetrics metrics;
    // With spacing 7 and a 10 pixel text this gives 7 / 14 = 0.5 units per pixel, so the text is 5
    // units high; the tolerance is 0.21.
    metrics.unitsPerPixel = spacing / (1.4 * std::max(1.0, style.textHeightPixels));
    metrics.tolerance = std::max(1e-6, 0.03 * spacing);
    return metrics;
}

Bounds2d planarTextExtent(const gp_Pnt& anchor, const gp_Vec& xDirection, const gp_Dir& normal, const QString& text,
    double height, const PlanarTextMetrics& metrics, const DrawingView& view, double alignX, double alignY)
{
    if (text.isEmpty())
        return {};
    qsizetype lines = 0;
    qsizetype longest = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lines;
        longest = std::max(longest, textCharacterCount(line));
    }
    lines = std::max<qsizetype>(1, lines);
    // A text of line feeds alone has no characters to measure but still gets the width of one.
    longest = std::max<qsizetype>(1, longest);

    const double s = metrics.unitsPerPixel > 0.0 ? metrics.unitsPerPixel : 1.0;
    const double h = std::max(1.0, height) * s;
    const double padding = 2.0 * std::max(0.0, metrics.paddingPixels) * s;
    // At scale 1, height 10 and the default factors, one line of four characters is 3 + 0.55 x 4 x
    // 10 = 25 wide and 3 + 1.2 x 10 = 15 high.
    const double width = padding + std::max(0.1, metrics.charWidthFactor) * double(longest) * h;
    const double boxHeight = padding + std::max(1.0, metrics.lineHeightFactor) * double(lines) * h;

    gp_Vec xAxis = xDirection;
    const gp_Vec x(normalizedOrFallback(xAxis, gp_Vec(view.frame.XDirection())));
    gp_Vec yAxis = gp_Vec(normal).Crossed(x);
    const gp_Vec y(normalizedOrFallback(yAxis, gp_Vec(view.frame.YDirection())));

    const double ax = clampedAlignment(alignX);
    const double ay = clampedAlignment(alignY);
    // The anchor is the zero of both ranges: a width of 25 with alignment 0.5 runs from -12.5 to
    // 12.5.
    const std::array<double, 2> us { -width * ax, width - width * ax };
    const std::array<double, 2> vs { -boxHeight * ay, boxHeight - boxHeight * ay };
    Bounds2d box;
    // All four corners are projected because a text turned or tilted in the view can have its
    // extremes at any of them.
    for (double u : us) {
        for (double v : vs)
            box.add(view.toViewPlane(anchor.Translated(x * u + y * v)));
    }
    return box;
}

} // namespace velto
