#pragma once

#include "core/PartIndex.h"
#include "recognition/steel/BentSheet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The dimension plan of a recognised bent sheet: inside flange lengths, webs
// between bends, the sheet thickness and a note on the tightest bend radius.

namespace velto {

struct BentSheetDimensionEntry {
    QString key; // "flange-F<n>", "web-F<n>" or "thickness"
    QString firstRef; // "<part>/F<n>"
    gp_Pnt firstPoint { 0.0, 0.0, 0.0 };
    QString secondRef;
    gp_Pnt secondPoint { 0.0, 0.0, 0.0 };
    gp_Dir direction { 1.0, 0.0, 0.0 }; // after globalAxisIndex
    std::int32_t axisIndex = 0;
    double value = 0.0; // never negative
    gp_Dir sideDirection { 1.0, 0.0, 0.0 };
    bool hasSideDirection = false;
};

struct BentSheetNoteEntry {
    QString kind; // "radius"
    QString key; // "bend-<n>"
    QString edgeRef; // "<part>/E<n>"
    QString label;
    gp_Pnt anchorPoint; // the inner cylinder at the middle of its parameter ranges
    gp_Dir normal; // outward normal of the inner cylinder
    gp_Dir axisDirection;
};

struct BentSheetDimensionPlan {
    std::vector<BentSheetDimensionEntry> dimensions; // flanges and webs, in run order
    std::vector<BentSheetDimensionEntry> thicknessDimensions; // at most one
    std::vector<BentSheetNoteEntry> radiusNotes; // at most one
    gp_Dir viewDirection { 0.0, 0.0, 1.0 };
    QStringList messages; // what was skipped and why, in the order of the work
};

BentSheetDimensionPlan dimensionBentSheet(
    const PartIndex& part, const BentSheetRecognition& recognition, bool japaneseLabels);

} // namespace velto
