/*
 * Picks the measurement that suits two selected shapes and says in the result's warning text which
 * one it took. classify reduces each shape to its kind and direction, and chooseSmartMeasurement
 * tests the pairs from the most specific case down to the minimum 3D distance. Edge pairs and
 * edge-face pairs whose special measurement fails go on to that last case, except two circles; for
 * two planar faces the first answer is final.
 */
#include "console/CommandHost.h"
#include "console/CommandInterpreter.h"
#include "core/AnalyticFit.h"
#include "core/DimensionService.h"
#include "core/GeometryTolerances.h"
#include "core/MeasurementResult.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <cmath>
#include <optional>

using velto::MeasurementResult;

namespace {

// Two directions count as parallel only when they are so to rounding error:
// a slightly tilted pair is measured by its true minimum distance instead.
constexpr double kParallelRad = velto::kParallelAngleTolerance;

// What the smart choice needs to know of a shape: its kind, and the
// direction of a straight edge or the normal of a planar face.
struct ShapeClass {
    // Both flags stay false for a null shape and for kinds such as a vertex or solid, which leaves
    // only the minimum distance.
    bool isEdge = false;
    bool isFace = false;
    // Also true for an arc, and for a spline edge that edgeCircle fits to a circle.
    bool circle = false;
    std::optional<gp_Dir> lineDirection;
    std::optional<gp_Dir> planeNormal;
};

ShapeClass classify(const TopoDS_Shape& shape)
{
    ShapeClass result;
    if (shape.IsNull())
        return result;
    try {
        if (shape.ShapeType() == TopAbs_EDGE) {
            // Set before the adaptor is built, so the kind is kept even if the adaptor throws.
            result.isEdge = true;
            const TopoDS_Edge& edge = TopoDS::Edge(shape);
            const BRepAdaptor_Curve curve(edge);
            // Only a stored line gets a direction. A spline that happens to be straight gets
            // neither a direction nor the circle flag, since edgeCircle rejects straight curves.
            if (curve.GetType() == GeomAbs_Line)
                result.lineDirection = curve.Line().Direction();
            else
                result.circle = velto::edgeCircle(edge).has_value();
        } else if (shape.ShapeType() == TopAbs_FACE) {
            result.isFace = true;
            const BRepAdaptor_Surface surface(TopoDS::Face(shape));
            // Only a stored plane counts. The axis direction ignores the face's orientation, so
            // its sign says nothing about which side is outside.
            if (surface.GetType() == GeomAbs_Plane)
                result.planeNormal = surface.Plane().Axis().Direction();
        }
    } catch (const Standard_Failure&) {
        // An edge without a curve or a face without a surface: left
        // unclassified, so it falls through to the minimum distance, whose
        // builder reports its own failure.
    }
    return result;
}

MeasurementResult withNote(MeasurementResult result, const char* note)
{
    // The note replaces any warning already in a successful result; a failed one passes through
    // unchanged with its error. The text is looked up at run time, so callers must mark it with
    // QT_TRANSLATE_NOOP in the CommandInterpreter context.
    if (result.ok)
        result.warning = CommandInterpreter::tr(note);
    return result;
}

} // namespace

MeasurementResult CommandInterpreter::chooseSmartMeasurement(
    const TopoDS_Shape& shapeA, const QString& idA, const TopoDS_Shape& shapeB, const QString& idB)
{
    if (!dimensionService || !host)
        return MeasurementResult::failure(tr("Viewer is not ready"));
    const gp_Dir viewDirection = host->viewDirection();
    const ShapeClass a = classify(shapeA);
    const ShapeClass b = classify(shapeB);

    if (a.isEdge && b.isEdge && a.circle && b.circle) {
        return withNote(dimensionService->measureCenterDistance(
                            TopoDS::Edge(shapeA), idA, TopoDS::Edge(shapeB), idB, viewDirection),
            QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected center distance"));
    }
    // Two straight edges that are not parallel match none of the branches and end at the minimum
    // distance.
    if (a.lineDirection && b.lineDirection
        && velto::parallelEitherSense(*a.lineDirection, *b.lineDirection, kParallelRad)) {
        MeasurementResult result
            = dimensionService->addParallelEdgeDistance(TopoDS::Edge(shapeA), idA, TopoDS::Edge(shapeB), idB);
        // On failure this result is dropped and control leaves the chain for the minimum distance
        // below.
        if (result.ok)
            return withNote(std::move(result),
                QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected parallel-edge distance"));
    } else if (a.planeNormal && b.planeNormal) {
        // Opposite normals count as parallel too, as on the two sides of a plate.
        if (velto::parallelEitherSense(*a.planeNormal, *b.planeNormal, kParallelRad)) {
            return withNote(dimensionService->measureParallelFaceDistance(
                                TopoDS::Face(shapeA), idA, TopoDS::Face(shapeB), idB, viewDirection),
                QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected plane distance"));
        }
        // Returned even when it fails, unlike the edge cases: tilted planes never fall back to a
        // distance.
        return withNote(dimensionService->measureFaceAngle(TopoDS::Face(shapeA), idA, TopoDS::Face(shapeB), idB),
            QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected face angle"));
    } else if ((a.isEdge && b.isFace) || (a.isFace && b.isEdge)) {
        // The service takes the edge first, so shapes and ids are swapped together. With a face as
        // A and an edge as B, the call gets shapeB, idB, shapeA, idA.
        const bool edgeFirst = a.isEdge;
        MeasurementResult result = dimensionService->measureEdgeFaceAngle(TopoDS::Edge(edgeFirst ? shapeA : shapeB),
            edgeFirst ? idA : idB, TopoDS::Face(edgeFirst ? shapeB : shapeA), edgeFirst ? idB : idA);
        // Curved edges and faces also reach this branch, as only the kinds were tested; if no
        // angle results, the minimum distance is tried.
        if (result.ok)
            return withNote(
                std::move(result), QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected edge-face angle"));
    }
    return withNote(dimensionService->measureMinimumDistance(shapeA, idA, shapeB, idB, viewDirection),
        QT_TRANSLATE_NOOP("CommandInterpreter", "Smart Measure selected true 3D minimum distance"));
}
