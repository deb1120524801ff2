#pragma once

#include "core/DimensionEnums.h"
#include "drawing/DrawingDimensionGeometry.h"

#include <QString>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

struct DimensionRecord;
struct DimensionStyle;
struct DrawingView;

// The four sides of a view's outline a dimension can sit beside. Along a side
// "along" is u for top and bottom and v for right and left; "across" is the
// other coordinate.
enum class DimensionSide : int { Top = 0, Bottom = 1, Right = 2, Left = 3 };

// "top", "bottom", "right", "left"; any other value gives "top".
QString dimensionSideName(DimensionSide side);
// Accepts the four names in any letter case, without trimming; false, with
// `side` untouched, for anything else.
bool parseDimensionSide(const QString& text, DimensionSide& side);
// The side across from `side` (top and bottom, right and left).
DimensionSide oppositeDimensionSide(DimensionSide side);

// Radius, diameter and diameter leader: measured about a centre, not between
// two points.
bool isRadialKind(DimensionKind kind);

// The direction a record measures along; zero for the radial kinds and for a
// record with nothing to measure between.
gp_Vec measuredDirection(const DimensionRecord& record);
// True when the measured direction is too short to be one.
bool hasNoMeasuredDirection(const DimensionRecord& record);
// The point that stands for the dimension when it is placed.
gp_Pnt dimensionAnchorPoint(const DimensionRecord& record);
// The first and last measured points, or those of the first and last
// references; false (outputs untouched) for the radial kinds and otherwise.
bool measuredEndPoints(const DimensionRecord& record, gp_Pnt& first, gp_Pnt& second);
// A rough half width of the record's value text in the style's spacing units.
double halfTextWidthEstimate(const DimensionRecord& record, const DimensionStyle& style);

// (u, v) of a model point in the view plane, and its depth toward the viewer.
double viewU(const DrawingView& view, const gp_Pnt& point);
double viewV(const DrawingView& view, const gp_Pnt& point);
double viewDepth(const DrawingView& view, const gp_Pnt& point);
// The along coordinate of (u, v) for `side`, and the across coordinate.
double alongCoordinate(DimensionSide side, double u, double v);
double acrossCoordinate(DimensionSide side, double u, double v);

// Where an existing text position lies relative to the view.
struct ViewSidePlacement {
    DimensionSide side = DimensionSide::Top;
    double spanMin = 0.0;
    double spanMax = 0.0;
    double offset = 0.0;
    double end1 = 0.0;
    double end2 = 0.0;
    double along = 0.0;
    bool pointOnly = false;
};

// False without a text position or valid view bounds.
bool viewSidePlacement(const DimensionRecord& record, const DrawingView& view, ViewSidePlacement& placement);

// Where extension lines from points of a slot's record leave its view's
// outline, kept as they are worked out (see extensionFootOnOutline).
struct ExtensionFootMemo;

// One dimension's candidate place beside one side of its view. The record and
// view are borrowed.
struct DimensionLaneSlot {
    DimensionRecord* record = nullptr;
    const DrawingView* view = nullptr;
    DimensionSide side = DimensionSide::Top;
    double spanMin = 0.0;
    double spanMax = 0.0;
    double extentMin = 0.0;
    double extentMax = 0.0;
    double anchorDepth = 0.0;
    bool noDirection = false;
    bool progressive = false;
    double laneGap = 1.0;
    bool fixed = false;
    int lane = 0;
    // Where the extension lines of the measured ends start on the view's
    // outline, for `outlineFeetSide`: no lane or shift moves them, and
    // finding them walks the whole outline, so a slot made by
    // makeDimensionLaneSlot keeps them.
    bool hasOutlineFeet = false;
    DimensionSide outlineFeetSide = DimensionSide::Top;
    gp_Pnt outlineFoot1;
    gp_Pnt outlineFoot2;
    // Shared by the slot's copies, which stay on one thread (it has no
    // lock); null keeps nothing.
    std::shared_ptr<ExtensionFootMemo> feet;
};

// One occupied place in a view while dimensions are being placed.
struct PlacedDimension {
    DrawingDimensionGeometry geometry;
    std::vector<ViewSidePlacement> sidePlacements;
    int lane = 0;
    DimensionSide side = DimensionSide::Top;
    double extentMin = 0.0;
    double extentMax = 0.0;
    double laneGap = 0.0;
    bool laneBased = false;
};

// Always true: a record without end points gets a point span, a view without
// outline the midpoint rule. The slot keeps its extension feet as they are
// worked out: a placement tries it on many lanes and shifts, and its feet are
// the same on each.
bool makeDimensionLaneSlot(DimensionRecord& record, const DrawingView& view, const DimensionStyle& style,
    std::optional<DimensionSide> forcedSide, DimensionLaneSlot& slot);

// Summed farthest outline crossings from `points` toward `side` (0 without an
// outline or points).
double outlinePathLength(
    const DrawingView& view, const DimensionRecord& record, DimensionSide side, const std::vector<gp_Pnt>& points);
// The largest ray parameter at which the ray from (u, v) along (ru, rv) leaves
// the outline; none when it meets no outline segment.
std::optional<double> farthestOutlineCrossing(const DrawingView& view, double u, double v, double ru, double rv);

// The lane an offset beyond the side's boundary lies on. Offsets from outside
// (huge or non-finite) give a lane within [0, kMaxDimensionLane].
int laneIndexForOffset(double offset, const DimensionStyle& style);
inline constexpr int kMaxDimensionLane = 1 << 20;
// The offset of lane `slot.lane` beyond the side's boundary, pushed out by
// the lane gaps of neighbouring placed dimensions on the same side.
double laneOffset(
    int lane, const std::vector<PlacedDimension>& placed, const DimensionLaneSlot& slot, const DimensionStyle& style);

// laneOffset of every lane from 0 to `lastLane`, the slot standing on that
// lane, in one pass over the placed dimensions (the same numbers).
std::vector<double> laneOffsetsUpTo(int lastLane, const std::vector<PlacedDimension>& placed,
    const DimensionLaneSlot& slot, const DimensionStyle& style);

// Writes the slot into its record at `offset` beyond the side, shifted by
// `shift` along it: text position, flyout and side end points.
void applyDimensionLaneSlot(const DimensionLaneSlot& slot, double offset, double shift);

// Where the extension line of `point` starts on the view's visible outline.
gp_Pnt extensionFootOnOutline(const DimensionLaneSlot& slot, const gp_Pnt& point);
// For a distance between two parallel straight edges: each edge's end that
// lies farthest toward `side`. False when the record does not qualify.
bool edgePairEndsTowardSide(
    const DimensionRecord& record, const DrawingView& view, DimensionSide side, gp_Pnt& first, gp_Pnt& second);

PlacedDimension makePlacedDimension(const DrawingDimensionGeometry& geometry, const DimensionLaneSlot& slot, int lane);
PlacedDimension makePlacedGroup(
    const DrawingDimensionGeometry& geometry, const std::vector<const DimensionLaneSlot*>& members, int lane);

} // namespace velto
