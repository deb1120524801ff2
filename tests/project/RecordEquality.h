/*
 * Gives tests one comparer for each record kind, returning a GoogleTest AssertionResult so that
 * EXPECT_TRUE can print which field broke. Each comparer walks its record from top to bottom and
 * leaves at the first mismatch, so later differences stay unreported until that one is gone. The
 * comparers for dimensions and roughness hand their nested references and placements to shared
 * helpers and put a prefix on the message that comes back. A member added to a record is not
 * compared until a line for it is added here.
 */
#pragma once

#include "core/DatumRecords.h"
#include "core/DimensionRecord.h"
#include "core/roughness/SurfaceRoughness.h"
#include "planning/HoleDatumOverride.h"

#include <gtest/gtest.h>

#include <sstream>

// Field-by-field comparison of the stored records, naming the first field
// that differs. Points compare exactly: a round trip through JSON must give
// back the same doubles.

namespace velto::test {

// Uses plain == on each coordinate, with no tolerance. A NaN coordinate therefore never matches,
// not even itself, while 0.0 and -0.0 count as equal.
inline bool sameXyz(const gp_XYZ& a, const gp_XYZ& b)
{
    return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z();
}

// These macros expect parameters named a and b and return from the function that uses them. Each
// expands to a single if statement with its own semicolon, which is why uses carry none and may
// follow a guard without braces; a second statement in the macro would escape such a guard. They
// are undefined at the end of the header so that they don't leak into including files.
#define VELTO_SAME(field)                                                                                              \
    if (!(a.field == b.field))                                                                                         \
        return ::testing::AssertionFailure() << "field " #field " differs";
// Directions are normalised again when read, which may move the last bit.
#define VELTO_SAME_DIR(field)                                                                                          \
    if (!a.field.XYZ().IsEqual(b.field.XYZ(), 1e-15))                                                                  \
        return ::testing::AssertionFailure() << "field " #field " differs";
// The tolerance for directions above applies to each component: near 0.6 neighbouring doubles lie
// about 1.1e-16 apart, so a few steps pass, while a difference of 1e-12 fails. Points get no such
// slack.
#define VELTO_SAME_POINT(field)                                                                                        \
    if (!sameXyz(a.field.XYZ(), b.field.XYZ()))                                                                        \
        return ::testing::AssertionFailure() << "field " #field " differs";

// Each has-flag is compared before the value it guards. Once the flags agree, testing a's flag
// speaks for b as well, and a value whose flag is off in both is ignored, whatever it holds.
inline ::testing::AssertionResult samePlacement(const DimensionPlacement& a, const DimensionPlacement& b)
{
    VELTO_SAME(hasPlane)
    if (a.hasPlane) {
        // Only the origin and the normal are compared, so two planes that differ by a turn about
        // the normal count as the same.
        VELTO_SAME_POINT(plane.Location())
        VELTO_SAME_DIR(plane.Axis().Direction())
    }
    VELTO_SAME(hasDirection)
    if (a.hasDirection)
        VELTO_SAME_DIR(direction)
    VELTO_SAME(hasTextPosition)
    if (a.hasTextPosition)
        VELTO_SAME_POINT(textPosition)
    VELTO_SAME(hasFlyout)
    if (a.hasFlyout)
        VELTO_SAME(flyout)
    VELTO_SAME(viewId)
    VELTO_SAME(placementPinned)
    VELTO_SAME(hasManualPlacement)
    if (a.hasManualPlacement) {
        VELTO_SAME(manualSide)
        VELTO_SAME(manualOffset)
        VELTO_SAME(manualShift)
    }
    return ::testing::AssertionSuccess();
}

// The point takes part only when both sides have one; the signature and resolved state are
// compared either way.
inline ::testing::AssertionResult sameReference(const GeometryReference& a, const GeometryReference& b)
{
    VELTO_SAME(id)
    VELTO_SAME(type)
    VELTO_SAME(hasPoint)
    if (a.hasPoint)
        VELTO_SAME_POINT(point)
    VELTO_SAME(signature)
    VELTO_SAME(resolved)
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameDimension(const DimensionRecord& a, const DimensionRecord& b)
{
    // The sizes must match before the loop, because it runs to a's size and indexes b with the
    // same i.
    VELTO_SAME(id)
    VELTO_SAME(type)
    VELTO_SAME(state)
    VELTO_SAME(references.size())
    for (std::size_t i = 0; i < a.references.size(); ++i) {
        const auto same = sameReference(a.references[i], b.references[i]);
        // The index is added here because the helper knows only the field: a differing signature
        // in the second entry reads "reference 1: field signature differs".
        if (!same)
            return ::testing::AssertionFailure() << "reference " << i << ": " << same.message();
    }
    // The macro turns its argument into text, so a mismatch here is reported literally as
    // "measurementPoints[i]", without the number.
    VELTO_SAME(measurementPoints.size())
    for (std::size_t i = 0; i < a.measurementPoints.size(); ++i)
        VELTO_SAME_POINT(measurementPoints[i])
    VELTO_SAME(hasCornerExtension)
    if (a.hasCornerExtension) {
        VELTO_SAME_POINT(apex)
        VELTO_SAME_POINT(leg0)
        VELTO_SAME_POINT(leg1)
    }
    // Compared with ==, so a computed value that is merely close does not pass.
    VELTO_SAME(modelValue)
    VELTO_SAME(modelUnit)
    VELTO_SAME(styleName)
    VELTO_SAME(style)
    VELTO_SAME(styleOverride)
    const auto placement = samePlacement(a.placement, b.placement);
    if (!placement)
        return ::testing::AssertionFailure() << "placement: " << placement.message();
    VELTO_SAME(distanceAxis)
    VELTO_SAME(projectedAlongDirection)
    VELTO_SAME(precision)
    VELTO_SAME(visible)
    VELTO_SAME(arrowMode)
    VELTO_SAME(groupId)
    VELTO_SAME(groupType)
    VELTO_SAME(groupOrder)
    VELTO_SAME(intentKey)
    VELTO_SAME(featureId)
    VELTO_SAME(ownerPartId)
    VELTO_SAME(coordinateSystemId)
    VELTO_SAME(datumId)
    VELTO_SAME(rationale)
    VELTO_SAME(source)
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameRoughness(const SurfaceRoughnessRecord& a, const SurfaceRoughnessRecord& b)
{
    VELTO_SAME(id)
    VELTO_SAME(state)
    const auto face = sameReference(a.faceReference, b.faceReference);
    if (!face)
        return ::testing::AssertionFailure() << "face reference: " << face.message();
    VELTO_SAME(attachment.type)
    VELTO_SAME(attachment.dimensionId)
    VELTO_SAME(attachment.parameter)
    VELTO_SAME(attachment.fallbackSegment.has_value())
    if (a.attachment.fallbackSegment) {
        VELTO_SAME_POINT(attachment.fallbackSegment->start)
        VELTO_SAME_POINT(attachment.fallbackSegment->end)
    }
    VELTO_SAME(notation)
    VELTO_SAME(triangleCount)
    VELTO_SAME(raValue)
    VELTO_SAME_POINT(anchorPoint)
    const auto placement = samePlacement(a.placement, b.placement);
    if (!placement)
        return ::testing::AssertionFailure() << "placement: " << placement.message();
    VELTO_SAME(visible)
    return ::testing::AssertionSuccess();
}

// The origin must match exactly while the three axes get the direction tolerance; the reference
// ids and signatures are compared even when the axes already agree.
inline ::testing::AssertionResult sameCoordinateSystem(const CoordinateSystemRecord& a, const CoordinateSystemRecord& b)
{
    VELTO_SAME(id)
    VELTO_SAME(name)
    VELTO_SAME(type)
    VELTO_SAME(ownerId)
    VELTO_SAME(parentId)
    VELTO_SAME_POINT(origin)
    VELTO_SAME_DIR(xDir)
    VELTO_SAME_DIR(yDir)
    VELTO_SAME_DIR(zDir)
    VELTO_SAME(originRefId)
    VELTO_SAME(xRefId)
    VELTO_SAME(yRefId)
    VELTO_SAME(zRefId)
    VELTO_SAME(source)
    VELTO_SAME(locked)
    VELTO_SAME(visible)
    VELTO_SAME(signatures)
    VELTO_SAME(dangling)
    return ::testing::AssertionSuccess();
}

// Needs no geometry macros, since the fields compared here are matched with == alone.
inline ::testing::AssertionResult sameDatum(const DatumRecord& a, const DatumRecord& b)
{
    VELTO_SAME(id)
    VELTO_SAME(name)
    VELTO_SAME(type)
    VELTO_SAME(ownerId)
    VELTO_SAME(referenceId)
    VELTO_SAME(coordinateSystemId)
    VELTO_SAME(source)
    VELTO_SAME(locked)
    VELTO_SAME(referenceSignature)
    VELTO_SAME(dangling)
    return ::testing::AssertionSuccess();
}

// Follows the same split as coordinate systems: exact origin, tolerant axes.
inline ::testing::AssertionResult sameRelation(const AssemblyPartRelation& a, const AssemblyPartRelation& b)
{
    VELTO_SAME(id)
    VELTO_SAME(assemblyCoordinateSystemId)
    VELTO_SAME(partCoordinateSystemId)
    VELTO_SAME(partId)
    VELTO_SAME_POINT(originInAssembly)
    VELTO_SAME_DIR(xDir)
    VELTO_SAME_DIR(yDir)
    VELTO_SAME_DIR(zDir)
    VELTO_SAME(source)
    return ::testing::AssertionSuccess();
}

// The signature and dangling state count too, so two overrides for the same hole and regime can
// still differ.
inline ::testing::AssertionResult sameOverride(const HoleDatumOverride& a, const HoleDatumOverride& b)
{
    VELTO_SAME(holeId)
    VELTO_SAME(regime)
    VELTO_SAME(source)
    VELTO_SAME(holeSignature)
    VELTO_SAME(dangling)
    return ::testing::AssertionSuccess();
}

#undef VELTO_SAME
#undef VELTO_SAME_POINT
#undef VELTO_SAME_DIR

} // namespace velto::test
