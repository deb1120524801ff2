/*
 * Turns a dimension record into the pieces of its drawn form: texts and flags, model anchor
 * points, first line work, and string keys by which equal dimensions can be recognised. The
 * functions keep no state and leave the record untouched, working on a copy where a style or
 * symbol must change. makeProjectedDimension fills in what the record alone can tell. The view
 * keys and the line work also read the witness points, and in some cases the text point, so those
 * must be set on the projected dimension before they are called. Keys are built from rounded
 * integers joined by '|', so they are compared as plain text.
 */
#include "drawing/dimensions/DimensionProjectionRules.h"

#include "core/DimensionRecord.h"
#include "core/DimensionValueText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingView.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/sheet/SheetLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace velto {
namespace {

bool isOneOf(const QString& kind, std::initializer_list<const char*> kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [&kind](const char* k) { return kind == QLatin1String(k); });
}

// A kind that is not listed falls into "lin" and so becomes eligible for the extent keys; a new
// radial or angular kind has to be added here. Radius and diameter share one class, which is why
// dimensionDuplicateKey also appends the text for it.
QString keyClass(const QString& kind)
{
    if (isOneOf(kind, { "radius", "diameter", "diameter_leader" })) {
        return QStringLiteral("dia");
    }
    if (isOneOf(kind, { "angle", "face_angle", "edge_face_angle", "three_point_angle" })) {
        return QStringLiteral("ang");
    }
    if (kind == QLatin1String("leader")) {
        return QStringLiteral("note");
    }
    return QStringLiteral("lin");
}

// Half-millimetre cell of a sheet point, rounded half away from zero.
std::pair<long long, long long> halfMillimetreCell(const QPointF& point)
{
    // Doubling before rounding gives the half-millimetre steps: 10.26 becomes 20.52 and then cell
    // 21, while -0.25 becomes -0.5 and then cell -1.
    return { std::llround(point.x() * 2.0), std::llround(point.y() * 2.0) };
}

QString cellText(const std::pair<long long, long long>& cell)
{
    return QStringLiteral("%1:%2").arg(cell.first).arg(cell.second);
}

// The record's measuring direction as a unit sheet direction of the view:
// its placement direction, else its measuring axis; (0, 0) when neither is
// seen in the view.
QPointF measuringDirectionInView(const DimensionRecord& record, const DrawingView& view)
{
    QPointF direction = placementDirectionInView(record, view);
    // A zero result means either no placement direction or one seen end-on; in both cases the
    // measuring axis gets its turn.
    if (direction.x() != 0.0 || direction.y() != 0.0) {
        return direction;
    }
    switch (record.distanceAxis) {
    case DistanceAxis::X:
        return viewDirection2D(gp_Vec(1, 0, 0), view);
    case DistanceAxis::Y:
        return viewDirection2D(gp_Vec(0, 1, 0), view);
    case DistanceAxis::Z:
        return viewDirection2D(gp_Vec(0, 0, 1), view);
    // An aligned dimension has no fixed axis, so without a visible placement direction the result
    // is zero and dimensionExtentKey returns an empty key.
    case DistanceAxis::Aligned:
        break;
    }
    return {};
}

} // namespace

QString toleranceSizingText(const QString& valueText, const QString& trailingText, const QString& upperText,
    const QString& lowerText, double toleranceTextHeight, double textHeight)
{
    // The two tolerances are stacked, so the longer one alone sets the width of the block.
    const double characters = double(std::max(upperText.size(), lowerText.size()));
    // The guard avoids dividing by a zero text height; the clamp keeps an extreme style from
    // making the block vanish or grow wider than full-size text.
    const double ratio = textHeight <= 1e-9 ? 0.5 : std::clamp(toleranceTextHeight / textHeight, 0.3, 1.0);
    // Half a character is added before rounding up. Five characters at ratio 0.5 give 2.5 + 0.5 =
    // 3 zeros.
    const int zeros = int(std::ceil(characters * ratio + 0.5));
    return valueText + trailingText + QString(zeros, QLatin1Char('0'));
}

bool isFeatureCallout(const DimensionRecord& record)
{
    return record.type == DimensionKind::Leader && record.intentKey.endsWith(QLatin1String("/blend"))
        && !record.references.empty() && !record.measurementPoints.empty();
}

ProjectedDimension makeProjectedDimension(const DimensionRecord& record)
{
    // The default symbol is applied to a copy, and both the full text and the text pieces are made
    // from that copy so that they agree.
    DimensionRecord shown = record;
    applyDefaultValueSymbol(shown);

    ProjectedDimension projected;
    projected.sourceDimensionId = record.id;
    projected.viewId = record.placement.viewId;
    projected.type = dimensionKindId(record.type);
    projected.text = formatDimensionValue(shown);
    const DimensionTextParts parts = makeDimensionTextParts(shown);
    if (!parts.upper.isEmpty() || !parts.lower.isEmpty()) {
        projected.valueText = parts.value;
        projected.upperToleranceText = parts.upper;
        projected.lowerToleranceText = parts.lower;
        projected.trailingText = parts.trailing;
        projected.belowText = parts.below;
        projected.sizingText = toleranceSizingText(parts.value, parts.trailing, parts.upper, parts.lower,
            record.style.toleranceTextHeightMm, record.style.textHeightMm);
    }
    projected.modelValue = record.modelValue;
    projected.modelUnit = record.modelUnit;
    projected.status = ProjectedDimensionStatus::MissingGeometry;
    projected.placementPinned = record.placement.placementPinned;
    // A rule's pin sets both flags, so code testing placementPinned sees it too; this flag only
    // tells it apart from other pins.
    projected.pinnedByRule = record.placement.placementPinned && record.source == QLatin1String("rule");
    const bool leader = record.type == DimensionKind::Leader;
    projected.hasPreferredLeaderDirection = leader && record.placement.hasDirection;
    projected.bendRadiusLeader = leader && record.intentKey.endsWith(QLatin1String("/bend/radius"));
    return projected;
}

bool referenceAnchorPoints(
    const GeometryReference& reference, const ModelIndex& model, const QString& kind, std::vector<gp_Pnt>& points)
{
    // An explicit point wins over the id and needs no lookup in the model.
    if (reference.hasPoint) {
        points.push_back(reference.point);
        return true;
    }
    if (reference.id.isEmpty()) {
        return false;
    }
    SubShapeRef ref;
    QString error;
    // Sub-shape indices count from 1. Rejecting anything lower here keeps the unsigned subtraction
    // below from wrapping round to a huge index.
    if (!resolveSubShapeRef(model, reference.id, ref, error) || ref.part == nullptr || ref.index < 1) {
        return false;
    }
    const std::size_t i = std::size_t(ref.index - 1);
    switch (ref.kind) {
    case SubShapeKind::Face:
        if (i >= ref.part->faces.size()) {
            return false;
        }
        points.push_back(ref.part->faces[i].centroid());
        return true;
    case SubShapeKind::Vertex:
        if (i >= ref.part->vertices.size()) {
            return false;
        }
        points.push_back(ref.part->vertices[i].point);
        return true;
    case SubShapeKind::Edge:
        // Edges are handled after the switch because the points they give depend on the dimension
        // kind.
        break;
    }
    if (i >= ref.part->edges.size()) {
        return false;
    }
    const EdgeRecord& edge = ref.part->edges[i];
    // A radial kind on an edge that is not a circle falls through to the chord midpoint instead of
    // failing.
    if (isOneOf(kind, { "radius", "diameter", "center_distance", "diameter_leader" }) && edge.isCircle) {
        points.push_back(edge.circleCenter);
    } else if (isOneOf(kind, { "edge_length", "arc_length", "wire_length" })) {
        // One edge reference supplies both ends here, so a single reference is enough for a
        // two-point dimension.
        points.push_back(edge.firstPoint);
        points.push_back(edge.lastPoint);
    } else {
        points.push_back(gp_Pnt((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) / 2.0));
    }
    return true;
}

QPointF placementDirectionInView(const DimensionRecord& record, const DrawingView& view)
{
    if (!record.placement.hasDirection) {
        return {};
    }
    return viewDirection2D(gp_Vec(record.placement.direction), view);
}

QString dimensionDuplicateKey(
    const ProjectedDimension& projected, const DimensionRecord& record, const DrawingView& view)
{
    const QString kindClass = keyClass(projected.type);
    QStringList parts { projected.viewId, kindClass, QString::number(std::llround(projected.modelValue * 100.0)) };

    // Both measured points, in either order: two equal lengths from one start
    // point in opposite directions are different dimensions.
    const QList<QPointF>& witness = projected.witnessPoints;
    if (witness.isEmpty()) {
        parts.append(cellText(halfMillimetreCell(projected.textPoint)));
    } else if (witness.size() == 1) {
        parts.append(cellText(halfMillimetreCell(witness.front())));
    } else {
        auto a = halfMillimetreCell(witness[0]);
        auto b = halfMillimetreCell(witness[1]);
        // Ordering the cells makes the key independent of measuring direction: points (10, 0) and
        // (0, 0) give "0:0/20:0", as they do when swapped.
        if (b < a) {
            std::swap(a, b);
        }
        parts.append(cellText(a) + QLatin1Char('/') + cellText(b));
    }

    // The text separates a radius of 5 from a diameter of 5, which otherwise agree in class and
    // value.
    if (kindClass == QLatin1String("dia") || kindClass == QLatin1String("note")) {
        parts.append(projected.text);
    } else {
        QPointF direction = placementDirectionInView(record, view);
        // Without a visible placement direction the line through the witness points decides the
        // orientation; the record's measuring axis is not consulted here.
        if (direction.x() == 0.0 && direction.y() == 0.0 && witness.size() >= 2) {
            direction = witness[1] - witness[0];
        }
        if (direction.x() == 0.0 && direction.y() == 0.0) {
            // Reached with no direction and either fewer than two witness points or two that
            // coincide.
            parts.append(QStringLiteral("a"));
        } else {
            // A 45 degree direction counts as horizontal. A value of 10 between (0, 0) and (10, 0)
            // ends up as the view id followed by "|lin|1000|0:0/20:0|h".
            parts.append(
                std::abs(direction.x()) >= std::abs(direction.y()) ? QStringLiteral("h") : QStringLiteral("v"));
        }
    }
    return parts.join(QLatin1Char('|'));
}

QString radialTextWithoutCount(const DimensionRecord& record, const QString& kind)
{
    if (keyClass(kind) != QLatin1String("dia")) {
        return {};
    }
    DimensionRecord uncounted = record;
    // The count is reset before the symbol and the text are made, so both steps see a single hole.
    uncounted.style.quantity = 1;
    applyDefaultValueSymbol(uncounted);
    return formatDimensionValue(uncounted);
}

int dimensionCount(const DimensionRecord& record)
{
    // A quantity of zero or below still counts as one hole.
    return std::max(1, record.style.quantity);
}

QString dimensionExtentKey(const ProjectedDimension& projected, const DimensionRecord& record, const DrawingView& view)
{
    const QList<QPointF>& witness = projected.witnessPoints;
    const bool progressive = record.groupType == DimensionGroupType::Progressive;
    // Progressive ticks are let through but get their own prefix below, so a tick never matches a
    // plain line over the same extent.
    if (keyClass(projected.type) != QLatin1String("lin") || witness.size() < 2
        || (record.groupType != DimensionGroupType::None && !progressive)) {
        return {};
    }
    QPointF direction = measuringDirectionInView(record, view);
    const double length = std::hypot(direction.x(), direction.y());
    // Ends here before the division when the direction is not visible in the view.
    if (length < 1e-9) {
        return {};
    }
    direction /= length;
    // One sign for both senses of the same line.
    const bool flip = std::abs(direction.x()) >= std::abs(direction.y()) ? direction.x() < 0.0 : direction.y() < 0.0;
    if (flip) {
        direction = -direction;
    }
    // Only the position along the direction is kept and the sideways offset is dropped. Along (1,
    // 0), the points (0, 5) and (10, 20) give 0 and 20, the same as (0, 0) and (10, 0).
    long long first = std::llround(QPointF::dotProduct(witness[0], direction) * 2.0);
    long long second = std::llround(QPointF::dotProduct(witness[1], direction) * 2.0);
    if (second < first) {
        std::swap(first, second);
    }
    const QStringList parts { progressive ? QStringLiteral("tick") : QStringLiteral("line"), projected.viewId,
        QString::number(std::llround(projected.modelValue * 100.0)),
        QStringLiteral("%1,%2").arg(std::llround(direction.x() * 1000.0)).arg(std::llround(direction.y() * 1000.0)),
        QStringLiteral("%1/%2").arg(first).arg(second) };
    return parts.join(QLatin1Char('|'));
}

QString dimensionModelExtentKey(
    const ProjectedDimension& projected, const DimensionRecord& record, const std::vector<gp_Pnt>& points)
{
    const bool progressive = record.groupType == DimensionGroupType::Progressive;
    if (keyClass(projected.type) != QLatin1String("lin") || points.size() < 2
        || (record.groupType != DimensionGroupType::None && !progressive)) {
        return {};
    }
    // The direction stays in model space and the view id is left out of the key, so that keys from
    // different views can match.
    gp_XYZ direction;
    if (record.placement.hasDirection) {
        direction = record.placement.direction.XYZ();
    } else {
        switch (record.distanceAxis) {
        case DistanceAxis::X:
            direction = gp_XYZ(1, 0, 0);
            break;
        case DistanceAxis::Y:
            direction = gp_XYZ(0, 1, 0);
            break;
        case DistanceAxis::Z:
            direction = gp_XYZ(0, 0, 1);
            break;
        case DistanceAxis::Aligned:
            return {};
        }
    }
    const double length = direction.Modulus();
    // Written as a negated comparison so that a NaN length is rejected as well.
    if (!(length > 1e-9)) {
        return {};
    }
    direction /= length;
    // One sign for both senses of the same axis: the largest component
    // positive.
    const double largest = std::abs(direction.X()) >= std::abs(direction.Y())
        ? (std::abs(direction.X()) >= std::abs(direction.Z()) ? direction.X() : direction.Z())
        : (std::abs(direction.Y()) >= std::abs(direction.Z()) ? direction.Y() : direction.Z());
    if (largest < 0.0) {
        direction.Reverse();
    }
    // Model positions use hundredths, finer than the half millimetres on the sheet: points at 0
    // and 25 along the axis give "0/2500".
    long long first = std::llround(points[0].XYZ().Dot(direction) * 100.0);
    long long second = std::llround(points[1].XYZ().Dot(direction) * 100.0);
    if (second < first) {
        std::swap(first, second);
    }
    if (first == second) {
        return {};
    }
    const QStringList parts { progressive ? QStringLiteral("tick") : QStringLiteral("line"),
        QString::number(std::llround(projected.modelValue * 100.0)),
        QStringLiteral("%1,%2,%3")
            .arg(std::llround(direction.X() * 1000.0))
            .arg(std::llround(direction.Y() * 1000.0))
            .arg(std::llround(direction.Z() * 1000.0)),
        QStringLiteral("%1/%2").arg(first).arg(second) };
    return parts.join(QLatin1Char('|'));
}

DimensionLineWork initialDimensionLineWork(const ProjectedDimension& projected, const DimensionRecord& record,
    const DrawingView& view, const DrawingViewPlacement& placement)
{
    if (projected.witnessPoints.isEmpty()) {
        return {};
    }
    const QPointF& first = projected.witnessPoints.front();
    const QString& kind = projected.type;
    // Left empty for kinds that are not drawn as leaders, which differs from a note's offset of
    // zero, where the leader starts at the point itself.
    std::optional<double> radialOffset;
    if (kind == QLatin1String("radius")) {
        radialOffset = projected.modelValue;
    } else if (kind == QLatin1String("diameter") || kind == QLatin1String("diameter_leader")) {
        radialOffset = projected.modelValue * 0.5;
    } else if (kind == QLatin1String("leader")) {
        radialOffset = 0.0;
    }
    if (radialOffset) {
        // The offset is in model units until scaled: a diameter of 10 at sheet scale 0.5 gives a
        // radius of 5 and a start 2.5 from the centre on the sheet.
        return buildLeaderLineWork(first, projected.textPoint, placement.sheetScale() * *radialOffset,
            projected.layoutText(), placementDirectionInView(record, view));
    }
    // Any other kind with just one point cannot span a line, so it gets a leader from that point
    // with no preferred direction.
    if (projected.witnessPoints.size() == 1) {
        return buildLeaderLineWork(first, projected.textPoint, 0.0, projected.layoutText(), QPointF());
    }
    // Angular kinds with two or more points also arrive here; points after the second are not
    // used.
    return buildLinearLineWork(first, projected.witnessPoints[1], projected.textPoint,
        placementDirectionInView(record, view), projected.layoutText(), LinearTextSide::Automatic);
}

} // namespace velto
