#pragma once

#include "core/DimensionList.h"
#include "core/DimensionRecord.h"
#include "core/roughness/SurfaceRoughness.h"
#include "presentation/ViewportProjection.h"

#include <QPoint>
#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <vector>

// Annotations are picked in screen space, not through the kernel's
// selection: each annotation's line work is laid out as it is drawn,
// projected to logical pixels and measured against the cursor.

namespace velto {

// One straight piece of a dimension's leader.
struct DimensionSegment {
    QString dimensionId;
    gp_Pnt start;
    gp_Pnt end;
    gp_Dir normal { 0.0, 0.0, 1.0 }; // of the plane the leader was laid out in
};

struct DimensionSegmentHit {
    bool found = false;
    QString dimensionId;
    gp_Pnt start;
    gp_Pnt end;
    gp_Dir normal { 0.0, 0.0, 1.0 };
    double parameter = 0.0; // the cursor's foot on the projected segment, 0..1
    double distance = 0.0; // pixels
};

struct ProgressiveGroupHit {
    enum Kind { Nothing = 0, Tick = 1, Baseline = 2, Origin = 3 };
    int kind = Nothing;
    QString groupId;
    QString dimensionId;
};

// What a right click picked; kind 1 is a dimension.
struct PickedObject {
    int kind = 0;
    QString id;
};

// How the view draws its annotations: the scales the drawers lay out with
// (the view's model length per pixel and the drawing scale, 0 until one is
// set), whether the 2D overlay paints the records it can, and which records
// are on screen at all. Without a dimension presenter the hit tests fall
// back as a presenter-less view draws.
struct AnnotationScales {
    double worldUnitsPerPixel = 0.0;
    double drawingScale = 0.0;
    bool hasPresenter = false;
    bool overlayDraws = false;
    // False for a record the view leaves undrawn although it is visible and
    // valid (dimensions switched off, a view focus); empty: all are drawn.
    std::function<bool(const DimensionRecord&)> isDrawn;
    // How far the presenter moved a record's value text from where the
    // record puts it (see DimensionPresenter::setValueTextShifts); empty:
    // not at all.
    std::function<gp_Vec(const DimensionRecord&)> presentedTextShift;
    // Where the overlay moves the values of `shown` (the records drawn, in
    // their order) for the view as it is, as separateOverlayValueTexts
    // lays them out: a view may keep the layout of its camera and records
    // rather than lay them out on every pointer move. Empty: laid out here.
    std::function<std::vector<gp_Vec>(const std::vector<const DimensionRecord*>& shown)> overlayShifts;
};

// Pixel tolerances of the hit tests.
inline constexpr double kDimensionHitPixels = 18.0;
inline constexpr double kSegmentHitPixels = 18.0;
inline constexpr double kProgressiveTickHitPixels = 18.0;
inline constexpr double kProgressiveBaselineHitPixels = 12.0;
inline constexpr double kRoughnessHitPixels = 28.0;
inline constexpr double kOriginMarkerHitMarginPixels = 6.0;

// Distance from p to the pixel segment [a, b], or to a when it has no length.
double pixelSegmentDistance(const QPoint& p, const QPoint& a, const QPoint& b);

// The dimension whose value text, where it is drawn, holds the cursor (of
// texts drawn over one another, the one drawn last, on top); failing that,
// the nearest drawn dimension less than 18 pixels from the cursor, ties
// keeping the earlier record. Null when none. A record the overlay paints is
// measured against the pixels its drawer paints (lines, arrows and text as
// seen); the others against their laid-out lines. The pointer points into
// `records`.
const DimensionRecord* hitTestDimension(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor);

// The origin marker, a member's tick or the baseline of a progressive group
// under the cursor, in that order of precedence.
ProgressiveGroupHit hitTestProgressiveGroup(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor);

// The nearest visible, valid roughness symbol with a text position less than
// 28 pixels from the cursor; null when none.
const SurfaceRoughnessRecord* hitTestRoughness(
    const std::vector<SurfaceRoughnessRecord>& records, const IViewportProjection& projection, const QPoint& cursor);

// The leader and landing line of a visible, valid radius, diameter or leader
// record as drawn; false (and `out` empty) for every other record.
bool dimensionSegments(
    const DimensionRecord& record, const AnnotationScales& scales, std::vector<DimensionSegment>& out);

// The leader segment nearest the cursor, less than 18 pixels away.
DimensionSegmentHit nearestDimensionSegment(const DimensionList& records, const IViewportProjection& projection,
    const AnnotationScales& scales, const QPoint& cursor);

// Ids of the progressive records of the group, in list order.
std::vector<QString> progressiveGroupMembers(const DimensionList& records, const QString& groupId);

} // namespace velto
