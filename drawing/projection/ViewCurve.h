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
        Arc, // `arc`; its chords are cut when the segments are made
        Polyline, // points, each chord with its sagitta (distance from the curve)
    };
    Kind kind = Kind::Polyline;
    QList<QPointF> points;
    QList<double> sagitta; // Polyline: one per chord
    ProjectedArc arc;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;

    static ViewCurve line(const QPointF& a, const QPointF& b);
};

// How many pieces an edge of this curve type and parameter range becomes:
// a line one, a circle or ellipse one per 0.35 rad (at least 8), any other
// curve one per sampling step (at least 0.05) but 4 to 96.
int projectedPieceCount(GeomAbs_CurveType curveType, double range, double sampleStep);

// The edge in the view: a straight edge, or any curve whose image is
// straight (a circle seen edge-on), becomes one line over its image's
// extent; a circle seen face-on (or a free-form curve that is one) an arc;
// every other curve a chain of points cut by projectedPieceCount. False when
// the edge's parameter range is unusable or its image is a point. A failure
// of the geometry kernel part way keeps the chain made so far.
bool projectEdgeCurve(const TopoDS_Edge& edge, const DrawingView& view, double sampleStep, ViewCurve& curve);

// Appends the curve's segments to the view, in order along the curve: one
// for a line, the chords of an arc (one per 0.35 rad, at least 8, each
// naming the arc, which is appended too) or of a chain. Pieces 1e-7 or
// shorter are left out.
void appendCurveSegments(const ViewCurve& curve, ProjectedView& target);

} // namespace velto
