/*
 * Turns a planar contact between two parts into two locating dimensions. buildContactFrame first
 * makes sure there is a contact, then projects both parts' boxes on its in-plane axes and builds
 * the u and v dimensions from the same two rectangles. The rectangles hold signed offsets from the
 * contact's origin, so contactAxisDimension must be given the contact they were projected with.
 */
#include "planning/contact/ContactFrame.h"

#include "core/PartIndex.h"

#include <gp_Vec.hxx>

#include <cmath>

namespace velto {

namespace {

// Allows a tilt of about 0.08 degrees. Two components of a unit vector cannot both exceed it, so
// the order of the tests in worldAxisOf does not matter.
constexpr double kWorldAxisComponent = 0.999999;

int worldAxisOf(const gp_Dir& axis)
{
    if (std::abs(axis.X()) > kWorldAxisComponent)
        return 1;
    if (std::abs(axis.Y()) > kWorldAxisComponent)
        return 2;
    if (std::abs(axis.Z()) > kWorldAxisComponent)
        return 3;
    return 0;
}

} // namespace

FrameRectangle projectBoxOnFrame(const PartIndex& part, const PlanarContact& contact)
{
    if (!part.hasBounds())
        return {};
    // The box stays aligned to the world, so on oblique axes the rectangle can be wider than the
    // part: a 10 by 10 box seen along its diagonal spans about 14.14.
    return projectCornersOnFrame(part.boundsMin(), part.boundsMax(), contact.origin, contact.u, contact.v);
}

ContactAxisDimension contactAxisDimension(const PlanarContact& contact, const FrameRectangle& activeProjection,
    const FrameRectangle& referenceProjection, const QString& baseId, ContactAxis axis)
{
    const bool alongU = axis == ContactAxis::U;
    ContactAxisDimension dimension;
    dimension.axis = alongU ? contact.u : contact.v;
    const double activeLevel = alongU ? activeProjection.uMin : activeProjection.vMin;
    const double referenceLevel = alongU ? referenceProjection.uMin : referenceProjection.vMin;
    // Both points lie on one line through the origin, so their distance is purely along the axis.
    // With minimums of -20 for the active part and -50 for the reference, they stand 30 apart.
    dimension.activePoint = contact.origin.Translated(gp_Vec(dimension.axis) * activeLevel);
    dimension.referencePoint = contact.origin.Translated(gp_Vec(dimension.axis) * referenceLevel);
    dimension.worldAxis = worldAxisOf(dimension.axis);
    dimension.activeFaceId = contact.activeFaceId;
    dimension.referenceFaceId = contact.referenceFaceId;
    dimension.id = baseId + (alongU ? QStringLiteral("/u") : QStringLiteral("/v"));
    dimension.description = alongU ? QStringLiteral("locates active part along contact-frame U")
                                   : QStringLiteral("locates active part along contact-frame V");
    return dimension;
}

ContactFrame buildContactFrame(const PartIndex& active, const PartIndex& reference, const PlanarContact& contact)
{
    ContactFrame frame;
    frame.normal = contact.normal;
    if (contact.kind == PlanarContactKind::None) {
        frame.error = QStringLiteral("no planar contact between parts");
        return frame;
    }
    const FrameRectangle activeProjection = projectBoxOnFrame(active, contact);
    const FrameRectangle referenceProjection = projectBoxOnFrame(reference, contact);
    if (!activeProjection.valid || !referenceProjection.valid) {
        frame.error = QStringLiteral("could not project part bounds onto contact frame");
        return frame;
    }
    const QString baseId = QStringLiteral("assembly/%1/%2").arg(contact.activePartId, contact.referencePartId);
    frame.dimensions.push_back(
        contactAxisDimension(contact, activeProjection, referenceProjection, baseId, ContactAxis::U));
    frame.dimensions.push_back(
        contactAxisDimension(contact, activeProjection, referenceProjection, baseId, ContactAxis::V));
    frame.ok = true;
    return frame;
}

} // namespace velto
