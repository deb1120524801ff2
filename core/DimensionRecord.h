#pragma once

#include "core/DimensionEnums.h"
#include "core/DimensionPlacement.h"
#include "core/DimensionStyle.h"
#include "core/GeometryReference.h"

#include <QString>

#include <gp_Pnt.hxx>

#include <vector>

namespace velto {

// One dimension, measurement or leader note: a plain value held in vectors by
// the dimension service. Lengths are model millimetres, angles degrees.
struct DimensionRecord {
    QString id;
    DimensionKind type = DimensionKind::PointDistance;
    DimensionState state = DimensionState::Valid;
    std::vector<GeometryReference> references;
    std::vector<gp_Pnt> measurementPoints;
    bool hasCornerExtension = false;
    gp_Pnt apex; // the virtual sharp corner where two walls meet through a blend
    gp_Pnt leg0;
    gp_Pnt leg1;
    double modelValue = 0.0;
    QString modelUnit = QStringLiteral("mm");
    QString styleName = QStringLiteral("ISO-mm");
    DimensionStyle style;
    bool styleOverride = false;
    DimensionPlacement placement;
    DistanceAxis distanceAxis = DistanceAxis::Aligned;
    bool projectedAlongDirection = false;
    int precision = 1;
    bool visible = true;
    DimensionArrowMode arrowMode = DimensionArrowMode::Fit;
    QString groupId;
    DimensionGroupType groupType = DimensionGroupType::None;
    int groupOrder = -1;
    QString intentKey;
    QString featureId;
    QString ownerPartId;
    QString coordinateSystemId;
    QString datumId;
    QString rationale;
    QString source = QStringLiteral("user");
};

} // namespace velto
