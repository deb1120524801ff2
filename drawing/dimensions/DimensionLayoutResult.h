#pragma once

#include "drawing/dimensions/ProjectedDimension.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

// One finding of the layout solver that names dimensions.
struct LayoutCollision {
    QString kind; // "textOverlap", "lineText", "offSheet", "chainBreak", ...
    QString a; // first dimension's id
    QString b; // second dimension's id; empty for single-dimension kinds
    QString view;

    // "kind", "a", "b" (only when set), "view".
    QJsonObject toJson() const;
};

// What the layout solver leaves unsolved, counter by counter.
struct DimensionSolverStats {
    int textOverlapsRemaining = 0;
    int lineTextCollisions = 0;
    int leaderCrossings = 0;
    int leaderBaselineCrossings = 0;
    int leaderTextInsidePart = 0;
    int leaderTextClearanceViolations = 0;
    int linearTextInsidePart = 0;
    int dimensionLineThroughInk = 0;
    int offSheetRemaining = 0;
    int excessiveFlyouts = 0;
    int denseViews = 0;
    int chainViolations = 0;
    int containmentViolations = 0;
    // Texts standing farther from every line of their own dimension than
    // the text height: nothing on the sheet says which line they belong to.
    int textsAwayFromLines = 0;
    // Pairs of callouts whose leaders share a line (one runs along the other
    // or over its arrow) or where one's leader runs through the other's
    // text: nothing on the sheet says which value belongs to which feature.
    int sharedLeaders = 0;
    QList<LayoutCollision> collisions;

    // The counters under their own names and "collisions".
    QJsonObject toJson() const;
};

// The dimension side of a drawing: every record considered, drawn or omitted.
struct DimensionLayoutResult {
    QList<ProjectedDimension> dimensions;
    int projectedCount = 0;
    int omittedCount = 0;
    DimensionSolverStats solver;
    QStringList warnings; // each code once, in order of first occurrence
    QStringList crossViewCollisions;

    // "projectedCount", "omittedCount", "solver", "warnings",
    // "crossViewCollisions", "dimensions".
    QJsonObject toJson() const;
};

} // namespace velto
