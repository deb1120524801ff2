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
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("...") : text;
}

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
    if (record.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Coordinate system id is required"));
    if (coordinateSystemIndex(record.id) >= 0)
        return fail(error, QStringLiteral("Coordinate system id already exists"));
    if (!record.parentId.isEmpty() && coordinateSystemIndex(record.parentId) < 0)
        return fail(error, QStringLiteral("Parent coordinate system was not found"));
    if (!validateCoordinateSystemAxes(record, error))
        return false;
    if (m_activeId.isEmpty())
        m_activeId = record.id;
    m_coordinateSystems.push_back(std::move(record));
    return true;
}

bool DatumManager::updateCoordinateSystem(CoordinateSystemRecord record, QString* error)
{
    if (record.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Coordinate system id is required"));
    const int index = coordinateSystemIndex(record.id);
    if (index < 0)
        return fail(error, QStringLiteral("Coordinate system was not found"));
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
    m_coordinateSystems[static_cast<std::size_t>(index)] = std::move(record);
    return true;
}

bool DatumManager::removeCoordinateSystem(const QString& id)
{
    const int index = coordinateSystemIndex(id);
    if (index < 0)
        return false;
    m_coordinateSystems.erase(m_coordinateSystems.begin() + index);
    std::erase_if(m_datums,
        [&id](const DatumRecord& datum) { return datum.coordinateSystemId == id || datum.referenceId == id; });
    std::erase_if(m_relations, [&id](const AssemblyPartRelation& relation) {
        return relation.assemblyCoordinateSystemId == id || relation.partCoordinateSystemId == id;
    });
    for (CoordinateSystemRecord& record : m_coordinateSystems) {
        if (record.parentId == id)
            record.parentId.clear();
    }
    if (m_activeId == id)
        m_activeId = m_coordinateSystems.empty() ? QString() : m_coordinateSystems.front().id;
    return true;
}

std::optional<CoordinateSystemRecord> DatumManager::findCoordinateSystem(const QString& id) const
{
    const int index = coordinateSystemIndex(id);
    if (index < 0)
        return std::nullopt;
    return m_coordinateSystems[static_cast<std::size_t>(index)];
}

std::optional<CoordinateSystemRecord> DatumManager::activeCoordinateSystem() const
{
    return findCoordinateSystem(m_activeId);
}

bool DatumManager::setActiveCoordinateSystem(const QString& id)
{
    if (coordinateSystemIndex(id) < 0)
        return false;
    m_activeId = id;
    return true;
}

bool DatumManager::addDatum(DatumRecord datum, QString* error)
{
    if (datum.id.trimmed().isEmpty())
        return fail(error, QStringLiteral("Datum id is required"));
    if (datumIndex(datum.id) >= 0)
        return fail(error, QStringLiteral("Datum id already exists"));
    if (!datum.coordinateSystemId.isEmpty() && coordinateSystemIndex(datum.coordinateSystemId) < 0)
        return fail(error, QStringLiteral("Datum coordinate system was not found"));
    m_datums.push_back(std::move(datum));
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
    m_datums[static_cast<std::size_t>(index)] = std::move(datum);
    return true;
}

bool DatumManager::removeDatum(const QString& id)
{
    const int index = datumIndex(id);
    if (index < 0)
        return false;
    m_datums.erase(m_datums.begin() + index);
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
    const QString letter = axis == 1 ? QStringLiteral("x") : axis == 2 ? QStringLiteral("y") : QStringLiteral("z");
    const QString id = QStringLiteral("datum-assembly-") + letter;
    return datumIndex(id) >= 0 ? id : QString();
}

void DatumManager::setHoleDatumOverrides(std::vector<HoleDatumOverride> overrides)
{
    m_holeOverrides = std::move(overrides);
}

void DatumManager::setHoleDatumOverride(const QString& holeId, HoleDatumRegime regime, const QString& source)
{
    for (HoleDatumOverride& entry : m_holeOverrides) {
        if (entry.holeId == holeId) {
            entry.regime = regime;
            entry.source = source;
            return;
        }
    }
    m_holeOverrides.push_back(HoleDatumOverride { holeId, regime, source });
}

bool DatumManager::removeHoleDatumOverride(const QString& holeId)
{
    const auto it = std::find_if(m_holeOverrides.begin(), m_holeOverrides.end(),
        [&holeId](const HoleDatumOverride& entry) { return entry.holeId == holeId; });
    if (it == m_holeOverrides.end())
        return false;
    m_holeOverrides.erase(it);
    return true;
}

HoleDatumRegime DatumManager::holeDatumRegime(const QString& holeId) const
{
    for (const HoleDatumOverride& entry : m_holeOverrides) {
        if (entry.holeId == holeId)
            return entry.regime;
    }
    return HoleDatumRegime::Common;
}

void DatumManager::load(std::vector<CoordinateSystemRecord> coordinateSystems, std::vector<DatumRecord> datums,
    std::vector<AssemblyPartRelation> relations, const QString& activeId, QStringList* notes)
{
    // What is dropped goes with the next save: the user is told which.
    const auto leftOut = [notes](const char* label, std::size_t index, const QString& id, const QString& why) {
        if (notes)
            *notes << QStringLiteral("%1 %2 (%3) is left out: %4")
                          .arg(QLatin1String(label))
                          .arg(index + 1)
                          .arg(quotedId(id), why);
    };
    // A project without frames keeps the ones made for the freshly loaded
    // model, but its datums and relations are the user's work and come in on
    // top of them.
    const bool keepFrames = coordinateSystems.empty();
    if (!keepFrames) {
        clear();
        for (std::size_t i = 0; i < coordinateSystems.size(); ++i) {
            const QString id = coordinateSystems[i].id;
            QString error;
            if (!addCoordinateSystem(std::move(coordinateSystems[i]), &error))
                leftOut("Coordinate system", i, id, error);
        }
    }
    for (std::size_t i = 0; i < datums.size(); ++i) {
        const QString id = datums[i].id;
        QString error;
        const bool taken = keepFrames && datumIndex(id) >= 0 ? updateDatum(std::move(datums[i]), &error)
                                                             : addDatum(std::move(datums[i]), &error);
        if (!taken)
            leftOut("Datum", i, id, error);
    }
    for (std::size_t i = 0; i < relations.size(); ++i) {
        AssemblyPartRelation& relation = relations[i];
        if (keepFrames) {
            const QString id = relation.id;
            std::erase_if(m_relations, [&](const AssemblyPartRelation& stored) { return stored.id == id; });
        }
        if (relation.id.trimmed().isEmpty()) {
            leftOut("Assembly-part relation", i, relation.id, QStringLiteral("Assembly-part relation id is required"));
            continue;
        }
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
    if (!keepFrames && !activeId.isEmpty() && coordinateSystemIndex(activeId) >= 0)
        m_activeId = activeId;
}

void DatumManager::clear()
{
    m_coordinateSystems.clear();
    m_datums.clear();
    m_relations.clear();
    m_holeOverrides.clear();
    m_activeId.clear();
}

} // namespace velto
