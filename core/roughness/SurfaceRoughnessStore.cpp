/*
 * Keeps the roughness annotations in one list, with undo and redo stacks that hold whole copies of
 * that list. A change is checked first, then pushUndo saves the current list, then the list is
 * altered, so a refused change leaves records and history untouched. Adding a record, or moving
 * one to another face, is refused when the target face is taken; whole lists are checked for valid
 * records and distinct ids, not for shared faces. load and reset start again without history.
 */
#include "core/roughness/SurfaceRoughnessStore.h"

#include "core/RecordUuid.h"

#include <QCoreApplication>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace velto {

std::optional<SurfaceRoughnessRecord> SurfaceRoughnessStore::find(const QString& id) const
{
    for (const SurfaceRoughnessRecord& record : m_records) {
        if (sameSurfaceRoughnessId(record.id, id))
            return record;
    }
    return std::nullopt;
}

std::optional<SurfaceRoughnessRecord> SurfaceRoughnessStore::findOtherOnFace(
    const QString& faceId, const QString& excludedId) const
{
    // Searched from the back, so the record latest in the list wins when several share the face,
    // which a list taken by replaceAll or load can bring.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->faceReference.id != faceId)
            continue;
        // An empty exclusion excludes nothing, not records without an id.
        if (!excludedId.isEmpty() && sameSurfaceRoughnessId(it->id, excludedId))
            continue;
        return *it;
    }
    return std::nullopt;
}

SurfaceRoughnessResult SurfaceRoughnessStore::add(SurfaceRoughnessRecord record)
{
    SurfaceRoughnessResult result;
    // An id set by the caller is dropped; the record gets a new UUID once the checks have passed.
    record.id.clear();
    if (!validateSurfaceRoughness(record, result.error, false))
        return result;
    if (findOtherOnFace(record.faceReference.id, QString())) {
        result.error = QCoreApplication::translate(
            "velto::SurfaceRoughness", "This face already has a surface roughness annotation");
        return result;
    }
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    pushUndo();
    // Copied here and moved only below, so the caller gets the record with its new id.
    m_records.push_back(record);
    result.ok = true;
    result.record = std::move(record);
    return result;
}

SurfaceRoughnessResult SurfaceRoughnessStore::addRecord(SurfaceRoughnessRecord record)
{
    return add(std::move(record));
}

SurfaceRoughnessResult SurfaceRoughnessStore::prepareRa(
    const GeometryReference& face, const gp_Pnt& anchor, double raValue) const
{
    SurfaceRoughnessRecord record(face, anchor);
    record.notation = SurfaceRoughnessNotation::Ra;
    record.raValue = raValue;
    return prepareSurfaceRoughness(record);
}

SurfaceRoughnessResult SurfaceRoughnessStore::prepareTriangle(
    const GeometryReference& face, const gp_Pnt& anchor, int count) const
{
    SurfaceRoughnessRecord record(face, anchor);
    record.notation = SurfaceRoughnessNotation::CompanyTriangle;
    record.triangleCount = count;
    return prepareSurfaceRoughness(record);
}

std::vector<SurfaceRoughnessRecord>::iterator SurfaceRoughnessStore::findStored(const QString& id)
{
    return std::find_if(m_records.begin(), m_records.end(),
        [&id](const SurfaceRoughnessRecord& record) { return sameSurfaceRoughnessId(record.id, id); });
}

// The end iterator stands for a refusal: the record is invalid, its id is unknown or its new face
// is taken.
std::vector<SurfaceRoughnessRecord>::iterator SurfaceRoughnessStore::acceptChange(const SurfaceRoughnessRecord& record)
{
    QString error;
    if (!validateSurfaceRoughness(record, error, true))
        return m_records.end();
    const auto stored = findStored(record.id);
    if (stored == m_records.end())
        return stored;
    // The face is tested only when it changes, so a record that already shares its face with
    // another can still be edited.
    if (stored->faceReference.id != record.faceReference.id && findOtherOnFace(record.faceReference.id, stored->id))
        return m_records.end();
    return stored;
}

bool SurfaceRoughnessStore::update(const SurfaceRoughnessRecord& record)
{
    const auto stored = acceptChange(record);
    if (stored == m_records.end())
        return false;
    const auto index = stored - m_records.begin();
    pushUndo();
    m_records[static_cast<std::size_t>(index)] = record;
    return true;
}

bool SurfaceRoughnessStore::setVisible(const QString& id, bool visible)
{
    const auto stored = findStored(id);
    // Asking for the visibility the record already has returns false and adds no undo step.
    if (stored == m_records.end() || stored->visible == visible)
        return false;
    SurfaceRoughnessRecord changed = *stored;
    changed.visible = visible;
    const auto accepted = acceptChange(changed);
    if (accepted == m_records.end())
        return false;
    const auto index = accepted - m_records.begin();
    pushUndo();
    m_records[static_cast<std::size_t>(index)] = std::move(changed);
    return true;
}

bool SurfaceRoughnessStore::remove(const std::vector<QString>& ids)
{
    const auto listed = [&ids](const SurfaceRoughnessRecord& record) {
        return std::any_of(
            ids.begin(), ids.end(), [&record](const QString& id) { return sameSurfaceRoughnessId(record.id, id); });
    };
    // Ids without a record are ignored as long as one matches, and all matches go in a single undo
    // step. When none matches, the history stays as it is.
    if (std::none_of(m_records.begin(), m_records.end(), listed))
        return false;
    pushUndo();
    std::erase_if(m_records, listed);
    return true;
}

bool SurfaceRoughnessStore::acceptableList(const std::vector<SurfaceRoughnessRecord>& records)
{
    QString error;
    // "{a...}" and "a..." are one UUID; both in one list would make lookups
    // by id ambiguous. Each id is seen once under the form that
    // sameSurfaceRoughnessId compares: a saved list of thousands of labels
    // is checked in one pass.
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(records.size()));
    for (const SurfaceRoughnessRecord& record : records) {
        if (!validateSurfaceRoughness(record, error, true))
            return false;
        const std::optional<QUuid> uuid = parseRecordUuid(record.id);
        const QString key = uuid ? QStringLiteral("uuid:") + uuid->toString(QUuid::WithoutBraces)
                                 : QStringLiteral("text:") + record.id;
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

bool SurfaceRoughnessStore::replaceAll(std::vector<SurfaceRoughnessRecord> records)
{
    if (!acceptableList(records))
        return false;
    pushUndo();
    m_records = std::move(records);
    return true;
}

bool SurfaceRoughnessStore::load(std::vector<SurfaceRoughnessRecord> records)
{
    if (!acceptableList(records))
        return false;
    m_records = std::move(records);
    // The snapshots belong to the earlier list; if they were kept, undo would put those records in
    // place of the loaded ones.
    m_undo.clear();
    m_redo.clear();
    return true;
}

void SurfaceRoughnessStore::clear()
{
    // Clearing an empty list records no step, so pending redo steps survive.
    if (m_records.empty())
        return;
    pushUndo();
    m_records.clear();
}

void SurfaceRoughnessStore::reset()
{
    m_records.clear();
    m_undo.clear();
    m_redo.clear();
}

// Must run before the list is altered, as it copies the list as it stands. The redo steps are
// dropped because they lead on from a state that the new change replaces.
void SurfaceRoughnessStore::pushUndo()
{
    m_undo.push_back(m_records);
    m_redo.clear();
}

bool SurfaceRoughnessStore::undo()
{
    if (m_undo.empty())
        return false;
    // With A stored and B added, the undo stack ends in [A]; undo moves [A, B] to the redo stack
    // and restores [A], and redo reverses that. The moved-from list is refilled at once.
    m_redo.push_back(std::move(m_records));
    m_records = std::move(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool SurfaceRoughnessStore::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back(std::move(m_records));
    m_records = std::move(m_redo.back());
    m_redo.pop_back();
    return true;
}

} // namespace velto
