#pragma once

#include "drawing/DrawingReport.h"
#include "drawing/ProjectedView.h"
#include "drawing/sheet/ViewPlacementMapping.h"

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto {

// The DXF lineweight (group 370, hundredths of a millimetre) nearest to a
// width in millimetres, from the 15 widths 0.05 to 2.00 mm; a tie takes the
// thinner one, and a width that is not above 0 (or not a number) gives 0.25.
int dxfLineWeightForMm(double mm);

// The placement of the report's layout whose id equals `viewId` exactly;
// null when the view is not placed.
const DrawingViewPlacement* findViewPlacement(const DrawingReport& report, const QString& viewId);

// The four rows of the standard title block, top to bottom: STANDARD, SCALE,
// SHEET, UNIT and their values.
void standardTitleBlockRows(const SheetLayout& layout, QStringList& labels, QStringList& values);

enum class SheetLineInk { Visible, Hidden, Centerline };

SheetLineInk sheetInkOf(SegmentVisibility visibility, ProjectedSegmentRole role);

// A view's arc on the sheet: sheet millimetres, angles as in the view
// (radians from +x toward +y, y downwards).
struct SheetArc {
    QPointF centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
    SheetLineInk ink = SheetLineInk::Visible;

    bool isFullCircle() const;
    QPointF pointAt(double angle) const;
};

// A view's ellipse on the sheet, in sheet millimetres (y downwards), with
// the ink it is drawn in.
struct SheetEllipse : ProjectedEllipse {
    SheetLineInk ink = SheetLineInk::Visible;
};

// The arc of the curve on the sheet when the placement scales the view
// alike across and down (so that a circle stays a circle); false otherwise,
// or when the arc does not map.
bool mapArcToSheet(const ProjectedCurve& curve, const DrawingViewPlacement& placement, SheetArc& sheetArc);

// The ellipse of the curve on the sheet; false when it does not map or is
// too thin to be drawn as an ellipse (its short axis under a millionth of
// its long one), which its pieces then draw.
bool mapEllipseToSheet(const ProjectedCurve& curve, const DrawingViewPlacement& placement, SheetEllipse& sheetEllipse);

// Appends centre + u cos t + v sin t, for t from `start` through
// `start + sweep`, to the path as cubic Bezier pieces of at most an eighth
// of a turn each (which stray from an ellipse by at most 4.2e-6 of its long
// radius), each point taken through `map` (an affine map, such as sheet
// millimetres to device units), from a new start point.
template <typename Map>
void appendConicToPath(QPainterPath& path, QPointF centre, QPointF u, QPointF v, double start, double sweep, Map&& map)
{
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (0.25 * std::numbers::pi) - 1e-9)));
    const double step = sweep / double(pieces);
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    auto point = [&](double t) { return centre + std::cos(t) * u + std::sin(t) * v; };
    auto tangent = [&](double t) { return -std::sin(t) * u + std::cos(t) * v; };
    path.moveTo(map(point(start)));
    for (int i = 0; i < pieces; ++i) {
        const double a = start + step * double(i);
        const double b = a + step;
        path.cubicTo(map(point(a) + k * tangent(a)), map(point(b) - k * tangent(b)), map(point(b)));
    }
}

// Calls, for one placed view, `line(start, end, ink)` for every segment,
// `arc(sheetArc)` for every arc and `ellipse(sheetEllipse)` for every
// ellipse, in sheet millimetres, in the order of the view's segments: an
// arc or ellipse that the sheet draws whole (ProjectedCurve::drawnWhole)
// and that maps onto it stands for its pieces, where the first of them would
// be; the pieces of any other curve are lines. Segments with an end that
// does not map are skipped.
template <typename Line, typename Arc, typename Ellipse>
void forEachViewInk(
    const ProjectedView& view, const DrawingViewPlacement& placement, Line&& line, Arc&& arc, Ellipse&& ellipse)
{
    enum State { Pieces, ArcToDraw, EllipseToDraw, Drawn };
    QList<State> state(view.curves.size(), Pieces);
    QList<SheetArc> sheetArcs(view.curves.size());
    QList<SheetEllipse> sheetEllipses(view.curves.size());
    for (qsizetype i = 0; i < view.curves.size(); ++i) {
        const ProjectedCurve& curve = view.curves[i];
        if (!curve.drawnWhole())
            continue;
        if (curve.kind == ProjectedCurve::Kind::Arc && mapArcToSheet(curve, placement, sheetArcs[i]))
            state[i] = ArcToDraw;
        else if (curve.kind == ProjectedCurve::Kind::Ellipse && mapEllipseToSheet(curve, placement, sheetEllipses[i]))
            state[i] = EllipseToDraw;
    }
    for (const ProjectedSegment& segment : view.segments) {
        if (segment.curve >= 0 && segment.curve < view.curves.size() && state[segment.curve] != Pieces) {
            if (state[segment.curve] == ArcToDraw)
                arc(sheetArcs[segment.curve]);
            else if (state[segment.curve] == EllipseToDraw)
                ellipse(sheetEllipses[segment.curve]);
            state[segment.curve] = Drawn;
            continue;
        }
        QPointF start;
        QPointF end;
        if (!mapViewPointToSheet(segment.start, placement, start) || !mapViewPointToSheet(segment.end, placement, end))
            continue;
        line(start, end, sheetInkOf(segment.visibility, segment.role));
    }
}

// forEachViewInk over the report's placed views, in order; views that are
// not placed are skipped.
template <typename Line, typename Arc, typename Ellipse>
void forEachSheetInk(const DrawingReport& report, Line&& line, Arc&& arc, Ellipse&& ellipse)
{
    for (const ProjectedView& view : report.projectedViews) {
        if (const DrawingViewPlacement* placement = findViewPlacement(report, view.viewId))
            forEachViewInk(view, *placement, line, arc, ellipse);
    }
}

} // namespace velto
