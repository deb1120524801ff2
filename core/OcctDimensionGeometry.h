#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

namespace velto {

struct DimensionRecord;

// Which of the kernel's dimension presentations a record becomes.
enum class OcctDimensionKind : int {
    EdgeLength = 0,
    PointToPoint = 1,
    MeasuredPoints = 2, // between the two measured points
    Radius = 3,
    Diameter = 4,
    EdgeAngle = 5, // angle between two edges
};

// Exactly the inputs a kernel dimension presentation needs. Copies share the
// shapes.
struct OcctDimensionGeometry {
    OcctDimensionKind kind = OcctDimensionKind::EdgeLength;
    TopoDS_Shape shape; // the measured edge (edge length, radius, diameter)
    TopoDS_Shape secondShape; // left empty
    gp_Pnt firstPoint; // point kinds; for an angle a point on the first edge's line
    gp_Pnt apex; // angle only
    gp_Pnt secondPoint; // point kinds; for an angle a point on the second edge's line
    gp_Pln plane; // XY unless the record gives one
    gp_Dir direction { 1.0, 0.0, 0.0 }; // valid when hasDirection
    gp_Pnt textPosition; // valid when hasTextPosition
    double flyout = 0.0; // valid when hasFlyout
    bool hasDirection = false;
    bool hasTextPosition = false;
    bool hasFlyout = false;
    bool hasAnglePlane = false; // the plane was computed from the angle's edges
    QString text; // full display text
};

// Checks the record against its kind and gathers the presentation's inputs.
// Throws std::invalid_argument when the record does not fit: "edge length
// record is incomplete", "point distance record is incomplete", "radius record
// is incomplete", "diameter record is incomplete", "angle record is
// incomplete", "angle edges must intersect in the same plane", "distance
// record is incomplete", or "dimension type is not an OCCT dimension" for
// kinds without a kernel presentation. Lets Standard_TypeMismatch through
// when a reference that must be an edge is another shape.
OcctDimensionGeometry makeOcctDimensionGeometry(const DimensionRecord& record);

} // namespace velto
