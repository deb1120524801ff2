#pragma once

#include "drawing/Bounds2d.h"

#include <QLatin1String>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <vector>

namespace velto {

struct DimensionRecord;
struct DrawingView;
struct PlanarTextMetrics;

// What a built drawing geometry shows. The integers are part of the drawing
// report.
enum class DrawingDimensionKind : int { Linear = 0, Leader = 1, Text = 2, Progressive = 3, NotBuilt = 4 };

// Roles of the segments of a drawing dimension.
inline constexpr QLatin1String kSegmentRoleDimension { "dimension" };
inline constexpr QLatin1String kSegmentRoleExtension { "extension" };
inline constexpr QLatin1String kSegmentRoleArrow { "arrow" };
inline constexpr QLatin1String kSegmentRoleAuxiliary { "auxiliary" };
inline constexpr QLatin1String kSegmentRoleCornerExtension { "corner-extension" };
inline constexpr QLatin1String kSegmentRoleLeader { "leader" };
inline constexpr QLatin1String kSegmentRoleLeaderLanding { "leader-landing" };
inline constexpr QLatin1String kSegmentRoleProgressiveBaseline { "progressive-baseline" };
inline constexpr QLatin1String kSegmentRoleProgressiveOrigin { "progressive-origin" };
inline constexpr QLatin1String kSegmentRoleProgressiveFeature { "progressive-feature" };
inline constexpr QLatin1String kSegmentRoleProgressiveExtension { "progressive-extension" };

// One segment of a dimension's line work, in view-plane coordinates.
struct DrawingDimensionSegment {
    QPointF start;
    QPointF end;
    QString role; // one of the kSegmentRole names
    QString ownerId; // the record (or progressive group) it belongs to
};

// One text of a dimension, with its estimated box (planarTextExtent).
struct DrawingDimensionText {
    Bounds2d box;
    QPointF anchor; // view-plane coordinates
    QString text;
    QString ownerId;
};

// The 2D geometry of one dimension (or one progressive group) in one drawing
// view: what the arranger tests for overlaps and the drawing report lists.
// Default-constructed it is not built and its bounds are invalid.
struct DrawingDimensionGeometry {
    QString dimensionId; // the record's id, or "progressive:<group id>"
    QString viewId;
    QString groupId;
    DrawingDimensionKind kind = DrawingDimensionKind::NotBuilt;
    bool pinned = false;
    QStringList sourceIds; // the records it was built from
    std::vector<DrawingDimensionSegment> segments;
    std::vector<DrawingDimensionText> texts;
    Bounds2d bounds; // every segment end and every text box

    // Names the geometry after the record and view and lists the record as
    // its source.
    void begin(const DimensionRecord& record, const DrawingView& view, DrawingDimensionKind buildKind);
    // Appends the segment a-b in view-plane coordinates and widens the bounds.
    void addSegment(
        const DrawingView& view, const gp_Pnt& a, const gp_Pnt& b, const QString& role, const QString& ownerId);
    // Appends the text with its planarTextExtent box and widens the bounds by
    // that box; an empty text adds nothing.
    void addText(const DrawingView& view, const gp_Pnt& anchor, const gp_Vec& xDirection, const gp_Dir& normal,
        const QString& text, double height, const PlanarTextMetrics& metrics, const QString& ownerId, double alignX,
        double alignY);
};

} // namespace velto
