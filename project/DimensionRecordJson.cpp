/*
 * Turns a dimension record into its project-file object and back. The writer brings many doubtful
 * values into a form the reader accepts and leaves out some members that hold their default; the
 * reader supplies those defaults again, so the two sides have to change together. The record
 * functions hand the nested objects to the placement pair here and to the style and geometry
 * reference functions. Reading stops at the first failed check and leaves the record partly
 * filled, so a caller should drop the record when it gets false. Enumeration texts are matched by
 * their position in small name tables.
 */
#include "project/DimensionRecordJson.h"

#include "core/DimensionLimits.h"
#include "core/GeometryHelpers.h"
#include "core/RecordUuid.h"
#include "project/DimensionStyleJson.h"
#include "project/GeometryReferenceJson.h"
#include "project/JsonValues.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// The record reader's own refusal texts. Several checks share one text, so a message tells the
// sort of problem and not the key.
const QString kInvalidEnum = QStringLiteral("Dimension contains an invalid id or enum value");
const QString kInvalidGroup = QStringLiteral("Dimension contains invalid group metadata");
const QString kInvalidNumber = QStringLiteral("Dimension contains invalid numeric data");
const QString kInvalidPoint = QStringLiteral("Dimension measurement point is invalid");
const QString kWrongReferenceCount = QStringLiteral("Dimension has the wrong reference count");

// A text's position is the enumerator's number, because writing and parsing cast between the two.
// Reordering a table, or the enumeration behind it, would change the meaning of records already
// saved.
constexpr std::array<const char*, 3> kStateNames { "valid", "dangling", "invalid" };
constexpr std::array<const char*, 4> kAxisNames { "aligned", "x", "y", "z" };
constexpr std::array<const char*, 3> kArrowNames { "fit", "internal", "external" };
// Bound of the search in parseDimensionType, which tries the codes 0 to 19. A kind numbered 20 or
// above is not recognised until this grows with it.
constexpr int kKindCount = 20;
constexpr int kMaxWireEdges = 10000;

// Both ends are tested because the value is cast from an enumeration and may hold a number the
// table lacks: with the three state names, -1 or 3 gives the fallback's name. The fallback is used
// unchecked, so it must be below N.
template <std::size_t N> QString nameOr(const std::array<const char*, N>& names, int value, std::size_t fallback)
{
    if (value < 0 || value >= static_cast<int>(N))
        return QString::fromLatin1(names[fallback]);
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

// Compares whole texts, case included, so "Valid" gives -1. A missing member arrives here as empty
// text and gives -1 too, which makes every member parsed through this function a required one.
template <std::size_t N> int exactIndex(const std::array<const char*, N>& names, const QString& text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<int>(i);
    }
    return -1;
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

QString string(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// Leaving out an empty text loses nothing, since string() returns empty text for a missing key.
void insertIfNotEmpty(QJsonObject& object, const char* key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

} // namespace

QString dimensionStateName(DimensionState state)
{
    return nameOr(kStateNames, static_cast<int>(state), 2);
}

bool parseDimensionState(const QString& text, DimensionState& out)
{
    const int index = exactIndex(kStateNames, text);
    if (index < 0)
        return false;
    out = static_cast<DimensionState>(index);
    return true;
}

QString distanceAxisName(DistanceAxis axis)
{
    return nameOr(kAxisNames, static_cast<int>(axis), 0);
}

QString arrowModeName(DimensionArrowMode mode)
{
    return nameOr(kArrowNames, static_cast<int>(mode), 0);
}

// Asks dimensionKindId for each code in turn instead of keeping a second table, so the texts read
// here cannot drift from the ones dimensionToJson writes.
bool parseDimensionType(const QString& text, DimensionKind& out)
{
    for (int i = 0; i < kKindCount; ++i) {
        if (text == dimensionKindId(static_cast<DimensionKind>(i))) {
            out = static_cast<DimensionKind>(i);
            return true;
        }
    }
    return false;
}

// Shared by the record reader and by the remeasuring code, which indexes the references on the
// strength of these counts. Kinds that reach the default, such as Radius, Coordinate or Leader,
// take exactly one reference. A new kind that needs more has to be listed here, or its records are
// refused when read.
std::pair<int, int> dimensionReferenceRange(DimensionKind kind)
{
    switch (kind) {
    case DimensionKind::PointDistance:
    case DimensionKind::Angle:
    case DimensionKind::MinimumDistance:
    case DimensionKind::FaceAngle:
    case DimensionKind::EdgeFaceAngle:
    case DimensionKind::CenterDistance:
    case DimensionKind::AxisDistance:
    case DimensionKind::ParallelFaceDistance:
        return { 2, 2 };
    case DimensionKind::ThreePointAngle:
        return { 3, 3 };
    case DimensionKind::WireLength:
        return { 1, kMaxWireEdges };
    default:
        return { 1, 1 };
    }
}

// The plane, text position and flyout flags are written as what the object really holds, not as
// the record had them: a plane with a non-finite origin gives hasPlane false and no planeOrigin.
// The reader refuses a set plane, direction or text position flag whose value it cannot read, so
// flag and value have to be written together.
QJsonObject dimensionPlacementToJson(const DimensionPlacement& placement)
{
    QJsonObject o;
    const bool hasPlane = placement.hasPlane && finitePoint(placement.plane.Location());
    o.insert(QStringLiteral("hasPlane"), hasPlane);
    if (hasPlane) {
        o.insert(QStringLiteral("planeOrigin"), pointToJson(placement.plane.Location()));
        // Origin and normal are all that is kept of the plane. A turn of its X axis about the
        // normal is lost, and the gp_Pln built on reading chooses its own X direction.
        o.insert(QStringLiteral("planeNormal"), pointToJson(placement.plane.Axis().Direction()));
    }
    o.insert(QStringLiteral("hasDirection"), placement.hasDirection);
    if (placement.hasDirection)
        o.insert(QStringLiteral("direction"), pointToJson(placement.direction));
    const bool hasTextPosition = placement.hasTextPosition && finitePoint(placement.textPosition);
    o.insert(QStringLiteral("hasTextPosition"), hasTextPosition);
    if (hasTextPosition)
        o.insert(QStringLiteral("textPosition"), pointToJson(placement.textPosition));
    const bool hasFlyout = placement.hasFlyout && std::isfinite(placement.flyout);
    o.insert(QStringLiteral("hasFlyout"), hasFlyout);
    if (hasFlyout)
        o.insert(QStringLiteral("flyout"), placement.flyout);
    insertIfNotEmpty(o, "viewId", placement.viewId);
    if (placement.placementPinned)
        o.insert(QStringLiteral("placementPinned"), true);
    if (placement.hasManualPlacement) {
        o.insert(QStringLiteral("hasManualPlacement"), true);
        o.insert(QStringLiteral("manualSide"), placement.manualSide);
        o.insert(QStringLiteral("manualOffset"), finiteOr(placement.manualOffset, 0.0));
        o.insert(QStringLiteral("manualShift"), finiteOr(placement.manualShift, 0.0));
    }
    return o;
}

// Plane, direction, text position and the manual fields are read only when their flag is set, so a
// stray direction without hasDirection is ignored. The flyout is read either way, as 0 when
// missing, but its finiteness matters only under its flag. An empty object passes with every flag
// false. On false, the parts read before the failure are already changed.
bool dimensionPlacementFromJson(const QJsonObject& object, DimensionPlacement& placement)
{
    placement.hasPlane = object.value(QLatin1String("hasPlane")).toBool(false);
    if (placement.hasPlane) {
        gp_Pnt origin;
        gp_Dir normal;
        if (!pointFromJson(object.value(QLatin1String("planeOrigin")), origin)
            || !directionFromJson(object.value(QLatin1String("planeNormal")), normal))
            return false;
        placement.plane = gp_Pln(origin, normal);
    }
    placement.hasDirection = object.value(QLatin1String("hasDirection")).toBool(false);
    if (placement.hasDirection && !directionFromJson(object.value(QLatin1String("direction")), placement.direction))
        return false;
    placement.hasTextPosition = object.value(QLatin1String("hasTextPosition")).toBool(false);
    if (placement.hasTextPosition
        && !pointFromJson(object.value(QLatin1String("textPosition")), placement.textPosition))
        return false;
    placement.hasFlyout = object.value(QLatin1String("hasFlyout")).toBool(false);
    placement.flyout = object.value(QLatin1String("flyout")).toDouble(0.0);
    placement.viewId = string(object, "viewId");
    placement.placementPinned = object.value(QLatin1String("placementPinned")).toBool(false);
    placement.hasManualPlacement = object.value(QLatin1String("hasManualPlacement")).toBool(false);
    if (placement.hasManualPlacement) {
        placement.manualSide = string(object, "manualSide");
        placement.manualOffset = object.value(QLatin1String("manualOffset")).toDouble(0.0);
        placement.manualShift = object.value(QLatin1String("manualShift")).toDouble(0.0);
    }
    return !(placement.hasFlyout && !std::isfinite(placement.flyout));
}

QJsonObject dimensionToJson(const DimensionRecord& record, const ModelIndex& model)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), record.id);
    o.insert(QStringLiteral("type"), dimensionKindId(record.type));
    o.insert(QStringLiteral("state"), dimensionStateName(record.state));
    // The finite test comes first, so the magnitude below is taken of a real number. A progressive
    // dimension is stored without sign, -12.5 as 12.5; the reader and the Coordinate measurement
    // do the same.
    double value = finiteOr(record.modelValue, 0.0);
    if (record.groupType == DimensionGroupType::Progressive)
        value = std::abs(value);
    o.insert(QStringLiteral("modelValue"), value);
    o.insert(QStringLiteral("modelUnit"), record.modelUnit.isEmpty() ? QStringLiteral("mm") : record.modelUnit);
    o.insert(QStringLiteral("styleName"), record.styleName);
    o.insert(QStringLiteral("styleOverride"), record.styleOverride);
    o.insert(QStringLiteral("style"), dimensionStyleToJson(record.style));
    o.insert(QStringLiteral("placement"), dimensionPlacementToJson(record.placement));
    o.insert(QStringLiteral("distanceAxis"), distanceAxisName(record.distanceAxis));
    if (record.projectedAlongDirection)
        o.insert(QStringLiteral("projectedAlongDirection"), true);
    o.insert(QStringLiteral("precision"), std::clamp(record.precision, kMinDimensionPrecision, kMaxDimensionPrecision));
    o.insert(QStringLiteral("visible"), record.visible);
    o.insert(QStringLiteral("arrowMode"), arrowModeName(record.arrowMode));
    o.insert(QStringLiteral("groupId"), record.groupId);
    o.insert(QStringLiteral("groupType"), dimensionGroupTypeName(record.groupType));
    o.insert(QStringLiteral("groupOrder"), record.groupOrder < -1 ? -1 : record.groupOrder);
    insertIfNotEmpty(o, "intentKey", record.intentKey);
    insertIfNotEmpty(o, "featureId", record.featureId);
    insertIfNotEmpty(o, "ownerPartId", record.ownerPartId);
    insertIfNotEmpty(o, "coordinateSystemId", record.coordinateSystemId);
    insertIfNotEmpty(o, "datumId", record.datumId);
    insertIfNotEmpty(o, "rationale", record.rationale);
    // "user" is what the reader assumes when the key is missing, so only other sources need
    // writing. An empty source is written as well, and comes back empty instead of turning into
    // "user".
    if (record.source != QLatin1String("user"))
        o.insert(QStringLiteral("source"), record.source);
    QJsonArray points;
    // A non-finite point is dropped and later points move up, so three points with a bad middle
    // one are stored as two. The reader refuses the whole record for one unreadable point.
    for (const gp_Pnt& point : record.measurementPoints) {
        if (finitePoint(point))
            points.append(pointToJson(point));
    }
    o.insert(QStringLiteral("measurementPoints"), points);
    // The corner is written whole or not at all, because the reader takes it only when all three
    // points can be read.
    if (record.hasCornerExtension && finitePoint(record.apex) && finitePoint(record.leg0) && finitePoint(record.leg1)) {
        o.insert(QStringLiteral("cornerExtension"),
            QJsonObject { { QStringLiteral("apex"), pointToJson(record.apex) },
                { QStringLiteral("leg0"), pointToJson(record.leg0) },
                { QStringLiteral("leg1"), pointToJson(record.leg1) } });
    }
    QJsonArray references;
    for (const GeometryReference& reference : record.references)
        references.append(geometryReferenceToJson(reference, model));
    o.insert(QStringLiteral("references"), references);
    return o;
}

// Measurement points and references are appended to what the record holds, which is why it has to
// start out default-constructed. The type is parsed before the rest because it decides how many
// references are allowed at the end.
bool dimensionFromJson(const QJsonObject& object, DimensionRecord& out, QString& error)
{
    out.id = string(object, "id");
    if (!parseRecordUuid(out.id) || !parseDimensionType(string(object, "type"), out.type)
        || !parseDimensionState(string(object, "state"), out.state)) {
        error = kInvalidEnum;
        return false;
    }
    const int axis = exactIndex(kAxisNames, string(object, "distanceAxis"));
    // The arrow text is looked up only when the axis was found, and counts as not found otherwise.
    const int arrow = axis < 0 ? -1 : exactIndex(kArrowNames, string(object, "arrowMode"));
    if (axis < 0 || arrow < 0) {
        error = kInvalidEnum;
        return false;
    }
    out.distanceAxis = static_cast<DistanceAxis>(axis);
    out.arrowMode = static_cast<DimensionArrowMode>(arrow);

    out.projectedAlongDirection = object.value(QLatin1String("projectedAlongDirection")).toBool(false);
    // NaN stands for a missing or non-numeric value. It passes unchanged through the magnitude
    // taken for progressive dimensions and then fails the finite test, so a value that was never
    // stored is not mistaken for 0.
    out.modelValue = object.value(QLatin1String("modelValue")).toDouble(std::numeric_limits<double>::quiet_NaN());
    out.modelUnit = string(object, "modelUnit");
    out.styleName = string(object, "styleName");
    out.styleOverride = object.value(QLatin1String("styleOverride")).toBool(false);
    // A missing or non-integer precision becomes -1, which lies below the allowed range and is
    // refused further down.
    out.precision = jsonInteger(object, QLatin1String("precision")).value_or(-1);
    out.visible = object.value(QLatin1String("visible")).toBool(true);
    out.groupId = string(object, "groupId");
    // Here -1 is an accepted value, so a missing group order is no error; only numbers below it
    // are refused.
    out.groupOrder = jsonInteger(object, QLatin1String("groupOrder")).value_or(-1);
    out.intentKey = string(object, "intentKey");
    out.featureId = string(object, "featureId");
    out.ownerPartId = string(object, "ownerPartId");
    out.coordinateSystemId = string(object, "coordinateSystemId");
    out.datumId = string(object, "datumId");
    out.rationale = string(object, "rationale");
    const QJsonValue source = object.value(QLatin1String("source"));
    out.source = source.isString() ? source.toString() : QStringLiteral("user");

    if (!parseDimensionGroupType(string(object, "groupType"), out.groupType) || out.groupOrder < -1) {
        error = kInvalidGroup;
        return false;
    }
    // Applied on reading too, so a negative value in a file gives the same record as its positive
    // twin.
    if (out.groupType == DimensionGroupType::Progressive)
        out.modelValue = std::abs(out.modelValue);

    const bool numbersOk = std::isfinite(out.modelValue) && !out.modelUnit.isEmpty()
        && out.precision >= kMinDimensionPrecision && out.precision <= kMaxDimensionPrecision;
    QString styleError;
    // The tests run left to right and stop at the first failure. A missing style becomes an empty
    // object, which the style reader refuses with its own text; a missing placement is accepted as
    // one with nothing set. An empty styleError therefore means that the numbers or the placement
    // failed, and the general text is used.
    if (!numbersOk || !dimensionStyleFromJson(object.value(QLatin1String("style")).toObject(), out.style, styleError)
        || !dimensionPlacementFromJson(object.value(QLatin1String("placement")).toObject(), out.placement)) {
        error = styleError.isEmpty() ? kInvalidNumber : styleError;
        return false;
    }

    for (const QJsonValue& value : object.value(QLatin1String("measurementPoints")).toArray()) {
        gp_Pnt point;
        if (!pointFromJson(value, point)) {
            error = kInvalidPoint;
            return false;
        }
        out.measurementPoints.push_back(point);
    }

    const QJsonObject corner = object.value(QLatin1String("cornerExtension")).toObject();
    gp_Pnt apex;
    gp_Pnt leg0;
    gp_Pnt leg1;
    // An incomplete corner does not fail the record. The points go into locals first, so the
    // record gets all three or stays without an extension.
    if (!corner.isEmpty() && pointFromJson(corner.value(QLatin1String("apex")), apex)
        && pointFromJson(corner.value(QLatin1String("leg0")), leg0)
        && pointFromJson(corner.value(QLatin1String("leg1")), leg1)) {
        out.hasCornerExtension = true;
        out.apex = apex;
        out.leg0 = leg0;
        out.leg1 = leg1;
    }

    const QJsonArray references = object.value(QLatin1String("references")).toArray();
    const auto [least, most] = dimensionReferenceRange(out.type);
    // The count is checked before any reference is read: an Angle with three references is
    // refused, while a WireLength may have from 1 to 10000.
    if (references.size() < least || references.size() > most) {
        error = kWrongReferenceCount;
        return false;
    }
    for (const QJsonValue& value : references) {
        GeometryReference reference;
        if (!geometryReferenceFromJson(value.toObject(), reference, error))
            return false;
        out.references.push_back(std::move(reference));
    }
    return true;
}

} // namespace velto
