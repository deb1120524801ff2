#pragma once

#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

// The dimensions a turned shaft is drawn with: each distinct diameter once, on
// its step nearest a shaft end, and the length of every step but the last
// (the overall length, added by the caller, closes the chain). Relief grooves
// are left to a groove callout. Plain values; the caller makes the records.

namespace velto {

struct FeatureGraph;
struct PartIndex;

struct ShaftDimensionEntry {
    QString id; // "dia-<feature>" or "len-<feature>"
    QString featureId;
    QString firstRefId;
    gp_Pnt firstPoint { 0.0, 0.0, 0.0 };
    QString secondRefId;
    gp_Pnt secondPoint { 0.0, 0.0, 0.0 };
    gp_Dir direction { 1.0, 0.0, 0.0 };
    std::int32_t axis = 0; // 1 X, 2 Y, 3 Z, 0 none
    double value = 0.0;
    bool isDiameter = false;
    gp_Dir side { 0.0, 0.0, 1.0 };
    bool hasSide = false;
};

struct ShaftDimensionPlan {
    std::vector<ShaftDimensionEntry> diameters;
    std::vector<ShaftDimensionEntry> lengths;
    gp_Dir normal { 0.0, 0.0, 1.0 }; // preferred viewing direction
    QStringList messages;
};

// Never throws: a part that is no shaft, skipped steps and failures are
// messages. Pure: no state, no cache.
ShaftDimensionPlan planShaftDimensions(const PartIndex& part, const FeatureGraph& graph);

} // namespace velto
