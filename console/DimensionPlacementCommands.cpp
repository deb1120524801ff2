#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/DimensionRunScope.h"
#include "core/DimensionArrangement.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionArrangement.h"
#include "drawing/arrangement/DimensionManualPlacement.h"

QString CommandInterpreter::storePlacedDimension(const velto::DimensionRecord& placed, const QString& id)
{
    if (!dimensionService->updateDimension(placed))
        return tr("Dimension was not changed");
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return tr("Dimension %1 updated").arg(id.left(8));
}

QString CommandInterpreter::placeDimension(const QStringList& words, const DimensionSelection& selection)
{
    double offset = 0.0;
    double shift = 0.0;
    if (!readFiniteReal(words[4], offset) || (words.size() == 6 && !readFiniteReal(words[5], shift)))
        return fail(tr("Offset and shift must be numbers"));
    velto::DimensionRecord placed = *selection.record;
    QString error;
    if (!velto::placeDimensionOnViewSide(
            placed, host->drawingViews(), dimensionService->currentStyle(), words[3], offset, shift, error))
        return fail(error);
    return storePlacedDimension(placed, selection.id);
}

QString CommandInterpreter::nudgeDimension(const QStringList& words, const DimensionSelection& selection)
{
    double delta = 0.0;
    if (!readFiniteReal(words[3], delta))
        return fail(tr("Nudge delta must be a number"));
    QString side;
    double offset = 0.0;
    double along = 0.0;
    if (!velto::dimensionSidePlacement(*selection.record, host->drawingViews(), side, offset, along))
        return fail(tr("Cannot determine current placement; auto-arrange it first"));
    velto::DimensionRecord placed = *selection.record;
    QString error;
    if (!velto::placeDimensionOnViewSide(
            placed, host->drawingViews(), dimensionService->currentStyle(), side, offset + delta, along, error))
        return fail(error);
    return storePlacedDimension(placed, selection.id);
}

int CommandInterpreter::autoArrangeDimensions(const QString& filter, double requestedSpacing)
{
    if (!dimensionService)
        return 0;
    std::vector<velto::DimensionRecord> records = dimensionService->records().toVector();
    const double spacing = velto::dimensionArrangeSpacing(dimensionService->currentStyle(), requestedSpacing);
    int placed = 0;
    if (host && !host->drawingViews().views.empty()) {
        velto::DimensionStyle style = dimensionService->currentStyle();
        style.lineSpacing = spacing;
        placed = velto::arrangeDrawingDimensions(records, host->drawingViews(), style, filter);
    }
    if (placed == 0) {
        // Nothing went around the drawing views (no views, or a filter naming
        // a group rather than a view): stack the texts in the 3D view instead,
        // starting again from the stored records.
        records = dimensionService->records().toVector();
        velto::DimensionViewFrame frame;
        if (host) {
            frame.viewDirection = host->viewDirection();
            frame.worldPerPixel = host->worldUnitsPerPixel();
        }
        frame.up = gp_Dir(0.0, 1.0, 0.0);
        placed = velto::arrangeDimensionsInView(records, frame, filter, spacing);
    }
    if (placed > 0 && !dimensionService->replaceAllDimensions(std::move(records)))
        return 0;
    return placed;
}

QString CommandInterpreter::runAutoArrangeCommand(const QStringList& words)
{
    QString filter;
    if (words.size() >= 3 && words[2].compare(QLatin1String("all"), Qt::CaseInsensitive) != 0)
        filter = words[2];
    double requested = 0.0;
    if (words.size() >= 4 && (!readFiniteReal(words[3], requested) || !(requested > 0.0)))
        return fail(tr("Spacing must be a positive number of pixels"));
    const int placed = autoArrangeDimensions(filter, requested);
    if (placed == 0)
        return tr("No matching dimensions to arrange");
    if (host) {
        host->refreshDimensionPresentations();
        host->fitView();
        host->notifyDimensionsChanged();
    }
    const double spacing = velto::dimensionArrangeSpacing(dimensionService->currentStyle(), requested);
    QString reply = tr("Auto-arranged %1 dimensions (spacing %2)").arg(placed).arg(QString::number(spacing, 'f', 1));
    // The text size sets a least spacing; a caller that asked for less is
    // told it got more.
    if (requested > 0.0 && spacing > requested)
        reply += QLatin1Char('\n')
            + tr("The spacing %1 asked for is below the least the dimension text allows; %2 was used")
                  .arg(QString::number(requested), QString::number(spacing, 'f', 1));
    return reply;
}

void CommandInterpreter::finishDimensionRun(
    velto::DimensionRunScope& run, bool made, bool removedPrevious, QStringList& warnings)
{
    if (made) {
        autoArrangeDimensions(QString(), 28.0);
        run.finish();
        QString error;
        if (!host->refreshDimensionPresentations(&error) && !error.isEmpty())
            warnings << error;
        host->fitView();
        host->notifyDimensionsChanged();
    } else {
        run.finish();
        if (removedPrevious) {
            host->refreshDimensionPresentations();
            host->notifyDimensionsChanged();
        }
    }
}
