/*
 * Translates finished 3D layouts into segments and text boxes of one drawing view, deciding only
 * which points are joined, which role and owner each piece carries and where a text sits on its
 * anchor. The linear, leader and text builders start with begin, which takes the identity from a
 * single record. The progressive builder covers several records, so it fills those fields itself
 * and runs the group layout before adding anything. Each builder works on its own geometry and
 * shares no state with the others.
 */
#include "drawing/PlanarDimensionBuilders.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/GeometryTolerances.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/ProgressiveGroupLayout.h"
#include "drawing/DrawingView.h"
#include "drawing/PlanarTextMetrics.h"

#include <gp_Vec.hxx>

#include <algorithm>

namespace velto {

DrawingDimensionGeometry buildPlanarLinearLayout(const DimensionRecord& record, const LinearDimensionLayout& layout,
    const DrawingView& view, const PlanarTextMetrics& metrics)
{
    DrawingDimensionGeometry geometry;
    geometry.begin(record, view, DrawingDimensionKind::Linear);
    const QString& owner = record.id;
    // The end points of an auxiliary line are read only when its flag is set; the corner legs
    // below follow the same rule.
    if (layout.hasAuxiliary1)
        geometry.addSegment(view, layout.auxiliaryStart1, layout.auxiliaryEnd1, kSegmentRoleAuxiliary, owner);
    if (layout.hasAuxiliary2)
        geometry.addSegment(view, layout.auxiliaryStart2, layout.auxiliaryEnd2, kSegmentRoleAuxiliary, owner);
    geometry.addSegment(view, layout.dimensionStart, layout.dimensionEnd, kSegmentRoleDimension, owner);
    geometry.addSegment(view, layout.extensionStart1, layout.extensionEnd1, kSegmentRoleExtension, owner);
    geometry.addSegment(view, layout.extensionStart2, layout.extensionEnd2, kSegmentRoleExtension, owner);
    // An arrow segment runs from its base to its tip, so the tip is the second point and coincides
    // with an end of the dimension line.
    geometry.addSegment(view, layout.arrowBase1, layout.dimensionStart, kSegmentRoleArrow, owner);
    geometry.addSegment(view, layout.arrowBase2, layout.dimensionEnd, kSegmentRoleArrow, owner);
    if (layout.hasCornerExtension) {
        geometry.addSegment(view, layout.cornerApex, layout.cornerLeg0, kSegmentRoleCornerExtension, owner);
        geometry.addSegment(view, layout.cornerApex, layout.cornerLeg1, kSegmentRoleCornerExtension, owner);
    }
    // Alignment 0.5, 0.0 puts the anchor at the middle of the box's bottom edge, so the text grows
    // upward, away from the line. The text below uses 0.5, 1.0, which hangs the box from its top
    // edge instead.
    geometry.addText(view, layout.textAbove, gp_Vec(layout.textDirection), layout.textNormal,
        formatDimensionMainText(record), layout.textHeight, metrics, owner, 0.5, 0.0);
    geometry.addText(view, layout.textBelow, gp_Vec(layout.textDirection), layout.textNormal, record.style.belowText,
        layout.textHeight, metrics, owner, 0.5, 1.0);
    return geometry;
}

std::array<LeaderNoteLine, 3> leaderNoteLines(const LeaderNoteLayout& layout)
{
    // The leader starts at the tip while the arrow ends there, which keeps the base-to-tip order
    // that the linear arrows use.
    return { { { layout.tip, layout.landingStart, kSegmentRoleLeader },
        { layout.landingStart, layout.landingEnd, kSegmentRoleLeaderLanding },
        { layout.arrowBase, layout.tip, kSegmentRoleArrow } } };
}

DrawingDimensionGeometry buildPlanarLeaderLayout(const DimensionRecord& record, const LeaderNoteLayout& layout,
    const DrawingView& view, const QString& text, const PlanarTextMetrics& metrics)
{
    DrawingDimensionGeometry geometry;
    geometry.begin(record, view, DrawingDimensionKind::Leader);
    const QString& owner = record.id;
    for (const LeaderNoteLine& line : leaderNoteLines(layout))
        geometry.addSegment(view, line.start, line.end, line.role, owner);
    // The sign of the dot product tells whether the text reads away from the knee or back toward
    // it. With text along (1,0,0), a landing along (-1,0,0) gives -1, so alignment 1.0 puts the
    // right end of the text at the knee and the text lies over the landing side. A landing
    // perpendicular to the text gives 0 and counts as starting at the knee.
    const bool startsAtKnee = gp_Vec(layout.landingDirection).Dot(gp_Vec(layout.textDirection)) >= 0.0;
    geometry.addText(view, layout.knee, gp_Vec(layout.textDirection), layout.textNormal, text, layout.textHeight,
        metrics, owner, startsAtKnee ? 0.0 : 1.0, 0.0);
    return geometry;
}

DrawingDimensionGeometry buildPlanarTextLayout(const DimensionRecord& record, const TextLabelPlacement& placement,
    const DrawingView& view, const PlanarTextMetrics& metrics)
{
    DrawingDimensionGeometry geometry;
    geometry.begin(record, view, DrawingDimensionKind::Text);
    // The height comes from the record's style, since the placement is used here only for
    // position, directions and wording.
    geometry.addText(view, placement.position, gp_Vec(placement.xDirection), placement.normal, placement.text,
        record.style.textHeightPixels, metrics, record.id, 0.5, 0.0);
    return geometry;
}

DrawingDimensionGeometry buildPlanarProgressiveLayout(
    const std::vector<const DimensionRecord*>& records, const DrawingView& view, const PlanarTextMetrics& metrics)
{
    DrawingDimensionGeometry geometry;
    if (records.empty())
        return geometry;
    const DimensionRecord* first = records.front();
    const QString groupId = first != nullptr ? first->groupId : QString();
    // The group id "g1" gives "progressive:g1", while an ungrouped first record "d7" gives plain
    // "d7". A null first record leaves the dimension id unset and the group id empty, even when
    // later records have a group.
    if (first != nullptr)
        geometry.dimensionId = groupId.isEmpty() ? first->id : QStringLiteral("progressive:%1").arg(groupId);
    geometry.viewId = view.id;
    geometry.groupId = groupId;
    geometry.kind = DrawingDimensionKind::Progressive;
    for (const DimensionRecord* record : records) {
        if (record == nullptr)
            continue;
        // One pinned record pins the whole group, because the group is a single geometry. Null
        // records are passed over here, but the full list still goes to the layout function below.
        geometry.pinned = geometry.pinned || record->placement.placementPinned;
        geometry.sourceIds.append(record->id);
    }

    const ProgressiveGroupLayout layout = layoutProgressiveGroup(records, metrics.unitsPerPixel);
    const gp_Vec direction(layout.direction);
    // Positions are signed distances from the baseline origin along the direction: with -10 and 40
    // the baseline starts 10 behind the origin and is 50 long.
    geometry.addSegment(view, layout.baselineOrigin.Translated(direction * layout.minPosition),
        layout.baselineOrigin.Translated(direction * layout.maxPosition), kSegmentRoleProgressiveBaseline, groupId);
    // When both origins coincide the connecting segment would have no length, so it is left out.
    if (layout.origin.Distance(layout.baselineOrigin) > kCoincidentPointTolerance)
        geometry.addSegment(view, layout.origin, layout.baselineOrigin, kSegmentRoleProgressiveOrigin, groupId);
    for (const ProgressiveTick& tick : layout.ticks) {
        const DimensionRecord& record = *tick.record;
        // From here on the owner is the single record rather than the group, so that each tick's
        // lines and text can be traced to its own dimension.
        geometry.addSegment(
            view, tick.featurePoint, tick.projectedFeaturePoint, kSegmentRoleProgressiveFeature, record.id);
        // The extension is drawn in two pieces that meet at extensionEnd, which lets it bend on
        // its way to the baseline.
        geometry.addSegment(
            view, tick.projectedFeaturePoint, tick.extensionEnd, kSegmentRoleProgressiveExtension, record.id);
        geometry.addSegment(view, tick.extensionEnd, tick.baselinePoint, kSegmentRoleProgressiveExtension, record.id);
        geometry.addSegment(view, tick.arrowBase, tick.baselinePoint, kSegmentRoleArrow, record.id);
        geometry.addText(view, tick.textAnchor, gp_Vec(tick.textDirection), layout.normal, formatDimensionValue(record),
            std::max(1.0, record.style.textHeightPixels), metrics, record.id, 0.5, 0.0);
    }
    return geometry;
}

} // namespace velto
