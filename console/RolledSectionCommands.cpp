/*
 * Dimensions angle-steel, box-section and bent-sheet parts from their recognized cross-section.
 * Each command makes a plan first; startSectionRun then fills the shared SectionRun and clears the
 * part's earlier profile records, and the planned entries are measured, placed in a view, given an
 * intent key and shown. Cope positions follow through the general profile planner, and
 * finishSectionRun arranges the result. The SectionRun carries the frame, views, key pattern,
 * warnings and count through these steps, so no placing step may run before startSectionRun.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/ProfileRuns.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "core/UiLanguage.h"
#include "planning/profile/ProfileDimensionPlan.h"
#include "recognition/profile/ProfileRecognition.h"
#include "recognition/steel/AngleSteel.h"
#include "recognition/steel/BentSheetDimensioning.h"
#include "recognition/steel/BentSheetRuns.h"
#include "recognition/steel/BoxSection.h"

#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>

using velto::DimensionRecord;
using velto::MeasurementResult;
using velto::SectionRun;

namespace {

QString withWarnings(QString reply, const QStringList& warnings)
{
    if (!warnings.isEmpty())
        reply += CommandInterpreter::tr("\nWarnings:\n%1").arg(warnings.join(QLatin1Char('\n')));
    return reply;
}

void linkPartFrame(DimensionRecord& record, const SectionRun& run)
{
    if (!run.partFrame)
        return;
    record.coordinateSystemId = run.partFrame->id;
    record.ownerPartId = run.part->id;
}

} // namespace

// Call this after the plan is made: it deletes the old records, so a command that gives up earlier
// leaves them standing. The run keeps the address of `part`, which must therefore outlive it.
void CommandInterpreter::startSectionRun(
    const velto::PartIndex& part, const QString& keyPattern, const QStringList& planMessages, SectionRun& run)
{
    run.part = &part;
    run.keyPattern = keyPattern;
    run.partFrame = velto::ensurePartFrame(datumManager, part, false);
    // Clears all keys under "profile/P/" for part P, not just this command's own, so a part once
    // dimensioned as a box does not keep those records next to its new bend ones.
    velto::removeRecordsWithKeyPrefix(*dimensionService, { velto::profileKeyPrefix(part.id) });
    run.warnings = planMessages;
    run.viewDirection = host->viewDirection();
    run.views = velto::buildDrawingViewSet(part);
}

// Measures first and then edits a copy of the measured record, which goes to updateDimension. The
// copy replaces the one in `result` only when that update succeeds; otherwise the host gets the
// record as measured.
void CommandInterpreter::placePlannedDimension(const velto::PlannedLinearDimension& planned, SectionRun& run)
{
    MeasurementResult result = dimensionService->measureDirectionalDistance(planned.firstPoint, planned.firstRef,
        planned.secondPoint, planned.secondRef, run.viewDirection, static_cast<velto::DistanceAxis>(planned.axisIndex),
        planned.direction);
    if (!result.ok) {
        if (!result.error.isEmpty())
            run.warnings << result.error;
        return;
    }
    DimensionRecord record = result.record;
    // The view comes first because the side word below is relative to its axes: the same direction
    // can be "top" in one view and "right" in another.
    const velto::DrawingView& view = velto::placeInTrueLengthView(
        record, run.views, planned.direction, planned.viewDirection, planned.secondRef, planned.firstPoint);
    if (planned.hasSideDirection) {
        // Pinned, so that the arrangement at the end of the run keeps it on
        // the side the planner chose.
        record.placement.manualSide = velto::sideWordInView(planned.sideDirection, view);
        record.placement.hasManualPlacement = true;
        record.placement.manualOffset = dimensionService->currentStyle().firstLineOffset;
        record.placement.placementPinned = true;
    }
    linkPartFrame(record, run);
    record.source = QStringLiteral("rule");
    // Filling both places in one call keeps a "%2" inside the part id from being taken for the
    // key's place. Part P with key K in the box pattern gives "profile/P/box/K".
    record.intentKey = run.keyPattern.arg(run.part->id, planned.key);
    if (dimensionService->updateDimension(record))
        result.record = record;
    if (host->showMeasurementResult(result))
        ++run.placed;
    else if (!result.error.isEmpty())
        run.warnings << result.error;
}

// Copies the entry into the planner's common form so that all sections share one placing path. The
// view direction does not come from the entry but from the bend axis, along which the sheet's
// section shows.
void CommandInterpreter::placePlannedDimension(
    const velto::BentSheetDimensionEntry& entry, const gp_Dir& bendAxis, SectionRun& run)
{
    velto::PlannedLinearDimension planned;
    planned.key = entry.key;
    planned.firstRef = entry.firstRef;
    planned.firstPoint = entry.firstPoint;
    planned.secondRef = entry.secondRef;
    planned.secondPoint = entry.secondPoint;
    planned.direction = entry.direction;
    planned.axisIndex = entry.axisIndex;
    planned.value = entry.value;
    planned.sideDirection = entry.sideDirection;
    planned.hasSideDirection = entry.hasSideDirection;
    planned.viewDirection = bendAxis;
    placePlannedDimension(planned, run);
}

// Unlike the planned dimensions, this takes only a view that already exists; when none shows the
// direction in true length, the placement from the measurement stays. `run` is read-only here,
// which is why the warnings come in separately. `madeId` may be null and is written only on
// success.
bool CommandInterpreter::commitProfilePosition(const velto::ProfilePositionDimension& entry, const QString& originRef,
    const gp_Dir& profileNormal, const QString& intentKey, bool withCorner, const SectionRun& run,
    QStringList& warnings, QString* madeId)
{
    MeasurementResult result = dimensionService->measureDirectionalDistance(entry.origin, originRef, entry.point,
        entry.faceId, run.viewDirection, static_cast<velto::DistanceAxis>(entry.axis), entry.direction);
    // A failed measurement skips the edits but still reaches the host call below; when that
    // returns false, the result's error becomes a warning.
    if (result.ok) {
        DimensionRecord record = result.record;
        if (const velto::DrawingView* view = run.views.findViewShowingTrueLength(entry.direction, profileNormal)) {
            record.placement.viewId = view->id;
            record.placement.plane = gp_Pln(entry.origin, view->direction());
            record.placement.hasPlane = true;
        }
        linkPartFrame(record, run);
        if (withCorner && entry.hasCorner) {
            record.hasCornerExtension = true;
            record.apex = entry.point;
            record.leg0 = entry.cornerStart;
            record.leg1 = entry.cornerEnd;
        }
        record.source = QStringLiteral("rule");
        record.intentKey = intentKey;
        if (dimensionService->updateDimension(record))
            result.record = record;
    }
    if (host->showMeasurementResult(result)) {
        if (madeId)
            *madeId = result.record.id;
        return true;
    }
    if (!result.error.isEmpty())
        warnings << result.error;
    return false;
}

int CommandInterpreter::addCopeDimensions(
    const velto::ProfileRecognition& profile, const QString& copeKeyPattern, SectionRun& run)
{
    if (!profile.ok)
        return 0;
    const velto::PartIndex& part = *run.part;
    // This choice must match the one in positionOriginReference, which also goes by
    // `run.partFrame`: the point and the id have to name the same origin. Without a frame the
    // point is the lower corner of the part's bounds.
    const gp_Pnt positionOrigin = run.partFrame ? run.partFrame->origin : part.boundsMin();
    const std::optional<velto::CoordinateSystemRecord> assembly = velto::assemblyFrameOf(datumManager);
    const gp_Pnt tickOrigin = assembly ? assembly->origin : positionOrigin;
    const velto::ProfileDimensionPlan plan
        = velto::planProfileDimensions(profile, QStringList(), QSet<QString>(), positionOrigin, tickOrigin);
    const QString originRef = velto::positionOriginReference(run.partFrame, part.id);
    int made = 0;
    for (const velto::ProfilePositionDimension& entry : plan.positions) {
        // The key uses only the last section of the face id: "P/F12" on part P gives
        // "profile/P/angle/cope-F12" under the angle pattern.
        const QString key = copeKeyPattern.arg(part.id, velto::lastIdSection(entry.faceId));
        if (commitProfilePosition(entry, originRef, profile.normal, key, false, run, run.warnings))
            ++made;
    }
    return made;
}

// A run that made nothing leaves the arrangement and the user's view alone. Since a refresh error
// is added to the warnings here, this must come before they are noted and put in the reply.
void CommandInterpreter::finishSectionRun(SectionRun& run, int made)
{
    if (made < 1)
        return;
    autoArrangeDimensions(QString(), 28.0);
    QString error;
    if (!host->refreshDimensionPresentations(&error) && !error.isEmpty())
        run.warnings << error;
    host->fitView();
}

QString CommandInterpreter::dimensionAngleSteel(const velto::PartIndex& part)
{
    if (!dimensionService || !host)
        return fail(tr("Viewer is not ready"));
    const velto::AngleSteelRecognition recognition = velto::recognizeAngleSteel(part);
    if (!recognition.recognized)
        return fail(tr("Angle-steel recognition lost its match for %1").arg(part.id));

    SectionRun run;
    const velto::AngleSteelDimensionPlan plan = velto::dimensionAngleSteel(part, recognition);
    startSectionRun(part, QStringLiteral("profile/%1/angle/%2"), plan.messages, run);

    for (const auto* list : { &plan.legs, &plan.thicknessDimensions, &plan.lengthDimensions }) {
        for (const velto::PlannedLinearDimension& planned : *list)
            placePlannedDimension(planned, run);
    }
    const int copes = addCopeDimensions(
        velto::angleSectionProfile(part, recognition), QStringLiteral("profile/%1/angle/cope-%2"), run);
    finishSectionRun(run, run.placed + copes);

    // Copes alone count as success: with none placed and two copes the reply reads "Created 0
    // cross-section/length dimension(s), 2 cope dimension(s)".
    QString reply = run.placed + copes > 0 ? tr("Created %1 cross-section/length dimension(s)").arg(run.placed)
                                           : tr("No angle-steel dimensions created");
    if (copes > 0)
        reply += tr(", %1 cope dimension(s)").arg(copes);
    noteWarnings(part.id, run.warnings);
    return withWarnings(reply, run.warnings);
}

QString CommandInterpreter::dimensionBoxSection(const velto::PartIndex& part)
{
    if (!dimensionService || !host)
        return fail(tr("Viewer is not ready"));
    const velto::BoxSectionRecognition recognition = velto::recognizeBoxSection(part, velto::boxSectionCatalog());
    // A section without a catalog match is refused, before any of the part's records are removed.
    if (!recognition.catalogMatch)
        return fail(tr("Box-section recognition lost its match for %1").arg(part.id));

    SectionRun run;
    const velto::BoxSectionDimensionPlan plan = velto::dimensionBoxSection(part, recognition);
    startSectionRun(part, QStringLiteral("profile/%1/box/%2"), plan.messages, run);

    for (const velto::PlannedLinearDimension& planned : plan.dimensions)
        placePlannedDimension(planned, run);
    // The cope step needs a profile, so one is built from the box's outer faces along the section
    // axis; if that fails, addCopeDimensions returns 0 and the other dimensions stand.
    const velto::ProfileRecognition walls = velto::recognizeProfileFromFace(
        part, recognition.outerFaces, recognition.axis, QStringLiteral("box-section"));
    const int copes = addCopeDimensions(walls, QStringLiteral("profile/%1/box/cope-%2"), run);
    finishSectionRun(run, run.placed + copes);

    QString reply = run.placed + copes > 0 ? tr("Created %1 cross-section/length dimension(s)").arg(run.placed)
                                           : tr("No box-section dimensions created");
    if (copes > 0)
        reply += tr(", %1 cope dimension(s)").arg(copes);
    noteWarnings(part.id, run.warnings);
    return withWarnings(reply, run.warnings);
}

QString CommandInterpreter::dimensionBentSheet(
    const velto::PartIndex& part, const velto::BentSheetRecognition& recognition)
{
    if (!dimensionService || !host)
        return fail(tr("Viewer is not ready"));

    SectionRun run;
    const velto::BentSheetDimensionPlan plan
        = velto::dimensionBentSheet(part, recognition, velto::isJapaneseUiLanguage());
    startSectionRun(part, QStringLiteral("profile/%1/bend/%2"), plan.messages, run);

    for (const auto* list : { &plan.dimensions, &plan.thicknessDimensions }) {
        for (const velto::BentSheetDimensionEntry& entry : *list)
            placePlannedDimension(entry, plan.viewDirection, run);
    }

    // The note's text never sits closer to its bend than 16, whatever the
    // style's first line offset.
    const double leaderLength = std::max(16.0, dimensionService->currentStyle().firstLineOffset);
    int notes = 0;
    for (const velto::BentSheetNoteEntry& note : plan.radiusNotes) {
        // With a first line offset of 10 the text stands 16 from the note's anchor, with 20 it
        // stands 20.
        const gp_Pnt textPoint = note.anchorPoint.Translated(gp_Vec(note.normal) * leaderLength);
        // The text goes in with the note, so that no undo step leaves a note
        // without it.
        MeasurementResult result = dimensionService->addLeader(note.anchorPoint, note.edgeRef, textPoint, note.label);
        if (result.ok) {
            DimensionRecord record = result.record;
            record.placement.direction = note.normal;
            record.placement.hasDirection = true;
            record.placement.plane = gp_Pln(note.anchorPoint, note.axisDirection);
            record.placement.hasPlane = true;
            // The label is shown in place of a value, which is a style of the record's own: both
            // style names and the override flag are set together so that they agree.
            record.style.valueOverride = note.label;
            record.style.name = QStringLiteral("Custom");
            record.styleName = QStringLiteral("Custom");
            record.styleOverride = true;
            record.source = QStringLiteral("rule");
            record.intentKey = run.keyPattern.arg(part.id, note.key);
            // Notes belong to the part even when it has no frame.
            record.ownerPartId = part.id;
            if (run.partFrame)
                record.coordinateSystemId = run.partFrame->id;
            record.placement.viewId = run.views.ensureViewForDirection(note.axisDirection, note.edgeRef)->id;
            if (dimensionService->updateDimension(record))
                result.record = record;
        }
        if (host->showMeasurementResult(result))
            ++notes;
        else if (!result.error.isEmpty())
            run.warnings << result.error;
    }

    int cutouts = 0;
    // Without a bend there is no axis to take the walls along, and `front()` on the empty list
    // would be undefined.
    if (!recognition.bends.empty()) {
        QStringList faces;
        for (const velto::BentSheetRun& sheetRun : velto::buildBentSheetRuns(part, recognition)) {
            // Face indices count from 1, so 0 or less stands for no outer face; index 7 becomes
            // "F7".
            if (sheetRun.outerFace > 0)
                faces << QStringLiteral("F%1").arg(sheetRun.outerFace);
        }
        const velto::ProfileRecognition walls = velto::recognizeProfileFromFace(
            part, faces, recognition.bends.front().axis.Direction(), QStringLiteral("bent-sheet"));
        cutouts = addCopeDimensions(walls, QStringLiteral("profile/%1/bend/cope-%2"), run);
    }

    QString overallReply;
    int extents = 0;
    bool covered = false;
    addOverallDimensions(part, overallReply, &extents, &covered);
    // The reply turns into a warning only when no extent was made and none was reported as
    // covered; otherwise the count in the final reply says enough.
    if (extents == 0 && !covered && !overallReply.isEmpty())
        run.warnings << overallReply;

    const int flanges = run.placed;
    finishSectionRun(run, flanges + notes + cutouts);

    QString reply = flanges + notes + cutouts > 0
        ? tr("Created %1 flange/thickness dimension(s) and %2 bend note(s)").arg(flanges).arg(notes)
        : tr("No bent-sheet dimensions created");
    if (cutouts > 0)
        reply += tr(", %1 cutout dimension(s)").arg(cutouts);
    if (extents > 0)
        reply += tr(", added %1 overall extent(s)").arg(extents);
    noteWarnings(part.id, run.warnings);
    return withWarnings(reply, run.warnings);
}
