#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace velto {

// What a hidden-line projection produces; every drawing caller passes the
// defaults.
struct ProjectionSettings {
    bool hiddenLines = true;
    bool smoothEdges = false;
    bool outlines = true;
    bool centerlines = true;
    // Curve-parameter step for edges other than lines, circles and ellipses;
    // values below 0.05 act as 0.05.
    double sampleStep = 0.35;
    // Time one view may spend on exact removal, as estimated from its shapes
    // (never measured, so that a view is drawn the same way on any machine
    // under any load): a view estimated to take longer is drawn from a mesh
    // instead, since exact removal can run for minutes on a threaded part.
    // Zero or less draws every view from a mesh; infinity removes every view
    // exactly.
    double exactTimeBudgetSeconds = 5.0;

    bool operator==(const ProjectionSettings&) const = default;
};

enum class SegmentVisibility : int { Visible = 0, Hidden = 1 };
enum class ProjectedSegmentRole : int { Sharp = 0, Smooth = 1, Outline = 2, Centerline = 3 };

// "sharp", "smooth", "outline" or "centerline"; any other value "sharp".
QString segmentRoleName(ProjectedSegmentRole role);

// {"x", "y"}
QJsonObject point2dToJson(const QPointF& point);

// One straight piece of a view's hidden-line projection, in the view plane:
// model millimetres, u to the right, v downwards like the sheet.
struct ProjectedSegment {
    QPointF start;
    QPointF end;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;
    // Index into the view's curves when this piece is one chord of a curved
    // edge; -1 for a straight edge and a centre line.
    int curve = -1;

    QJsonObject toJson() const;
};

// A circle, or an arc of one, in the view plane (a circle seen face-on).
struct ProjectedArc {
    QPointF centre;
    double radius = 0.0;
    // Radians in the view plane, measured from +u toward +v (v downwards);
    // the arc runs from `startAngle` through `startAngle + sweep`. A sweep
    // of a whole turn is a full circle.
    double startAngle = 0.0;
    double sweep = 0.0;

    bool isFullCircle() const;
    QPointF pointAt(double angle) const;
};

// A circle seen at an angle, or an ellipse, in the view plane: the points
// centre + axisU cos t + axisV sin t for t from `start` through
// `start + sweep` (the image of the conic's own parameter). The two axes
// are the images of the conic's; they need not be at right angles.
struct ProjectedEllipse {
    QPointF centre;
    QPointF axisU;
    QPointF axisV;
    double start = 0.0;
    double sweep = 0.0;

    QPointF pointAt(double t) const;
    // The longer semi-axis: the most any point of the curve lies from the
    // centre.
    double largestRadius() const;
};

// A curved edge of a view as exactly as the view keeps it: its straight
// pieces (the segments that name it) are cut from it for the scale the
// sheet shows it at, finer on a larger scale, so that the pieces stay
// within a fixed distance of the curve on paper.
struct ProjectedCurve {
    enum class Kind {
        Arc, // `arc`, drawn as an arc where the sheet keeps it round
        Ellipse, // `ellipse`, drawn as an ellipse
        Chain, // `points`: any other curve, drawn as its pieces
    };
    Kind kind = Kind::Chain;
    ProjectedArc arc;
    ProjectedEllipse ellipse;
    // A chain's points along its curve, every chord within `chainTolerance`
    // (view mm) of it; the fixed count's cut keeps the points marked in
    // `anchors`, where the edge's fixed piece count puts them (a sheet's cut
    // keeps only what its tolerance needs). For an arc or ellipse fitted
    // to a curve stored as a spline: that curve, drawn in its place where
    // the sheet's scale would show `fitDeviation` (view mm, how far the
    // stored curve strays from the fit).
    QList<QPointF> points;
    QList<bool> anchors;
    double chainTolerance = 0.0;
    double fitDeviation = 0.0;
    // Set by the cut for the sheet: the arc or ellipse is drawn as the
    // pieces of its stored curve.
    bool drawnAsChain = false;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;

    // Whether the sheet draws the curve itself (an arc or an ellipse)
    // rather than its pieces.
    bool drawnWhole() const { return kind != Kind::Chain && !drawnAsChain; }
};

// The hidden-line projection of one view: of one part, or "all" parts joined.
struct ProjectedView {
    QString viewId;
    QString sourcePartId;
    QRectF bounds; // of the ink (curves whole, not their pieces), centre lines excluded; null without any
    QList<ProjectedSegment> segments;
    QList<ProjectedCurve> curves; // named by the segments' `curve`

    QJsonObject toJson() const;
};

} // namespace velto
