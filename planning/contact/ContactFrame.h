#pragma once

#include "planning/contact/PlanarContact.h"

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

// The two in-plane locating dimensions that fix a part on the part it sits
// against: along the contact frame's u and v, each from the reference part's
// low side to the active part's low side. Computed only; nothing is stored.

namespace velto {

struct PartIndex;

enum class ContactAxis : int { U = 0, V = 1 };

struct ContactAxisDimension {
    gp_Pnt activePoint; // on the active part's low side along the axis
    gp_Pnt referencePoint; // on the reference part's low side
    gp_Dir axis { 1.0, 0.0, 0.0 }; // the frame's u or v
    int worldAxis = 0; // 1 x, 2 y, 3 z when the axis runs along it; else 0
    QString activeFaceId;
    QString referenceFaceId;
    QString id; // "assembly/<active>/<reference>/u" or ".../v"
    QString description;
};

struct ContactFrame {
    bool ok = false;
    QString error;
    gp_Dir normal { 0.0, 0.0, 1.0 }; // the contact's, whatever the outcome
    std::vector<ContactAxisDimension> dimensions; // u then v on success
};

// The part's bounding box projected on the contact frame; invalid when the
// part has no box.
FrameRectangle projectBoxOnFrame(const PartIndex& part, const PlanarContact& contact);

// One locating dimension on the line through the frame's origin along the
// axis, from the reference rectangle's minimum to the active one's.
ContactAxisDimension contactAxisDimension(const PlanarContact& contact, const FrameRectangle& activeProjection,
    const FrameRectangle& referenceProjection, const QString& baseId, ContactAxis axis);

// Fails with "no planar contact between parts" for a contact of kind None and
// "could not project part bounds onto contact frame" when either part has no
// box. A contact with a gap is located like a touching one.
ContactFrame buildContactFrame(const PartIndex& active, const PartIndex& reference, const PlanarContact& contact);

} // namespace velto
