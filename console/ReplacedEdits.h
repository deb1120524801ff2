#pragma once

#include "core/DimensionList.h"
#include "core/DimensionRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

// What a re-run of an automatic dimensioning takes away of the user's own
// work. The run removes its earlier records and makes new ones (new ids), or
// rewrites some in place under their ids; an earlier record that was pinned,
// moved, flipped, converted, hidden or given a style of its own (a
// tolerance, a text, another unit or format) loses that. Each such record
// is named with the record that stands for it now (itself when kept under
// its id, else the one made under the same intent key), if any, and what it
// lost:
//   "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance, pinned"
//   "5e6f7a8b (not made again) holes/0:1:1:1/E9/pos/y: pinned"
//   "0c1d2e3f -> 4a5b6c7d fillet-group-A/blend: arrows, placement"
//   "7a8b9c0d -> 7a8b9c0d overall/length/z: placement"
// `earlier` holds the records as they were before the run (records the run
// left alone compare equal and are not named); `current` the records after
// it. Empty when nothing of the kind was lost.
QStringList replacedEdits(const std::vector<DimensionRecord>& earlier, const DimensionList& current);

} // namespace velto
