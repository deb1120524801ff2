/*
 * Creates and edits groups of dimensions that share a group id, from console words naming
 * vertices, groups or dimensions. runDimensionGroupCommand picks a handler from a table; the
 * handler turns its words into vertices or records, prepares the changed records apart from the
 * stored ones, and hands them to the dimension service. Creating, appending and moving the origin
 * end in finishGroupEdit, which undoes the edit when it cannot be shown. Edits that take several
 * service calls run inside a transaction, so one undo takes back the whole command.
 */
#include "console/CommandInterpreter.h"

#include "console/CommandHost.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/GeometryTolerances.h"
#include "core/LengthMeasurements.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "drawing/DimensionPlane.h"
#include "drawing/DrawingViewSet.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using velto::DimensionGroupType;
using velto::DimensionRecord;
using velto::SubShapeKind;
using velto::SubShapeRef;

namespace {

// Sub-shape indices count from 1 and the vector from 0, so index 1 reads vertices[0]. The ref must
// be a resolved vertex with its part set, as resolveGroupVertex gives it; nothing is checked here.
// The result refers into the part index and lives no longer than that.
const gp_Pnt& vertexPoint(const SubShapeRef& ref)
{
    return ref.part->vertices[static_cast<std::size_t>(ref.index - 1)].point;
}

// The six principal views of the part. Only their directions matter to the
// true-length choice, so no outline is projected; principal view ids name
// the same directions in every view set, the host's included.
velto::DrawingViewSet principalViews(const velto::PartIndex& part)
{
    return part.hasBounds() ? velto::DrawingViewSet(part.boundsMin(), part.boundsMax())
                            : velto::DrawingViewSet(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 0));
}

} // namespace

QString CommandInterpreter::vertexId(const SubShapeRef& ref)
{
    return velto::scopedSubShapeId(*ref.part, SubShapeKind::Vertex, ref.index);
}

// Matches the start of a group id in any letter case, so the eight characters shown in replies are
// enough while no other progressive group begins with them. groupId is written only when exactly
// one group matches.
bool CommandInterpreter::findProgressiveGroup(const QString& text, QString& groupId, QString& error) const
{
    QStringList found;
    for (const DimensionRecord& record : dimensionService->records()) {
        // All members of a group carry the same id, so each id is collected once; otherwise a
        // group of three ticks would look ambiguous.
        if (record.groupType == DimensionGroupType::Progressive && record.groupId.startsWith(text, Qt::CaseInsensitive)
            && !found.contains(record.groupId))
            found.append(record.groupId);
    }
    if (found.isEmpty()) {
        error = tr("Progressive group %1 was not found").arg(text);
        return false;
    }
    if (found.size() > 1) {
        error = tr("Progressive group id %1 is ambiguous").arg(text);
        return false;
    }
    groupId = found.front();
    return true;
}

// Resolves one word to a vertex of the loaded model. ref is written only on success, so a caller
// never sees an edge or face in it. The message arrives as untranslated source text, marked with
// QT_TRANSLATE_NOOP at the call, and is translated here only when it is needed.
bool CommandInterpreter::resolveGroupVertex(
    const QString& text, const char* notVertexMessage, SubShapeRef& ref, QString& error) const
{
    if (!modelIndex) {
        error = tr("No model loaded");
        return false;
    }
    SubShapeRef resolved;
    if (!velto::resolveSubShapeRef(*modelIndex, text, resolved, error))
        return false;
    if (resolved.kind != SubShapeKind::Vertex) {
        error = tr(notVertexMessage);
        return false;
    }
    ref = resolved;
    return true;
}

// Call this only once the edit is committed: a failed refresh is answered by undoing, which relies
// on the edit being the latest undo step. The change is announced only after the refresh
// succeeded.
QString CommandInterpreter::finishGroupEdit(const QString& reply)
{
    QString error;
    if (!host->refreshDimensionPresentations(&error)) {
        host->undoDimensionEdit();
        return fail(error.isEmpty() ? tr("Dimensions could not be shown") : error);
    }
    host->notifyDimensionsChanged();
    return reply;
}

QString CommandInterpreter::runDimensionGroupCommand(const QStringList& words)
{
    // The handlers use host without testing it again, so this check covers them all.
    if (!host)
        return fail(tr("Viewer is not ready"));

    using Handler = QString (CommandInterpreter::*)(const QStringList&);
    struct GroupVerb {
        const char* verb; // null: any other word, which names a group type
        qsizetype minWords;
        qsizetype maxWords; // 0: no upper limit
        // Marked for translation in the table and translated when shown, since the table is built
        // at compile time.
        const char* usage;
        Handler handler;
    };
    // The row with the null verb must stay last: it accepts any word, and a row after it would
    // never be reached. The word counts include "dimension", "group" and the verb itself.
    static constexpr GroupVerb kVerbs[] = {
        { "append", 5, 0, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: dimension group append <group-id> <V>..."),
            &CommandInterpreter::appendProgressiveTicks },
        { "remove", 5, 0,
            QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: dimension group remove <group-id> <dimension-id>..."),
            &CommandInterpreter::removeProgressiveTicks },
        { "set-origin", 5, 5,
            QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: dimension group set-origin <group-id> <V>"),
            &CommandInterpreter::moveProgressiveOrigin },
        { "reorder", 4, 4, QT_TRANSLATE_NOOP("CommandInterpreter", "Usage: dimension group reorder <group-id>"),
            &CommandInterpreter::reorderProgressiveGroup },
        { nullptr, 6, 0,
            QT_TRANSLATE_NOOP("CommandInterpreter",
                "Usage: dimension group baseline|chain|ordinate|progressive <x|y|z> <datum V> <V>..."),
            &CommandInterpreter::createDimensionGroup },
    };

    // With no third word the verb is empty and falls to the null row, whose minimum of six words
    // then brings up the usage for creating a group.
    const QString verb = words.size() > 2 ? words[2].toLower() : QString();
    const qsizetype count = words.size();
    for (const GroupVerb& row : kVerbs) {
        if (row.verb && verb != QLatin1String(row.verb))
            continue;
        // The first matching row decides, even when its count is wrong: "dimension group append
        // 1a2b" has four words where five are needed, so it shows the usage of append and does not
        // go on to the null row.
        if (count < row.minWords || (row.maxWords > 0 && count > row.maxWords))
            return fail(tr(row.usage));
        return (this->*row.handler)(words);
    }
    return {};
}

// Measures each vertex after the first and commits the records as one batch. Nothing reaches the
// real service until all vertices are resolved and measured, so a bad word or a failed measurement
// leaves it unchanged.
QString CommandInterpreter::createDimensionGroup(const QStringList& words)
{
    DimensionGroupType type = DimensionGroupType::None;
    if (!velto::parseDimensionGroupType(words[2], type) || type == DimensionGroupType::None)
        return fail(tr("Group type must be baseline, chain, ordinate or progressive"));
    // Zero means the word names no axis. Other numbers are cast straight to DistanceAxis, so the
    // enum values and the axis numbers must stay in step.
    const int axisNumber = worldAxisNumber(words[3]);
    if (axisNumber == 0)
        return fail(tr("Group axis must be x, y or z"));
    const auto axis = static_cast<velto::DistanceAxis>(axisNumber);

    std::vector<SubShapeRef> vertices;
    // Word 4 is the datum and the rest are ticks. The six-word minimum in the table assures a
    // datum and at least one tick, which makes vertices.front() valid below.
    for (qsizetype i = 4; i < words.size(); ++i) {
        SubShapeRef ref;
        QString error;
        if (!resolveGroupVertex(
                words[i], QT_TRANSLATE_NOOP("CommandInterpreter", "Dimension groups require vertex ids"), ref, error))
            return fail(error);
        vertices.push_back(ref);
    }

    const QString groupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const velto::DrawingViewSet views = principalViews(*vertices.front().part);
    const gp_Dir viewDirection = host->viewDirection();
    const SubShapeRef& datum = vertices.front();
    // The coordinate builder commits what it builds; a scratch service keeps
    // the real one untouched until the whole group is ready.
    velto::DimensionService scratch;

    std::vector<DimensionRecord> records;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const SubShapeRef& tick = vertices[i];
        velto::MeasurementResult result;
        if (type == DimensionGroupType::Ordinate || type == DimensionGroupType::Progressive) {
            result
                = scratch.measureCoordinate(vertexPoint(tick), vertexId(tick), axis, vertexPoint(datum), viewDirection);
        } else {
            // For vertices at x = 0, 10 and 25, a chain measures 0 to 10 and 10 to 25, while a
            // baseline measures 0 to 10 and 0 to 25.
            const SubShapeRef& from = type == DimensionGroupType::Chain ? vertices[i - 1] : datum;
            result = velto::measurePointOffset(
                vertexPoint(from), vertexId(from), vertexPoint(tick), vertexId(tick), viewDirection, axis);
        }
        if (!result.ok)
            return fail(result.error);

        DimensionRecord& record = result.record;
        // An id given by the scratch service means nothing in the real one, so the record goes
        // into the batch without it.
        record.id.clear();
        record.groupId = groupId;
        record.groupType = type;
        // Progressive ticks show a plain distance from the origin: a tick at -12 is stored as 12.
        // Ordinate records keep their sign.
        if (type == DimensionGroupType::Progressive)
            record.modelValue = std::abs(record.modelValue);
        // The loop starts at 1 because vertex 0 is the datum, so the first tick gets order 0.
        record.groupOrder = static_cast<int>(i - 1);
        if (record.placement.hasPlane) {
            // The view must show the measured axis in true length for the plane of this dimension.
            // When none does, the record keeps the view id it already had.
            if (const velto::DrawingView* view = views.findViewShowingTrueLength(
                    velto::axisDirection(axisNumber), record.placement.plane.Axis().Direction()))
                record.placement.viewId = view->id;
        }
        records.push_back(std::move(record));
    }

    QStringList ids;
    QString error;
    if (!dimensionService->commitDimensionBatch(std::move(records), ids, error))
        return fail(error);
    return finishGroupEdit(tr("Created %1 %2 dimensions in group %3")
                               .arg(ids.size())
                               .arg(velto::dimensionGroupTypeName(type), groupId.left(8)));
}

// Adds ticks to an existing progressive group, taking origin, axis and placement from its first
// stored record so that the new ticks match the old ones.
QString CommandInterpreter::appendProgressiveTicks(const QStringList& words)
{
    QString groupId;
    QString error;
    if (!findProgressiveGroup(words[3], groupId, error))
        return fail(error);

    std::optional<DimensionRecord> templateRecord;
    int nextOrder = 0;
    QSet<QString> knownTicks;
    for (const DimensionRecord& record : dimensionService->records()) {
        if (record.groupId != groupId)
            continue;
        if (!templateRecord)
            templateRecord = record;
        // One past the highest order, not the member count: with orders 0, 1 and 3 the next tick
        // gets 4 and cannot collide with the last.
        nextOrder = std::max(nextOrder, record.groupOrder + 1);
        if (!record.references.empty())
            knownTicks.insert(record.references.front().id);
    }
    // The first of the two measurement points is read as the group's origin, the same layout that
    // moveProgressiveOrigin writes. Without both points there is nothing to measure from.
    if (!templateRecord || templateRecord->measurementPoints.size() != 2)
        return fail(tr("Progressive group is incomplete"));
    const gp_Pnt origin = templateRecord->measurementPoints.front();
    const velto::DistanceAxis axis = templateRecord->distanceAxis;

    const gp_Dir viewDirection = host->viewDirection();
    velto::DimensionService scratch;
    std::vector<DimensionRecord> records;
    for (qsizetype i = 4; i < words.size(); ++i) {
        SubShapeRef ref;
        if (!resolveGroupVertex(
                words[i], QT_TRANSLATE_NOOP("CommandInterpreter", "Progressive groups require vertex ids"), ref, error))
            return fail(error);
        const QString id = vertexId(ref);
        if (knownTicks.contains(id))
            return fail(tr("Vertex %1 is already in the progressive group").arg(id));
        // Adding the id at once also catches a vertex named twice in the same command.
        knownTicks.insert(id);
        velto::MeasurementResult result = scratch.measureCoordinate(vertexPoint(ref), id, axis, origin, viewDirection);
        if (!result.ok)
            return fail(result.error);
        DimensionRecord& record = result.record;
        record.id.clear();
        record.groupId = groupId;
        record.groupType = DimensionGroupType::Progressive;
        record.groupOrder = nextOrder++;
        record.modelValue = std::abs(record.modelValue);
        // The new tick takes the group's placement in place of its measured one, but not the pin,
        // which belongs to the record it was copied from.
        record.placement = templateRecord->placement;
        record.placement.placementPinned = false;
        records.push_back(std::move(record));
    }

    QStringList ids;
    // Drops text left by the lookups above, so that the failure below reports only what the batch
    // commit said.
    error.clear();
    // The batch and the normalising of the group form one undo step. The chain stops at the first
    // call that fails, and the rollback then also removes records already added. If the
    // transaction did not begin, there is none of ours to roll back.
    const bool began = dimensionService->beginTransaction();
    if (began && dimensionService->commitDimensionBatch(std::move(records), ids, error)
        && dimensionService->normalizeProgressiveGroup(groupId) && dimensionService->commitTransaction()) {
        return finishGroupEdit(tr("Added %1 progressive dimensions to group %2").arg(ids.size()).arg(groupId.left(8)));
    }
    if (began)
        dimensionService->rollbackTransaction();
    return fail(error.isEmpty() ? tr("Could not append progressive dimensions") : error);
}

// Each word is a leading part of a dimension id, looked up only among the members of this group.
// All words are resolved before the first removal, so one unknown or ambiguous id leaves the group
// whole.
QString CommandInterpreter::removeProgressiveTicks(const QStringList& words)
{
    QString groupId;
    QString error;
    if (!findProgressiveGroup(words[3], groupId, error))
        return fail(error);

    QStringList ids;
    for (qsizetype i = 4; i < words.size(); ++i) {
        QString match;
        int matches = 0;
        for (const DimensionRecord& record : dimensionService->records()) {
            if (record.groupId == groupId && record.id.startsWith(words[i], Qt::CaseInsensitive)) {
                match = record.id;
                ++matches;
            }
        }
        if (matches > 1)
            return fail(tr("Dimension id %1 is ambiguous").arg(words[i]));
        if (matches == 0)
            return fail(tr("Dimension %1 is not in group %2").arg(words[i], groupId.left(8)));
        ids.append(match);
    }
    if (!dimensionService->removeDimensions(ids))
        return tr("No dimensions were removed");
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return tr("Removed %1 progressive dimensions from group %2").arg(ids.size()).arg(groupId.left(8));
}

// Measures the ticks of a group again from another vertex. The full record list is rebuilt in its
// stored order, because replaceAllDimensions takes the place of every record, those of other
// groups included.
QString CommandInterpreter::moveProgressiveOrigin(const QStringList& words)
{
    QString groupId;
    QString error;
    if (!findProgressiveGroup(words[3], groupId, error))
        return fail(error);
    SubShapeRef ref;
    if (!resolveGroupVertex(
            words[4], QT_TRANSLATE_NOOP("CommandInterpreter", "Progressive groups require vertex ids"), ref, error))
        return fail(error);
    const gp_Pnt origin = vertexPoint(ref);

    std::vector<DimensionRecord> records;
    records.reserve(dimensionService->records().size());
    int moved = 0;
    for (const DimensionRecord& record : dimensionService->records()) {
        // Records of other groups, and members without a stored tick point to measure to, are
        // carried over unchanged; leaving them out would delete them.
        if (record.groupId != groupId || record.references.empty() || !record.references.front().hasPoint) {
            records.push_back(record);
            continue;
        }
        const gp_Vec axis(velto::axisDirection(static_cast<int>(record.distanceAxis)));
        // The axis is a unit vector, so the dot product is the signed distance along it: with the
        // origin at x = 5, a point at x = 20 gives 15 and one at x = -3 gives -8.
        const double offset = axis.Dot(gp_Vec(origin, record.references.front().point));
        // A tick on the new origin has no offset left to show.
        if (std::abs(offset) <= velto::kCoincidentPointTolerance)
            continue;
        DimensionRecord& member = records.emplace_back(record);
        // The second point is the tick projected onto the axis through the new origin. It uses the
        // signed offset, so a tick at -8 stays on its own side although its value is shown as 8.
        member.measurementPoints = { origin, origin.Translated(axis * offset) };
        member.modelValue = std::abs(offset);
        member.placement.placementPinned = false;
        ++moved;
    }
    // Checked before anything is stored, so a refused origin leaves the group as it was.
    if (moved == 0)
        return fail(tr("The new origin removes every progressive tick"));

    // Replacing the records and normalising the group share one transaction, so finishGroupEdit
    // can take both back with a single undo.
    if (!dimensionService->beginTransaction())
        return fail(tr("Could not change the progressive group origin"));
    dimensionService->replaceAllDimensions(std::move(records));
    dimensionService->normalizeProgressiveGroup(groupId);
    dimensionService->commitTransaction();
    return finishGroupEdit(tr("Changed origin of progressive group %1").arg(groupId.left(8)));
}

// Has the service normalise the group's order and then redraws. No vertices are read, so it works
// without a loaded model.
QString CommandInterpreter::reorderProgressiveGroup(const QStringList& words)
{
    QString groupId;
    QString error;
    if (!findProgressiveGroup(words[3], groupId, error))
        return fail(error);
    if (!dimensionService->normalizeProgressiveGroup(groupId))
        return fail(tr("Could not reorder progressive group"));
    host->refreshDimensionPresentations();
    host->notifyDimensionsChanged();
    return tr("Reordered progressive group %1").arg(groupId.left(8));
}
