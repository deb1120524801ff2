#pragma once

#include "drawing/dimensions/DimensionLineWork.h"
#include "drawing/dimensions/ProjectedDimension.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>

namespace velto {

struct ViewInk;

// One leader already placed in a view, as the leader search found it.
struct LeaderEntry {
    int dimensionIndex = -1;
    QList<SheetSegment> segments;
    QRectF textBox;
    int crossings = 0; // its segments crossing other segments
    int baselineHits = 0; // crossings of dimension lines and near misses with them
    int insidePart = 0; // 0 or 1
    int clearanceHits = 0; // keep-clear boxes its text touches or comes too close to
};

// What the layout solver hands to every leader search of one view.
struct LeaderSearchContext {
    QList<ProjectedDimension>* dimensions = nullptr; // changed in place
    double textHeight = 3.5;
    QList<SheetSegment> fixedSegments;
    QList<QRectF> fixedTextBoxes;
    QList<QRectF> keepClearBoxes;
    QList<LeaderEntry> leaderEntries;
    double spacing = 6.0; // step and clearance of the candidate generators
    QRectF viewBox;
    const ViewInk* ink = nullptr; // none: the view's box stands for the part
    QPointF referencePoint; // texts should lie away from it
    QRectF drawingArea;
};

// The state of one leader search: its obstacles and the best candidate so far.
struct LeaderSearch {
    const LeaderSearchContext* context = nullptr;
    const ProjectedDimension* dimension = nullptr;
    QPointF anchor;
    QList<SheetSegment> obstacleSegments;
    QList<QRectF> obstacleTextBoxes;
    QList<QRectF> keepClearBoxes;
    bool hasTextSize = false; // the dimension's text size, estimated once per search
    QSizeF textSize;
    QSizeF drawnSize; // of its characters as drawn, with textSize
    bool hasBest = false;
    double bestScore = std::numeric_limits<double>::max();
    DimensionLineWork bestLineWork;
    QPointF bestTextPoint;
    int crossings = 0;
    int baselineHits = 0;
    int insidePart = 0;
    int clearanceHits = 0;
    int sharedLines = 0; // the best's segments on another leader's line (sharedLeaderHits)
};

// Scores one candidate (lower is better: lying inside the part, leaving the
// drawing area, covering texts, running on another leader's line and its
// own leader through its characters cost most, then lines through the text,
// the view's hidden and centre lines included, crossings and near misses,
// then the distance) and keeps it when it beats the best so far strictly.
void scoreLeaderPlacement(
    LeaderSearch& search, const DimensionLineWork& lineWork, const QPointF& textPoint, double extraPenalty);

// Re-places the leader note of one dimension among candidate text points and
// keeps the best; its present placement wins ties. A note held to a direction
// whose leader would still run on another leader's line turns off that
// direction, 15 degrees at a time up to 60 either way, for a line of its
// own. `ownEntry` is the index of
// the dimension's own leader entry, left out of the obstacles (-1 for none);
// `entry` receives the dimension's new segments, text box and counters.
void placeLeaderDimension(LeaderSearchContext& context, int dimensionIndex, int ownEntry, LeaderEntry& entry);

} // namespace velto
