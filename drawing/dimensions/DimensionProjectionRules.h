#pragma once

#include "drawing/dimensions/DimensionLineWork.h"
#include "drawing/dimensions/ProjectedDimension.h"

#include <QPointF>
#include <QString>

#include <gp_Pnt.hxx>
#include <gp_XYZ.hxx>

#include <vector>

namespace velto {

struct DimensionRecord;
struct DrawingView;
struct DrawingViewPlacement;
struct GeometryReference;
struct ModelIndex;

// The pieces of projecting one dimension record onto a placed view.

// A leader note made for a recognised chamfer or fillet, whose leader must end
// on a line the view draws for that feature.
bool isFeatureCallout(const DimensionRecord& record);

// A projected dimension carrying the record's ids, kind, texts, value, unit
// and flags, not yet classified (status MissingGeometry). The text pieces and
// the sizing text are filled only for a toleranced text.
ProjectedDimension makeProjectedDimension(const DimensionRecord& record);

// The text that sizes a toleranced text's box: the value and trailing pieces
// and one "0" per character the stacked tolerance block is estimated to take.
QString toleranceSizingText(const QString& valueText, const QString& trailingText, const QString& upperText,
    const QString& lowerText, double toleranceTextHeight, double textHeight);

// Appends the model points that stand for one reference of a record of the
// given kind id: its own point; else the resolved face's centroid, vertex's
// point, circular edge's centre (radial kinds and centre distances), both
// edge ends (length kinds) or the edge's chord midpoint. False when nothing
// was appended.
bool referenceAnchorPoints(
    const GeometryReference& reference, const ModelIndex& model, const QString& kind, std::vector<gp_Pnt>& points);

// The record's placement direction as a unit sheet direction of the view;
// (0, 0) without a direction or when it is seen end-on.
QPointF placementDirectionInView(const DimensionRecord& record, const DrawingView& view);

// Two dimensions with the same key say the same thing in the same place:
// view | class | value in hundredths | both witness points in half millimetres,
// in either order | the full text (radial and note classes) or the line's
// orientation letter.
QString dimensionDuplicateKey(
    const ProjectedDimension& projected, const DimensionRecord& record, const DrawingView& view);

// What a radial dimension says of its circle with its count left out: "Ø10"
// for "6-Ø10" and for "Ø10". Empty for other classes. Two of them with the
// same text, value and centre in one view name one circle with one size,
// however many holes each counts: the holes of two parts on one axis (a
// nut's over the plate's pattern) are drawn as that one circle.
QString radialTextWithoutCount(const DimensionRecord& record, const QString& kind);

// How many holes a dimension's text counts: its quantity, at least 1.
int dimensionCount(const DimensionRecord& record);

// The extent a linear dimension or a progressive tick spans, that is the two
// extension lines it stands on (a tick's are its group's origin line and its
// own): "line" or "tick" | view | value in hundredths | the measuring
// direction in the view | both witness points' positions along it in half
// millimetres. Empty for other classes, for members of other groups (chains
// are laid out as a whole), for fewer than two witness points, and when the
// measuring direction is not seen in the view.
QString dimensionExtentKey(const ProjectedDimension& projected, const DimensionRecord& record, const DrawingView& view);

// The same extent in the model, whichever view shows it: "line" or "tick" |
// value in hundredths | the measuring direction (its largest component
// positive) in thousandths | the first two model points' positions along it
// in hundredths of a millimetre. Two views drawing the same key draw one size
// twice: the top and the front view both see a block's length. Empty where
// dimensionExtentKey is, for a record measuring along no direction (aligned
// without one) and for two points at one position along it.
QString dimensionModelExtentKey(
    const ProjectedDimension& projected, const DimensionRecord& record, const std::vector<gp_Pnt>& points);

// The first line work of a projected dimension: a leader for radial kinds and
// notes (starting on the circle for radial kinds), a leader for a single
// point, a linear dimension for two or more points; none without points.
DimensionLineWork initialDimensionLineWork(const ProjectedDimension& projected, const DimensionRecord& record,
    const DrawingView& view, const DrawingViewPlacement& placement);

} // namespace velto
