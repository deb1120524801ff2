/*
 * Chooses paper, orientation and scale for a drawing's views and returns a layout that either
 * places them or says why they do not fit. View sizes come from the model box or from projected
 * geometry; both become candidates for the same search. Each trial copies the candidates, reserves
 * margins, arranges them in the usable area and then checks for crowding, so no trial affects the
 * next. An uncrowded arrangement ends the search at once, while a crowded one is kept as a
 * fallback. Successful and failed layouts start from the same base of standard data and dimension
 * counts.
 */
#include "drawing/fit/SheetFit.h"

#include "core/DimensionRecord.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/ProjectedView.h"
#include "drawing/fit/ViewArrangement.h"
#include "drawing/fit/ViewMargins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto {

DrawingLayout planDrawingLayout(const gp_Pnt& min, const gp_Pnt& max, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    // Written as a negated "greater than" so that a NaN coordinate is refused along with a flat or
    // inverted box.
    if (!(max.X() > min.X() && max.Y() > min.Y() && max.Z() > min.Z())) {
        DrawingLayout failed = failedDrawingLayout(QStringLiteral("missingModelBounds"), unit, records, options);
        failed.failureReason = QStringLiteral("the model box has no extent along every axis");
        return failed;
    }
    // The options hold only a pointer to the view set, so this local has to live until the search
    // has returned. It is used only when the caller brought no set of its own.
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
    // The options go on unchanged: unlike planDrawingLayout, this path has no model box to build a
    // view set from.
    return searchSheetFit(estimateViewsFromProjections(options.viewIds, projectedViews), unit, records, options);
}

namespace {

// Past the standard's scales a fit that found nothing goes on along the
// 1-2-5 series of reductions (1:200, 1:500, 1:1000, ...) on the last paper,
// so that a model of tens of metres still gets a sheet; the series ends
// here.
constexpr int kSmallestReduction = 1000000;

// The reductions 1:D of the 1-2-5 series smaller than `after`, largest first.
QList<DrawingScale> furtherReductions(const DrawingScale& after)
{
    // After 1:100 the list reads 1:200, 1:500, 1:1000 and so on. The loop ends with 1:500000, and
    // the closing 1:1000000 is added without a comparison, so the result is never empty.
    QList<DrawingScale> scales;
    for (int decade = 1; decade <= kSmallestReduction / 10; decade *= 10) {
        for (const int step : { 1, 2, 5 }) {
            const DrawingScale scale { 1, step * decade };
            if (scale.factor() < after.factor()) {
                scales.append(scale);
            }
        }
    }
    scales.append(DrawingScale { 1, kSmallestReduction });
    return scales;
}

QString joinedIds(const SheetViewCandidates& candidates)
{
    QStringList ids;
    for (const SheetViewCandidate& candidate : candidates) {
        ids.append(candidate.id);
    }
    return ids.join(QStringLiteral(", "));
}

QString millimetres(const QSizeF& size)
{
    // Rounds each side up to whole millimetres: 120.2 by 80 reads "121 x 80 mm".
    return QStringLiteral("%1 x %2 mm").arg(std::ceil(size.width())).arg(std::ceil(size.height()));
}

// Why no sheet was found, in words: what asked for room and how much, against
// the room of the last paper at the smallest scale tried.
QString describeFitFailure(const SheetViewCandidates& candidates, const std::vector<DimensionRecord>& records,
    const DrawingOptions& options, const DrawingStandard& standard, PaperSize paper,
    const QList<SheetOrientation>& orientations, const DrawingScale& scale)
{
    // The candidates hold only views with an extent, so the asked-for ids tell a front view that
    // was dropped from one that was never requested. This comes before the sizes because its
    // answer does not depend on the paper.
    if (std::none_of(candidates.begin(), candidates.end(),
            [](const SheetViewCandidate& c) { return c.id == QLatin1String("front"); })) {
        return options.viewIds.contains(QStringLiteral("front"))
            ? QStringLiteral("the front view has no extent to draw (views with one: %1)").arg(joinedIds(candidates))
            : QStringLiteral("no front view was asked for (views: %1)").arg(joinedIds(candidates));
    }
    QString best;
    double bestOverflow = std::numeric_limits<double>::infinity();
    for (const SheetOrientation orientation : orientations) {
        const DrawingSheetRects rects = computeSheetRects(standard, paper, orientation);
        const QString sheet = paperSizeName(paper) + QLatin1Char(' ') + orientationName(orientation);
        if (rects.usableViewRect.isEmpty()) {
            // Stands only until an orientation with room is measured, whose message then replaces
            // it.
            if (best.isEmpty()) {
                best = QStringLiteral("the title block leaves no room for views on %1").arg(sheet);
            }
            continue;
        }
        SheetViewCandidates tried = candidates;
        reserveViewMargins(tried, records, scale, options);
        const QSizeF need = viewBlockSize(tried, scale, options);
        const QSizeF room = rects.usableViewRect.size();
        // The worse of the two ratios decides. A need of 500 x 200 in a room of 380 x 250 gives
        // 1.32 and 0.8, so 1.32; the orientation with the lowest value came closest to fitting and
        // is the one described.
        const double overflow = std::max(need.width() / room.width(), need.height() / room.height());
        if (!(overflow < bestOverflow)) {
            continue;
        }
        bestOverflow = overflow;
        // The view that asks for the most room, margins included.
        const SheetViewCandidate* largest = nullptr;
        // Starts below zero so that even a view of no area is picked. The front check above
        // ensures at least one candidate, and together these give the pointer a target before it
        // is read below.
        double largestArea = -1.0;
        for (const SheetViewCandidate& c : tried) {
            const QMarginsF& m = c.margins;
            const double area = (c.size.width() * scale.factor() + m.left() + m.right())
                * (c.size.height() * scale.factor() + m.top() + m.bottom());
            if (area > largestArea) {
                largestArea = area;
                largest = &c;
            }
        }
        const QMarginsF& m = largest->margins;
        // The first arg call fills the nine lowest markers together and leaves %10 and %11 for the
        // second.
        best = QStringLiteral("the views %1 need %2 at %3, the smallest scale tried, with the room kept around "
                              "them for dimensions (view %4: %5 drawn, margins %6, %7, %8, %9 mm left, top, right, "
                              "bottom); %10 leaves %11 for views")
                   .arg(joinedIds(tried), millimetres(need), scaleLabel(scale), largest->id,
                       millimetres(largest->size * scale.factor()), QString::number(std::ceil(m.left())),
                       QString::number(std::ceil(m.top())), QString::number(std::ceil(m.right())),
                       QString::number(std::ceil(m.bottom())))
                   .arg(sheet, millimetres(room));
    }
    return best;
}

} // namespace

// Papers are the outer loop, scales the next and orientations the innermost, so an uncrowded fit
// on an earlier paper wins over a larger scale on a later one. If the regular scales give nothing
// at all, a second pass tries further reductions, and only then is failure reported.
DrawingLayout searchSheetFit(const SheetViewCandidates& candidates, const QString& unit,
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    if (candidates.isEmpty()) {
        DrawingLayout failed = failedDrawingLayout(QStringLiteral("missingRequiredViews"), unit, records, options);
        failed.failureReason = QStringLiteral("no view has an extent to draw");
        return failed;
    }
    const QList<PaperSize> papers
        = options.paperOverride ? QList<PaperSize> { *options.paperOverride } : options.standard.paperSizes;
    // The overrides go into a copy that serves the sheet geometry; the layout's id and display
    // name still come from options.standard.
    DrawingStandard standard = options.standard;
    // Both sides must be above zero or the standard's own size stays, whereas a gap of zero below
    // is a valid choice.
    if (options.titleBlockSizeMm && options.titleBlockSizeMm->width() > 0.0
        && options.titleBlockSizeMm->height() > 0.0) {
        standard.titleBlockSize = *options.titleBlockSizeMm;
    }
    if (options.titleBlockGapMm && std::isfinite(*options.titleBlockGapMm) && *options.titleBlockGapMm >= 0.0) {
        standard.titleBlockGap = *options.titleBlockGapMm;
    }
    auto orientationsFor = [&](PaperSize paper) {
        return options.orientationOverride ? QList<SheetOrientation> { *options.orientationOverride }
                                           : orientationsForPaper(standard, paper);
    };

    // The crowded fallback and the index of the paper it was found on. tryScale writes both, so
    // they carry over from one trial to the next.
    std::optional<DrawingLayout> dense;
    int densePaper = -1;
    // The first fit of the paper and scale that does not crowd a view; a
    // crowded fit becomes the fallback as the search rules say.
    auto tryScale = [&](int p, const DrawingScale& scale) -> std::optional<DrawingLayout> {
        const PaperSize paper = papers[p];
        for (const SheetOrientation orientation : orientationsFor(paper)) {
            const DrawingSheetRects rects = computeSheetRects(standard, paper, orientation);
            if (rects.usableViewRect.isEmpty()) {
                continue;
            }
            // A fresh copy for each orientation, because reserving margins and arranging write
            // into the candidates and would otherwise leave their results to the next trial.
            SheetViewCandidates tried = candidates;
            reserveViewMargins(tried, records, scale, options);
            if (!arrangeDrawingViews(tried, scale, options, rects.usableViewRect)) {
                continue;
            }
            if (checkViewDensity(tried, records, options.dimensionStyle)) {
                return makeDrawingLayout(options, unit, records, rects, scale, tried);
            }
            // Within one paper the first crowded fit stays, but a later paper replaces it. If
            // paper 0 is crowded at 1:2 and 1:5, the 1:2 layout is kept; a crowded fit on paper 1
            // then takes its place.
            if (!dense || densePaper < p) {
                dense = makeDrawingLayout(options, unit, records, rects, scale, tried);
                densePaper = p;
            }
        }
        return std::nullopt;
    };

    for (int p = 0; p < papers.size(); ++p) {
        for (const DrawingScale& scale : scalesForPaper(standard, papers[p])) {
            if (std::optional<DrawingLayout> fit = tryScale(p, scale)) {
                return *fit;
            }
        }
    }
    // Nothing fitted, not even crowded: the papers that take every scale of
    // the standard, the last paper (the largest there is) and the one paper
    // the user fixed go on to smaller ones, smallest paper first as above. A
    // layout that fitted before never gets here, so it stays as it was.
    const int last = int(papers.size()) - 1;
    // The smallest scale tried on the last paper, for the failure's words.
    const QList<DrawingScale> lastScales = last < 0 ? QList<DrawingScale>() : scalesForPaper(standard, papers[last]);
    // A paper without scales counts as having reached 1:1, so the further reductions can still
    // start from 1:2.
    DrawingScale smallest = lastScales.isEmpty() ? DrawingScale { 1, 1 } : lastScales.back();
    const DrawingScale standardSmallest = standard.scales.isEmpty() ? DrawingScale { 1, 1 } : standard.scales.back();
    // Fixed before the loop because tryScale can set dense during it. Testing dense itself would
    // end the loop after the first crowded paper and keep later papers from offering an uncrowded
    // fit.
    const bool nothingFitted = !dense;
    for (int p = 0; nothingFitted && p <= last; ++p) {
        const QList<DrawingScale> tried = scalesForPaper(standard, papers[p]);
        const DrawingScale paperSmallest = tried.isEmpty() ? DrawingScale { 1, 1 } : tried.back();
        // Compares the two fields, not the factor, so 1:2 and 2:4 would count as different scales.
        const bool takesEveryScale = paperSmallest.numerator == standardSmallest.numerator
            && paperSmallest.denominator == standardSmallest.denominator;
        // Skips a paper whose scale list stops short of the standard's smallest, unless it is the
        // last one. With a paper override the list holds one paper, which is always tried.
        if (!options.paperOverride && !takesEveryScale && p != last) {
            continue;
        }
        for (const DrawingScale& scale : furtherReductions(paperSmallest)) {
            // Recorded before the attempt for the failure message. The last paper is never
            // skipped, so after a complete failure this is the last reduction tried on it,
            // 1:1000000.
            smallest = scale;
            if (std::optional<DrawingLayout> fit = tryScale(p, scale)) {
                return *fit;
            }
            // The index matters: a crowded fit left by an earlier paper must not stop the
            // reductions on this one.
            if (dense && densePaper == p) {
                // Smaller scales only crowd this paper's views more.
                break;
            }
        }
    }
    if (dense) {
        // The layout still counts as a success with the status Fit; only this warning tells the
        // caller that a view is crowded.
        dense->sheetLayout.validation.warnings.append(QStringLiteral("dimensionDenseView"));
        return *dense;
    }
    DrawingLayout failed = failedDrawingLayout(QStringLiteral("manualRequired"), unit, records, options);
    // With no papers, last is -1 and must not be used as an index, so this test comes before
    // papers[last].
    failed.failureReason = last < 0 ? QStringLiteral("the standard has no paper to try")
                                    : describeFitFailure(candidates, records, options, standard, papers[last],
                                        orientationsFor(papers[last]), smallest);
    return failed;
}

QSizeF estimateViewSize(const QString& viewId, const gp_Pnt& min, const gp_Pnt& max)
{
    // Extents below 1 count as 1, so a thin model still gets a view with area: 100 x 50 x 0.2 has
    // a front view of 100 x 1.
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
        // A box of 100 x 50 x 20 gives a width of 150 * 0.707 = 106.05 and a height of 150 * 0.408
        // + 20 * 0.816 = 77.52.
        return QSizeF((dx + dy) * 0.707, (dx + dy) * 0.408 + dz * 0.816);
    }
    // A default QSizeF has negative sides and is therefore invalid, which is how the caller
    // recognises an id without an estimate.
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
        // No projection exists yet, so the box is centred on the origin: a 100 x 40 view runs from
        // (-50, -20) to (50, 20). The projected bounds and segment counts keep their defaults.
        candidate.modelBounds = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
        candidates.append(candidate);
    }
    return candidates;
}

SheetViewCandidates estimateViewsFromProjections(const QStringList& viewIds, const QList<ProjectedView>& projectedViews)
{
    SheetViewCandidates candidates;
    for (const QString& id : viewIds) {
        // Walks the requested ids, not the projections, so the candidates keep the order of the
        // request and a projection nobody asked for is left out.
        const auto found = std::find_if(projectedViews.begin(), projectedViews.end(),
            [&id](const ProjectedView& view) { return view.viewId == id; });
        if (found == projectedViews.end()) {
            continue;
        }
        // Normalising first turns a rectangle with negative sides into a positive one, so the test
        // below drops only views that really have no width or height, or no segments.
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
        // The conditional picks which counter to raise. Whatever is not Visible counts as hidden,
        // so the two counters add up to projectedSegmentCount.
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
    // Replaces the whole validation, so warnings about the fit have to be appended after this
    // function returns, as failedDrawingLayout and searchSheetFit do.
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
        // The offset is applied after arranging and the crowding check, so it has no say in which
        // sheet is chosen. A rectangle at (50, 60) with offset (5, -3) lands at (55, 57); an id
        // without an offset stays where it was arranged.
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
    // Follows the assignment warnings already in the list, so the reason for the failure comes
    // last.
    layout.sheetLayout.validation.warnings.append(code);
    return layout;
}

DrawingValidation summarizeDimensionAssignment(
    const std::vector<DimensionRecord>& records, const DrawingOptions& options)
{
    DrawingValidation validation;
    validation.totalDimensions = int(records.size());
    for (const DimensionRecord& record : records) {
        // Visibility is counted apart from assignment: a hidden record is also assigned or
        // unassigned. Of five records, two without a view and one of those hidden, the counts are
        // 1 hidden, 2 unassigned and 3 assigned; the last two always add up to the total.
        if (!record.visible) {
            validation.hiddenDimensions += 1;
        }
        (record.placement.viewId.isEmpty() ? validation.unassignedDimensions : validation.assignedDimensions) += 1;
    }
    // One warning stands for however many records lack a view; the number itself is in
    // unassignedDimensions.
    if (validation.unassignedDimensions > 0) {
        validation.warnings.append(QStringLiteral("unassignedView"));
    }
    if (!options.standard.sourceVerified) {
        validation.warnings.append(QStringLiteral("unverifiedStandardSource"));
    }
    return validation;
}

} // namespace velto
