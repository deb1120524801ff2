/*
 * Turns the records of one progressive group into 3D points and directions ready to draw, using
 * the first record's frame for all of them. The first pass measures each record's position along
 * the direction and rejects unusable records, the second gives lanes to crowded positions, and the
 * third builds one tick per record. The order matters: the third pass dereferences the record
 * pointers without a test because the first has already rejected null ones. Bad input is reported
 * by throwing, so a caller gets a complete layout or none.
 */
#include "core/ProgressiveGroupLayout.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/GeometryTolerances.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velto {

namespace {

[[noreturn]] void incomplete()
{
    throw std::invalid_argument("progressive dimension record is incomplete");
}

} // namespace

ProgressiveGroupLayout layoutProgressiveGroup(const std::vector<const DimensionRecord*>& records, double scale)
{
    scale = layoutScale(scale);
    if (records.empty())
        throw std::invalid_argument("progressive group is empty");
    const DimensionRecord* first = records.front();
    if (first == nullptr || first->measurementPoints.size() < 2)
        incomplete();

    const DimensionPlacement& frame = first->placement;
    const gp_Vec d(frame.direction);
    const gp_Vec n(frame.plane.Axis().Direction());
    // A direction within the tolerance of the normal spans no plane: its cross
    // product would be rounding noise.
    const gp_Vec across = n.Crossed(d);
    if (isShortVector(across))
        throw std::invalid_argument("progressive dimension plane is invalid");
    // The baseline lies on this side of the origin when the offset is positive. With the normal
    // along Z and the direction along X, p is Y.
    const gp_Vec p = across.Normalized();

    ProgressiveGroupLayout layout;
    const gp_Pnt origin = first->measurementPoints.front();
    layout.origin = origin;
    layout.direction = gp_Dir(d);
    layout.normal = gp_Dir(n);
    layout.offsetDirection = gp_Dir(p);

    // Without any stored text position the baseline stands off by the first record's style offset,
    // at least 1, which is not multiplied by scale.
    gp_Pnt reference = origin.Translated(p * std::max(1.0, first->style.firstLineOffset));
    for (const DimensionRecord* record : records) {
        if (record != nullptr && record->placement.hasTextPosition) {
            reference = record->placement.textPosition;
            break;
        }
    }
    // Only the part of the reference along p counts, so moving a text along the measuring
    // direction leaves the baseline where it is.
    const gp_Pnt baselineOrigin = origin.Translated(p * gp_Vec(origin, reference).Dot(p));
    layout.baselineOrigin = baselineOrigin;

    std::vector<std::pair<double, std::size_t>> positions;
    positions.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DimensionRecord* record = records[i];
        if (record == nullptr || record->measurementPoints.size() != 2)
            incomplete();
        const double position = gp_Vec(origin, record->measurementPoints[1]).Dot(d);
        positions.emplace_back(position, i);
        // Both limits start at 0, so the span includes the origin. Positions 5 and 12 give 0 to
        // 12, not 5 to 12.
        layout.minPosition = std::min(layout.minPosition, position);
        layout.maxPosition = std::max(layout.maxPosition, position);
    }
    // Features all within the point tolerance of the origin span nothing a
    // reader could see.
    if (!(layout.maxPosition - layout.minPosition > kCoincidentPointTolerance))
        throw std::invalid_argument("progressive dimension group has no span");

    std::vector<std::int32_t> lanes(records.size(), 0);
    std::vector<std::pair<double, std::size_t>> sorted = positions;
    // Pairs sort by position and then by input index, so equal positions get their lanes in list
    // order.
    std::sort(sorted.begin(), sorted.end());
    const double laneThreshold = 40.0 * scale;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        // Each position is compared with its neighbour, not with the start of the run. At scale
        // 0.1 the threshold is 4, so positions 0, 3, 6 and 20 get lanes 0, 1, 2 and 0.
        if (sorted[k].first - sorted[k - 1].first < laneThreshold)
            lanes[sorted[k].second] = lanes[sorted[k - 1].second] + 1;
    }

    layout.originMarkerRadius = std::max(kSmallestPositive, 4.0 * scale);
    const gp_Pnt planeOrigin = frame.plane.Location();
    layout.ticks.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DimensionRecord& record = *records[i];
        ProgressiveTick tick;
        tick.record = &record;
        tick.index = i;
        tick.position = positions[i].first;
        tick.lane = lanes[i];
        const bool referencePoint = !record.references.empty() && record.references.front().hasPoint;
        // A picked reference point decides where the extension line starts, while the position
        // still comes from the second measured point.
        tick.featurePoint = referencePoint ? record.references.front().point : record.measurementPoints[1];
        tick.projectedFeaturePoint = tick.featurePoint.Translated(n * -gp_Vec(planeOrigin, tick.featurePoint).Dot(n));
        tick.baselinePoint = baselineOrigin.Translated(d * tick.position);

        const gp_Vec extension(tick.projectedFeaturePoint, tick.baselinePoint);
        // A zero-length extension has no direction to normalize, and the text and the overshoot
        // both run along it.
        if (isShortVector(extension))
            throw std::invalid_argument("progressive dimension tick has no extension");
        const gp_Vec e = extension.Normalized();
        tick.extensionDirection = gp_Dir(e);
        tick.textDirection = gp_Dir(e);

        const double arrow = std::max(kSmallestPositive, std::max(1.0, record.style.arrowSizePixels) * scale);
        tick.arrowLength = arrow;
        tick.arrowHalfWidth = std::max(kSmallestPositive, kArrowHalfAngleTangent * arrow);
        // A tick at the origin (up to rounding) points along the direction
        // rather than along the sign of its rounding error.
        const gp_Vec alongBaseline(baselineOrigin, tick.baselinePoint);
        const gp_Vec t = isShortVector(alongBaseline) ? d : alongBaseline.Normalized();
        tick.arrowDirection = gp_Dir(t);
        tick.arrowBase = tick.baselinePoint.Translated(t * -arrow);

        const double overshoot
            = std::max(kSmallestPositive, std::max(0.0, record.style.progressiveOvershootPixels) * scale);
        tick.extensionEnd = tick.baselinePoint.Translated(e * overshoot);
        // Each lane moves the text 14 x scale further out. At scale 0.1, lane 2 lies (28 + 6) x
        // 0.1 = 3.4 beyond the extension's end.
        tick.textAnchor = tick.extensionEnd.Translated(e * ((14.0 * tick.lane + 6.0) * scale));
        layout.ticks.push_back(tick);
    }
    return layout;
}

} // namespace velto
