#pragma once

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <vector>

namespace velto {

struct DimensionRecord;

// Plain CAD entities of one dimension for the dimension DXF export: lines,
// circles and texts in model coordinates, sized in drawing millimetres.

struct SheetDimensionLine {
    gp_Pnt start;
    gp_Pnt end;
};

// A circle.
struct SheetDimensionItem {
    gp_Pnt centre;
    gp_Dir normal { 0.0, 0.0, 1.0 }; // of the circle's plane
    double radius = 0.0;
};

struct SheetDimensionTextItem {
    gp_Pnt anchor;
    gp_Dir normal { 0.0, 0.0, 1.0 }; // of the text's plane
    gp_Dir xDirection { 1.0, 0.0, 0.0 }; // reading direction
    QString text;
    double height = 0.0;
};

// Sizes chosen by the exporter.
struct SheetDimensionOptions {
    double textHeight = 2.5; // every text
    double arrowSize = 2.0; // every arrowhead
    double defaultOffset = 10.0; // dimension line from the measured points when the record has no flyout
};

// The text of a record, with the caller's opaque value passed through. An
// empty function gives empty texts.
using SheetTextFunction = std::function<QString(const DimensionRecord& record, void* userValue)>;

struct SheetDimensionPrimitives {
    std::vector<SheetDimensionLine> lines;
    std::vector<SheetDimensionItem> circles;
    std::vector<SheetDimensionTextItem> texts;

    bool isEmpty() const { return lines.empty() && circles.empty() && texts.empty(); }

    // The record's text at `anchor`, in the record's dimension plane, reading
    // along the plane's +X-most direction, options.textHeight high.
    void addText(const DimensionRecord& record, const gp_Pnt& anchor, const SheetDimensionOptions& options,
        const SheetTextFunction& textFunction, void* userValue);
};

// The primitives of one record by its kind: radius, diameter and diameter
// leader a radial leader; the four angle kinds an angle; arc and wire length,
// area, volume and bounding box a label; a leader note its leader; the
// distance kinds a linear dimension; any other kind nothing. Records that
// cannot be drawn give empty primitives, except that a radial record whose
// first reference is a shape other than an edge throws Standard_TypeMismatch.
SheetDimensionPrimitives buildSheetDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue);

// A progressive group laid out by layoutProgressiveGroup at the scale that
// makes its arrowheads options.arrowSize: the baseline, the origin circle, the
// origin extension, and per record its extension lines, open arrow and text.
// Empty when the list is empty or the group cannot be laid out.
SheetDimensionPrimitives buildSheetProgressiveGroup(const std::vector<const DimensionRecord*>& records,
    const SheetDimensionOptions& options, const SheetTextFunction& textFunction, void* userValue);

// Two extension lines, the dimension line offset by the flyout (or the
// default offset) and two open arrows; the text at the text position or the
// line's middle. Empty without two end points more than kCoincidentPointTolerance apart.
SheetDimensionPrimitives buildSheetLinearDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue);

// The two rays from the vertex (the second of three measured points; for an
// angle between two edges the apex of their lines; for an edge and a face
// where the edge's line meets the plane, with the second ray along the edge's
// shadow on it) and the text; a label text alone when the rays are not known.
SheetDimensionPrimitives buildSheetAngleDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue);

// A leader from the arc of the first reference's circle to the text position
// (or 1.6 radii out towards the arc's middle). Empty without a circle; throws
// Standard_TypeMismatch when the first reference is a shape other than an
// edge.
SheetDimensionPrimitives buildSheetRadialDimension(const DimensionRecord& record, const SheetDimensionOptions& options,
    const SheetTextFunction& textFunction, void* userValue);

// The leader laid out by layoutLeaderNote from `tip` to `knee` in the plane of
// `normal`: leader and landing lines, an open arrow at the tip and the text at
// the knee. Empty when the tip and the knee are one point.
SheetDimensionPrimitives buildSheetLeader(const DimensionRecord& record, const gp_Pnt& tip, const gp_Pnt& knee,
    const gp_Dir& normal, const SheetDimensionOptions& options, const SheetTextFunction& textFunction, void* userValue);

// Two strokes from `tip` back against `direction` (which points at the tip),
// 1.15 x size long and tan 15 degrees of that to each side, in the plane of
// `normal` (or of +Z when the direction is along the normal). Nothing for a
// size of at most kCoincidentPointTolerance or when no side direction exists.
void addOpenArrow(SheetDimensionPrimitives& primitives, const gp_Pnt& tip, const gp_Dir& direction,
    const gp_Dir& normal, double size);

// The end points of a linear record: the first two measured points, else the
// points of the first two references, else the ends of a single straight edge.
// False, with p1 and p2 untouched, unless they are more than kCoincidentPointTolerance apart.
bool sheetLinearEndPoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2);

} // namespace velto
