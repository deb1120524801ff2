#pragma once

#include "drawing/arrangement/IntervalClustering.h"
#include "drawing/dimensions/DimensionLayoutResult.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace velto {

struct DrawingViewPlacement;
struct SheetLayout;

// What decides on which end of a linear dimension its text goes.
struct LinearTextSideCheck {
    ProjectedDimension* dimension = nullptr; // rebuilt in place for each side tried
    QPointF p0;
    QPointF p1;
    QPointF direction; // measured direction, unit
    double textHeight = 3.5;
    QList<QRectF> obstacleTextBoxes;
    QList<QPointF> obstacleSegmentPoints; // consecutive pairs
    QRectF referenceBox; // the view's box; empty for none
};

// Rebuilds the dimension with its text on `side` (1 start, 2 end) and counts
// what its text and lines run into: overlapped texts, segments through its
// text and texts its own lines touch; `distance` is how far the text lies
// from the reference box.
void scoreLinearTextSide(LinearTextSideCheck& check, int side, int& conflicts, double& distance);

// A placed linear dimension that may be pushed away from its view.
struct LinearPushEntry {
    int dimensionIndex = -1;
    QPointF direction; // measured direction, unit
    QPointF normal; // outward unit normal
    QPointF p0;
    QPointF p1;
    double offsetLimit = 0.0; // furthest offset along the normal allowed
    int chainGroup = -1; // -1 for none
};

struct LinearPush {
    QList<ProjectedDimension>* dimensions = nullptr; // changed in place
    std::vector<LinearPushEntry> entries;
    double step = 6.0;
};

// Moves the entry's dimension, or every member of its chain group together,
// one step further out. False, moving nothing, when a member would pass its
// offset limit.
bool pushLinearDimensionOut(LinearPush& push, int entryIndex);

// A placed linear dimension of one view for the order checks.
struct LayoutOrderEntry {
    int dimensionIndex = -1;
    bool horizontal = true;
    int outwardSign = 1; // +1 when the text lies at or beyond the view's centre across the line
    double across = 0.0; // of the dimension line's start: y for horizontal, x for vertical
    double signedAcross = 0.0; // across x outwardSign
    LayoutInterval interval;
    bool exempt = false; // pinned
};

struct LayoutOrderCheck {
    const QList<ProjectedDimension>* dimensions = nullptr;
    std::vector<LayoutOrderEntry> entries;
    QString viewId;
    DimensionSolverStats* stats = nullptr; // counters and collisions are added here
};

// Chain members off one line (chainCheck) or enclosing dimensions inside what
// they enclose (containment; dimensions on opposite sides never meet). Each
// adds to its counter and a "chainBreak" or "containmentOrder" collision.
void countLayoutOrderViolations(LayoutOrderCheck& check, bool chainCheck);

// The placement whose id equals the view id exactly, or null.
const DrawingViewPlacement* findViewPlacement(const SheetLayout& layout, const QString& viewId);

} // namespace velto
