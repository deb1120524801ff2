#pragma once

#include "core/PartIndex.h"

#include <QString>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>

// Geometry questions every feature recogniser asks of indexed faces.

namespace velto {

// A cylinder whose material lies inside it (its outward normal points away
// from the axis): an outer turned surface.
bool isOuterCylinder(const FaceRecord& face);

// The plane's normal as the surface defines it, turned for a reversed face,
// so that for a planar face it points out of the material.
gp_Dir orientedPlaneNormal(const FaceRecord& face);

// Signed position of a point along an axis, from the axis location.
double axialPosition(const gp_Pnt& point, const gp_Ax1& axis);

// The range a face's edges cover along an axis: circles by their centre,
// other edges by both end points. False for a face without edges.
bool axialRange(const PartIndex& part, const FaceRecord& face, const gp_Ax1& axis, double& minimum, double& maximum);

// Parallel within 0.001 rad (either sense) and b's location within 0.01 of
// a's line.
bool areCoaxial(const gp_Ax1& a, const gp_Ax1& b);

// The face number in a recogniser's face id ("F12" gives 12); 0, which is no
// face, when the text after the first character is not a number.
std::int32_t faceNumberOfId(const QString& id);

} // namespace velto
