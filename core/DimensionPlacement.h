#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

namespace velto {

// Where a dimension or roughness symbol is drawn. Each geometric field is only
// meaningful when its has* flag is set.
struct DimensionPlacement {
    gp_Pln plane; // XY plane through the origin
    gp_Dir direction { 1.0, 0.0, 0.0 };
    gp_Pnt textPosition;
    double flyout = 0.0;
    bool hasPlane = false;
    bool hasDirection = false;
    bool hasTextPosition = false;
    bool hasFlyout = false;
    QString viewId;
    bool placementPinned = false;
    bool hasManualPlacement = false;
    QString manualSide;
    double manualOffset = 0.0;
    double manualShift = 0.0;
    // Not saved: chosen by drawing generation for a distance between two
    // parallel straight edges.
    bool hasSideEndPoints = false;
    gp_Pnt sideStartPoint;
    gp_Pnt sideEndPoint;
};

} // namespace velto
