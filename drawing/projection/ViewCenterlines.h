#pragma once

#include "drawing/ProjectedView.h"

#include <QList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace velto {

struct DrawingView;
struct PartIndex;

// Full circles of a part that share one axis line: a hole, a boss, or
// coaxial steps of a shaft.
struct CenterlineAxis {
    gp_Dir direction;
    gp_Pnt origin; // centre of the first circle of the group
    double radius = 0.0; // largest circle radius of the group
    QList<gp_Pnt> centres; // in edge order

    // The radius as drawn in the view, measured along a fixed direction
    // perpendicular to the axis from the centroid.
    double projectedRadius(const gp_Pnt& centroid, const DrawingView& view) const;
};

// The part's full circles, stored whole or as arcs of one circle that go
// all the way round, grouped by axis line, in edge order.
QList<CenterlineAxis> collectCircleAxes(const PartIndex& part);

// A centre cross for every axis within 15 degrees of the line of sight and
// an axis line for every axis within 15 degrees of the view plane; empty
// when centre lines are off.
QList<ProjectedSegment> addCenterlines(
    const PartIndex& part, const DrawingView& view, const ProjectionSettings& settings);

// Appends at most one axis line of the group.
void addAxisCenterline(QList<ProjectedSegment>& target, const CenterlineAxis& axis, const DrawingView& view,
    double projectedRadius, const QString& partId);

// (u, v) of a model point in the view, v downwards like the sheet.
QPointF projectToView(const gp_Pnt& point, const DrawingView& view);

} // namespace velto
