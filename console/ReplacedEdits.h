#pragma once

#include "core/DimensionList.h"
#include "core/DimensionRecord.h"

#include <QHash>
#include <QSet>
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
//
// An unpinned record's place counts as the user's only when it is not in
// `arranged`, the ids of records still where an arrangement left them: the
// run lays its records out anew, and where it puts them depends on what
// else it made (another position style moves every callout).
QStringList replacedEdits(
    const std::vector<DimensionRecord>& earlier, const DimensionList& current, const QSet<QString>& arranged = {});

// The ids of the unpinned records of `earlier` that stand where the last
// arrangement put them (`placements`, by id).
QSet<QString> stillArranged(
    const std::vector<DimensionRecord>& earlier, const QHash<QString, DimensionPlacement>& placements);

// Whether the two placements put the dimension in the same place, as far as
// a person can move it: the text, the line's side, offset and shift, the
// leader's direction, the plane and the view.
bool samePlacement(const DimensionPlacement& a, const DimensionPlacement& b);

} // namespace velto
