#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace velto {

enum class SegmentVisibility : int { Visible = 0, Hidden = 1 };
enum class ProjectedSegmentRole : int { Sharp = 0, Smooth = 1, Outline = 2, Centerline = 3 };

// One straight piece of a view's hidden-line projection, in the view plane:
// model millimetres, u to the right, v downwards like the sheet.
struct ProjectedSegment {
    QPointF start;
    QPointF end;
    SegmentVisibility visibility = SegmentVisibility::Visible;
    ProjectedSegmentRole role = ProjectedSegmentRole::Sharp;
    QString sourcePartId;
};

// The hidden-line projection of one view: of one part, or "all" parts joined.
struct ProjectedView {
    QString viewId;
    QString sourcePartId;
    QRectF bounds; // of the segments' end points, centre lines excluded; null without any
    QList<ProjectedSegment> segments;
};

} // namespace velto
