/*
 * Derives datums from geometry and stores them in a DatumManager under ids that stay the same for
 * the same axis or frame, so a repeated run meets its own earlier records instead of adding new
 * ones. The assembly path takes the lowest planar face among the model's bodies for each world
 * axis; the part path classifies the part and turns its main face, axis or edges into lettered
 * datums. Both ensure the coordinate system first, because its id goes into every record. A locked
 * datum is left as stored, yet its id is still returned.
 */
#include "planning/frames/AutoDatums.h"

#include "core/GeometryTolerances.h"
#include "core/PartIndex.h"
#include "core/ReferenceIds.h"
#include "planning/DatumManager.h"
#include "planning/frames/PartFrames.h"
#include "recognition/archetype/PartArchetype.h"

#include <gp_Dir.hxx>

#include <cmath>
#include <optional>
#include <vector>

namespace velto {

namespace {

// The planar face whose stored normal runs along `axis` (either sense) and
// whose centroid lies lowest along it; the first of equal ones.
const FaceRecord* lowestPlanarFaceAlong(const PartIndex& part, const gp_Dir& axis, double* value = nullptr)
{
    const FaceRecord* lowest = nullptr;
    double lowestValue = 0.0;
    for (const FaceRecord& face : part.faces) {
        // hasAxis is tested before axisDirection is used. Either sense counts because position
        // along the axis, not the way a normal points, decides which face is lowest.
        if (!face.inBody || face.surfaceKind != SurfaceKind::Plane || !face.hasAxis
            || !parallelEitherSense(face.axisDirection, axis, kRecognitionAngleTolerance))
            continue;
        // Signed level along the axis: a centroid at (5, 2, -3) has level -3 along z.
        const double v = face.centroid().XYZ().Dot(axis.XYZ());
        // Without the null test, the starting level of 0 would shut out each face of a part that
        // lies wholly above 0.
        if (!lowest || v < lowestValue) {
            lowest = &face;
            lowestValue = v;
        }
    }
    // Without a matching face this writes 0, which looks like a real level, so callers have to
    // check the returned pointer first.
    if (value)
        *value = lowestValue;
    return lowest;
}

// Stores the datum unless a locked one holds its id. False when the manager
// refused.
bool upsertDatum(DatumManager& manager, DatumRecord datum, QString* error)
{
    const std::optional<DatumRecord> stored = manager.findDatum(datum.id);
    if (!stored)
        return manager.addDatum(std::move(datum), error);
    // A locked datum counts as success, so the caller goes on and lists its id.
    if (stored->locked)
        return true;
    return manager.updateDatum(std::move(datum), error);
}

} // namespace

QStringList createAssemblyDatums(DatumManager& manager, const ModelIndex& model, QString* error)
{
    const QString frameId = ensureAssemblyCoordinateSystem(manager, QString());
    const std::optional<CoordinateSystemRecord> frame = manager.findCoordinateSystem(frameId);
    const QString owner = frame ? frame->ownerId : QString();

    struct Axis {
        const char* key;
        const char* label;
        gp_Dir direction;
    };
    const Axis axes[3]
        = { { "x", "A", gp_Dir(1, 0, 0) }, { "y", "B", gp_Dir(0, 1, 0) }, { "z", "C", gp_Dir(0, 0, 1) } };

    QStringList ids;
    for (const Axis& axis : axes) {
        const PartIndex* winnerPart = nullptr;
        const FaceRecord* winner = nullptr;
        double winnerValue = 0.0;
        for (const PartIndex& part : model.parts) {
            if (!isModelBody(model, part))
                continue;
            double value = 0.0;
            const FaceRecord* face = lowestPlanarFaceAlong(part, axis.direction, &value);
            // The pointer is tested before the level, which means nothing without a face. The
            // strict comparison lets the earlier part in the model keep a tie.
            if (face && (!winner || value < winnerValue)) {
                winnerPart = &part;
                winner = face;
                winnerValue = value;
            }
        }
        // An axis without a face is left out and the other letters do not move up: with no x face
        // the result holds the y and z datums, still named B and C.
        if (!winner)
            continue;

        DatumRecord datum;
        datum.id = QStringLiteral("datum-assembly-%1").arg(QLatin1String(axis.key));
        datum.name
            = QStringLiteral("Datum %1 (assembly %2-min face)").arg(QLatin1String(axis.label), QLatin1String(axis.key));
        datum.type = DatumReferenceType::Face;
        datum.ownerId = owner;
        datum.referenceId = faceReferenceId(winnerPart->id, winner->index);
        datum.coordinateSystemId = frameId;
        datum.source = QStringLiteral("auto");

        const std::optional<DatumRecord> stored = manager.findDatum(datum.id);
        if (stored) {
            if (!stored->locked)
                manager.updateDatum(datum);
        } else if (!manager.addDatum(datum, error)) {
            // A refused add gives an empty list, but datums stored for earlier axes stay in the
            // manager.
            return {};
        }
        ids << datum.id;
    }
    return ids;
}

QStringList ensurePartDatums(DatumManager& manager, const PartIndex& part, QString* error)
{
    const QString frameId = ensurePartCoordinateSystem(manager, part, error);
    // Every record below refers to the frame, so without one no datum is made.
    if (frameId.isEmpty())
        return {};
    const PartArchetype archetype = classifyPartArchetype(part);
    // The frame's token, so a part whose frame took a suffix keeps its datums
    // apart from those of the part it collided with.
    const QString token = frameId.mid(QStringLiteral("cs-part-").size());

    // Fills the fields that all of the part's datums share. Frame "cs-part-p7" gives token "p7"
    // and so the id "datum-part-p7-a".
    auto datum = [&](QChar letter, const QString& name, DatumReferenceType type, const QString& reference) {
        DatumRecord record;
        record.id = QStringLiteral("datum-part-%1-%2").arg(token, letter);
        record.name = name;
        record.type = type;
        record.ownerId = part.id;
        record.referenceId = reference;
        record.coordinateSystemId = frameId;
        record.source = QStringLiteral("auto");
        return record;
    };

    std::vector<DatumRecord> datums;
    auto mainFaceDatum = [&](const QString& kindName) {
        // Type and reference switch together: without a dominant face, datum A becomes a
        // coordinate system datum on the part's frame.
        const bool hasFace = !archetype.dominantFaceId.isEmpty();
        datums.push_back(datum(QLatin1Char('a'), QStringLiteral("Datum A (%1 main face)").arg(kindName),
            hasFace ? DatumReferenceType::Face : DatumReferenceType::CoordinateSystem,
            hasFace ? archetype.dominantFaceId : frameId));
    };

    // Each case pushes datum A first, and ensureDefaultPartDatum relies on that order.
    switch (archetype.kind) {
    case ArchetypeKind::Plate: {
        mainFaceDatum(archetypeName(archetype.kind));
        // B and C come from the same search with the two axes swapped. Either may find no edge;
        // that datum is then omitted and the other keeps its letter.
        if (const EdgeRecord* edge = findExtremeParallelEdge(part, archetype.primaryAxis, archetype.secondaryAxis)) {
            datums.push_back(datum(QLatin1Char('b'), QStringLiteral("Datum B (plate lower edge)"),
                DatumReferenceType::Edge, edgeReferenceId(part.id, edge->index)));
        }
        if (const EdgeRecord* edge = findExtremeParallelEdge(part, archetype.secondaryAxis, archetype.primaryAxis)) {
            datums.push_back(datum(QLatin1Char('c'), QStringLiteral("Datum C (plate left edge)"),
                DatumReferenceType::Edge, edgeReferenceId(part.id, edge->index)));
        }
        break;
    }
    case ArchetypeKind::SolidBlock:
    case ArchetypeKind::BoxSection:
    case ArchetypeKind::BentSheet:
        mainFaceDatum(archetypeName(archetype.kind));
        break;
    case ArchetypeKind::Shaft: {
        // The type stays Axis even when the reference falls back to the frame id, so code that
        // reads this datum has to expect a face id or a frame id.
        datums.push_back(datum(QLatin1Char('a'), QStringLiteral("Datum A (shaft axis)"), DatumReferenceType::Axis,
            archetype.axisFaceId.isEmpty() ? frameId : archetype.axisFaceId));
        // Of the planar faces square to the shaft's axis, the one lowest along it becomes B; a
        // shaft without such a face gets A alone.
        if (const FaceRecord* face = lowestPlanarFaceAlong(part, archetype.primaryAxis)) {
            datums.push_back(datum(QLatin1Char('b'), QStringLiteral("Datum B (shaft end face)"),
                DatumReferenceType::Face, faceReferenceId(part.id, face->index)));
        }
        break;
    }
    case ArchetypeKind::Unknown:
    // Takes any kind not named above as well, so the list is never empty and each part has a datum
    // A.
    default:
        datums.push_back(datum(QLatin1Char('a'), QStringLiteral("Datum A (unknown part CS)"),
            DatumReferenceType::CoordinateSystem, frameId));
        break;
    }

    QStringList ids;
    for (DatumRecord& record : datums) {
        // The id is copied first because the record is moved into the manager on the next line.
        const QString id = record.id;
        // The first refusal ends the walk with an empty list; datums stored before it remain.
        if (!upsertDatum(manager, std::move(record), error))
            return {};
        ids << id;
    }
    return ids;
}

QString ensureDefaultPartDatum(DatumManager& manager, const PartIndex& part, QString* error)
{
    // Creates or updates all of the part's datums, not just the one returned. The first id is
    // datum A, and an empty result means that the frame or one of the datums was refused.
    const QStringList ids = ensurePartDatums(manager, part, error);
    return ids.isEmpty() ? QString() : ids.front();
}

} // namespace velto
