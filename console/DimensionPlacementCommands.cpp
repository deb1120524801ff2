/*
 * Places dimension lines around the drawing views, either one at a time by side and offset or many
 * at once by automatic arrangement. Single edits change a copy of the selected record, check it
 * against the room the view allows, and store it through storePlacedDimension. The automatic road
 * works on a copy of all records and replaces them together; its command wraps this in a
 * transaction so that a display failure can be taken back. finishDimensionRun uses the same
 * arrangement to close an automatic dimensioning run within that run's undo step.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/DimensionRunScope.h"
#include "console/ReplacedEdits.h"
#include "core/DimensionArrangement.h"
#include "core/DimensionLimits.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "drawing/DrawingView.h"
#include "drawing/DrawingViewSet.h"
#include "drawing/arrangement/DimensionArrangement.h"
#include "drawing/arrangement/DimensionManualPlacement.h"
#include "drawing/arrangement/DimensionSides.h"

#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include <exception>

namespace {

using velto::limitNumberText;

// Limits in millimetres, both inclusive. Negative offsets go inward over the view and positive
// ones outward.
struct OffsetRange {
    double least = 0.0;
    double most = 0.0;
    QString side;
    QString view;
};

// The offsets a line may take on one side of its view: inward no farther
// than across the view, outward no farther than the largest sheet reaches.
// False when the record has no view with bounds or the side is no side;
// placing then refuses with its own reason.
bool offsetRange(const velto::DimensionRecord& record, const velto::DrawingViewSet& views, const QString& sideText,
    OffsetRange& range)
{
    const velto::DrawingView* view
        = record.placement.viewId.isEmpty() ? nullptr : views.findView(record.placement.viewId);
    velto::DimensionSide side = velto::DimensionSide::Top;
    if (!view || !view->hasBounds || !velto::parseDimensionSide(sideText, side))
        return false;
    const bool horizontal = side == velto::DimensionSide::Top || side == velto::DimensionSide::Bottom;
    // Lines at the top or bottom move along v, the others along u. For a view 80 wide and 50 high,
    // the least offset is -50 at the top and -80 at the left.
    range.least = -(horizontal ? view->vMax - view->vMin : view->uMax - view->uMin);
    range.most = velto::kMaxViewDistance;
    range.side = velto::dimensionSideName(side);
    range.view = view->id;
    return true;
}

// Uses the interpreter's tr so that this free function shares the translation context of the
// class.
QString offsetRangeText(const OffsetRange& range)
{
    return CommandInterpreter::tr("offsets on the %1 side of view \"%2\" run from %3 to %4 mm (inward no farther "
                                  "than across the view, outward no farther than the largest sheet reaches)")
        .arg(range.side, range.view, limitNumberText(range.least), limitNumberText(range.most));
}

} // namespace

// Last step of placing and nudging. A refusal with a reason is a failure, while one without a
// reason is an ordinary reply that nothing changed; in both cases the view is not refreshed and no
// change is announced.
QString CommandInterpreter::storePlacedDimension(const velto::DimensionRecord& placed, const QString& id)
{
    QString refused;
    if (!dimensionService->updateDimension(placed, &refused))
        return refused.isEmpty() ? tr("Dimension was not changed") : fail(refused);
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return tr("Dimension %1 updated").arg(id.left(8));
}

QString CommandInterpreter::placeDimension(const QStringList& words, const DimensionSelection& selection)
{
    double offset = 0.0;
    double shift = 0.0;
    // The shift is optional and stays 0 unless there are exactly six words.
    if (!readFiniteReal(words[4], offset) || (words.size() == 6 && !readFiniteReal(words[5], shift)))
        return fail(tr("Offset and shift must be numbers"));
    OffsetRange range;
    // When no range can be worked out the check is passed over, and placeDimensionOnViewSide below
    // gives the reason for refusing.
    if (offsetRange(*selection.record, host->drawingViews(), words[3], range)
        && (offset < range.least || offset > range.most))
        return fail(tr("The offset %1 mm is out of range: %2").arg(limitNumberText(offset), offsetRangeText(range)));
    if (!velto::withinLimit(shift, velto::kMaxViewDistance))
        return fail(tr("The shift %1 mm is out of range: a shift along the view runs from %2 to %3 mm (what the "
                       "largest sheet holds)")
                        .arg(limitNumberText(shift), limitNumberText(-velto::kMaxViewDistance),
                            limitNumberText(velto::kMaxViewDistance)));
    // Work on a copy, so a placement that fails halfway leaves the stored record as it was.
    velto::DimensionRecord placed = *selection.record;
    QString error;
    if (!velto::placeDimensionOnViewSide(
            placed, host->drawingViews(), dimensionService->currentStyle(), words[3], offset, shift, error))
        return fail(error);
    return storePlacedDimension(placed, selection.id);
}

// Moves a line by a distance relative to where it stands now. The present side, offset and
// position along the view are read back first, and only the offset changes.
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
    OffsetRange range;
    if (offsetRange(*selection.record, host->drawingViews(), side, range)
        && (!(offset + delta >= range.least) || !(offset + delta <= range.most)))
        return fail(tr("The nudge %1 mm would put the line %2 mm out, but %3; from %4 mm out it may be nudged by "
                       "%5 to %6 mm")
                        .arg(limitNumberText(delta), limitNumberText(offset + delta), offsetRangeText(range),
                            limitNumberText(offset), limitNumberText(range.least - offset),
                            limitNumberText(range.most - offset)));
    velto::DimensionRecord placed = *selection.record;
    QString error;
    if (!velto::placeDimensionOnViewSide(
            placed, host->drawingViews(), dimensionService->currentStyle(), side, offset + delta, along, error))
        return fail(error);
    return storePlacedDimension(placed, selection.id);
}

// Returns how many dimensions were placed. Zero covers both nothing to arrange and a refusal by
// the service, so a caller must look at error to tell them apart. It opens no transaction and
// refreshes nothing; both are left to the caller.
int CommandInterpreter::autoArrangeDimensions(const QString& filter, double requestedSpacing, QString* error)
{
    if (!dimensionService)
        return 0;
    std::vector<velto::DimensionRecord> records = dimensionService->records().toVector();
    const std::vector<velto::DimensionRecord> before = records;
    const double spacing = velto::dimensionArrangeSpacing(dimensionService->currentStyle(), requestedSpacing);
    int placed = 0;
    if (host && !host->drawingViews().views.empty()) {
        velto::DimensionStyle style = dimensionService->currentStyle();
        // Only the local copy of the style gets the new spacing; the current style stays as it is.
        style.lineSpacing = spacing;
        placed = velto::arrangeDrawingDimensions(records, host->drawingViews(), style, filter);
    }
    if (placed == 0) {
        // Nothing went around the drawing views (no views, or a filter naming
        // a group rather than a view): stack the texts in the 3D view instead,
        // starting again from the stored records.
        records = dimensionService->records().toVector();
        velto::DimensionViewFrame frame;
        // Without a host the frame keeps its default view direction and scale.
        if (host) {
            frame.viewDirection = host->viewDirection();
            frame.worldPerPixel = host->worldUnitsPerPixel();
        }
        frame.up = gp_Dir(0.0, 1.0, 0.0);
        placed = velto::arrangeDimensionsInView(records, frame, filter, spacing);
    }
    if (placed > 0 && !dimensionService->replaceAllDimensions(std::move(records), error))
        return 0;
    // What the arrangement placed: every unpinned record when it arranged
    // them all, else those it moved.
    if (placed > 0) {
        std::size_t i = 0;
        for (const velto::DimensionRecord& record : dimensionService->records()) {
            // Compares by position against the list from before. A different id at the same place,
            // or a record past the old end, counts as moved.
            const bool moved = i >= before.size() || before[i].id != record.id
                || !velto::samePlacement(before[i].placement, record.placement);
            ++i;
            // Keyed by record id, so a later arrangement replaces the remembered placement. Pinned
            // records are left out even when the filter is empty.
            if (!record.placement.placementPinned && (filter.isEmpty() || moved))
                arrangedPlacements.insert(record.id, record.placement);
        }
    }
    return placed;
}

// Accepts a view known to the host, or a view or group id carried by a stored record. Unlike the
// lookup of progressive groups it compares whole ids in exact case, so a shortened group id is not
// accepted.
bool CommandInterpreter::isArrangeFilter(const QString& filter) const
{
    if (host && host->drawingViews().findView(filter))
        return true;
    for (const velto::DimensionRecord& record : dimensionService->records()) {
        if (record.placement.viewId == filter || record.groupId == filter)
            return true;
    }
    return false;
}

QString CommandInterpreter::runAutoArrangeCommand(const QStringList& words)
{
    QString filter;
    // "all", in any letter case, leaves the filter empty, which is how the arrangement is told to
    // take every dimension.
    if (words.size() >= 3 && words[2].compare(QLatin1String("all"), Qt::CaseInsensitive) != 0)
        filter = words[2];
    double requested = 0.0;
    // Without a fourth word requested stays 0 and dimensionArrangeSpacing settles the spacing. A
    // typed 0 or negative number is refused here, so it cannot pass for a missing one.
    if (words.size() >= 4
        && (!readFiniteReal(words[3], requested) || !(requested > 0.0) || requested > velto::kMaxArrangeSpacing))
        return fail(tr("Spacing must be a positive number of pixels up to %1 (the outermost lane must stay on the "
                       "largest sheet), not %2")
                        .arg(limitNumberText(velto::kMaxArrangeSpacing), quotedWord(words[3])));
    if (!filter.isEmpty() && !isArrangeFilter(filter))
        return fail(
            tr("Unknown view or group %1: name a drawing view, a dimension group id, or all").arg(quotedWord(filter)));

    // The arrangement is taken back whole when it cannot be shown, so a call
    // that fails leaves every record and both histories as they were. (A
    // caller's transaction already open takes that part itself.)
    const bool guarded = dimensionService->beginTransaction();
    QString refused;
    const int placed = autoArrangeDimensions(filter, requested, &refused);
    // Nothing was stored, so the transaction is rolled back and leaves no empty undo step.
    if (placed == 0) {
        if (guarded)
            dimensionService->rollbackTransaction();
        return refused.isEmpty() ? tr("No matching dimensions to arrange") : fail(refused);
    }
    if (host) {
        // A record the view cannot show says so where it is drawn, as after
        // any edit; what the kernel throws while showing the arrangement
        // takes the arrangement back.
        QString failure;
        try {
            host->refreshDimensionPresentations();
            host->fitView();
        } catch (const Standard_Failure& kernelFailure) {
            const char* message = kernelFailure.GetMessageString();
            // A kernel failure may carry no message; its type name is used then, since an empty
            // text would count as success below.
            failure = message && *message ? QString::fromUtf8(message)
                                          : QString::fromLatin1(kernelFailure.DynamicType()->Name());
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        if (!failure.isEmpty()) {
            if (guarded) {
                dimensionService->rollbackTransaction();
                // The failed attempt may have drawn part of the new arrangement, so the view is
                // rebuilt from the restored records.
                host->refreshDimensionPresentations();
                return fail(tr("The arrangement could not be shown and was taken back: %1").arg(failure));
            }
            // The transaction belongs to the caller here, so undoing the arrangement is left to
            // it.
            return fail(tr("Command failed: %1").arg(failure));
        }
    }
    if (guarded)
        dimensionService->commitTransaction();
    if (host)
        host->notifyDimensionsChanged();
    // Worked out with the same style and request as in autoArrangeDimensions, so the reply gives
    // the spacing used and not the one asked for. Asking for 5 where the text needs 12 replies
    // with 12.0 and adds the explanation.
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

// Closes an automatic dimensioning run. The caller must have called run.changed() if its edits are
// to stay, because finish() otherwise rolls them back, the arrangement made here included.
void CommandInterpreter::finishDimensionRun(
    velto::DimensionRunScope& run, bool made, bool removedPrevious, QStringList& warnings)
{
    if (made) {
        // Must come before run.finish(), so that the arrangement falls into the same undo step as
        // the dimensions it arranges.
        autoArrangeDimensions(QString(), 28.0);
        run.finish();
        QString error;
        // The dimensions are already committed at this point, so a display problem becomes a
        // warning and does not undo them.
        if (!host->refreshDimensionPresentations(&error) && !error.isEmpty())
            warnings << error;
        host->fitView();
        host->notifyDimensionsChanged();
    } else {
        run.finish();
        // Nothing new was made, but earlier dimensions are gone and the view must drop them. If
        // none were removed either, the view is already right and nobody is notified.
        if (removedPrevious) {
            host->refreshDimensionPresentations();
            host->notifyDimensionsChanged();
        }
    }
}
