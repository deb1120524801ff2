#pragma once

#include "core/DimensionEnums.h"
#include "core/DimensionPlacement.h"
#include "core/GeometryReference.h"

#include <QString>

#include <gp_Pnt.hxx>

#include <optional>

namespace velto {

// Integer values are stored in project files and must never be renumbered.
enum class SurfaceRoughnessNotation : int { Ra = 0, CompanyTriangle = 1 };

enum class SurfaceRoughnessAttachmentType : int { Face = 0, LeaderLine = 1 };

// The dimension line as it was when a symbol was attached to it; used when
// that dimension is gone or cannot be drawn.
struct SurfaceRoughnessSegment {
    gp_Pnt start;
    gp_Pnt end;
};

struct SurfaceRoughnessAttachment {
    SurfaceRoughnessAttachmentType type = SurfaceRoughnessAttachmentType::Face;
    QString dimensionId; // leader_line only
    double parameter = 0.0; // 0 at the dimension line's start, 1 at its end
    std::optional<SurfaceRoughnessSegment> fallbackSegment;
};

// One roughness annotation on one face: an Ra value or one to three triangle
// marks.
struct SurfaceRoughnessRecord {
    QString id;
    DimensionState state = DimensionState::Valid;
    GeometryReference faceReference;
    SurfaceRoughnessAttachment attachment;
    SurfaceRoughnessNotation notation = SurfaceRoughnessNotation::Ra;
    int triangleCount = 1;
    std::optional<double> raValue;
    gp_Pnt anchorPoint;
    DimensionPlacement placement;
    bool visible = true;

    SurfaceRoughnessRecord() = default;
    SurfaceRoughnessRecord(const GeometryReference& face, const gp_Pnt& anchor)
        : faceReference(face)
        , anchorPoint(anchor)
    {
    }
};

struct SurfaceRoughnessResult {
    bool ok = false;
    SurfaceRoughnessRecord record;
    QString error;
};

// "ra", "company_triangle"; empty for a value outside the enumeration.
QString surfaceRoughnessNotationName(SurfaceRoughnessNotation notation);
// Case-free. On failure `out` is left as it was.
bool parseSurfaceRoughnessNotation(const QString& text, SurfaceRoughnessNotation& out);
// "face", "leader_line"; empty for a value outside the enumeration.
QString surfaceRoughnessAttachmentTypeName(SurfaceRoughnessAttachmentType type);
// Case-free; an empty text is "face". On failure `out` is left as it was.
bool parseSurfaceRoughnessAttachmentType(const QString& text, SurfaceRoughnessAttachmentType& out);

// One to three U+25BD marks, or "Ra " and the value with `precision`
// decimals (clamped to 0..8); empty when the record has nothing to show.
QString surfaceRoughnessLabel(const SurfaceRoughnessRecord& record, int precision);

// Checks in a fixed order; the first failure sets `error`. With `requireId`
// the id must be a UUID other than the nil one (braces allowed).
bool validateSurfaceRoughness(const SurfaceRoughnessRecord& record, QString& error, bool requireId);

// Validation without the id check; nothing is stored.
SurfaceRoughnessResult prepareSurfaceRoughness(const SurfaceRoughnessRecord& record);

// Whether two record ids name the same annotation: equal texts, or the same
// UUID written with and without braces or in another letter case.
bool sameSurfaceRoughnessId(const QString& a, const QString& b);

} // namespace velto
