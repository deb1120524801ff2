#pragma once

#include "drawing/ProjectedView.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <GeomAbs_CurveType.hxx>
#include <TopoDS_Edge.hxx>

namespace velto {

struct DrawingView;

// One edge of a hidden-line result as the view shows it, before it is cut
// into segments: what the edge is on the sheet decides how it is written.
struct ViewCurve {
    enum class Kind {
        Line, // points[0] to points[1]
        Arc, // `arc`
        Ellipse, // `ellipse`: a circle seen at an angle, or an ellipse
        Polyline, // points along the curve, each chord with its sagitta
    };
    Kind kind = Kind::Polyline;
    // A polyline's points, finer than any sheet needs (see
    // chainToleranceFor); for an arc or ellipse fitted to a curve stored as
    // a spline whose fit strays further than that, the stored curve's, else
    // none. `sagitta` gives each chord's distance from the curve, `anchors`
    // marks the points the fixed piece count cuts it at.
    QList<QPointF> points;
    QList<double> sagitta;
    QList<bool> anchors;
    ProjectedArc arc;
    ProjectedEllipse ellipse;
    // How far (view mm) the stored curve strays from a fitted arc or
    // ellipse; 0 for a stored circle or ellipse.
    double fitDeviation = 0.0;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;

    static ViewCurve line(const QPointF& a, const QPointF& b);
};

// How many pieces an edge of this curve type and parameter range becomes at
// least: a line one, a circle or ellipse one per 0.35 rad (at least 8), any
// other curve one per sampling step (at least 0.05) but 4 to 96.
int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep);

// How close (view mm) the points of a chain follow the curve of a part whose
// box has this diagonal: close enough that the largest paper showing the
// part whole (the long side of A0, 1189 mm) would show 0.005 mm. A sheet's
// cut keeps the pieces within its own tolerance of the curve on any scale
// the part fits on.
double chainToleranceFor(double partDiagonal);

// The edge in the view: a straight edge, or any curve whose image is
// straight (a circle seen edge-on), becomes one line over its image's
// extent; a circle seen face-on (or a spline that is one within the edge's
// own tolerance) an arc; a circle or ellipse seen any other way an ellipse;
// every other curve a chain of points within `chainTolerance` of it,
// anchored where projectedPieceCount cuts it. False when the edge's
// parameter range is unusable or its image is a point. A failure of the
// geometry kernel part way keeps the chain made so far.
bool projectEdgeCurve(
    const TopoDS_Edge& edge, const DrawingView& view, double sampleStep, double chainTolerance, ViewCurve& curve);

// Appends the curve's segments to the view, in order along the curve: one
// for a line; for any other curve the pieces of its fixed count (see
// cutCurvePoints), each naming the curve, which is appended too. A sheet
// cuts them again for its scale (recutCurves). Pieces 1e-7 or shorter are
// left out.
void appendCurveSegments(const ViewCurve& curve, ProjectedView& target);

} // namespace velto
