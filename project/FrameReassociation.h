#pragma once

#include "core/DatumRecords.h"
#include "planning/HoleDatumOverride.h"

#include <QStringList>

#include <vector>

namespace velto {

struct ModelIndex;

// The datum manager's records that stand on model geometry: a datum on a
// vertex, edge or face, a frame owned by a part or taken from sub-shapes, and
// a hole's datum override by its entry circle.
struct FrameRecords {
    std::vector<CoordinateSystemRecord> coordinateSystems;
    std::vector<DatumRecord> datums;
    std::vector<HoleDatumOverride> holeDatumOverrides;
};

// The signature of what each attached record names in `model` now, before a
// save; a record that is dangling, or whose id names nothing in `model`,
// keeps the signature it has.
void refreshFrameSignatures(FrameRecords& records, const ModelIndex& model);

// Re-attaches every record to a freshly loaded model by the same rules as a
// dimension's reference: in exact mode an attached record's ids are trusted,
// otherwise each is found by its stored signature. A record whose geometry
// is not found is kept as saved and marked dangling (it names nothing from
// then on), and one sentence per record says so in `notes`.
void reassociateFrameRecords(FrameRecords& records, bool exactMode, const ModelIndex& model, QStringList& notes);

} // namespace velto
