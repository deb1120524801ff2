/*
 * Keeps datums, coordinate systems and hole datum overrides tied to model geometry across a save
 * and a load. Before a save, refreshFrameSignatures stores signatures of what the attached records
 * name now; after a load, reassociateFrameRecords passes stored ids and signatures through
 * reattach to reassociateReference and writes the found ids back. The two halves meet in the
 * stored signatures and the dangling flag, so a signature taken for a dangling record would make
 * the next load search for the wrong geometry. Records are changed in place, and what is not found
 * keeps its saved id.
 */
#include "project/FrameReassociation.h"

#include "core/GeometryReference.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "planning/DatumEnums.h"
#include "project/GeometrySignature.h"
#include "project/Reassociation.h"
#include "project/UnreadMembers.h"

#include <optional>

namespace velto {

namespace {

// The sub-shape reference ids of a frame with their signature keys.
struct FrameReference {
    // Serves both as the member name inside CoordinateSystemRecord::signatures and as the word in
    // the user's note ("its x geometry ..."). Changing it would lose the signatures stored under
    // the old key.
    const char* key;
    // A pointer to member, so that one loop can read and overwrite the four ids through
    // system.*entry.id.
    QString CoordinateSystemRecord::*id;
};
constexpr FrameReference kFrameReferences[] = {
    { "origin", &CoordinateSystemRecord::originRefId },
    { "x", &CoordinateSystemRecord::xRefId },
    { "y", &CoordinateSystemRecord::yRefId },
    { "z", &CoordinateSystemRecord::zRefId },
};
// Shares the signatures object with the keys of kFrameReferences, so it must differ from those
// four.
const QString kOwnerKey = QStringLiteral("owner");

// Tests only the form of the id: one that is well formed passes even if the model has no such
// sub-shape. Ids that fail are passed over by the callers, neither searched for nor reported lost.
bool namesSubShape(const QString& id)
{
    return parseStoredSubShapeId(id).has_value();
}

// A datum on a coordinate system is left out whatever its id looks like, so the refresh and the
// re-attachment both leave its dangling flag alone.
bool standsOnGeometry(const DatumRecord& datum)
{
    return datum.type != DatumReferenceType::CoordinateSystem && namesSubShape(datum.referenceId);
}

// The id the stored geometry has in `model`, or nothing. A record saved
// dangling is never trusted by its id: the id may name other geometry now.
std::optional<QString> reattach(
    const QString& id, const QJsonObject& signature, bool attached, bool exactMode, const ModelIndex& model, bool part)
{
    // A temporary reference lets these records use the same search as dimension references. Only
    // the id is taken from it, so the caller has to renew the stored signature itself.
    GeometryReference reference;
    reference.id = id;
    reference.signature = signature;
    reference.resolved = attached;
    bool moved = false;
    if (!reassociateReference(reference, exactMode, model, moved, part))
        return std::nullopt;
    return reference.id;
}

// Gives an empty text for an id that does not parse.
QString partOf(const QString& id)
{
    const std::optional<StoredSubShapeId> parsed = parseStoredSubShapeId(id);
    return parsed ? parsed->partId : QString();
}

// A record the automatic pass makes again from the model is not the user's
// to be told of.
template <typename Record> bool usersOwn(const Record& record)
{
    // A locked automatic record counts as the user's. An unlocked one is left out of the notes but
    // is still marked dangling.
    return record.source != QLatin1String("auto") || record.locked;
}

// The part of the model a frame's owner is: found by its signature, else,
// as a design edit changes a part's size but not its name, the part of that
// name (the stored id first, then the one part alone in having it).
std::optional<QString> ownerPart(
    const QString& id, const QJsonObject& signature, bool attached, bool exactMode, const ModelIndex& model)
{
    // The id that comes back must still name a part of this model: in exact mode it may be the
    // stored id taken on trust. If it names none, the search by name goes on.
    const std::optional<QString> found = reattach(id, signature, attached, exactMode, model, true);
    if (found && findPart(model, *found))
        return found;
    const QString name = signature.value(QLatin1String("partName")).toString();
    // Without a stored name there is nothing to search by, and an empty text would match a part
    // that has no name.
    if (name.isEmpty())
        return std::nullopt;
    // The stored id settles the choice among namesakes: with two parts called "Bolt", the one that
    // has the id is taken. Without this step the loop below would find both and give up.
    if (const PartIndex* part = findPart(model, id); part && part->name == name)
        return part->id;
    std::optional<QString> named;
    for (const PartIndex& part : model.parts) {
        if (part.name != name)
            continue;
        // A second part of that name makes the choice ambiguous, and picking one could tie the
        // frame to the wrong part.
        if (named)
            return std::nullopt;
        named = part.id;
    }
    return named;
}

void reattachDatums(std::vector<DatumRecord>& datums, bool exactMode, const ModelIndex& model, QStringList& notes)
{
    for (std::size_t i = 0; i < datums.size(); ++i) {
        DatumRecord& datum = datums[i];
        if (!standsOnGeometry(datum))
            continue;
        const std::optional<QString> found
            = reattach(datum.referenceId, datum.referenceSignature, !datum.dangling, exactMode, model, false);
        if (found) {
            // Owner and signature follow the id together, since the geometry may now lie in
            // another part or have another number. The signature is taken from this model so that
            // the next search starts from its present state.
            datum.referenceId = *found;
            datum.ownerId = partOf(*found);
            datum.referenceSignature = geometrySignature(model, *found);
            datum.dangling = false;
            continue;
        }
        // Id, owner and signature stay as saved, so a later load of a model that has the geometry
        // can attach the datum again.
        datum.dangling = true;
        if (usersOwn(datum))
            notes << QStringLiteral(
                "Datum %1 (%2, on %3): the geometry it stands on is not in the model; it is kept as "
                "saved and dangling until it is made again or deleted")
                         .arg(QString::number(i + 1), jsonValueText(datum.id), jsonValueText(datum.referenceId));
    }
}

void reattachOverrides(
    std::vector<HoleDatumOverride>& overrides, bool exactMode, const ModelIndex& model, QStringList& notes)
{
    // Works as reattachDatums does, except that each lost override is noted, whoever made it. The
    // number in the note is the list position counted from 1.
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        HoleDatumOverride& entry = overrides[i];
        if (!namesSubShape(entry.holeId))
            continue;
        const std::optional<QString> found
            = reattach(entry.holeId, entry.holeSignature, !entry.dangling, exactMode, model, false);
        if (found) {
            entry.holeId = *found;
            entry.holeSignature = geometrySignature(model, *found);
            entry.dangling = false;
            continue;
        }
        entry.dangling = true;
        notes << QStringLiteral("Hole datum override %1 (%2, %3): the hole's circle is not in the model; it is kept "
                                "as saved and applies to no hole")
                     .arg(QString::number(i + 1), jsonValueText(entry.holeId), holeDatumRegimeName(entry.regime));
    }
}

void reattachFrames(
    std::vector<CoordinateSystemRecord>& systems, bool exactMode, const ModelIndex& model, QStringList& notes)
{
    // A frame can hang on up to five things, its owner and four sub-shapes. Each is tried on its
    // own; one loss marks the whole frame dangling, while the ids that were found are still
    // updated.
    for (std::size_t i = 0; i < systems.size(); ++i) {
        CoordinateSystemRecord& system = systems[i];
        const bool attached = !system.dangling;
        QStringList lost;
        // A frame saved before its part's signature was kept names its part
        // by id only, as it always did.
        const QJsonObject ownerSignature = system.signatures.value(kOwnerKey).toObject();
        if (!system.ownerId.isEmpty() && !ownerSignature.isEmpty()) {
            const std::optional<QString> found = ownerPart(system.ownerId, ownerSignature, attached, exactMode, model);
            if (found)
                system.ownerId = *found;
            else if (findPart(model, system.ownerId))
                // The id names a part of this model, but not the one the
                // frame was made on: naming the id would read as if it
                // were missing.
                lost << QStringLiteral("the part it was made on");
            else
                lost << QStringLiteral("its part %1").arg(jsonValueText(system.ownerId));
        }
        for (const FrameReference& entry : kFrameReferences) {
            QString& id = system.*entry.id;
            if (!namesSubShape(id))
                continue;
            const QJsonObject signature = system.signatures.value(QLatin1String(entry.key)).toObject();
            const std::optional<QString> found = reattach(id, signature, attached, exactMode, model, false);
            if (found)
                id = *found;
            else
                lost << QStringLiteral("its %1 geometry %2").arg(QLatin1String(entry.key), jsonValueText(id));
        }
        // Set from this pass alone, so a frame saved dangling is attached again once nothing is
        // lost. Its signatures stay as they were until refreshFrameSignatures renews them.
        system.dangling = !lost.isEmpty();
        // One note covers all losses of a frame: two entries read "its part A and its x geometry B
        // are not in the model", a single one takes "is".
        if (system.dangling)
            notes << QStringLiteral("Coordinate system %1 (%2): %3 not in the model; it keeps its saved origin and "
                                    "axes and is dangling")
                         .arg(QString::number(i + 1), jsonValueText(system.id),
                             lost.join(QStringLiteral(" and "))
                                 + (lost.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")));
    }
}

} // namespace

void refreshFrameSignatures(FrameRecords& records, const ModelIndex& model)
{
    for (DatumRecord& datum : records.datums) {
        if (datum.dangling || !standsOnGeometry(datum))
            continue;
        // An id that names nothing gives an empty signature; storing that would wipe the
        // description by which the geometry can be found later.
        const QJsonObject signature = geometrySignature(model, datum.referenceId);
        if (!signature.isEmpty())
            datum.referenceSignature = signature;
    }
    for (HoleDatumOverride& entry : records.holeDatumOverrides) {
        if (entry.dangling || !namesSubShape(entry.holeId))
            continue;
        const QJsonObject signature = geometrySignature(model, entry.holeId);
        if (!signature.isEmpty())
            entry.holeSignature = signature;
    }
    for (CoordinateSystemRecord& system : records.coordinateSystems) {
        if (system.dangling)
            continue;
        // A frame that had no owner signature gains one here, and from then on reattachFrames
        // checks its part instead of taking the id as it is.
        if (const PartIndex* part = system.ownerId.isEmpty() ? nullptr : findPart(model, system.ownerId))
            system.signatures.insert(kOwnerKey, partSignature(*part));
        for (const FrameReference& entry : kFrameReferences) {
            const QString& id = system.*entry.id;
            const QJsonObject signature = namesSubShape(id) ? geometrySignature(model, id) : QJsonObject();
            // References are renewed one by one, so an id without geometry keeps its old entry
            // while the others change.
            if (!signature.isEmpty())
                system.signatures.insert(QLatin1String(entry.key), signature);
        }
    }
}

void reassociateFrameRecords(FrameRecords& records, bool exactMode, const ModelIndex& model, QStringList& notes)
{
    // The three lists do not read one another; the order of the calls only sets the order of the
    // notes.
    reattachFrames(records.coordinateSystems, exactMode, model, notes);
    reattachDatums(records.datums, exactMode, model, notes);
    reattachOverrides(records.holeDatumOverrides, exactMode, model, notes);
}

} // namespace velto
