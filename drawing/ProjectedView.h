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
    // Index into the view's arcs when this piece is one chord of a projected
    // circle or arc; -1 otherwise.
    int arc = -1;

    QJsonObject toJson() const;
};

// A projected edge that is a circle, or an arc of one, in the view plane (a
// circle seen face-on). Its chords stay in the view's segments, where the
// layout and the painters find all ink; an export that can write true arcs
// writes the arc instead of the chords that name it.
struct ProjectedArc {
    QPointF centre;
    double radius = 0.0;
    // Radians in the view plane, measured from +u toward +v (v downwards);
    // the arc runs from `startAngle` through `startAngle + sweep`. A sweep
    // of a whole turn is a full circle.
    double startAngle = 0.0;
    double sweep = 0.0;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;

    bool isFullCircle() const;
    QPointF pointAt(double angle) const;
};

// The hidden-line projection of one view: of one part, or "all" parts joined.
struct ProjectedView {
    QString viewId;
    QString sourcePartId;
    QRectF bounds; // of the ink (arcs whole, not their chords), centre lines excluded; null without any
    QList<ProjectedSegment> segments;
    QList<ProjectedArc> arcs; // named by the segments' `arc`

    QJsonObject toJson() const;
};

} // namespace velto
