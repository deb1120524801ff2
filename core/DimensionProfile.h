#pragma once

#include "core/DimensionStyle.h"
#include "core/roughness/SurfaceRoughness.h"

#include <QString>

namespace velto {

// Integer values are stored and must never be renumbered.
enum class HolePositionStyle : int { PointDistance = 0, Progressive = 1 };

// "progressive" for Progressive, "point-distance" for anything else.
QString holePositionStyleName(HolePositionStyle style);
// True for "progressive" in any letter case.
bool isProgressiveHolePositionStyle(const QString& text);

// The user's standing choice of how dimensions and roughness symbols look,
// kept in the settings store.
struct DimensionProfile {
    QString name = QStringLiteral("Default");
    DimensionStyle style;
    HolePositionStyle holePositionStyle = HolePositionStyle::PointDistance;
    SurfaceRoughnessNotation roughnessNotation = SurfaceRoughnessNotation::Ra;
    int raPrecision = 1;
    bool faceColoringEnabled = true;
    double roughnessTextHeightPixels = 32.0;
    double roughnessArrowSizePixels = 10.0;
    double roughnessLeaderLandingPixels = 8.0;

    // Writes every profile key; the roughness keys go through their own
    // setters and so keep their validation.
    void save() const;
};

// Missing or out-of-range values keep their defaults; the pixel and DXF sizes
// follow the millimetre sizes afterwards.
DimensionProfile loadDimensionProfile();

} // namespace velto
