/*
 * Recognizes the machined profile of a part and either lists its outer walls or dimensions them
 * with positions and progressive ticks; bent, turned, angle and box parts go to routines of their
 * own. A profile run checks the face ids, plans, removes the stale records, looks for repeats,
 * then commits positions, ticks and overall extents in that order. Removal has to come before the
 * search for repeats, or the records being replaced would make their own successors look like
 * duplicates. Warnings gather in the run and end up in the reply. The outermost step copies the
 * earlier records first, so that it can name the user's edits that were lost.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "console/ProfileRepeats.h"
#include "console/ProfileRuns.h"
#include "console/ReplacedEdits.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DisplayText.h"
#include "core/LengthMeasurements.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/profile/ProfileDimensionPlan.h"
#include "recognition/PointText.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/graph/FeatureGraph.h"
#include "recognition/profile/ProfileRecognition.h"
#include "recognition/steel/BentSheet.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <gp_Pln.hxx>

#include <cmath>
#include <set>

using velto::DimensionRecord;
using velto::MeasurementResult;

namespace {

QString unknownPart(const QString& partId)
{
    return CommandInterpreter::tr("Unknown part \"%1\" \u2014 use list to see the parts")
        .arg(velto::shownValue(partId));
}

// The recognizer's own messages serve as the reason, one to a line; the general wording is used
// when it left none.
QString notRecognized(const velto::ProfileRecognition& recognition, const QString& partId)
{
    const QString reason = recognition.messages.isEmpty() ? CommandInterpreter::tr("not a profile-cut part")
                                                          : recognition.messages.join(QLatin1Char('\n'));
    return CommandInterpreter::tr("No machined profile recognized for %1: %2").arg(partId, reason);
}

// Ids no record carries, for positions not yet made.
QString profileCandidateId(std::size_t index)
{
    // The index is the place in plan.positions, so the commit loop can build the same id again:
    // position 3 is "profile-candidate/3" both in the search and in the lookup of what was made.
    return QStringLiteral("profile-candidate/%1").arg(index);
}

// Tells a repeat of another planned position, which may yet fail, from a repeat of a record that
// exists already. The prefix must stay the one profileCandidateId writes.
bool isProfileCandidateId(const QString& id)
{
    return id.startsWith(QLatin1String("profile-candidate/"));
}

QString profileAxisName(int axis)
{
    // 1 is x and 2 is y; every other value reads as z.
    return axis == 1 ? QStringLiteral("x") : axis == 2 ? QStringLiteral("y") : QStringLiteral("z");
}

// Ids quoted in a refusal, the first few only.
QString shownIds(const QStringList& ids)
{
    // With 12 ids the text lists ten and ends in " and 2 more", so a long selection does not flood
    // the reply.
    constexpr qsizetype kListed = 10;
    QStringList shown;
    for (qsizetype i = 0; i < ids.size() && i < kListed; ++i)
        shown << velto::shownValue(ids[i], 64);
    QString text = shown.join(QStringLiteral(", "));
    if (ids.size() > kListed)
        text += CommandInterpreter::tr(" and %1 more").arg(ids.size() - kListed);
    return text;
}

// The face ids as the walls carry them ("<part>/F<n>"); a bare "F<n>" is a
// face of the part named. Ids that name no face of that part go to
// `unknown` as typed.
QStringList scopedFaceIds(
    const velto::ModelIndex& model, const velto::PartIndex& part, const QStringList& faceIds, QStringList& unknown)
{
    QStringList scoped;
    for (const QString& id : faceIds) {
        // For part "0:1", a typed "F3" becomes "0:1/F3", while an id that has a slash is taken as
        // it stands and may therefore point into another part.
        const QString full = id.contains(QLatin1Char('/')) ? id : part.id + QLatin1Char('/') + id;
        velto::SubShapeRef ref;
        QString ignored;
        // The owner is compared by address, so the part passed in must be the element of this
        // model, not a copy. The id is then written anew from the resolved index, which gives one
        // spelling to compare with the walls' face ids.
        if (velto::resolveSubShapeRef(model, full, ref, ignored) && ref.part == &part
            && ref.kind == velto::SubShapeKind::Face)
            scoped << velto::scopedSubShapeId(part, velto::SubShapeKind::Face, ref.index);
        else
            unknown << id;
    }
    return scoped;
}

} // namespace

// Measures the planned positions without committing them and lets the duplicate search judge the
// results. The answer has one entry per plan position, in plan order; a position that could not be
// measured keeps the default entry, which says that it repeats nothing, so the caller still tries
// to commit it.
std::vector<velto::PositionRepeat> CommandInterpreter::findRepeatedProfilePositions(const velto::PartIndex& part,
    const velto::ProfileDimensionPlan& plan, const QString& originRef, const velto::SectionRun& run)
{
    // Each position as commitProfilePosition will record it, as far as the
    // duplicate rules look: references, kind, axis, value, frame and owner.
    std::vector<DimensionRecord> candidates;
    // Maps a candidate back to its plan position, since failed measurements leave gaps. If
    // position 1 of three fails, this holds 0 and 2, and the second finding belongs to position 2.
    std::vector<std::size_t> entryOf;
    for (std::size_t i = 0; i < plan.positions.size(); ++i) {
        const velto::ProfilePositionDimension& entry = plan.positions[i];
        const MeasurementResult result = velto::measurePointOffsetInView(entry.origin, originRef, entry.point,
            entry.faceId, run.viewDirection, static_cast<velto::DistanceAxis>(entry.axis), entry.direction);
        if (!result.ok)
            continue; // its error reaches the reply when it is committed
        DimensionRecord record = result.record;
        // The temporary id lets the search name an earlier planned position as the one being
        // repeated, before either has a record.
        record.id = profileCandidateId(i);
        if (run.partFrame) {
            record.coordinateSystemId = run.partFrame->id;
            record.ownerPartId = part.id;
        }
        record.source = QStringLiteral("rule");
        candidates.push_back(std::move(record));
        entryOf.push_back(i);
    }
    const std::vector<DimensionRecord> existing
        = velto::recordsOfPart(dimensionService->records().toVector(), modelIndex, part);
    const std::vector<velto::PositionRepeat> found
        = velto::findRepeatedPositions(modelIndex, part, existing, candidates, featureCache, datumManager);
    // Sized by the plan, not by the candidates, because the commit loop indexes it with the plan
    // position.
    std::vector<velto::PositionRepeat> repeats(plan.positions.size());
    for (std::size_t c = 0; c < found.size(); ++c)
        repeats[entryOf[c]] = found[c];
    return repeats;
}

QString CommandInterpreter::runProfileCommand(const QStringList& words)
{
    // Without "dimension" the command only describes. Exactly two words name the part, as in
    // "profile 0:1"; otherwise the part is left open and describeProfile needs a single loaded
    // part.
    if (words.size() < 2 || words[1].toLower() != QLatin1String("dimension"))
        return describeProfile(words.size() == 2 ? words[1] : QString());
    // Every kind of part replaces its own earlier profile records, and the
    // overall step rewrites the extents it plans again in place under their
    // ids; what any of them had of the user's is named after the run,
    // whichever step took it. Other records only move with the arrangement
    // every run ends with, as an auto-arrange moves them.
    std::vector<DimensionRecord> earlier;
    // These are copies, because the run removes or rewrites the records themselves and the
    // comparison afterwards needs their old state.
    if (dimensionService) {
        for (const DimensionRecord& record : dimensionService->records()) {
            // The overall key is searched for anywhere in the text, since it can have the part id
            // in front ("0:1/overall/length/...") or stand without one.
            if (record.intentKey.startsWith(QLatin1String("profile/"))
                || record.intentKey.contains(QLatin1String("overall/length/")))
                earlier.push_back(record);
        }
    }
    // Asked before the run, while the placements still describe the old records; the run arranges
    // again and would blur which ones the user had moved.
    const QSet<QString> arranged = velto::stillArranged(earlier, arrangedPlacements);
    // In "profile dimension 0:1 F2 F3" the third word is the part and the rest are faces. With
    // fewer words mid(3) gives an empty list, which means no filter.
    QString reply = dimensionProfile(words.size() > 2 ? words[2] : QString(), words.mid(3));
    const QStringList lost = velto::replacedEdits(
        earlier, dimensionService ? dimensionService->records() : velto::DimensionList(), arranged);
    if (!lost.isEmpty())
        reply += tr("\nReplaced %1 edited or pinned profile dimension(s) made by an earlier run; the new ones do not "
                    "keep those edits (undoing the run brings them back):\n%2")
                     .arg(lost.size())
                     .arg(lost.join(QLatin1Char('\n')));
    return reply;
}

// Reads only and changes no dimension records. An empty part id is accepted when exactly one part
// is loaded, because with several the choice would be a guess.
QString CommandInterpreter::describeProfile(const QString& partId)
{
    const velto::PartIndex* part = nullptr;
    if (!partId.isEmpty()) {
        part = modelIndex ? velto::findPart(*modelIndex, partId) : nullptr;
        if (!part)
            return fail(unknownPart(partId));
    } else {
        if (!modelIndex || modelIndex->parts.empty())
            return fail(tr("No part loaded"));
        if (modelIndex->parts.size() > 1)
            return fail(tr("Several parts loaded \u2014 name one: profile <part>"));
        part = &modelIndex->parts.front();
    }

    // Used when there is no shared cache. It is declared at function level because the reference
    // below may be bound to it, and the graph built in it is dropped on return.
    velto::FeatureCache uncached;
    velto::FeatureCache& cache = featureCache ? *featureCache : uncached;
    const velto::ProfileRecognition recognition = velto::recognizeProfile(*part, cache.featureGraph(*part));
    if (!recognition.ok)
        return fail(notRecognized(recognition, part->id));
    QSet<QString> rough;
    if (host) {
        for (const QString& id : host->roughnessFaceIds())
            rough.insert(id);
    }

    QStringList lines;
    lines << tr("Profile of %1 (%2): dominant face %3, view normal %4")
                 .arg(part->id, recognition.archetype, recognition.dominantFaceId,
                     velto::formatPoint3(recognition.normal.XYZ()));
    lines << tr("%1 outer wall(s):").arg(recognition.walls.size());
    for (const velto::ProfileWall& wall : recognition.walls) {
        QString shape;
        // A curve kind of 0 means the wall is not named by a curve, and its alignment is shown
        // instead.
        if (wall.curveKind != 0)
            shape = velto::curveKindName(static_cast<velto::CurveKind>(wall.curveKind));
        else
            shape = wall.axisAligned ? QStringLiteral("axis-aligned") : QStringLiteral("inclined");
        // The ids are shortened for display, but the rough test needs the full face id, as that is
        // what the set holds.
        lines << QStringLiteral("  %1  wall %2  %3%4  normal %5")
                     .arg(velto::lastIdSection(wall.edgeId), velto::lastIdSection(wall.faceId), shape,
                         rough.contains(wall.faceId) ? QStringLiteral("  [rough]") : QString(),
                         velto::formatPoint3(wall.normal.XYZ()));
    }
    if (!recognition.messages.isEmpty())
        lines << tr("Warnings: %1").arg(recognition.messages.join(QStringLiteral("; ")));
    return lines.join(QLatin1Char('\n'));
}

// Settles which parts to run and refuses bad input before anything is changed. A named part gets
// its face ids checked and written in full; without a name, the single part or all parts in turn
// are dimensioned.
QString CommandInterpreter::dimensionProfile(const QString& partId, const QStringList& faceIds)
{
    // The steps below use the host and the feature cache without testing them again, so this check
    // has to stay ahead of them.
    if (!dimensionService || !host || !featureCache)
        return fail(tr("Viewer is not ready"));
    if (!partId.isEmpty()) {
        const velto::PartIndex* part = modelIndex ? velto::findPart(*modelIndex, partId) : nullptr;
        if (!part)
            return fail(unknownPart(partId));
        // A face the part does not have would select no wall, and the run
        // would read as one that found nothing to dimension.
        QStringList unknown;
        const QStringList faces = scopedFaceIds(*modelIndex, *part, faceIds, unknown);
        // Kept apart from the next refusal, which would otherwise speak of faces "F1 to F0".
        if (!unknown.isEmpty() && part->faces.empty())
            return fail(tr("Part %1 has no face %2 (it has no faces at all); nothing was changed")
                            .arg(part->id, shownIds(unknown)));
        if (!unknown.isEmpty())
            return fail(tr("Part %1 has no face %2 (its faces are F1 to F%3); nothing was changed")
                            .arg(part->id, shownIds(unknown), QString::number(part->faces.size())));
        return dimensionMachinedProfile(*part, faces);
    }
    if (!modelIndex || modelIndex->parts.empty())
        return fail(tr("No part loaded"));
    if (modelIndex->parts.size() == 1)
        return dimensionMachinedProfile(modelIndex->parts.front(), faceIds);
    // A part that refuses does not make the line a failure while others
    // were dimensioned.
    QStringList lines;
    // Stays true only while every part so far has refused. With two parts where one refuses, it
    // ends false and the line counts as a success.
    bool everyPartRefused = true;
    for (const velto::PartIndex& part : modelIndex->parts) {
        // Cleared before each part, or the refusal of one would still be read as a refusal of the
        // next.
        lineFailed = false;
        const QString reply = dimensionMachinedProfile(part, QStringList());
        lines << QStringLiteral("%1: %2").arg(part.id, reply);
        // The line as a whole may still succeed, so the refusal is noted under its part to keep it
        // from passing unseen.
        if (lineFailed)
            notes.push_back({ part.id, reply });
        everyPartRefused = everyPartRefused && lineFailed;
    }
    lineFailed = everyPartRefused;
    return lines.join(QLatin1Char('\n'));
}

// Chooses the routine by the archetype in the feature graph and handles the general profile
// itself. The service, host and cache must be present, and an empty face list means the whole
// part. Its own refusals all come before the stale records are removed, so a refused profile run
// leaves the old dimensions in place.
QString CommandInterpreter::dimensionMachinedProfile(const velto::PartIndex& part, const QStringList& faceIds)
{
    const QString archetype = featureCache->featureGraph(part).archetype;
    if (archetype == QLatin1String("bent-sheet")) {
        if (!faceIds.isEmpty())
            return fail(
                tr("Bent-sheet parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
        const velto::BentSheetRecognition sheet = velto::recognizeBentSheet(part, velto::bentSheetCatalog());
        // The archetype came from the feature graph, while the sheet is recognized afresh here, so
        // the match is tested again before it is used.
        if (!sheet.catalogMatch)
            return fail(tr("Bent-sheet recognition lost its match for %1").arg(part.id));
        return dimensionBentSheet(part, sheet);
    }
    if (archetype == QLatin1String("turned-shaft")) {
        if (!faceIds.isEmpty())
            return fail(tr("Turned parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
        return dimensionTurnedShaft(part);
    }
    if (archetype == QLatin1String("angle")) {
        if (!faceIds.isEmpty())
            return fail(
                tr("Angle-steel parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
        return dimensionAngleSteel(part);
    }
    if (archetype == QLatin1String("box-section")) {
        if (!faceIds.isEmpty())
            return fail(
                tr("Box-section parts are dimensioned as a whole \u2014 run profile dimension without face ids"));
        return dimensionBoxSection(part);
    }

    const velto::ProfileRecognition recognition = velto::recognizeProfile(part, featureCache->featureGraph(part));
    if (!recognition.ok)
        return fail(notRecognized(recognition, part.id));
    if (!faceIds.isEmpty()) {
        // A face can belong to the part and still be no outer wall, a top face for instance. Such
        // a face would select nothing, so the whole run is refused and the reply lists the walls
        // there are.
        QStringList walls;
        for (const velto::ProfileWall& wall : recognition.walls)
            walls << wall.faceId;
        QStringList others;
        for (const QString& face : faceIds) {
            if (!walls.contains(face))
                others << velto::lastIdSection(face);
        }
        if (!others.isEmpty()) {
            // Shortened only after the comparison above, which needs full ids. Walls that share a
            // face would then show the same name twice, hence the removal of duplicates.
            for (QString& wall : walls)
                wall = velto::lastIdSection(wall);
            walls.removeDuplicates();
            return fail(tr("Not an outer wall of part %1: %2 (its walls are %3); nothing was changed")
                            .arg(part.id, shownIds(others), shownIds(walls)));
        }
    }
    // The faces marked with roughness are handed to the planner as its progressive set.
    QSet<QString> progressive;
    for (const QString& id : host->roughnessFaceIds())
        progressive.insert(id);

    velto::SectionRun run;
    run.part = &part;
    run.partFrame = velto::ensurePartFrame(datumManager, part, true);
    const std::optional<velto::CoordinateSystemRecord> assembly = velto::assemblyFrameOf(datumManager);
    // Positions start at the part frame's origin, or at the lower corner of the bounds when there
    // is no frame. Ticks start at the assembly frame's origin, which gives the parts of an
    // assembly a common zero, and fall back to the origin of the positions.
    const gp_Pnt positionOrigin = run.partFrame ? run.partFrame->origin : part.boundsMin();
    const gp_Pnt tickOrigin = assembly ? assembly->origin : positionOrigin;
    const velto::ProfileDimensionPlan plan
        = velto::planProfileDimensions(recognition, faceIds, progressive, positionOrigin, tickOrigin);

    // Without a filter the run replaces all of the part's profile records.
    // With one it replaces only those of the walls it selected: a run for
    // one wall, or a mistyped face id, must not wipe the other walls'
    // dimensions.
    QStringList stalePrefixes;
    if (faceIds.isEmpty()) {
        stalePrefixes << velto::profileKeyPrefix(part.id);
    } else {
        for (const velto::ProfileWall& wall : recognition.walls) {
            // The closing slash matters: a prefix ending in "F1/" leaves the records of F10 alone,
            // where "F1" would take them too.
            if (faceIds.contains(wall.faceId))
                stalePrefixes << velto::profileKeyPrefix(part.id) + velto::lastIdSection(wall.faceId)
                        + QLatin1Char('/');
        }
        stalePrefixes.removeDuplicates();
    }
    velto::removeRecordsWithKeyPrefix(*dimensionService, stalePrefixes);

    run.warnings = plan.messages;
    run.viewDirection = host->viewDirection();
    run.views = velto::buildDrawingViewSet(part);

    // The search and the commit get the same reference, so that what is compared is what will be
    // recorded.
    const QString originRef = velto::positionOriginReference(run.partFrame, part.id);
    const std::vector<velto::PositionRepeat> repeats = findRepeatedProfilePositions(part, plan, originRef, run);
    // Candidate ids of this run and the records they became: a position
    // that repeats one that then failed is made after all.
    QHash<QString, QString> madeFrom;
    int positions = 0;
    int skipped = 0;
    for (std::size_t i = 0; i < plan.positions.size(); ++i) {
        const velto::ProfilePositionDimension& entry = plan.positions[i];
        const velto::PositionRepeat& repeat = repeats[i];
        // A repeat of an existing record is skipped at once, a repeat of a planned position only
        // if that one was made. When position 4 repeats position 1 and the commit of 1 failed, 4
        // is committed in its place.
        if (repeat.repeats && (!isProfileCandidateId(repeat.of) || madeFrom.contains(repeat.of))) {
            // Turns a temporary id into the id of the record made from it, and returns an existing
            // record's id unchanged, so the warning names something the user can find.
            const QString of = madeFrom.value(repeat.of, repeat.of);
            run.warnings << (repeat.reason.isEmpty()
                    ? tr("Wall %1 along %2 skipped: repeats %3 (same references and size)")
                          .arg(entry.faceId, profileAxisName(entry.axis), of)
                    : tr("Wall %1 along %2 skipped: repeats %3 (%4)")
                          .arg(entry.faceId, profileAxisName(entry.axis), of, repeat.reason));
            ++skipped;
            continue;
        }
        // A key reads like "profile/0:1/F3/pos". The face comes right after the part, which is
        // what lets a later run for chosen walls find its records by prefix.
        const QString key = QStringLiteral("profile/%1/%2/%3")
                                .arg(part.id, velto::lastIdSection(entry.faceId),
                                    entry.key.isEmpty() ? QStringLiteral("pos") : entry.key);
        QString made;
        // A position is counted and entered in the map only when its commit succeeds; later
        // repeats rely on that.
        if (commitProfilePosition(entry, originRef, recognition.normal, key, true, run, run.warnings, &made)) {
            ++positions;
            madeFrom.insert(profileCandidateId(i), made);
        }
    }

    int ticks = 0;
    // Each axis makes one progressive group under a fresh group id. A tick that cannot be measured
    // is left out with its warning, and the others still form the group.
    for (const velto::ProfileAxisTicks& axis : plan.axes) {
        const QString groupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Measured on a scratch service, so that no tick reaches the model's
        // records before the whole group is committed.
        velto::DimensionService scratch;
        std::vector<DimensionRecord> batch;
        for (const velto::ProfileTick& tick : axis.ticks) {
            MeasurementResult result = scratch.measureCoordinateInView(tick.point, tick.faceId,
                static_cast<velto::DistanceAxis>(axis.axis), axis.origin, axis.direction, run.viewDirection);
            if (!result.ok) {
                if (!result.error.isEmpty())
                    run.warnings << result.error;
                continue;
            }
            DimensionRecord record = result.record;
            // The id came from the scratch service and means nothing in the model's own.
            record.id.clear();
            record.groupId = groupId;
            record.groupType = velto::DimensionGroupType::Progressive;
            // Counts the ticks kept so far, so a failed one leaves no gap: if the second of three
            // fails, the others get orders 0 and 1.
            record.groupOrder = static_cast<int>(batch.size());
            // The measured coordinate is signed along the axis, while the tick records a distance
            // from the origin: -35 becomes 35.
            record.modelValue = std::abs(record.modelValue);
            if (record.placement.hasPlane) {
                // Moves the tick to a view that shows the axis in true length, on a plane through
                // its point and facing along the view direction. When no view fits, the placement
                // stays as measured.
                if (const velto::DrawingView* view
                    = run.views.findViewShowingTrueLength(axis.direction, recognition.normal)) {
                    record.placement.viewId = view->id;
                    record.placement.plane = gp_Pln(tick.point, view->direction());
                }
            }
            // Matches the choice of the tick origin: the assembly frame is recorded only when the
            // ticks were really measured from it.
            if (assembly) {
                record.coordinateSystemId = assembly->id;
                record.ownerPartId = part.id;
            }
            record.source = QStringLiteral("rule");
            record.intentKey = QStringLiteral("profile/%1/%2/%3")
                                   .arg(part.id, velto::lastIdSection(tick.faceId),
                                       tick.key.isEmpty() ? QStringLiteral("prog") : tick.key);
            batch.push_back(std::move(record));
        }
        if (batch.empty())
            continue;
        QStringList ids;
        QString error;
        // The batch is moved away here, so the ticks are counted from the ids handed back. A
        // failed commit costs this axis alone, and the loop goes on with the next.
        if (!dimensionService->commitDimensionBatch(std::move(batch), ids, error)) {
            if (!error.isEmpty())
                run.warnings << error;
            continue;
        }
        dimensionService->normalizeProgressiveGroup(groupId);
        ticks += static_cast<int>(ids.size());
    }

    int extents = 0;
    // Extents belong to the part as a whole, so a run limited to chosen walls leaves them alone.
    if (faceIds.isEmpty()) {
        QString overallReply;
        bool covered = false;
        addOverallDimensions(part, overallReply, &extents, &covered);
        // The reply becomes a warning only when no extent was added and none was reported as
        // covered; extents that are there already are no cause for one.
        if (extents == 0 && !covered && !overallReply.isEmpty())
            run.warnings << overallReply;
    }

    finishSectionRun(run, positions + ticks);

    // Decided by positions and ticks alone. A run that only added three extents reads "No profile
    // dimensions created, added 3 overall extent(s)".
    QString reply = positions + ticks > 0
        ? tr("Created %1 profile position(s) and %2 progressive tick(s)").arg(positions).arg(ticks)
        : tr("No profile dimensions created");
    if (extents > 0)
        reply += tr(", added %1 overall extent(s)").arg(extents);
    if (skipped > 0)
        reply += tr(", skipped %1 duplicate position(s)").arg(skipped);
    if (!run.warnings.isEmpty())
        reply += tr("\nWarnings:\n%1").arg(run.warnings.join(QLatin1Char('\n')));
    // Besides standing in the reply, the warnings are filed under the part id, which keeps them
    // tied to their part when several are run in one line.
    noteWarnings(part.id, run.warnings);
    return reply;
}
