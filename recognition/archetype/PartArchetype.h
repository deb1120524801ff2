#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <cstdint>

// What kind of mechanical part one indexed part is, for choosing a datum
// scheme and a profile: a box section, a bent sheet, a shaft, a plate or a
// solid block. Separate from the archetype text of a feature graph, which has
// its own vocabulary and thresholds; the two are never derived from each
// other. Stateless: every call classifies afresh against the process-wide
// section catalogues.

namespace velto {

struct FaceRecord;
struct PartIndex;

// Stored as an integer; never renumber.
enum class ArchetypeKind : std::int32_t {
    Unknown = 0,
    Plate = 1,
    Shaft = 2,
    SolidBlock = 3,
    BoxSection = 4,
    BentSheet = 5,
};

struct PartArchetype {
    ArchetypeKind kind = ArchetypeKind::Unknown;
    double confidence = 0.0; // 0 to 0.95
    QString partId;
    QStringList reasons; // in the order the test produced them
    gp_Dir primaryAxis { 1.0, 0.0, 0.0 };
    gp_Dir secondaryAxis { 0.0, 1.0, 0.0 };
    gp_Dir normalAxis { 0.0, 0.0, 1.0 }; // plates and blocks: the main face's normal
    QString dominantFaceId; // "<part>/F<n>" of the main planar face
    QString axisFaceId; // shafts: first cylinder of the dominant coaxial group
};

// One world axis of the part's bounding box.
struct ExtentEntry {
    QChar axis; // 'x', 'y' or 'z'
    double extent = 0.0; // maximum minus minimum
    gp_Dir direction;
};

// Cylinders sharing one axis line, as the shaft test gathers them.
struct CoaxialCylinderGroup {
    gp_Pnt origin;
    gp_Dir direction;
    double area = 0.0;
    double radiusTimesArea = 0.0;
    QString firstFaceId;
};

// "unknown", "plate", "shaft", "solid_block", "box_section", "bent_sheet";
// any value outside 1 to 5 is "unknown".
QString archetypeName(ArchetypeKind kind);

// Box section, bent sheet, shaft, then plate or block: the first that
// matches. Never fails; no match gives the unknown kind with the single reason
// "no mechanical archetype matched".
PartArchetype classifyPartArchetype(const PartIndex& part);

// The single tests; each answers the unknown kind when it does not match.
PartArchetype classifyAsBoxSection(const PartIndex& part);
PartArchetype classifyAsBentSheet(const PartIndex& part);
PartArchetype classifyAsShaft(const PartIndex& part);
PartArchetype classifyAsPlateOrBlock(const PartIndex& part);

// The x, y and z extents ascending; equal extents keep the order x, y, z.
std::array<ExtentEntry, 3> sortedExtents(const PartIndex& part);

// The planar face of largest area whose stored normal lies within 0.001 rad
// of `direction` in either sense (the first of equal ones), or null.
const FaceRecord* largestPlanarFaceAlong(const PartIndex& part, const gp_Dir& direction);

} // namespace velto
