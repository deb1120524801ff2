#include "drawing/dimensions/DimensionProjection.h"

#include "core/AnnotationGeometry.h"
#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/dimensions/DimensionProjectionRules.h"
#include "drawing/dimensions/FeatureLeaderTargets.h"
#include "drawing/dimensions/LineWorkBuilders.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/layout/SheetGeometry.h"
#include "drawing/sheet/SheetLayout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace velto {
namespace {

void appendOnce(QStringList& list, const QString& code)
{
    if (!list.contains(code)) {
        list.append(code);
    }
}

void omit(DimensionLayoutResult& result, ProjectedDimension& projected, ProjectedDimensionStatus status,
    const QString& reason)
{
    projected.status = status;
    projected.omittedReason = reason;
    result.omittedCount += 1;
    appendOnce(result.warnings, reason);
    result.dimensions.append(projected);
}

// The model points of a record: the arranged ends of a distance between two
// edges, else its measured points, else the points of its references.
std::vector<gp_Pnt> recordPoints(const DimensionRecord& record, const ModelIndex& model, const QString& kind)
{
    if (record.placement.hasSideEndPoints && isEdgePairDistance(record)) {
        return { record.placement.sideStartPoint, record.placement.sideEndPoint };
    }
    if (!record.measurementPoints.empty()) {
        return record.measurementPoints;
    }
    std::vector<gp_Pnt> points;
    for (const GeometryReference& reference : record.references) {
        referenceAnchorPoints(reference, model, kind, points);
    }
    return points;
}

// Sheet distance within which two centres of equal circles are drawn as one
// circle: less than a line's width apart.
constexpr double kOneCircleMm = 0.25;

// A radial dimension drawn on the sheet: the circle it stands on, the
// circles it counts and what it says of them.
struct DrawnCircle {
    QString viewId;
    long long value = 0; // hundredths
    QPointF centre;
    QList<QPointF> counted; // the centres of the circles it counts, its own among them
    QString text; // without its count
    int count = 1;
    int dimensionIndex = 0; // in DimensionLayoutResult::dimensions
};

bool sameSheetPoint(const QPointF& a, const QPointF& b)
{
    const QPointF apart = a - b;
    return std::hypot(apart.x(), apart.y()) <= kOneCircleMm;
}

// Holes of one callout differ in diameter by no more than this (model mm).
constexpr double kCountedDiameterTolerance = 0.001;

// A circular edge that rims a hole of this diameter seen along the view: a
// circle of the diameter on a bore's cylinder of that diameter whose axis
// runs along the view's direction.
bool rimsHoleAlongView(const PartIndex& part, const EdgeRecord& edge, double diameter, const gp_Dir& along)
{
    if (!edge.inBody || !edge.isCircle || std::abs(2.0 * edge.circleRadius - diameter) > kCountedDiameterTolerance) {
        return false;
    }
    return std::any_of(edge.adjacentFaces.begin(), edge.adjacentFaces.end(), [&](int number) {
        if (number < 1 || std::size_t(number) > part.faces.size()) {
            return false;
        }
        const FaceRecord& face = part.faces[std::size_t(number - 1)];
        return face.surfaceKind == SurfaceKind::Cylinder && face.hasAxis && face.hasRadius && !face.outwardFromAxis
            && std::abs(2.0 * face.radius - diameter) <= kCountedDiameterTolerance
            && parallelEitherSense(face.axisDirection, along, kRecognitionAngleTolerance);
    });
}

// The sheet centres of the circles a hole callout counts: the holes of its
// part with its diameter that the view sees end-on, each drawn as one circle
// however many rims it has. The callout names one hole only; the others are
// found as holes of that diameter, which is sure while they are no more than
// it counts (the rest of its holes may lie along other axes). More of them
// means that another callout counts some (another depth or fit), and which
// cannot be told: the callout then counts its own circle only.
QList<QPointF> countedCircles(const DimensionRecord& record, const ModelIndex& model, const DrawingView& view,
    const DrawingViewPlacement& placement, const QPointF& own)
{
    const int count = dimensionCount(record);
    const bool diameter = record.type == DimensionKind::DiameterLeader || record.type == DimensionKind::Diameter;
    if (count < 2 || !diameter || record.references.empty()) {
        return { own };
    }
    SubShapeRef ref;
    QString error;
    if (!resolveSubShapeRef(model, record.references.front().id, ref, error) || ref.part == nullptr
        || ref.kind != SubShapeKind::Edge || ref.index < 1 || std::size_t(ref.index) > ref.part->edges.size()) {
        return { own };
    }
    const PartIndex& part = *ref.part;
    const gp_Dir along = view.direction();
    if (!rimsHoleAlongView(part, part.edges[std::size_t(ref.index - 1)], record.modelValue, along)) {
        return { own };
    }
    QList<QPointF> centres { own };
    for (const EdgeRecord& edge : part.edges) {
        QPointF centre;
        if (!rimsHoleAlongView(part, edge, record.modelValue, along)
            || !mapModelPointToSheet(edge.circleCenter, view, placement, centre)) {
            continue;
        }
        if (std::none_of(centres.begin(), centres.end(), [&](const QPointF& c) { return sameSheetPoint(c, centre); })) {
            centres.append(centre);
            if (centres.size() > count) {
                return { own };
            }
        }
    }
    return centres;
}

// An already projected dimension taken off the sheet again: a later one
// says all it says of its circle and more.
void withdraw(DimensionProjection& projection, int dimensionIndex, const QString& reason)
{
    DimensionLayoutResult& result = projection.result;
    ProjectedDimension& projected = result.dimensions[dimensionIndex];
    projected.status = ProjectedDimensionStatus::Duplicate;
    projected.omittedReason = reason;
    projected.lineWork = {};
    projected.sheetBounds = {};
    result.projectedCount -= 1;
    result.omittedCount += 1;
    appendOnce(result.warnings, reason);
    std::erase_if(projection.entries,
        [dimensionIndex](const DimensionProjectionEntry& entry) { return entry.dimensionIndex == dimensionIndex; });
}

bool overlapsWithArea(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0.0 && h > 0.0;
}

} // namespace

DimensionProjection projectDimensionRecords(const std::vector<DimensionRecord>& records, const SheetLayout& layout,
    const DrawingViewSet& viewSet, const ModelIndex& model)
{
    DimensionProjection projection;
    DimensionLayoutResult& result = projection.result;
    QSet<QString> keys;
    // The extents of the projected linear dimensions and progressive ticks:
    // the two extension lines each stands on. A later one of the same extent
    // would write the same size on the same lines once more, whatever it
    // measures: another part (two instances side by side, a nut on its bolt
    // over the plate's hole, each part's progressive run from one origin), a
    // plane (a wall's position and the part's size corner to corner), or a
    // second feature at a coordinate already dimensioned (two holes, or a
    // hole and a bore, on one line). It is left off; the shown size's
    // extension line and the features' centre lines carry it to the rest.
    QSet<QString> extents;
    // The same extent in the model seen from another view: a block's length
    // in the top and in the front view is one size, drawn in the view that
    // comes first.
    QHash<QString, QString> modelExtents;
    // One callout per drawn circle. Coaxial holes of two parts are one
    // circle in a view that looks along their axis; a callout for each would
    // give that circle two sizes and two counts ("Ø10" of a nut's hole and
    // "6-Ø10" of the plate's pattern under it). The one that counts the most
    // holes stays: its count is the number of such circles the sheet draws,
    // which the other part's hole, being one of them, does not change. A sum
    // ("7-Ø10") would send the workshop looking for a seventh circle. It
    // speaks for every circle it counts, not only the one its leader points
    // at: another callout standing on any of them is left off as a size
    // already shown there.
    std::vector<DrawnCircle> circles;
    // Made for the first callout that needs it: most drawings have none.
    std::unique_ptr<ModelSightLines> sight;
    for (const DimensionRecord& record : records) {
        ProjectedDimension projected = makeProjectedDimension(record);
        if (!record.visible) {
            omit(result, projected, ProjectedDimensionStatus::Hidden, QStringLiteral("hiddenDimension"));
            continue;
        }
        if (record.state != DimensionState::Valid) {
            omit(result, projected, ProjectedDimensionStatus::Dangling, QStringLiteral("danglingReference"));
            continue;
        }
        if (record.placement.viewId.isEmpty()) {
            omit(result, projected, ProjectedDimensionStatus::UnassignedView, QStringLiteral("unassignedView"));
            continue;
        }
        const DrawingViewPlacement* placement = layout.findPlacement(record.placement.viewId);
        const DrawingView* view = viewSet.findView(record.placement.viewId);
        if (placement == nullptr || view == nullptr) {
            omit(result, projected, ProjectedDimensionStatus::ViewNotFound, QStringLiteral("viewNotFound"));
            continue;
        }
        // A callout whose leader would end on no line of its feature in this
        // view would point at the wrong thing: it is left off, with the
        // reason, rather than drawn.
        if (isFeatureCallout(record)) {
            if (!sight) {
                sight = std::make_unique<ModelSightLines>(model);
            }
            if (!leaderEndsOnDrawnLine(
                    model, record.references.front().id, record.measurementPoints.front(), view->direction(), *sight)) {
                omit(result, projected, ProjectedDimensionStatus::MissingGeometry,
                    QStringLiteral("calloutFeatureNotShown"));
                continue;
            }
        }
        if (projected.hasPreferredLeaderDirection) {
            projected.preferredLeaderDirection = viewDirection2D(gp_Vec(record.placement.direction), *view);
        }

        const std::vector<gp_Pnt> points = recordPoints(record, model, projected.type);
        for (const gp_Pnt& point : points) {
            QPointF sheetPoint;
            if (mapModelPointToSheet(point, *view, *placement, sheetPoint)) {
                projected.witnessPoints.append(sheetPoint);
            }
        }
        if (projected.witnessPoints.isEmpty()) {
            omit(result, projected, ProjectedDimensionStatus::MissingGeometry, QStringLiteral("missingGeometry"));
            continue;
        }

        QPointF textPoint;
        if (record.placement.hasTextPosition
            && mapModelPointToSheet(record.placement.textPosition, *view, *placement, textPoint)) {
            projected.textPoint = textPoint;
        } else {
            QPointF sum;
            for (const QPointF& point : projected.witnessPoints) {
                sum += point;
            }
            projected.textPoint = sum / double(projected.witnessPoints.size());
        }

        const QString key = dimensionDuplicateKey(projected, record, *view);
        const QString extent = dimensionExtentKey(projected, record, *view);
        const QString modelExtent = dimensionModelExtentKey(projected, record, points);
        const auto shownIn = modelExtent.isEmpty() ? modelExtents.constEnd() : modelExtents.constFind(modelExtent);
        if (keys.contains(key) || (!extent.isEmpty() && extents.contains(extent))
            || (shownIn != modelExtents.constEnd() && *shownIn != projected.viewId)) {
            omit(result, projected, ProjectedDimensionStatus::Duplicate, QStringLiteral("duplicateDimension"));
            continue;
        }
        keys.insert(key);
        if (!extent.isEmpty()) {
            extents.insert(extent);
        }
        if (!modelExtent.isEmpty() && shownIn == modelExtents.constEnd()) {
            modelExtents.insert(modelExtent, projected.viewId);
        }

        projected.lineWork = initialDimensionLineWork(projected, record, *view, *placement);
        projected.sheetBounds = pointsBounds(projected.witnessPoints, projected.textPoint);
        projected.status = ProjectedDimensionStatus::Projected;
        result.projectedCount += 1;
        result.dimensions.append(projected);
        projection.entries.push_back({ int(result.dimensions.size()) - 1, &record, view, placement });
        const QString circleText = radialTextWithoutCount(record, projected.type);
        if (!circleText.isEmpty()) {
            const QPointF centre = projected.witnessPoints.front();
            circles.push_back({ projected.viewId, std::llround(projected.modelValue * 100.0), centre,
                countedCircles(record, model, *view, *placement, centre), circleText, dimensionCount(record),
                int(result.dimensions.size()) - 1 });
        }
    }
    // The callouts that count the most holes stand first (the earlier of
    // equal counts); a callout standing on a circle that one of them counts
    // is taken off again.
    std::vector<std::size_t> order(circles.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
        [&circles](std::size_t a, std::size_t b) { return circles[a].count > circles[b].count; });
    std::vector<const DrawnCircle*> standing;
    for (const std::size_t i : order) {
        const DrawnCircle& circle = circles[i];
        const bool counted = std::any_of(standing.begin(), standing.end(), [&circle](const DrawnCircle* other) {
            return other->viewId == circle.viewId && other->value == circle.value && other->text == circle.text
                && std::any_of(other->counted.begin(), other->counted.end(),
                    [&circle](const QPointF& c) { return sameSheetPoint(c, circle.centre); });
        });
        if (counted) {
            withdraw(projection, circle.dimensionIndex, QStringLiteral("duplicateDimension"));
        } else {
            standing.push_back(&circle);
        }
    }
    return projection;
}

void finishDimensionLayout(DimensionLayoutResult& result, const DimensionSolverStats& solver, const SheetLayout& layout,
    const DimensionStyle& style, int recordCount)
{
    result.solver = solver;
    const std::pair<int, const char*> counters[] = {
        { solver.textOverlapsRemaining, "dimensionTextOverlap" },
        { solver.lineTextCollisions, "dimensionLineTextCollision" },
        { solver.leaderCrossings, nullptr },
        { solver.leaderBaselineCrossings, "dimensionLeaderBaselineCrossing" },
        { solver.leaderTextInsidePart, "dimensionLeaderTextInsidePart" },
        { solver.leaderTextClearanceViolations, "dimensionLeaderTextClearance" },
        { solver.linearTextInsidePart, "dimensionLinearTextInsidePart" },
        { solver.dimensionLineThroughInk, "dimensionLineThroughInk" },
        { solver.offSheetRemaining, "dimensionOffSheet" },
        { solver.excessiveFlyouts, "dimensionExcessiveFlyout" },
        { solver.denseViews, "dimensionDenseView" },
        { solver.chainViolations, "dimensionChainBreak" },
        { solver.containmentViolations, "dimensionContainmentOrder" },
        { solver.textsAwayFromLines, "dimensionTextAwayFromLine" },
        { solver.sharedLeaders, "dimensionSharedLeader" },
    };
    for (const auto& [count, code] : counters) {
        if (count > 0 && code != nullptr) {
            appendOnce(result.warnings, QString::fromLatin1(code));
        }
    }

    const double textHeight = style.textHeightMm > 0.0 ? style.textHeightMm : 3.5;
    result.crossViewCollisions = findCrossViewCollisions(result, layout, textHeight);
    if (!result.crossViewCollisions.isEmpty()) {
        appendOnce(result.warnings, QStringLiteral("crossViewDimensionOverlap"));
    }
    if (result.omittedCount + result.projectedCount != recordCount || result.dimensions.size() != recordCount) {
        appendOnce(result.warnings, QStringLiteral("dimensionAccountingMismatch"));
    }
}

DimensionLayoutResult projectDrawingDimensions(const std::vector<DimensionRecord>& records, const SheetLayout& layout,
    const DrawingViewSet& viewSet, const ModelIndex& model, const DimensionStyle& style,
    const QList<ProjectedView>& /*projectedViews*/, const DimensionLayoutStages& stages)
{
    DimensionProjection projection = projectDimensionRecords(records, layout, viewSet, model);
    if (stages.placeProgressive) {
        stages.placeProgressive(projection.result, projection.entries);
    }
    const DimensionSolverStats solver = stages.solve ? stages.solve(projection.result) : DimensionSolverStats {};
    finishDimensionLayout(projection.result, solver, layout, style, int(records.size()));
    return projection.result;
}

QStringList findCrossViewCollisions(const DimensionLayoutResult& result, const SheetLayout& layout, double textHeight)
{
    QList<int> projected;
    QList<QRectF> boxes;
    for (int i = 0; i < result.dimensions.size(); ++i) {
        if (result.dimensions[i].isProjected()) {
            projected.append(i);
            boxes.append(projectedTextBox(result.dimensions[i], textHeight));
        }
    }
    QStringList collisions;
    for (int a = 0; a < projected.size(); ++a) {
        const ProjectedDimension& first = result.dimensions[projected[a]];
        for (int b = a + 1; b < projected.size(); ++b) {
            const ProjectedDimension& second = result.dimensions[projected[b]];
            if (second.viewId != first.viewId && textBoxesOverlap(boxes[a], boxes[b])) {
                collisions.append(first.sourceDimensionId + QLatin1Char('|') + second.sourceDimensionId);
            }
        }
        const QRectF box = boxes[a].normalized().adjusted(0.3, 0.3, -0.3, -0.3);
        for (const DrawingViewPlacement& placement : layout.views) {
            if (placement.id == first.viewId) {
                continue;
            }
            const QRectF area = placement.sheetBoundsMm.normalized().adjusted(0.3, 0.3, -0.3, -0.3);
            if (overlapsWithArea(box, area)) {
                collisions.append(first.sourceDimensionId + QStringLiteral("|view:") + placement.id);
            }
        }
    }
    return collisions;
}

} // namespace velto
