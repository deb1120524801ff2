#pragma once

#include <QRectF>

namespace velto {

struct ProjectedDimension;

// The sheet rectangle a projected dimension covers: its witness points and,
// with line work, the line ends, text anchor, extension points, arrow tips and
// circles; the text anchor (the text point without line work) always counts.
// At least 1 mm wide and high.
QRectF projectedDimensionBounds(const ProjectedDimension& projected);

// The estimated box of the dimension's layout text at the text height,
// centred on the line work's text anchor (the text point without line work),
// turned upright when the text runs steeper than 45 degrees.
QRectF projectedTextBox(const ProjectedDimension& projected, double textHeight);

// The box the value's characters take where the sheet draws them
// (drawnTextSize of its text, of its sizing text when toleranced), centred
// as projectedTextBox is and turned upright alike, grown by half a line's
// width: what a line must meet to cut the value.
QRectF projectedDrawnTextBox(const ProjectedDimension& projected, double textHeight);

// The characters of a value as the sheet draws them, turned with the text:
// a value written along a sloping line covers a sloping box, which its own
// axis-aligned bounds would overstate.
class DrawnText {
public:
    DrawnText(const ProjectedDimension& projected, double textHeight);

    // The axis-aligned bounds of the turned box.
    const QRectF& bounds() const { return m_bounds; }
    // Whether any point of the segment lies on the turned box (its
    // drawnTextSize grown by a quarter millimetre, edges included).
    bool meets(const QPointF& a, const QPointF& b) const;

private:
    QPointF m_centre;
    double m_cos = 1.0;
    double m_sin = 0.0;
    QRectF m_local; // about the centre, in the text's own directions
    QRectF m_bounds;
};

} // namespace velto
