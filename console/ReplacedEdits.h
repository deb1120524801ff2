#pragma once

#include "core/DimensionList.h"
#include "core/DimensionRecord.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

// What a re-run of an automatic dimensioning takes away of the user's own
// work. The run removes its earlier records and makes new ones (new ids);
// an earlier record that was pinned, moved, hidden or given a style of its
// own (a tolerance, a text, another format) loses that. A record the run
// pins itself counts as moved when the new one stands elsewhere. Each such record is
// named with the record made under the same intent key, if any, and what it
// lost:
//   "1a2b3c4d -> 9f8e7d6c holes/0:1:1:1/E5/pos/x: tolerance, pinned"
//   "5e6f7a8b (not made again) holes/0:1:1:1/E9/pos/y: pinned"
//   "0c1d2e3f -> 4a5b6c7d fillet-group-A/blend: placement"
// `removed` holds the records as they were before the run; `current` the
// records after it. Empty when nothing of the kind was lost.
QStringList replacedEdits(const std::vector<DimensionRecord>& removed, const DimensionList& current);

} // namespace velto
