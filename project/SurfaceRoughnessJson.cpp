/*
 * Turns a surface roughness label into a JSON object and back. Writing cannot fail and leaves out
 * what the label does not have, such as a Ra value or an attachment other than to its face.
 * Reading goes the other way in steps, from id and enums through face reference, attachment and
 * numbers, and stops at the first step that fails. The finished record is checked as a whole at
 * the end, so the reader's defaults have to be ones that this check can judge.
 */
#include "project/SurfaceRoughnessJson.h"

#include "core/RecordUuid.h"
#include "project/DimensionRecordJson.h"
#include "project/GeometryReferenceJson.h"
#include "project/JsonValues.h"

#include <limits>

namespace velto {

namespace {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QJsonObject surfaceRoughnessToJson(const SurfaceRoughnessRecord& record, const ModelIndex& model)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), record.id);
    o.insert(QStringLiteral("state"), dimensionStateName(record.state));
    o.insert(QStringLiteral("faceReference"), geometryReferenceToJson(record.faceReference, model));
    // Attachment to the face itself is written as no member at all; the reader then leaves a
    // default-constructed attachment.
    if (record.attachment.type != SurfaceRoughnessAttachmentType::Face) {
        QJsonObject attachment;
        attachment.insert(QStringLiteral("type"), surfaceRoughnessAttachmentTypeName(record.attachment.type));
        attachment.insert(QStringLiteral("dimensionId"), record.attachment.dimensionId);
        attachment.insert(QStringLiteral("parameter"), record.attachment.parameter);
        if (record.attachment.fallbackSegment) {
            attachment.insert(QStringLiteral("fallbackSegment"),
                QJsonObject { { QStringLiteral("start"), pointToJson(record.attachment.fallbackSegment->start) },
                    { QStringLiteral("end"), pointToJson(record.attachment.fallbackSegment->end) } });
        }
        o.insert(QStringLiteral("attachment"), attachment);
    }
    o.insert(QStringLiteral("notation"), surfaceRoughnessNotationName(record.notation));
    o.insert(QStringLiteral("triangleCount"), record.triangleCount);
    if (record.raValue)
        o.insert(QStringLiteral("raValue"), *record.raValue);
    o.insert(QStringLiteral("anchorPoint"), pointToJson(record.anchorPoint));
    o.insert(QStringLiteral("placement"), dimensionPlacementToJson(record.placement));
    o.insert(QStringLiteral("visible"), record.visible);
    return o;
}

// Fills `out` as it goes, so after a false return it can hold a mix of old and new values and must
// not be used. `error` may be null.
bool surfaceRoughnessFromJson(const QJsonObject& object, SurfaceRoughnessRecord& out, QString* error)
{
    out.id = object.value(QLatin1String("id")).toString();
    if (!parseRecordUuid(out.id) || !parseDimensionState(object.value(QLatin1String("state")).toString(), out.state)
        || !parseSurfaceRoughnessNotation(object.value(QLatin1String("notation")).toString(), out.notation))
        return fail(error, QStringLiteral("Surface roughness contains an invalid id or enum value"));

    // Needed because `error` may be null while the reference reader wants a string. It also tells
    // two failures apart: if it is still empty, the reference is reported as invalid here, for
    // example because it is not to a face.
    QString referenceError;
    GeometryReference face;
    if (!geometryReferenceFromJson(object.value(QLatin1String("faceReference")).toObject(), face, referenceError)
        || face.type != ReferenceKind::Face)
        return fail(error,
            referenceError.isEmpty() ? QStringLiteral("Surface roughness face reference is invalid") : referenceError);
    out.faceReference = face;

    // Reset first, so that a reused `out` does not keep the attachment of an earlier label.
    out.attachment = SurfaceRoughnessAttachment {};
    const QJsonObject attachment = object.value(QLatin1String("attachment")).toObject();
    if (!attachment.isEmpty()) {
        if (!parseSurfaceRoughnessAttachmentType(
                attachment.value(QLatin1String("type")).toString(), out.attachment.type))
            return fail(error, QStringLiteral("Surface roughness attachment type is invalid"));
        out.attachment.dimensionId = attachment.value(QLatin1String("dimensionId")).toString();
        // A missing or non-numeric parameter becomes NaN and not 0, which would look like a real
        // position to the check at the end.
        out.attachment.parameter
            = attachment.value(QLatin1String("parameter")).toDouble(std::numeric_limits<double>::quiet_NaN());
        const QJsonObject segment = attachment.value(QLatin1String("fallbackSegment")).toObject();
        if (!segment.isEmpty()) {
            // Read into a local, so the optional is set only once both ends are known.
            SurfaceRoughnessSegment read;
            if (!pointFromJson(segment.value(QLatin1String("start")), read.start)
                || !pointFromJson(segment.value(QLatin1String("end")), read.end))
                return fail(error, QStringLiteral("Surface roughness attachment fallback segment is invalid"));
            out.attachment.fallbackSegment = read;
        }
    }

    out.triangleCount = jsonInteger(object, QLatin1String("triangleCount")).value_or(0);
    // Absence and a bad value are kept apart: no member clears the optional, while "3.2" as a
    // text, or null, sets it to NaN for the check below to judge.
    if (object.contains(QLatin1String("raValue")))
        out.raValue = object.value(QLatin1String("raValue")).toDouble(std::numeric_limits<double>::quiet_NaN());
    else
        out.raValue.reset();
    out.visible = object.value(QLatin1String("visible")).toBool(true);

    if (!pointFromJson(object.value(QLatin1String("anchorPoint")), out.anchorPoint)
        || !dimensionPlacementFromJson(object.value(QLatin1String("placement")).toObject(), out.placement))
        return fail(error, QStringLiteral("Surface roughness contains invalid numeric data"));
    QString checkError;
    if (!validateSurfaceRoughness(out, checkError, true))
        return fail(error, checkError);
    return true;
}

} // namespace velto
