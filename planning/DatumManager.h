#pragma once

#include "core/DatumRecords.h"
#include "planning/HoleDatumOverride.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velto {

// The coordinate systems and datums that dimensions are measured in and from,
// the assembly-part relations of a project, the per-hole datum regimes and
// the active coordinate system. Every record that enters is validated; stored
// frames are always orthonormal and right-handed, every parent id names a
// stored frame and parents never form a cycle. Ids compare exactly; only the
// emptiness checks trim. A failed operation changes nothing and writes its
// message to `error` when one is given; the messages are not translated.
// `locked` is never consulted here: protecting records is the callers' job.
class DatumManager {
public:
    bool addCoordinateSystem(CoordinateSystemRecord record, QString* error = nullptr);
    // Replaces every field of the stored frame with the same id; the active
    // id is left alone.
    bool updateCoordinateSystem(CoordinateSystemRecord record, QString* error = nullptr);
    // Also removes the datums that belong to or stand on the frame and the
    // relations that name it; its children become roots. When it was active,
    // the first remaining frame becomes active.
    bool removeCoordinateSystem(const QString& id);
    std::optional<CoordinateSystemRecord> findCoordinateSystem(const QString& id) const;
    const std::vector<CoordinateSystemRecord>& coordinateSystems() const { return m_coordinateSystems; }

    // Empty, or the id of a stored frame. The first frame added while none is
    // active becomes active.
    const QString& activeCoordinateSystemId() const { return m_activeId; }
    std::optional<CoordinateSystemRecord> activeCoordinateSystem() const;
    bool setActiveCoordinateSystem(const QString& id);

    bool addDatum(DatumRecord datum, QString* error = nullptr);
    bool updateDatum(DatumRecord datum, QString* error = nullptr);
    bool removeDatum(const QString& id);
    std::optional<DatumRecord> findDatum(const QString& id) const;
    const std::vector<DatumRecord>& datums() const { return m_datums; }

    const std::vector<AssemblyPartRelation>& assemblyPartRelations() const { return m_relations; }

    // "datum-assembly-x" for axis 1, "-y" for 2, "-z" for any other value,
    // when that datum exists; else empty.
    QString assemblyDatumId(int axis) const;

    const std::vector<HoleDatumOverride>& holeDatumOverrides() const { return m_holeOverrides; }
    void setHoleDatumOverrides(std::vector<HoleDatumOverride> overrides);
    // Updates the first override of the hole, or appends one.
    void setHoleDatumOverride(const QString& holeId, HoleDatumRegime regime, const QString& source);
    // The hole's override; a dangling one of the same id stays.
    bool removeHoleDatumOverride(const QString& holeId);
    // The dangling overrides kept under the id: they apply to no hole, but
    // are listed and saved until taken away by name.
    bool removeDanglingHoleDatumOverrides(const QString& holeId);
    // Common when no override names the hole.
    HoleDatumRegime holeDatumRegime(const QString& holeId) const;

    // Replaces the content with what a project stored, re-validating every
    // record on the way in. A frame or datum that fails is set aside (see
    // below), a datum whose frame is not held comes in dangling, a relation
    // that fails is dropped; each is named with its position in its list and
    // the reason in `notes`, as is an active id that names no usable frame. An
    // empty frame list keeps the stored frames and active id (those made for
    // the freshly loaded model) and only brings in the datums, replacing
    // stored ones of the same id, and the relations.
    void load(std::vector<CoordinateSystemRecord> coordinateSystems, std::vector<DatumRecord> datums,
        std::vector<AssemblyPartRelation> relations, const QString& activeId, QStringList* notes = nullptr);
    void clear();
    // What load could not take in, as it was read: frames and datums the
    // rules above refuse. Nothing here uses them; a save writes them back.
    const std::vector<CoordinateSystemRecord>& setAsideCoordinateSystems() const { return m_setAsideSystems; }
    const std::vector<DatumRecord>& setAsideDatums() const { return m_setAsideDatums; }

    // Counts the changes made to what the manager holds: a caller that saves
    // compares it with the count it last saved.
    unsigned long long revision() const { return m_revision; }

private:
    int coordinateSystemIndex(const QString& id) const;
    int datumIndex(const QString& id) const;
    bool parentChainReaches(const QString& startId, const QString& targetId) const;

    std::vector<CoordinateSystemRecord> m_coordinateSystems;
    std::vector<DatumRecord> m_datums;
    std::vector<AssemblyPartRelation> m_relations;
    std::vector<HoleDatumOverride> m_holeOverrides;
    QString m_activeId;
    std::vector<CoordinateSystemRecord> m_setAsideSystems;
    std::vector<DatumRecord> m_setAsideDatums;
    unsigned long long m_revision = 0;
};

} // namespace velto
