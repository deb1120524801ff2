#include "drawing/DrawingGeneration.h"

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"
#include "core/PartIndex.h"
#include "drawing/DrawingOptions.h"
#include "drawing/DrawingViewChoice.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/DrawnBodies.h"
#include "drawing/dimensions/DimensionProjection.h"
#include "drawing/dimensions/ProjectedDimensionGeometry.h"
#include "drawing/fit/SheetFit.h"
#include "drawing/layout/DimensionLayoutSolver.h"
#include "drawing/projection/HiddenLineProjection.h"
#include "drawing/sheet/SheetCenterlines.h"
#include "drawing/sheet/SheetInkCut.h"

#include <QHash>
#include <QMap>
#include <QMarginsF>

#include <algorithm>
#include <chrono>
#include <optional>

namespace velto {
namespace {

using Clock = std::chrono::steady_clock;

// An overflow at or below this is rounding, not a spill.
constexpr double kOverflowTolerance = 0.01;
// A margin grows only when it gains more than this.
constexpr double kMarginGrowthTolerance = 0.1;
constexpr double kRefitSpacing = 2.0;
constexpr int kMaxRefits = 2;

double positiveOr(double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::optional<std::pair<gp_Pnt, gp_Pnt>> modelBox(const ModelIndex& model)
{
    std::optional<std::pair<gp_Pnt, gp_Pnt>> box;
    for (const PartIndex& part : model.parts) {
        if (!part.hasBounds())
            continue;
        const gp_Pnt lo = part.boundsMin();
        const gp_Pnt hi = part.boundsMax();
        if (!box) {
            box.emplace(lo, hi);
            continue;
        }
        box->first.SetCoord(
            std::min(box->first.X(), lo.X()), std::min(box->first.Y(), lo.Y()), std::min(box->first.Z(), lo.Z()));
        box->second.SetCoord(
            std::max(box->second.X(), hi.X()), std::max(box->second.Y(), hi.Y()), std::max(box->second.Z(), hi.Z()));
    }
    return box;
}

// Unlike QRectF::united, a rectangle of no area still widens the union.
QRectF unitedEdges(const QRectF& a, const QRectF& b)
{
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    return QRectF(left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top);
}

// "<reason>:<count>" for every omitted dimension's reason in code-unit order,
// except the omissions a user chose (hidden) or has not finished (no view).
QStringList omittedReasonWarnings(const DimensionLayoutResult& dimensions)
{
    QMap<QString, int> counts;
    for (const ProjectedDimension& dimension : dimensions.dimensions) {
        if (dimension.isProjected())
            continue;
        const QString& reason = dimension.omittedReason;
        if (reason == QLatin1String("hiddenDimension") || reason == QLatin1String("unassignedView"))
            continue;
        counts[reason] += 1;
    }
    QStringList warnings;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        warnings.append(QStringLiteral("%1:%2").arg(it.key(), QString::number(it.value())));
    return warnings;
}

void copyStyleSizes(const DimensionStyle& style, DrawingReport& report)
{
    report.textHeightMm = positiveOr(style.textHeightMm, 3.5);
    report.toleranceTextHeightMm = positiveOr(style.toleranceTextHeightMm, 1.75);
    report.arrowSizeMm = positiveOr(style.arrowSizeMm, 1.75);
    report.textLineWeightMm = positiveOr(style.textLineWeightMm, 0.25);
    report.dimensionLineWeightMm = positiveOr(style.dimensionLineWeightMm, 0.25);
    report.visibleLineWeightMm = positiveOr(style.visibleLineWeightMm, 0.25);
    report.hiddenLineWeightMm = positiveOr(style.hiddenLineWeightMm, 0.25);
    const QString font = style.fontFamily.trimmed();
    report.fontFamily = font.isEmpty() ? QStringLiteral("Arial") : font;
}

// Whether a value stands on a line of another view's dimension: the two
// views' dimensions share the room between them, and only more of it
// parts them.
bool valueOnAnotherViewsLine(const DimensionLayoutResult& dimensions)
{
    QHash<QString, QString> viewOf;
    for (const ProjectedDimension& dimension : dimensions.dimensions) {
        if (dimension.isProjected())
            viewOf.insert(dimension.sourceDimensionId, dimension.viewId);
    }
    return std::any_of(dimensions.solver.collisions.begin(), dimensions.solver.collisions.end(),
        [&viewOf](const LayoutCollision& finding) {
            // A finding without a second dimension is a line of a view.
            return finding.kind == QLatin1String("lineText") && !finding.b.isEmpty()
                && viewOf.value(finding.b) != finding.view;
        });
}

} // namespace

bool widenSpilledViewMargins(const DrawingReport& report, double growth, DrawingOptions& options)
{
    // A value's text may stand past every point of its line work (an
    // ordinate value beside its tick): the room it needs is its box.
    const double textHeight = positiveOr(options.dimensionStyle.textHeightMm, 3.5);
    bool changed = false;
    for (const DrawingViewPlacement& placement : report.layout.sheetLayout.views) {
        const QRectF view = placement.sheetBoundsMm.normalized();
        QRectF reach = view;
        for (const ProjectedDimension& dimension : report.projectedDimensions.dimensions) {
            if (dimension.viewId == placement.id && dimension.isProjected()) {
                reach = unitedEdges(reach, dimension.sheetBounds.normalized());
                if (!dimension.layoutText().isEmpty())
                    reach = unitedEdges(reach, projectedTextBox(dimension, textHeight).normalized());
            }
        }
        QMarginsF margins = options.viewMargins.value(placement.id);
        bool grown = false;
        auto raise = [&](double overflow, qreal current, void (QMarginsF::*set)(qreal)) {
            if (overflow > kOverflowTolerance && overflow + growth > current + kMarginGrowthTolerance) {
                (margins.*set)(overflow + growth);
                grown = true;
            }
        };
        raise(view.left() - reach.left(), margins.left(), &QMarginsF::setLeft);
        raise(view.top() - reach.top(), margins.top(), &QMarginsF::setTop);
        raise(reach.right() - view.right(), margins.right(), &QMarginsF::setRight);
        raise(reach.bottom() - view.bottom(), margins.bottom(), &QMarginsF::setBottom);
        if (grown) {
            options.viewMargins.insert(placement.id, margins);
            changed = true;
        }
    }
    return changed;
}

DrawingReport generateDrawing(const ModelIndex& model, const std::vector<DimensionRecord>& records,
    const DrawingOptions& options, const ProjectionSettings& settings, const DimensionStyle& style,
    DrawingGenerationTimes* times)
{
    DrawingGenerationTimes spent;
    if (times != nullptr)
        *times = spent;
    DrawingReport report;
    ModelIndex bodyStorage;
    const ModelIndex& bodies = drawnBodies(model, bodyStorage);
    const std::optional<std::pair<gp_Pnt, gp_Pnt>> box = modelBox(bodies);
    if (!box) {
        report.error = QStringLiteral("No model bounds available");
        return report;
    }

    DrawingViewSet viewSet(box->first, box->second);
    viewSet.restoreAuxiliaryViews(records, model);
    alignAuxiliaryViews(viewSet);
    const QStringList viewIds
        = resolveDrawingViews(collectDrawingViewIds(options.viewIds, records, viewSet), records, viewSet);

    QStringList projectionWarnings;
    const Clock::time_point projectionStart = Clock::now();
    {
        ProjectionControl control;
        control.warnings = &projectionWarnings;
        control.fellBackViewIds = &report.meshViewIds;
        report.projectedViews = projectDrawingViews(bodies, viewSet, viewIds, settings, control);
    }
    spent.projectionMs = millisecondsSince(projectionStart);
    if (times != nullptr)
        *times = spent;
    if (report.projectedViews.isEmpty()) {
        report.error = QStringLiteral("No drawing projections were generated");
        return report;
    }
    report.addWarnings(projectionWarnings);

    // The re-fits widen this copy's margins; the caller's options stay as
    // they were.
    DrawingOptions working = options;
    working.viewIds = viewIds;
    working.dimensionStyle = style;
    working.viewSet = &viewSet;
    const double growth = positiveOr(style.textHeightMm, 3.5) + kRefitSpacing;

    auto fit = [&] {
        const Clock::time_point start = Clock::now();
        DrawingLayout layout = fitDrawingLayout(report.projectedViews, model.units, records, working);
        spent.fitMs += millisecondsSince(start);
        spent.fits += 1;
        return layout;
    };
    DrawingLayout layout = fit();
    if (!layout.success) {
        if (times != nullptr)
            *times = spent;
        report.error = QStringLiteral("Drawing auto layout failed");
        if (!layout.failureReason.isEmpty())
            report.error += QStringLiteral(": ") + layout.failureReason;
        return report;
    }

    for (int refits = 0;; ++refits) {
        report.layout = std::move(layout);
        const Clock::time_point start = Clock::now();
        // The curves are cut for the scale the fit chose, before anything
        // reads the sheet's lines.
        cutViewInkForSheet(report.projectedViews, report.layout.sheetLayout);
        const SheetLayout& sheet = report.layout.sheetLayout;
        report.projectedDimensions = projectDrawingDimensions(records, sheet, viewSet, model, style,
            report.projectedViews, drawingDimensionLayoutStages(sheet, viewSet, style, report.projectedViews));
        spent.layoutMs += millisecondsSince(start);
        // Texts on another view, on another view's lines or past the frame
        // need more room around their view: a re-fit with it tries the next
        // scale or paper.
        const DimensionLayoutResult& placed = report.projectedDimensions;
        const bool spilled = !placed.crossViewCollisions.isEmpty() || placed.solver.offSheetRemaining > 0
            || valueOnAnotherViewsLine(placed);
        if (!spilled || refits == kMaxRefits)
            break;
        if (!widenSpilledViewMargins(report, growth, working))
            break;
        layout = fit();
        if (!layout.success)
            break;
    }

    // Centre lines are sized in the model; only the fitted scale tells how
    // far past its view each one would reach on the sheet.
    keepCenterlinesOnViews(report.projectedViews, report.layout.sheetLayout);

    QStringList& layoutWarnings = report.layout.sheetLayout.validation.warnings;
    if (!report.projectedDimensions.crossViewCollisions.isEmpty())
        layoutWarnings.append(QStringLiteral("crossViewDimensionOverlap"));
    layoutWarnings.append(omittedReasonWarnings(report.projectedDimensions));
    // Texts left on top of one another make the sheet unreadable where they
    // sit: the sheet's own accounting counts them like its omissions.
    if (const int overlaps = report.projectedDimensions.solver.textOverlapsRemaining; overlaps > 0)
        layoutWarnings.append(QStringLiteral("dimensionTextOverlap:%1").arg(overlaps));
    // No paper and scale found room for every text: the views fit, the
    // sheet does not, and it needs the user before a workshop can use it.
    if (const int offSheet = report.projectedDimensions.solver.offSheetRemaining; offSheet > 0) {
        layoutWarnings.append(QStringLiteral("dimensionOffSheet:%1").arg(offSheet));
        report.layout.sheetLayout.fitStatus = DrawingFitStatus::ManualRequired;
    }
    // A view moved past the frame by hand is off the paper as much.
    if (const qsizetype views = viewsOffSheet(report).size(); views > 0) {
        layoutWarnings.append(QStringLiteral("viewOffSheet:%1").arg(views));
        report.layout.sheetLayout.fitStatus = DrawingFitStatus::ManualRequired;
    }

    copyStyleSizes(style, report);
    report.addWarnings(report.projectedDimensions.warnings);
    report.success = true;
    if (times != nullptr)
        *times = spent;
    return report;
}

} // namespace velto
