#pragma once

#include "core/DimensionRecord.h"
#include "core/DimensionStyle.h"

#include <QString>
#include <QStringView>

#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstddef>

// Small geometric constructions shared by every piece of dimension line work:
// the 3D layouts, the drawing geometry, the sheet primitives, the presenters
// and the overlay. All are pure and work in model coordinates. Where a vector
// would have to be normalised although it is shorter than the coincident-point
// tolerance (so its direction is rounding noise), each function falls back to
// a fixed choice instead; none of them throws unless its comment says so.

namespace velto {

// tan 15 degrees (2 - sqrt 3): arrowheads have a half angle of 15 degrees.
inline constexpr double kArrowHalfAngleTangent = 0.2679491924311227;

// Cosine between a text plane's normal and the line of sight (cos 80
// degrees) below which a text laid into the plane is squashed past reading:
// the 3D view turns such a text to face the viewer.
inline constexpr double kLeastTextFacing = 0.17364817766693041;

// True when v is no longer than the coincident-point tolerance (or holds NaN):
// its direction would be rounding noise.
bool isShortVector(const gp_Vec& v);

// The model length of one pixel a layout works with: `scale`, or 0.1 when it
// is not positive or not a number.
double layoutScale(double scale);

// Characters of `text` as a reader counts them (a surrogate pair is one): the
// unit of the text-size estimates made without a font.
qsizetype textCharacterCount(QStringView text);

// A dimension shown as text only.
struct TextLabelPlacement {
    gp_Pnt position; // where the text is anchored
    gp_Dir normal { 0.0, 0.0, 1.0 }; // normal of the text's plane
    gp_Dir xDirection { 1.0, 0.0, 0.0 }; // reading direction, perpendicular to normal
    QString text;
};

// One surface-roughness symbol of the overlay.
struct RoughnessSymbolLayout {
    gp_Pnt leaderStart; // the anchor point on the face
    gp_Pnt anchorPoint; // the same point: where the symbol attaches
    gp_Pnt symbolPoint; // where the symbol and its text stand
    gp_Dir leaderDirection { 1.0, 0.0, 0.0 }; // from symbolPoint towards the anchor
    gp_Dir xDirection { 1.0, 0.0, 0.0 }; // reading direction, in the symbol plane
    gp_Dir normal { 0.0, 0.0, 1.0 }; // normal of the symbol plane
    double textHeight = 1.0; // pixels, at least 1
};

// `v` made unit: `v` itself, else `fallback` when v is no longer than the
// coincident-point tolerance, else +X when the fallback is that short too.
// The unit vector is written back into `v` and returned.
gp_Dir normalizedOrFallback(gp_Vec& v, const gp_Vec& fallback);

// The unit direction of the part of `preferred` that lies in the plane with
// normal `n`; when `preferred` has no part across n longer than
// kCoincidentPointTolerance, the same with +Y, then with +Z.
gp_Dir inPlaneDirection(const gp_Dir& n, const gp_Dir& preferred);

// d or -d, so that its largest component (x on a tie with y or z, z on a tie
// between y and z) is positive: texts along d never read upside down.
gp_Dir canonicalDirection(const gp_Dir& d);

// The placement plane's normal when the placement has a plane, else +Z.
gp_Dir dimensionPlaneNormal(const DimensionRecord& record);

// The direction towards the viewer of the placement's named view ("front",
// "back", "top", "bottom", "right", "left", exact case); any other view id
// gives dimensionPlaneNormal.
gp_Dir dimensionViewNormal(const DimensionRecord& record);

// Text-only placement: at the text position, else the first measured point,
// else the origin; in the dimension plane, reading along its +X-most
// direction; the record's full display text.
TextLabelPlacement makeTextLabelPlacement(const DimensionRecord& record);

// The shape of reference `index` as an edge; an empty shape gives an empty
// edge. Throws std::out_of_range for an index past the end and
// Standard_TypeMismatch for a shape that is not an edge.
TopoDS_Edge referenceEdge(const DimensionRecord& record, std::size_t index);

// Where a radial leader aimed at `point` touches the arc [first, last] (see
// nearestPointOnArc), and the direction from the centre to the arc's middle.
gp_Pnt radialAttachPoint(const gp_Circ& circle, double first, double last, const gp_Pnt& point);
gp_Dir radialDefaultDirection(const gp_Circ& circle, double first, double last);

// A point distance between exactly two straight edges whose lines are
// parallel within 1e-12 rad. Kernel failures give false.
bool isEdgePairDistance(const DimensionRecord& record);

// The witness points of such a distance on the side of the text: on each
// edge, the end farther along the edges' direction turned towards the text
// (the first end on a tie). Needs the text position and the direction set.
// False, with p1 and p2 untouched, when the record does not qualify or the
// kernel fails.
bool edgePairDistancePoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2);

// The two measured end points of a linear record: the side end points chosen
// by drawing generation, the edge-pair witness points, the first and last
// measured points, the points of the first and last references, or the two
// vertices of a measured edge, the first that applies. False, with p1 and p2
// untouched, when none does.
bool dimensionEndPoints(const DimensionRecord& record, gp_Pnt& p1, gp_Pnt& p2);

// Where a linear dimension's text goes when the record has none: `offset` from
// the midpoint, across the measuring direction in the record's view.
gp_Pnt defaultLinearTextPosition(
    const DimensionRecord& record, const gp_Pnt& p1, const gp_Pnt& p2, const gp_Vec& direction, double offset);

// The segment from `from` to `to` less `gap` at the `from` end. False, with
// start and end untouched, when the segment is no longer than the gap.
bool gappedSegment(double gap, const gp_Pnt& from, const gp_Pnt& to, gp_Pnt& start, gp_Pnt& end);

// A roughness symbol at `symbolPoint` whose leader points at `anchor`, its
// text along the plane's x axis laid into the plane of `normal`. Only the
// style's textHeightPixels is read.
RoughnessSymbolLayout roughnessSymbolGeometry(const gp_Pnt& anchor, const gp_Pnt& symbolPoint, const gp_Pln& plane,
    const gp_Dir& normal, const DimensionStyle& style);

} // namespace velto
