#include "drawing/fit/SheetFit.h"

#include "core/DimensionRecord.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "drawing/fit/ViewArrangement.h"
#include "drawing/fit/ViewMargins.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {

DrawingLayout planDrawingLayout(const gp_Pnt& min, const gp_Pnt& max, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    if (!(max.X() > min.X() && max.Y() > min.Y() && max.Z() > min.Z())) {
        return failedDrawingLayout(QStringLiteral("missingModelBounds"), unit, records, options);
    }
    const DrawingViewSet views(min, max);
    DrawingOptions planned = options;
    if (planned.viewSet == nullptr) {
        planned.viewSet = &views;
    }
    return searchSheetFit(estimateViewsFromBounds(planned.viewIds, min, max), unit, records, planned);
}

DrawingLayout fitDrawingLayout(const QList<ProjectedView>& projectedViews, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    return searchSheetFit(estimateViewsFromProjections(options.viewIds, projectedViews), unit, records, options);
}

DrawingLayout searchSheetFit(const SheetViewCandidates& candidates, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    if (candidates.isEmpty()) {
        return failedDrawingLayout(QStringLiteral("missingRequiredViews"), unit, records, options);
    }
    const QList<PaperSize> papers
        = options.paperOverride ? QList<PaperSize> { *options.paperOverride } : options.standard.paperSizes;
    DrawingStandard standard = options.standard;
    if (options.titleBlockSizeMm && options.titleBlockSizeMm->width() > 0.0
        && options.titleBlockSizeMm->height() > 0.0) {
        standard.titleBlockSize = *options.titleBlockSizeMm;
    }
    if (options.titleBlockGapMm && std::isfinite(*options.titleBlockGapMm) && *options.titleBlockGapMm >= 0.0) {
        standard.titleBlockGap = *options.titleBlockGapMm;
    }

    std::optional<DrawingLayout> dense;
    int densePaper = -1;
    for (int p = 0; p < papers.size(); ++p) {
        const PaperSize paper = papers[p];
        const QList<SheetOrientation> orientations = options.orientationOverride
            ? QList<SheetOrientation> { *options.orientationOverride }
            : orientationsForPaper(standard, paper);
        for (const DrawingScale& scale : scalesForPaper(standard, paper)) {
            for (const SheetOrientation orientation : orientations) {
                const DrawingSheetRects rects = computeSheetRects(standard, paper, orientation);
                if (rects.usableViewRect.isEmpty()) {
                    continue;
                }
                SheetViewCandidates tried = candidates;
                reserveViewMargins(tried, records, scale, options);
                if (!arrangeDrawingViews(tried, scale, options, rects.usableViewRect)) {
                    continue;
                }
                if (checkViewDensity(tried, records, options.dimensionStyle)) {
                    return makeDrawingLayout(options, unit, records, rects, scale, tried);
                }
                if (!dense || densePaper < p) {
                    dense = makeDrawingLayout(options, unit, records, rects, scale, tried);
                    densePaper = p;
                }
            }
        }
    }
    if (dense) {
        dense->sheetLayout.validation.warnings.append(QStringLiteral("dimensionDenseView"));
        return *dense;
    }
    return failedDrawingLayout(QStringLiteral("manualRequired"), unit, records, options);
}

QSizeF estimateViewSize(const QString& viewId, const gp_Pnt& min, const gp_Pnt& max)
{
    const double dx = std::max(max.X() - min.X(), 1.0);
    const double dy = std::max(max.Y() - min.Y(), 1.0);
    const double dz = std::max(max.Z() - min.Z(), 1.0);
    if (viewId == QLatin1String("front") || viewId == QLatin1String("back")) {
        return QSizeF(dx, dz);
    }
    if (viewId == QLatin1String("top") || viewId == QLatin1String("bottom")) {
        return QSizeF(dx, dy);
    }
    if (viewId == QLatin1String("right") || viewId == QLatin1String("left")) {
        return QSizeF(dy, dz);
    }
    if (viewId == QLatin1String("isometric")) {
        return QSizeF((dx + dy) * 0.707, (dx + dy) * 0.408 + dz * 0.816);
    }
    return QSizeF();
}

SheetViewCandidates estimateViewsFromBounds(const QStringList& viewIds, const gp_Pnt& min, const gp_Pnt& max)
{
    SheetViewCandidates candidates;
    for (const QString& id : viewIds) {
        const QSizeF size = estimateViewSize(id, min, max);
        if (!size.isValid() || size.isEmpty()) {
            continue;
        }
        SheetViewCandidate candidate;
        candidate.id = id;
        candidate.size = size;
        candidate.modelBounds = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
        candidates.append(candidate);
    }
    return candidates;
}

SheetViewCandidates estimateViewsFromProjections(const QStringList& viewIds, const QList<ProjectedView>& projectedViews)
{
    SheetViewCandidates candidates;
    for (const QString& id : viewIds) {
        const auto found = std::find_if(projectedViews.begin(), projectedViews.end(),
            [&id](const ProjectedView& view) { return view.viewId == id; });
        if (found == projectedViews.end()) {
            continue;
        }
        const QRectF bounds = found->bounds.normalized();
        if (bounds.width() <= 0.0 || bounds.height() <= 0.0 || found->segments.isEmpty()) {
            continue;
        }
        SheetViewCandidate candidate;
        candidate.id = id;
        candidate.size = bounds.size();
        candidate.modelBounds = bounds;
        candidate.projectedBounds = bounds;
        candidate.projectedSegmentCount = int(found->segments.size());
        for (const ProjectedSegment& segment : found->segments) {
            (segment.visibility == SegmentVisibility::Visible ? candidate.visibleSegmentCount
                                                              : candidate.hiddenSegmentCount)
                += 1;
        }
        candidates.append(candidate);
    }
    return candidates;
}

namespace {

// The sheet fields a layout carries whether or not the views fit.
DrawingLayout baseDrawingLayout(bool success, DrawingFitStatus fitStatus, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    DrawingLayout layout;
    layout.success = success;
    SheetLayout& sheet = layout.sheetLayout;
    sheet.id = options.standard.id;
    sheet.displayName = options.standard.displayName;
    sheet.projectionMethod = options.standard.projectionMethod;
    sheet.modelUnit = unit;
    sheet.fitStatus = fitStatus;
    sheet.validation = summarizeDimensionAssignment(records, options);
    return layout;
}

} // namespace

DrawingLayout makeDrawingLayout(const DrawingOptions& options, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingSheetRects& sheetRects, const DrawingScale& scale,
    const SheetViewCandidates& candidates)
{
    DrawingLayout layout = baseDrawingLayout(true, DrawingFitStatus::Fit, unit, records, options);
    SheetLayout& sheet = layout.sheetLayout;
    sheet.sheetRects = sheetRects;
    sheet.scale = scale;
    for (const SheetViewCandidate& candidate : candidates) {
        DrawingViewPlacement placement;
        placement.id = candidate.id;
        placement.modelBounds = candidate.modelBounds;
        placement.projectedBounds = candidate.projectedBounds;
        placement.sheetBoundsMm = candidate.sheetRect.translated(options.viewOffsets.value(candidate.id));
        placement.projectedSegmentCount = candidate.projectedSegmentCount;
        placement.visibleSegmentCount = candidate.visibleSegmentCount;
        placement.hiddenSegmentCount = candidate.hiddenSegmentCount;
        placement.foldParentId = candidate.foldParentId;
        sheet.views.append(placement);
    }
    return layout;
}

DrawingLayout failedDrawingLayout(const QString& code, const QString& unit, const std::vector<DimensionRecord>& records,
    const DrawingOptions& options)
{
    DrawingLayout layout = baseDrawingLayout(false, DrawingFitStatus::ManualRequired, unit, records, options);
    layout.sheetLayout.validation.warnings.append(code);
    return layout;
}

DrawingValidation summarizeDimensionAssignment(
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    DrawingValidation validation;
    validation.totalDimensions = int(records.size());
    for (const DimensionRecord& record : records) {
        if (!record.visible) {
            validation.hiddenDimensions += 1;
        }
        (record.placement.viewId.isEmpty() ? validation.unassignedDimensions : validation.assignedDimensions) += 1;
    }
    if (validation.unassignedDimensions > 0) {
        validation.warnings.append(QStringLiteral("unassignedView"));
    }
    if (!options.standard.sourceVerified) {
        validation.warnings.append(QStringLiteral("unverifiedStandardSource"));
    }
    return validation;
}

} // namespace velto
