#pragma once

#include <QList>

#include <vector>

namespace velto {

struct ProjectedDimension;

// Positions on a line for labels that want to stand at `wanted` (ascending),
// each at least `pitch` after the one before, as near their wish as that
// allows: the sum of squared moves is the least possible, so a run that is
// too tight spreads about its own middle and the order never changes.
std::vector<double> spreadLabelPositions(const std::vector<double>& wanted, double pitch);
// The same with its own least spacing after each label (one fewer than the
// labels).
std::vector<double> spreadLabelPositions(const std::vector<double>& wanted, const std::vector<double>& gaps);

// How far across a progressive value may stand from its own tick, on the
// jog of its line, and still be on a short leader to it: four text heights
// (14 mm at 3.5 mm), a little over two labels side by side.
double progressiveLeaderLimit(double textHeight);

// Spreads the labels as spreadLabelPositions does at `pitch`; where a run
// that spreads as one would move a label farther than `limit`, its labels
// take two rows instead, every other one in the outer row (1), and stand
// only max(pitch / 2, passing) apart, `passing` being what a line through
// the inner row keeps from the labels beside it. Returns each label's row
// (0 inner) and leaves the positions in `placed`.
std::vector<int> staggerLabelPositions(
    const std::vector<double>& wanted, double pitch, double passing, double limit, std::vector<double>& placed);

// Lines up the labels of one progressive group (or of groups stacked on one
// side): every value begins where its tick ends, the ticks running on to
// the outermost one's end. Values closer across than max(6, 1.8 text
// height) are spread apart instead, and each one that moves reaches its
// text through a short jog of its own tick line followed by half a text
// height straight; the ticks that stay straight run on to the same
// distance. Where the jogs would grow longer than progressiveLeaderLimit,
// every other value of the crowded run stands in a second row past the
// first, its line passing between the values of the first. Nothing when a
// member's tick is missing or not parallel to the others.
void alignProgressiveLabels(const QList<ProjectedDimension*>& members, double textHeight);

// Lines up the labels of all progressive groups at once: groups in one view
// whose ticks point the same way, whose lines and texts overlap across the
// ticks and whose baselines lie so close that the inner one's values would
// reach the outer one's ticks (groups stacked on one side of a view) share
// one row of values past the outermost of their baselines, the ticks of the
// inner ones running on to it, so that no group's values stand on another's
// lines; each row is then lined up as one group.
void alignProgressiveLabelRows(const QList<QList<ProjectedDimension*>>& groups, double textHeight);

// How far the jogs of a group run along their ticks: as far as the largest
// move across, but at least one and at most two text heights.
double progressiveJogLength(double largestShift, double textHeight);

// Whether two progressive values stand as one: ticks of stacked groups that
// meet at one position of the shared row show its value once, the same text
// at the same place (within 0.05 mm).
bool sharesProgressiveValue(const ProjectedDimension& a, const ProjectedDimension& b);

// For each dimension of the list, whether an earlier projected one already
// shows its text as a shared progressive value: the sheet writes that text
// once, while every member keeps its own tick.
QList<bool> progressiveValuesShownBefore(const QList<ProjectedDimension>& dimensions);

} // namespace velto
