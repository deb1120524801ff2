#pragma once

#include "drawing/fit/SheetViewCandidate.h"

#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct DrawingOptions;
struct DrawingScale;

// Sets every candidate's margins to the room its placed dimensions need at
// this scale: 2 mm, raised per side by each visible, valid dimension placed
// there (its offset plus 5 mm, and its text where it runs past the view's
// ends); the standard's dimension reserve on every side when nothing could
// be read; and never less than the options' per-view margins.
void reserveViewMargins(SheetViewCandidates& candidates, const std::vector<DimensionRecord>& records,
    const DrawingScale& scale, const DrawingOptions& options);

// False when some view has more visible, valid dimensions than its sheet
// rectangle's perimeter leaves room for: max(8, 2 (w + h) / u) with
// u = max(4 x text height, 8).
bool checkViewDensity(
    const SheetViewCandidates& candidates, const std::vector<DimensionRecord>& records, const DimensionStyle& style);

} // namespace velto
