#pragma once

#include "core/PartIndex.h"
#include "recognition/steel/ProfileHelpers.h"

#include <QString>
#include <QStringList>

#include <vector>

// Angle steel: a straight L profile of two flat legs at right angles, each of
// one thickness, usually with a root fillet and rounded toes. No catalogue.

namespace velto {

struct AngleSteelRecognition {
    bool recognized = false;
    gp_Pnt referencePoint { 0.0, 0.0, 0.0 }; // centroid of the leg-A face
    gp_Dir axis { 0.0, 0.0, 1.0 };
    double length = 0.0;
    double legA = 0.0;
    double legB = 0.0;
    double thickness = 0.0; // mean of the two legs
    double heelRadius = 0.0; // largest concave cylinder along the axis; 0 without
    double toeRadius = 0.0; // last convex cylinder along the axis; 0 without
    gp_Dir legANormal { 1.0, 0.0, 0.0 };
    gp_Dir legBNormal { 1.0, 0.0, 0.0 };
    QString legAFace;
    QString legAOppositeFace;
    QString legBFace;
    QString legBOppositeFace;
    QString heelFace;
    QStringList toeFaces;
    QStringList faces; // the four leg faces, the heel, the toes
};

struct AngleSteelDimensionPlan {
    std::vector<PlannedLinearDimension> legs; // "leg-A", "leg-B"
    std::vector<PlannedLinearDimension> thicknessDimensions;
    std::vector<PlannedLinearDimension> lengthDimensions;
    QStringList messages;
};

AngleSteelRecognition recognizeAngleSteel(const PartIndex& part);

AngleSteelDimensionPlan dimensionAngleSteel(const PartIndex& part, const AngleSteelRecognition& recognition);

} // namespace velto
