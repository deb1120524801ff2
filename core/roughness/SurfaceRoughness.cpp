/*
 * Turns the notation and attachment enumerations into stored names and back, builds the text shown
 * for a roughness record, and decides whether a record is fit to keep. validateSurfaceRoughness is
 * the gate: prepareSurfaceRoughness runs it before handing back a copy of the record, and its
 * messages go through tr for translation. The id is checked on request only, so a record can be
 * validated before it has one. Nothing here keeps state between calls.
 */
#include "core/roughness/SurfaceRoughness.h"

#include "core/GeometryHelpers.h"
#include "core/GeometryTolerances.h"
#include "core/RecordUuid.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("velto::SurfaceRoughness", text);
}

// An absent value, NaN, infinity, zero and a negative number give false, so the optional may be
// dereferenced after a true answer.
bool positiveFinite(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0.0;
}

} // namespace

QString surfaceRoughnessNotationName(SurfaceRoughnessNotation notation)
{
    switch (notation) {
    case SurfaceRoughnessNotation::Ra:
        return QStringLiteral("ra");
    case SurfaceRoughnessNotation::CompanyTriangle:
        return QStringLiteral("company_triangle");
    }
    return {};
}

bool parseSurfaceRoughnessNotation(const QString& text, SurfaceRoughnessNotation& out)
{
    if (text.compare(QLatin1String("ra"), Qt::CaseInsensitive) == 0) {
        out = SurfaceRoughnessNotation::Ra;
        return true;
    }
    if (text.compare(QLatin1String("company_triangle"), Qt::CaseInsensitive) == 0) {
        out = SurfaceRoughnessNotation::CompanyTriangle;
        return true;
    }
    return false;
}

QString surfaceRoughnessAttachmentTypeName(SurfaceRoughnessAttachmentType type)
{
    switch (type) {
    case SurfaceRoughnessAttachmentType::Face:
        return QStringLiteral("face");
    case SurfaceRoughnessAttachmentType::LeaderLine:
        return QStringLiteral("leader_line");
    }
    return {};
}

bool parseSurfaceRoughnessAttachmentType(const QString& text, SurfaceRoughnessAttachmentType& out)
{
    if (text.isEmpty() || text.compare(QLatin1String("face"), Qt::CaseInsensitive) == 0) {
        out = SurfaceRoughnessAttachmentType::Face;
        return true;
    }
    if (text.compare(QLatin1String("leader_line"), Qt::CaseInsensitive) == 0) {
        out = SurfaceRoughnessAttachmentType::LeaderLine;
        return true;
    }
    return false;
}

QString surfaceRoughnessLabel(const SurfaceRoughnessRecord& record, int precision)
{
    if (record.notation == SurfaceRoughnessNotation::CompanyTriangle) {
        // The label does not rely on an earlier validation: a count of 0 or 4 gives no text, and 2
        // gives two marks.
        if (record.triangleCount < 1 || record.triangleCount > 3)
            return {};
        return QString(record.triangleCount, QChar(0x25BD));
    }
    if (!positiveFinite(record.raValue))
        return {};
    // A value of 1.6 reads "Ra 1.6" at precision 1 and "Ra 1.60" at 2; a precision of -1 counts as
    // 0 and gives "Ra 2".
    return QStringLiteral("Ra %1").arg(*record.raValue, 0, 'f', std::clamp(precision, 0, 8));
}

bool validateSurfaceRoughness(const SurfaceRoughnessRecord& record, QString& error, bool requireId)
{
    error.clear();
    const auto fail = [&error](const char* message) {
        error = tr(message);
        return false;
    };

    if (requireId && !parseRecordUuid(record.id))
        return fail("Surface roughness annotation has an invalid id");
    if (record.faceReference.id.isEmpty() || record.faceReference.type != ReferenceKind::Face)
        return fail("Surface roughness annotation requires one face reference");
    if (!finitePoint(record.anchorPoint))
        return fail("Surface roughness anchor point is invalid");
    // Compared as a number, since an enumeration object can hold a value that none of its names
    // stands for.
    const int state = static_cast<int>(record.state);
    if (state < 0 || state > 2)
        return fail("Surface roughness state is invalid");

    const SurfaceRoughnessAttachment& attachment = record.attachment;
    switch (attachment.type) {
    case SurfaceRoughnessAttachmentType::Face:
        break;
    case SurfaceRoughnessAttachmentType::LeaderLine:
        if (attachment.dimensionId.isEmpty())
            return fail("Surface roughness leader attachment requires a dimension id");
        if (!std::isfinite(attachment.parameter) || attachment.parameter < 0.0 || attachment.parameter > 1.0)
            return fail("Surface roughness leader attachment parameter is invalid");
        // The segment is optional, but one that is present must have finite ends farther apart
        // than kSmallestPositive, so it has a direction.
        if (attachment.fallbackSegment) {
            const SurfaceRoughnessSegment& segment = *attachment.fallbackSegment;
            if (!finitePoint(segment.start) || !finitePoint(segment.end)
                || !(segment.start.Distance(segment.end) > kSmallestPositive))
                return fail("Surface roughness leader attachment segment is invalid");
        }
        break;
    default:
        return fail("Surface roughness attachment type is invalid");
    }

    switch (record.notation) {
    case SurfaceRoughnessNotation::Ra:
        if (!positiveFinite(record.raValue))
            return fail("Ra must be a positive finite value");
        break;
    case SurfaceRoughnessNotation::CompanyTriangle:
        if (record.triangleCount < 1 || record.triangleCount > 3)
            return fail("Triangle count must be between 1 and 3");
        // The notations exclude each other in this direction only: an Ra record keeps whatever
        // triangleCount it has, 1 by default.
        if (record.raValue)
            return fail("Triangle notation cannot also contain an Ra value");
        break;
    default:
        return fail("Surface roughness notation is invalid");
    }
    return true;
}

SurfaceRoughnessResult prepareSurfaceRoughness(const SurfaceRoughnessRecord& record)
{
    SurfaceRoughnessResult result;
    // On failure the result holds the message and a default record, with ok still false; the given
    // record comes back only after passing.
    if (!validateSurfaceRoughness(record, result.error, false))
        return result;
    result.ok = true;
    result.record = record;
    return result;
}

bool sameSurfaceRoughnessId(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const std::optional<QUuid> first = parseRecordUuid(a);
    // The test of first matters: two texts that are no UUIDs both parse to an empty optional, and
    // empty optionals compare equal, so without it two different ids of that sort would match.
    return first && first == parseRecordUuid(b);
}

} // namespace velto
