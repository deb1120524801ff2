/*
 * Turns a dimension record into an Open CASCADE PrsDim dimension ready for display. The record is
 * first resolved to plain geometry, whose kind selects the kernel class; text and placement are
 * then applied to the new object. The outputs are written only after the finished object has
 * passed its last validity check, so a caller's handle is untouched on failure.
 */
#include "core/DimensionRecord.h"
#include "core/OcctDimensionGeometry.h"
#include "presentation/DimensionBuilders.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/PresentationMessages.h"
#include "presentation/PresentationRules.h"

#include <PrsDim_AngleDimension.hxx>
#include <PrsDim_DiameterDimension.hxx>
#include <PrsDim_LengthDimension.hxx>
#include <PrsDim_RadiusDimension.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <stdexcept>

namespace velto {

namespace {

Handle(PrsDim_Dimension) makeKernelDimension(const OcctDimensionGeometry& geometry)
{
    // A kind outside these cases leaves the switch and gives a null handle, which the caller
    // reports as geometry it cannot use.
    switch (geometry.kind) {
    case OcctDimensionKind::EdgeLength:
        return new PrsDim_LengthDimension(TopoDS::Edge(geometry.shape), geometry.plane);
    case OcctDimensionKind::PointToPoint:
    case OcctDimensionKind::MeasuredPoints: {
        Handle(PrsDim_LengthDimension) length
            = new PrsDim_LengthDimension(geometry.firstPoint, geometry.secondPoint, geometry.plane);
        // Without a given direction the length is measured straight between the two points.
        if (geometry.hasDirection)
            length->SetDirection(geometry.direction, Standard_True);
        return length;
    }
    case OcctDimensionKind::Radius:
        return new PrsDim_RadiusDimension(geometry.shape);
    case OcctDimensionKind::Diameter:
        return new PrsDim_DiameterDimension(geometry.shape);
    case OcctDimensionKind::EdgeAngle:
        return new PrsDim_AngleDimension(geometry.firstPoint, geometry.apex, geometry.secondPoint);
    }
    return {};
}

bool isLengthKind(OcctDimensionKind kind)
{
    return kind == OcctDimensionKind::EdgeLength || kind == OcctDimensionKind::PointToPoint
        || kind == OcctDimensionKind::MeasuredPoints;
}

} // namespace

// Returns false with a message in `error` on failure; exceptions of the two types caught below do
// not leave the function.
bool buildPrsDimDimension(const DimensionPresenter&, const DimensionRecord& record,
    Handle(PrsDim_Dimension) & dimension, bool& angular, QString& error)
{
    try {
        const OcctDimensionGeometry geometry = makeOcctDimensionGeometry(record);
        Handle(PrsDim_Dimension) built = makeKernelDimension(geometry);
        if (built.IsNull() || !built->IsValid()) {
            error = presentationMessage("Cannot build a dimension from this geometry");
            return false;
        }
        built->SetCustomValue(labelText(geometry.text));
        // The order decides which placement wins. A length that is not pinned prefers its flyout
        // even when a text position exists; other kinds, and pinned lengths, prefer the text
        // position and use the flyout only without one.
        if (geometry.hasFlyout && !record.placement.placementPinned && isLengthKind(geometry.kind))
            built->SetFlyout(geometry.flyout);
        else if (geometry.hasTextPosition)
            built->SetTextPosition(geometry.textPosition);
        else if (geometry.hasFlyout)
            built->SetFlyout(geometry.flyout);
        // Checked again because the text and placement were set after the first check.
        if (!built->IsValid()) {
            error = presentationMessage("Cannot build a dimension from this geometry");
            return false;
        }
        dimension = built;
        angular = geometry.kind == OcctDimensionKind::EdgeAngle;
        return true;
    } catch (const std::invalid_argument&) {
        error = presentationMessage("Dimension record is incomplete");
    } catch (const Standard_Failure&) {
        error = presentationMessage("Cannot build a dimension from this geometry");
    }
    return false;
}

} // namespace velto
