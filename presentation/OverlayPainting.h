#pragma once

#include "core/AngleDimensionLayout.h"
#include "core/AnnotationGeometry.h"
#include "core/DimensionValueText.h"
#include "core/LeaderNoteLayout.h"
#include "core/LinearDimensionLayout.h"
#include "core/ProgressiveGroupLayout.h"
#include "presentation/LineBreaks.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <functional>
#include <vector>

class QPainter;

namespace velto {

struct DimensionRecord;

namespace overlay {

// Maps a model point to an overlay pixel; an empty function maps every point
// to (0, 0).
using ProjectionFunction = std::function<QPointF(const gp_Pnt&)>;
// Boxes of painted texts: four corners each, in overlay pixels.
using TextBoxList = std::vector<std::array<QPointF, 4>>;

// How an annotation is painted: pixel sizes, font and colour, and the model
// length of one pixel that lays texts into their 3D plane.
struct PainterStyle {
    double lineWidth = 1.0;
    // Not positive: each arrowhead is as long as its shaft.
    double arrowLength = 12.0;
    double arrowHalfWidth = 4.0;
    double textHeight = 16.0;
    // Not positive: half of textHeight.
    double toleranceTextHeight = 0.0;
    // Radius of a progressive group's origin circle.
    double gap = 6.0;
    QString fontFamily = QStringLiteral("Arial");
    // An invalid colour paints in the default gold too.
    QColor color = QColor(255, 215, 0);
    // At most 1e-12: texts are drawn unscaled in screen space, turned along
    // their projected direction.
    double worldUnitsPerPixel = 0.0;
    // When set, every value text painted adds its box here: the corners of
    // its font box (top left, top right, bottom right, bottom left as
    // written) in overlay pixels.
    TextBoxList* textBoxes = nullptr;
    // Stretches left out of a linear dimension's or leader's lines, where
    // they would run through a value (unbrokenPieces).
    const std::vector<LineBreak>* lineBreaks = nullptr;
};

void applyPen(QPainter& painter, const PainterStyle& style);
void applyFont(QPainter& painter, const PainterStyle& style);
QFont makeTextFont(const PainterStyle& style);
// The tolerance font.
QFont makeFont(const PainterStyle& style);
// Width in pixels of the label, -1 without an application to measure with.
double textAdvance(const DimensionTextParts& parts, const PainterStyle& style);

// An open arrowhead in screen pixels with its tip at `tip`, pointing from
// `base`; nothing for a shaft under half a pixel.
void drawArrowhead(
    QPainter& painter, const QPointF& base, const QPointF& tip, double halfWidth, const PainterStyle& style);
// The two strokes drawArrowhead draws, each from the tip: the style's arrow
// length back along the shaft (the shaft's when that is not positive) and
// `halfWidth` to either side, on screen whatever plane the shaft lies in.
std::vector<QLineF> arrowheadStrokes(
    const QPointF& base, const QPointF& tip, double halfWidth, const PainterStyle& style);
QPointF projectedAxis(const ProjectionFunction& project, const gp_Pnt& point, const gp_Vec& axis, double length);
// The transform `paintInPlane` paints with, from the text's own pixels to
// overlay pixels; a `textBox` (in the text's own pixels) seen from behind is
// turned about its middle as the kernel turns the value it draws there.
QTransform planeTransform(const ProjectionFunction& project, const gp_Pnt& origin, const gp_Dir& xDirection,
    const gp_Dir& normal, const PainterStyle& style, const QRectF& textBox = QRectF());
// Runs `paint` in the frame of the 3D plane through `origin` (x along
// `xDirection`), foreshortened with the plane but never mirrored; where the
// plane is seen within about 10 degrees of edge-on, facing the viewer at the
// plane's scale and turned along the projected x direction (level when that
// hardly shows) so that it never reads upside down.
// `textBox`, in the text's own pixels, is what the paint covers; it goes to
// the style's text boxes, and seen from behind the paint is turned about its
// middle (planeTransform).
void paintInPlane(QPainter& painter, const ProjectionFunction& project, const gp_Pnt& origin, const gp_Dir& xDirection,
    const gp_Dir& normal, const PainterStyle& style, const std::function<void(QPainter&)>& paint,
    const QRectF& textBox = QRectF());
// Runs `paint` level on screen at the projected `origin`, at the scale the
// plane (x along `xDirection`) gives text in it, whichever way it is seen.
void paintFacingViewer(QPainter& painter, const ProjectionFunction& project, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const PainterStyle& style,
    const std::function<void(QPainter&)>& paint, const QRectF& textBox = QRectF());
// Adds `box` (the text's own pixels) under `transform` to the style's text
// boxes, when it has them and the box is not empty.
void reportTextBox(const PainterStyle& style, const QTransform& transform, const QRectF& box);
void drawPlanarValueText(QPainter& painter, const ProjectionFunction& project, const gp_Pnt& origin,
    const gp_Dir& xDirection, const gp_Dir& normal, const DimensionTextParts& parts, const PainterStyle& style,
    double anchor);

// The box `drawPlanarValueText` fills, in the text's own pixels (baseline at
// y 0); empty without an application to measure with or without a text.
QRectF planarValueTextRect(const DimensionTextParts& parts, const PainterStyle& style, double anchor);

void drawLinearDimension(QPainter& painter, const LinearDimensionLayout& layout, const DimensionTextParts& parts,
    const PainterStyle& style, const ProjectionFunction& project);
void drawAngleDimension(QPainter& painter, const AngleDimensionLayout& layout, const QString& label,
    const PainterStyle& style, const ProjectionFunction& project);
void drawRadialLeader(QPainter& painter, const LeaderNoteLayout& layout, const DimensionTextParts& parts,
    const PainterStyle& style, const ProjectionFunction& project);
void drawProgressiveDimension(QPainter& painter, const ProgressiveGroupLayout& layout,
    const std::vector<QString>& texts, const PainterStyle& style, const ProjectionFunction& project);
void drawTextLabel(QPainter& painter, const TextLabelPlacement& placement, const PainterStyle& style,
    const ProjectionFunction& project);
void drawRoughnessSymbol(QPainter& painter, const RoughnessSymbolLayout& geometry, const QString& label,
    const QColor& color, const PainterStyle& style, const ProjectionFunction& project);

// The number of straight segments an arc of `sweep` radians is drawn with.
int arcSegmentCount(double sweep);

} // namespace overlay

// A record's painter style from its dimension style; colour and scale are
// left for the drawer.
overlay::PainterStyle painterStyleFor(const DimensionRecord& record);

} // namespace velto
