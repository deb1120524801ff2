#pragma once

#include "core/PartIndex.h"
#include "core/ReferenceIds.h"

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>

// Small helpers shared by the bent-sheet, box-section and angle-steel
// recognisers and dimensioners.

namespace velto {

// One planned linear dimension of the box-section and angle-steel planners.
struct PlannedLinearDimension {
    QString key;
    QString firstRef; // "<part>/F<n>"
    gp_Pnt firstPoint { 0.0, 0.0, 0.0 };
    QString secondRef;
    gp_Pnt secondPoint { 0.0, 0.0, 0.0 };
    gp_Dir direction { 1.0, 0.0, 0.0 }; // after globalAxisIndex
    std::int32_t axisIndex = 0; // 0 free, 1 X, 2 Y, 3 Z
    double value = 0.0;
    gp_Dir sideDirection { 0.0, 0.0, 1.0 };
    bool hasSideDirection = false;
    gp_Dir viewDirection { 1.0, 0.0, 0.0 };
};

// Snaps a direction within 0.001 rad of a world axis (either sense) to that
// axis with positive sense and returns 1, 2 or 3 for X, Y or Z; any other
// direction stays as it is and gives 0.
std::int32_t globalAxisIndex(gp_Dir& direction);

// Builds a planned linear dimension between two face ids of the part, with
// its direction snapped by globalAxisIndex.
PlannedLinearDimension makeLinearDimension(const PartIndex& part, const QString& key, const QString& first,
    const gp_Pnt& firstPoint, const QString& second, const gp_Pnt& secondPoint, const gp_Dir& direction, double value,
    const gp_Dir& side, const gp_Dir& view);

// a * alpha + b * beta + c * gamma as a point.
gp_Pnt combine(const gp_Dir& a, double alpha, const gp_Dir& b, double beta, const gp_Dir& c, double gamma);

// |pi/2 - angle(a, b)| <= tolerance (radians).
bool isPerpendicular(const gp_Dir& a, const gp_Dir& b, double tolerance);

// The range a face's edges cover along its own axis: circles by their centre,
// other edges by their end points. False when the face has no edges.
bool faceAxialExtent(const PartIndex& part, const FaceRecord& face, double& minimum, double& maximum);

// Smallest and largest direction . point over both end points of every edge
// of the face; a face without edges leaves minimum > maximum.
void faceExtentAlong(
    const PartIndex& part, const FaceRecord& face, const gp_Dir& direction, double& minimum, double& maximum);

// The face with the given 1-based number; null when out of range.
const FaceRecord* faceNumbered(const PartIndex& part, int number);

// A profile size: two decimals without trailing zeros or point (100, 3.2, 2.25).
QString formatProfileSize(double value);

// "F<n>".
QString faceIdText(int number);

} // namespace velto
