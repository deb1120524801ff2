#pragma once

#include "core/DatumRecords.h"
#include "core/ReferenceIds.h"

#include <QString>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <optional>

// The automatic frames: one per part, derived from its geometry, and one
// world-aligned frame for the assembly. Builders are idempotent: running them
// again refreshes the unlocked automatic record under the same id; a locked
// record is never touched and counts as success.

namespace velto {

class DatumManager;
struct EdgeRecord;
struct PartIndex;

struct CylinderAxis {
    gp_Pnt point;
    gp_Dir direction;
};

// Trimmed; every character that is not a letter or a digit becomes "-", runs
// of "-" collapse, one leading and one trailing "-" go, the rest is
// lower-cased; nothing left gives "root".
QString sanitizeIdToken(const QString& text);

// A unit direction perpendicular to `direction`, built from the world axis
// that is least aligned with it.
gp_Dir perpendicularDirection(const gp_Dir& direction);

// The axis of the outer (forward) coaxial cylinders that cover at least a
// quarter of the part's face area; bores never count.
std::optional<CylinderAxis> findDominantCylinderAxis(const PartIndex& part);

// X of a turned part: the longest straight edge not parallel to the axis,
// projected across it.
gp_Dir turnedPartXDirection(const PartIndex& part, const gp_Dir& axisDirection);

// The straight edge parallel to `direction` (either sense) whose midpoint lies
// lowest along `across`, or null.
const EdgeRecord* findExtremeParallelEdge(const PartIndex& part, const gp_Dir& direction, const gp_Dir& across);

// The part's frame, not stored: "cs-part-<token>" owned by the part, with the
// axis of a turned part as Z, else the normal of the largest planar face, else
// world axes; the origin is the lowest corner of the vertices in the frame
// (level with the lowest vertex on a turned part's axis).
CoordinateSystemRecord makePartCoordinateSystem(const PartIndex& part);

// The id the part's frame has or will get in the manager: "cs-part-<token>",
// or with "-2", "-3"... when a frame of another part already holds it (two
// part ids may give one token).
QString partCoordinateSystemId(const DatumManager& manager, const QString& partId);

// The frame the planners measure a part in: the first part-type frame the part
// owns, or none.
std::optional<CoordinateSystemRecord> findPartCoordinateSystem(const DatumManager& manager, const QString& partId);

// Adds or refreshes the part's frame (keeping its stored parent); the id, or
// empty with the manager's message in `error` when it refused.
QString ensurePartCoordinateSystem(DatumManager& manager, const PartIndex& part, QString* error = nullptr);

// Adds or refreshes the world-aligned assembly frame, "cs-assembly" or
// "cs-assembly-<token>" for a non-blank id; returns its id.
QString ensureAssemblyCoordinateSystem(DatumManager& manager, const QString& assemblyId);

} // namespace velto
