/*
 * Keeps a project's coordinate systems, datums, assembly-part relations and hole datum overrides
 * in vectors that are searched by id. Adding or updating a frame or datum checks it before
 * storing, so a refused record leaves the lists alone; removing a frame also removes or detaches
 * what names it. Successful changes raise m_revision. load puts file records through the same
 * checks in the order frames, datums, relations, active frame, because the later ones refer to the
 * earlier, and tells through notes what it could not use.
 */
#include "planning/DatumManager.h"

#include "planning/CoordinateSystemAxes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace velto {

namespace {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// An id as a note names it: quoted, escaped and cut short, so that the note
// stays one line whatever the file held.
QString quotedId(const QString& id)
{
    constexpr qsizetype kLongest = 40;
    // JSON does the quoting and escaping: the id part-1 becomes ["part-1"], and dropping the first
    // and last character leaves "part-1" in its quotes.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    // The limit counts the escaped text with its quotes, so a shortened id ends in dots without a
    // closing quote.
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("...") : text;
}

// Exact, case-sensitive match; the first record wins and -1 means none.
template <typename Record> int indexOfId(const std::vector<Record>& records, const QString& id)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int DatumManager::coordinateSystemIndex(const QString& id) const
{
    return indexOfId(m_coordinateSystems, id);
}

int DatumManager::datumIndex(const QString& id) const
{
    return indexOfId(m_datums, id);
}

bool DatumManager::parentChainReaches(const QString& startId, const QString& targetId) const
{
    // A chain through n frames has at most n links; the bound keeps the walk
    // finite even if the stored parents were ever to loop.
    QString current = startId;
    // The start itself is compared first, so equal ids count as reached. With A inside B inside C,
    // the walk from A to C compares A, B and C and succeeds on the third step.
    for (std::size_t steps = 0; steps <= m_coordinateSystems.size() && !current.isEmpty(); ++steps) {
        if (current == targetId)
            return true;
        const int index = coordinateSystemIndex(current);
        if (index < 0)
            return false;
        current = m_coordinateSystems[static_cast<std::size_t>(index)].parentId;
    }
    return false;
}

bool DatumManager::addCoordinateSystem(CoordinateSystemRecord record, QString* error)
{
    // Trimming serves this test only: the id is stored with its spaces and has to be looked up
    // that way.
    if (record.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Coordinate system id is required"));
    if (coordinateSystemIndex(record.id) >= 0)
        return fail(error, QStringLiteral("Coordinate system id already exists"));
    // The parent has to be stored already, so parents are added before their children. This also
    // refuses a frame that names itself, and a new frame cannot close a loop, since the chain
    // above it consists of older ones.
    if (!record.parentId.isEmpty() && coordinateSystemIndex(record.parentId) < 0)
        return fail(error, QStringLiteral("Parent coordinate system was not found"));
    if (!validateCoordinateSystemAxes(record, error))
        return false;
    // The first frame becomes the active one. The id has to be read before the record is moved
    // away below.
    if (m_activeId.isEmpty())
        m_activeId = record.id;
    m_coordinateSystems.push_back(std::move(record));
    ++m_revision;
    return true;
}

bool DatumManager::updateCoordinateSystem(CoordinateSystemRecord record, QString* error)
{
    if (record.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Coordinate system id is required"));
    const int index = coordinateSystemIndex(record.id);
    if (index < 0)
        return fail(error, QStringLiteral("Coordinate system was not found"));
    // Tested apart from the descendant check, which would refuse it too, to give the clearer
    // message.
    if (!record.parentId.isEmpty() && record.parentId == record.id)
        return fail(error, QStringLiteral("Coordinate system cannot parent itself"));
    if (!record.parentId.isEmpty() && coordinateSystemIndex(record.parentId) < 0)
        return fail(error, QStringLiteral("Parent coordinate system was not found"));
    // Placing a frame inside one of its own descendants would make every
    // walk up the parents endless.
    if (!record.parentId.isEmpty() && parentChainReaches(record.parentId, record.id))
        return fail(error, QStringLiteral("Coordinate system cannot be placed inside its own descendant"));
    if (!validateCoordinateSystemAxes(record, error))
        return false;
    // Replaced in place: the position matters, because removeCoordinateSystem makes the first
    // remaining frame active.
    m_coordinateSystems[static_cast<std::size_t>(index)] = std::move(record);
    ++m_revision;
    return true;
}

bool DatumManager::removeCoordinateSystem(const QString& id)
{
    const int index = coordinateSystemIndex(id);
    if (index < 0)
        return false;
    m_coordinateSystems.erase(m_coordinateSystems.begin() + index);
    // A datum goes when it sits in the frame or refers to it; keeping it would leave an id that
    // leads nowhere.
    std::erase_if(m_datums,
        [&id](const DatumRecord& datum) { return datum.coordinateSystemId == id || datum.referenceId == id; });
    std::erase_if(m_relations, [&id](const AssemblyPartRelation& relation) {
        return relation.assemblyCoordinateSystemId == id || relation.partCoordinateSystemId == id;
    });
    // Children are not removed with their parent: they stay as frames without one, their other
    // fields unchanged.
    for (CoordinateSystemRecord& record : m_coordinateSystems) {
        if (record.parentId == id)
            record.parentId.clear();
    }
    if (m_activeId == id)
        m_activeId = m_coordinateSystems.empty() ? QString() : m_coordinateSystems.front().id;
    ++m_revision;
    return true;
}

std::optional<CoordinateSystemRecord> DatumManager::findCoordinateSystem(const QString& id) const
{
    const int index = coordinateSystemIndex(id);
    if (index < 0)
        return std::nullopt;
    // The caller gets a copy, so changing it has no effect until it is passed to
    // updateCoordinateSystem.
    return m_coordinateSystems[static_cast<std::size_t>(index)];
}

std::optional<CoordinateSystemRecord> DatumManager::activeCoordinateSystem() const
{
    // With no active frame the id is empty, which matches nothing because blank ids are refused on
    // adding.
    return findCoordinateSystem(m_activeId);
}

bool DatumManager::setActiveCoordinateSystem(const QString& id)
{
    if (coordinateSystemIndex(id) < 0)
        return false;
    // Choosing the frame that is already active succeeds without raising the revision.
    if (m_activeId != id) {
        m_activeId = id;
        ++m_revision;
    }
    return true;
}

bool DatumManager::addDatum(DatumRecord datum, QString* error)
{
    if (datum.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Datum id is required"));
    if (datumIndex(datum.id) >= 0)
        return fail(error, QStringLiteral("Datum id already exists"));
    // A datum may belong to no frame, but a frame that it names must be stored.
    if (!datum.coordinateSystemId.isEmpty() && coordinateSystemIndex(datum.coordinateSystemId) < 0)
        return fail(error, QStringLiteral("Datum coordinate system was not found"));
    m_datums.push_back(std::move(datum));
    ++m_revision;
    return true;
}

bool DatumManager::updateDatum(DatumRecord datum, QString* error)
{
    if (datum.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Datum id is required"));
    const int index = datumIndex(datum.id);
    if (index < 0)
        return fail(error, QStringLiteral("Datum was not found"));
    if (!datum.coordinateSystemId.isEmpty() && coordinateSystemIndex(datum.coordinateSystemId) < 0)
        return fail(error, QStringLiteral("Datum coordinate system was not found"));
    // The whole record is replaced, its dangling mark included, and it keeps its place in the
    // list.
    m_datums[static_cast<std::size_t>(index)] = std::move(datum);
    ++m_revision;
    return true;
}

bool DatumManager::removeDatum(const QString& id)
{
    const int index = datumIndex(id);
    if (index < 0)
        return false;
    m_datums.erase(m_datums.begin() + index);
    ++m_revision;
    return true;
}

std::optional<DatumRecord> DatumManager::findDatum(const QString& id) const
{
    const int index = datumIndex(id);
    if (index < 0)
        return std::nullopt;
    return m_datums[static_cast<std::size_t>(index)];
}

QString DatumManager::assemblyDatumId(int axis) const
{
    // 1 is x, 2 is y and any other value is z, so axis 2 looks for "datum-assembly-y". The id is
    // returned only if such a datum is stored.
    const QString letter = axis == 1 ? QStringLiteral("x") : axis == 2 ? QStringLiteral("y") : QStringLiteral("z");
    const QString id = QStringLiteral("datum-assembly-") + letter;
    return datumIndex(id) >= 0 ? id : QString();
}

void DatumManager::setHoleDatumOverrides(std::vector<HoleDatumOverride> overrides)
{
    m_holeOverrides = std::move(overrides);
    ++m_revision;
}

void DatumManager::setHoleDatumOverride(const QString& holeId, HoleDatumRegime regime, const QString& source)
{
    // Raised up front for both ways out, so setting the same regime again counts as a change too.
    ++m_revision;
    // A dangling override keeps an id of an older model: it is not this hole.
    for (HoleDatumOverride& entry : m_holeOverrides) {
        if (entry.holeId == holeId && !entry.dangling) {
            entry.regime = regime;
            entry.source = source;
            return;
        }
    }
    HoleDatumOverride entry;
    entry.holeId = holeId;
    entry.regime = regime;
    entry.source = source;
    m_holeOverrides.push_back(std::move(entry));
}

bool DatumManager::removeHoleDatumOverride(const QString& holeId)
{
    // Dangling entries with the same hole id are passed over; removeDanglingHoleDatumOverrides
    // takes those.
    const auto it = std::find_if(m_holeOverrides.begin(), m_holeOverrides.end(),
        [&holeId](const HoleDatumOverride& entry) { return entry.holeId == holeId && !entry.dangling; });
    if (it == m_holeOverrides.end())
        return false;
    m_holeOverrides.erase(it);
    ++m_revision;
    return true;
}

bool DatumManager::removeDanglingHoleDatumOverrides(const QString& holeId)
{
    // remove_if only moves the kept entries forward and returns their new end. If that is the old
    // end nothing matched, and the revision stays as it is.
    const auto gone = std::remove_if(m_holeOverrides.begin(), m_holeOverrides.end(),
        [&holeId](const HoleDatumOverride& entry) { return entry.holeId == holeId && entry.dangling; });
    if (gone == m_holeOverrides.end())
        return false;
    m_holeOverrides.erase(gone, m_holeOverrides.end());
    ++m_revision;
    return true;
}

HoleDatumRegime DatumManager::holeDatumRegime(const QString& holeId) const
{
    for (const HoleDatumOverride& entry : m_holeOverrides) {
        if (entry.holeId == holeId && !entry.dangling)
            return entry.regime;
    }
    // A hole without a usable override follows the common regime, so removing its override returns
    // it to that.
    return HoleDatumRegime::Common;
}

void DatumManager::load(std::vector<CoordinateSystemRecord> coordinateSystems, std::vector<DatumRecord> datums,
    std::vector<AssemblyPartRelation> relations, const QString& activeId, QStringList* notes)
{
    const auto note = [notes](const QString& text) {
        if (notes)
            *notes << text;
    };
    // What is dropped goes with the next save: the user is told which.
    const auto leftOut = [&note](const char* label, std::size_t index, const QString& id, const QString& why) {
        // The id and the reason go in with one arg call, so that a "%4" inside the id is not
        // filled with the reason. Records are counted from 1 for the reader.
        note(QStringLiteral("%1 %2 (%3) is left out: %4")
                 .arg(QLatin1String(label))
                 .arg(index + 1)
                 .arg(quotedId(id), why));
    };
    // What cannot come in is set aside as read, and every save writes it
    // back: the user can mend it in the file.
    const auto setAside = [&note](const char* label, std::size_t index, const QString& id, const QString& why) {
        note(QStringLiteral("%1 %2 (%3) cannot be used: %4; it is kept in the file as written")
                 .arg(QLatin1String(label))
                 .arg(index + 1)
                 .arg(quotedId(id), why));
    };
    // A project without frames keeps the ones made for the freshly loaded
    // model, but its datums and relations are the user's work and come in on
    // top of them.
    const bool keepFrames = coordinateSystems.empty();
    if (!keepFrames) {
        // This empties the hole overrides and the set-aside lists too, so overrides have to be set
        // after load and not before it.
        clear();
        for (std::size_t i = 0; i < coordinateSystems.size(); ++i) {
            // Copied first because the move gives the original away even when the record is
            // refused, and what is set aside must be as it was read.
            const CoordinateSystemRecord read = coordinateSystems[i];
            QString error;
            if (addCoordinateSystem(std::move(coordinateSystems[i]), &error))
                continue;
            // A record without an id is one no project file holds.
            if (read.id.isEmpty()) {
                leftOut("Coordinate system", i, read.id, error);
                continue;
            }
            setAside("Coordinate system", i, read.id, error);
            m_setAsideSystems.push_back(read);
        }
    }
    for (std::size_t i = 0; i < datums.size(); ++i) {
        DatumRecord& datum = datums[i];
        // Copied because the datum is moved from before its id is needed for the last time.
        const QString id = datum.id;
        // A datum in a frame the project does not hold stays, attached to
        // nothing, rather than going with the next save.
        if (!datum.coordinateSystemId.isEmpty() && coordinateSystemIndex(datum.coordinateSystemId) < 0
            && !id.trimmed().isEmpty()) {
            note(QStringLiteral("Datum %1 (%2) names the coordinate system %3, which the project does not hold; it "
                                "is kept in the file as written and dangling")
                     .arg(i + 1)
                     .arg(quotedId(id), quotedId(datum.coordinateSystemId)));
            datum.dangling = true;
            // With kept frames the file's datum takes the place of a stored one with the same id.
            // After a full load the same id can only be a repeat within the file, so the first
            // stays and the later one is set aside.
            const int index = datumIndex(id);
            if (keepFrames && index >= 0)
                m_datums[static_cast<std::size_t>(index)] = std::move(datum);
            else if (index < 0)
                m_datums.push_back(std::move(datum));
            else
                m_setAsideDatums.push_back(std::move(datum));
            continue;
        }
        const DatumRecord read = datum;
        QString error;
        // Over kept frames a datum of the file updates the stored one with the same id; otherwise
        // addDatum refuses a repeated id and the record is set aside.
        const bool taken = keepFrames && datumIndex(id) >= 0 ? updateDatum(std::move(datum), &error)
                                                             : addDatum(std::move(datum), &error);
        if (taken)
            continue;
        if (id.isEmpty()) {
            leftOut("Datum", i, id, error);
            continue;
        }
        setAside("Datum", i, id, error);
        m_setAsideDatums.push_back(read);
    }
    for (std::size_t i = 0; i < relations.size(); ++i) {
        AssemblyPartRelation& relation = relations[i];
        // Over kept frames a relation of the file replaces the stored one with the same id.
        if (keepFrames) {
            const QString id = relation.id;
            std::erase_if(m_relations, [&](const AssemblyPartRelation& stored) { return stored.id == id; });
        }
        if (relation.id.trimmed().isEmpty()) {
            leftOut("Assembly-part relation", i, relation.id, QStringLiteral("Assembly-part relation id is required"));
            continue;
        }
        // Picks the assembly frame's id if that frame is missing, else the part's, which may well
        // exist. The one test below thus covers both: with the assembly frame stored and the part
        // frame not, the note names the part's. It refers into `relation`, so it must not be used
        // after the move.
        const QString& missing = coordinateSystemIndex(relation.assemblyCoordinateSystemId) < 0
            ? relation.assemblyCoordinateSystemId
            : relation.partCoordinateSystemId;
        if (coordinateSystemIndex(missing) < 0) {
            leftOut("Assembly-part relation", i, relation.id,
                QStringLiteral("Coordinate system %1 was not found").arg(quotedId(missing)));
            continue;
        }
        m_relations.push_back(std::move(relation));
    }
    // With kept frames the file's active id is ignored. Otherwise an unusable id leaves active the
    // first frame that was accepted, as addCoordinateSystem set it, or none if all were refused.
    if (!keepFrames && !activeId.isEmpty()) {
        if (coordinateSystemIndex(activeId) >= 0)
            m_activeId = activeId;
        else
            note(QStringLiteral("The active coordinate system %1 is not among the usable ones; %2 is active instead")
                     .arg(quotedId(activeId), m_activeId.isEmpty() ? QStringLiteral("none") : quotedId(m_activeId)));
    }
    // Covers the entries that were written straight into the lists. The add and update calls have
    // raised the revision as well, so one load can raise it by more than one.
    ++m_revision;
}

void DatumManager::clear()
{
    // Raised and not reset, so that an emptied manager does not repeat an earlier revision.
    ++m_revision;
    m_setAsideSystems.clear();
    m_setAsideDatums.clear();
    m_coordinateSystems.clear();
    m_datums.clear();
    m_relations.clear();
    m_holeOverrides.clear();
    // With the id empty, the next frame added becomes the active one.
    m_activeId.clear();
}

} // namespace velto
