#pragma once

#include "core/PartIndex.h"
#include "recognition/steel/BentSheet.h"

#include <QStringList>

#include <gp_Ax1.hxx>

#include <cstdint>
#include <vector>

// The flat stretches of a bent sheet between and beyond its bends.

namespace velto {

struct BentSheetTangentFace {
    gp_Dir normal; // outward
    std::int32_t face = 0;
    double area = 0.0;
};

struct BentSheetRunAttachment {
    std::int32_t bend = 0; // 0-based index into the recognition's bends
    std::int32_t otherInnerFace = -1; // inner face of the run across the same bend
    gp_Pnt tangentPoint; // where the run's inner face meets the bend's inner cylinder
};

struct BentSheetRun {
    std::int32_t innerFace = -1;
    std::int32_t outerFace = -1;
    std::int32_t tipFace = -1; // free runs with a planar end face only
    bool freeEnd = false; // exactly one bend attaches
    gp_Dir direction { 1.0, 0.0, 0.0 }; // in the run's plane, away from its first bend
    gp_Pnt tipPoint { 0.0, 0.0, 0.0 }; // free runs only
    double length = 0.0; // free runs only: reach from the bend's tangent line
    std::vector<BentSheetRunAttachment> attachments; // ascending bend order
};

// Planar faces tangent to the cylinder of `radius` around `axis`: on its
// concave side for side +1, its convex side for side -1. At most one face per
// normal direction, the larger one.
std::vector<BentSheetTangentFace> matchRunFaces(const PartIndex& part, const gp_Ax1& axis, double radius, int side);

// The runs of a recognised sheet, ordered by their smaller face number.
// Problems are appended to `messages` when it is given.
std::vector<BentSheetRun> buildBentSheetRuns(
    const PartIndex& part, const BentSheetRecognition& recognition, QStringList* messages = nullptr);

} // namespace velto
