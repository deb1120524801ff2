#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

namespace velto {

enum class LineWorkKind : int { None = 0, Linear = 1, Leader = 2, Progressive = 3 };

// "none", "linear", "leader", "progressive"; "none" for any other value.
QString lineWorkKindName(LineWorkKind kind);

// Inward arrows sit outside the extension lines and point in, because the
// text does not fit between them; outward arrows sit inside and point out.
enum class ArrowStyle : int { InwardOpen = 0, OutwardOpen = 1 };

// "outwardOpen", and "inwardOpen" for every other value.
QString arrowStyleName(ArrowStyle style);

struct DimensionArrow {
    QPointF tip;
    QPointF direction; // the way the head points; its base lies behind the tip
    ArrowStyle style = ArrowStyle::InwardOpen;
};

struct DimensionCircle {
    QPointF center;
    double radius = 0.0;
};

// What is drawn of one dimension on the sheet, in sheet mm with y downwards.
// Empty (kind None) when there is nothing to draw.
struct DimensionLineWork {
    LineWorkKind kind = LineWorkKind::None;
    QList<QPointF> extensionLines; // consecutive pairs; a lone last point is ignored
    QPointF lineStart; // dimension line, leader line or progressive baseline
    QPointF lineEnd;
    QList<DimensionArrow> arrows;
    QList<DimensionCircle> circles; // the origin mark of a progressive group
    QPointF textAnchor; // centre of the text
    double textAngleDeg = 0.0; // in [-90, 90), so texts never read upside down

    // "kind", "extensionLinesMm", "lineStartMm", "lineEndMm", "arrowCount",
    // "arrowStyles", "circlesMm", "textAnchorMm", "textAngleDeg": every key
    // for every kind.
    QJsonObject toJson() const;
};

enum class SheetSegmentKind : int { Extension = 0, DimensionLine = 1, Leader = 2, ModelLine = 3 };

// A straight piece of line work or of a view's visible ink on the sheet.
struct SheetSegment {
    QPointF start;
    QPointF end;
    SheetSegmentKind kind = SheetSegmentKind::Extension;
};

} // namespace velto
