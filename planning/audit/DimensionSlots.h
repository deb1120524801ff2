#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>

#include <vector>

// What dimensions a recognised feature calls for: an ordered list of named
// slots per feature, extra slots on the bends of a bent sheet, and position
// slots for the inner walls of a plate's or block's outline. Whether a
// dimension covers a slot is decided in SlotCoverage.h.

namespace velto {

struct BentSheetRun;
struct Feature;
struct FeatureGraph;
struct PartIndex;

// One required dimension of a feature.
struct FeatureSlot {
    QString name; // "size", "x", "flange-F12", "position-F7", ...
    int missing = 1; // 0 once a dimension covers it
    QStringList coveredBy; // covering dimension ids in the order found, each once
};

// The slots of one audited feature (or the "profile" of a part).
struct FeatureCoverage {
    QString id;
    QString kind; // featureKindKey, or "profile"
    std::vector<FeatureSlot> slots;
};

// One inner wall of a machined outline.
struct ProfileWallSlot {
    QString faceKey; // "F<n>", without a part prefix
    gp_Dir normal; // outward
    QChar axis; // 'x', 'y' or 'z'
};

// The bends whose slots carry the sheet's radius and thickness.
struct AuditBendSelection {
    QString firstBendId;
    QString smallestRadiusBendId;
};

// The base slot list of a feature of the kind in that part, every slot
// missing and uncovered.
std::vector<FeatureSlot> requiredFeatureDimensions(const QString& kindKey, const FeatureGraph& graph);

// Over the bend features in graph order; a later bend replaces the smallest
// only when its radius is smaller by more than 0.05, so near-equal radii keep
// the earlier one.
AuditBendSelection selectAuditBends(const FeatureGraph& graph);

// The base slots of the feature plus, for a bend of a bent sheet, "radius",
// "thickness" and one "flange-F<n>" per run that starts at that bend, and
// for the overall feature of a turned shaft its extents across the axis
// (shaftAcross, turnedShaftAcrossAxes) before its length.
std::vector<FeatureSlot> auditFeatureSlots(const Feature& feature, const FeatureGraph& graph,
    const AuditBendSelection& bends, const std::vector<BentSheetRun>& runs, const QStringList& shaftAcross = {});

// The overall extents across a turned shaft's axis that none of its step
// diameters gives (within 0.05), as letters of its part frame, whose z is
// the axis: "x" when the extent along frameX is no diameter, "y" likewise
// for frameY. The flat eyes of a tie rod, a flat on a shaft. A frame axis
// along no world axis, or along the shaft's, gives none.
QStringList turnedShaftAcrossAxes(const FeatureGraph& graph, const gp_Dir& frameX, const gp_Dir& frameY);

// The straight, axis-aligned walls of the part's outline (recognised for the
// part's graph) that do not lie on its bounding box, each side face once;
// empty for a plain rectangle (fewer than five such walls) or when no outline
// is recognised.
std::vector<ProfileWallSlot> auditProfileSlots(const PartIndex& part, const FeatureGraph& graph);

// 'x', 'y' or 'z' when the direction lies within 0.001 rad of that world axis
// in either sense (tested in that order), else '?'.
QChar worldAxisLetter(const gp_Dir& direction);

// The letter of a dimension's distance axis: 1 'x', 2 'y', 3 'z', else '?'.
QChar axisLetter(int distanceAxis);

} // namespace velto
