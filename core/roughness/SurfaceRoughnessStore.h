#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <QString>

#include <optional>
#include <vector>

namespace velto {

// The roughness annotations of the shown model with whole-list undo and redo.
// At most one record per face enters through add, update and setVisible; ids
// are unique. Failing operations change nothing, the stacks included.
class SurfaceRoughnessStore {
public:
    const std::vector<SurfaceRoughnessRecord>& records() const { return m_records; }

    // Ids are compared as UUIDs, so braces and letter case do not matter.
    std::optional<SurfaceRoughnessRecord> find(const QString& id) const;
    // The last record on the face other than `excludedId`.
    std::optional<SurfaceRoughnessRecord> findOtherOnFace(const QString& faceId, const QString& excludedId) const;

    // Stores the record under a new id; refuses a face that already has one.
    SurfaceRoughnessResult add(SurfaceRoughnessRecord record);
    SurfaceRoughnessResult addRecord(SurfaceRoughnessRecord record);
    // Build and validate without storing.
    SurfaceRoughnessResult prepareRa(const GeometryReference& face, const gp_Pnt& anchor, double raValue) const;
    SurfaceRoughnessResult prepareTriangle(const GeometryReference& face, const gp_Pnt& anchor, int count) const;

    bool update(const SurfaceRoughnessRecord& record);
    bool setVisible(const QString& id, bool visible);
    bool remove(const std::vector<QString>& ids);
    // One undo step; faces are not checked, ids must be unique UUIDs.
    bool replaceAll(std::vector<SurfaceRoughnessRecord> records);
    // A saved list installed as it stands, checked as replaceAll does: no
    // undo step, and the history is forgotten.
    bool load(std::vector<SurfaceRoughnessRecord> records);
    void clear();
    // Forgets the list and all history.
    void reset();

    void pushUndo();
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

private:
    static bool acceptableList(const std::vector<SurfaceRoughnessRecord>& records);
    std::vector<SurfaceRoughnessRecord>::iterator findStored(const QString& id);
    // Validation with id, presence and face checks of a changed record.
    std::vector<SurfaceRoughnessRecord>::iterator acceptChange(const SurfaceRoughnessRecord& record);

    std::vector<SurfaceRoughnessRecord> m_records;
    std::vector<std::vector<SurfaceRoughnessRecord>> m_undo;
    std::vector<std::vector<SurfaceRoughnessRecord>> m_redo;
};

} // namespace velto
