/*
 * Converts coordinate systems, datums, assembly-part relations and hole datum overrides to JSON
 * objects and back. Writers leave out certain empty links, empty signatures and false dangling
 * flags, and the readers turn an absent key back into the same empty or false value. Readers
 * refuse a record that lacks its identity or has an unreadable type, regime or geometry, and
 * report this through the return value and an optional message. They fill the output as they go,
 * so after a false return it can hold a mix of new and earlier values and should be dropped.
 */
#include "project/DatumRecordJson.h"

#include "planning/DatumEnums.h"
#include "project/GeometryReferenceJson.h"

namespace velto {

namespace {

// A missing key and a value that is not a string both give an empty string, so one isEmpty test in
// a reader catches an absent, mistyped or blank id.
QString string(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// An empty stored source stays empty; only an absent or mistyped one takes
// the record kind's default.
QString source(const QJsonObject& object, const QString& fallback)
{
    const QJsonValue value = object.value(QLatin1String("source"));
    return value.isString() ? value.toString() : fallback;
}

// Leaving the key out loses nothing, because string() gives an empty text for an absent key.
void insertIfNotEmpty(QJsonObject& object, const char* key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

// The result is false in every case, so a reader can report and leave in one return statement.
// Callers that don't want the message may pass null.
bool fail(QString* error, const char* message)
{
    if (error)
        *error = QString::fromLatin1(message);
    return false;
}

// A signature or flag is written only where it says something: files of
// records without them read as before.
void insertIfNotEmpty(QJsonObject& object, const char* key, const QJsonObject& value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

void insertIfTrue(QJsonObject& object, const char* key, bool value)
{
    if (value)
        object.insert(QLatin1String(key), true);
}

// An absent or mistyped member gives an empty object, which matches the writers leaving out empty
// signatures.
QJsonObject objectMember(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toObject();
}

// Reading stops at the first axis that fails: with a bad yDir, x has already been handed to the
// parser while z keeps its former value.
bool readAxes(const QJsonObject& object, gp_Dir& x, gp_Dir& y, gp_Dir& z)
{
    return directionFromJson(object.value(QLatin1String("xDir")), x)
        && directionFromJson(object.value(QLatin1String("yDir")), y)
        && directionFromJson(object.value(QLatin1String("zDir")), z);
}

} // namespace

QJsonObject coordinateSystemToJson(const CoordinateSystemRecord& record)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), record.id);
    o.insert(QStringLiteral("name"), record.name);
    // The type is stored by name, so coordinateSystemTypeName and parseCoordinateSystemType must
    // agree on each name; a name the parser doesn't know makes the whole record fail to load.
    o.insert(QStringLiteral("type"), coordinateSystemTypeName(record.type));
    insertIfNotEmpty(o, "ownerId", record.ownerId);
    insertIfNotEmpty(o, "parentId", record.parentId);
    o.insert(QStringLiteral("origin"), pointToJson(record.origin));
    o.insert(QStringLiteral("xDir"), pointToJson(record.xDir));
    o.insert(QStringLiteral("yDir"), pointToJson(record.yDir));
    o.insert(QStringLiteral("zDir"), pointToJson(record.zDir));
    insertIfNotEmpty(o, "originRefId", record.originRefId);
    insertIfNotEmpty(o, "xRefId", record.xRefId);
    insertIfNotEmpty(o, "yRefId", record.yRefId);
    insertIfNotEmpty(o, "zRefId", record.zRefId);
    // Written even when empty. If the key were left out, source() would read it back as "user" and
    // an empty source would not survive a save and load.
    o.insert(QStringLiteral("source"), record.source);
    o.insert(QStringLiteral("locked"), record.locked);
    o.insert(QStringLiteral("visible"), record.visible);
    insertIfNotEmpty(o, "signatures", record.signatures);
    insertIfTrue(o, "dangling", record.dangling);
    return o;
}

bool coordinateSystemFromJson(const QJsonObject& object, CoordinateSystemRecord& out, QString* error)
{
    out.id = string(object, "id");
    // The required parts are checked before the optional ones are read, so a refused record leaves
    // name, links and flags in the output untouched. The id comes first, and a blank one ends the
    // check before any type or geometry is parsed.
    if (out.id.isEmpty() || !parseCoordinateSystemType(string(object, "type"), out.type)
        || !pointFromJson(object.value(QLatin1String("origin")), out.origin)
        || !readAxes(object, out.xDir, out.yDir, out.zDir))
        return fail(error, "Coordinate system contains invalid data");
    out.name = string(object, "name");
    out.ownerId = string(object, "ownerId");
    out.parentId = string(object, "parentId");
    out.originRefId = string(object, "originRefId");
    out.xRefId = string(object, "xRefId");
    out.yRefId = string(object, "yRefId");
    out.zRefId = string(object, "zRefId");
    out.source = source(object, QStringLiteral("user"));
    out.locked = object.value(QLatin1String("locked")).toBool(false);
    // The defaults differ on purpose of meaning: an object without these keys reads as visible,
    // unlocked and not dangling. The last also covers the writer, which stores dangling only when
    // true.
    out.visible = object.value(QLatin1String("visible")).toBool(true);
    out.signatures = objectMember(object, "signatures");
    out.dangling = object.value(QLatin1String("dangling")).toBool(false);
    return true;
}

// A datum carries no geometry of its own here; it points to other records through referenceId and
// coordinateSystemId, and each of these is stored only when set.
QJsonObject datumToJson(const DatumRecord& record)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), record.id);
    o.insert(QStringLiteral("name"), record.name);
    o.insert(QStringLiteral("type"), datumReferenceTypeName(record.type));
    insertIfNotEmpty(o, "ownerId", record.ownerId);
    insertIfNotEmpty(o, "referenceId", record.referenceId);
    insertIfNotEmpty(o, "coordinateSystemId", record.coordinateSystemId);
    o.insert(QStringLiteral("source"), record.source);
    o.insert(QStringLiteral("locked"), record.locked);
    insertIfNotEmpty(o, "referenceSignature", record.referenceSignature);
    insertIfTrue(o, "dangling", record.dangling);
    return o;
}

bool datumFromJson(const QJsonObject& object, DatumRecord& out, QString* error)
{
    out.id = string(object, "id");
    // Only the id and a known type are required. A datum with neither a reference nor a coordinate
    // system still loads, with those ids empty.
    if (out.id.isEmpty() || !parseDatumReferenceType(string(object, "type"), out.type))
        return fail(error, "Datum contains invalid data");
    out.name = string(object, "name");
    out.ownerId = string(object, "ownerId");
    out.referenceId = string(object, "referenceId");
    out.coordinateSystemId = string(object, "coordinateSystemId");
    out.source = source(object, QStringLiteral("user"));
    out.locked = object.value(QLatin1String("locked")).toBool(false);
    out.referenceSignature = objectMember(object, "referenceSignature");
    out.dangling = object.value(QLatin1String("dangling")).toBool(false);
    return true;
}

// The four ids are written unconditionally and must be set beforehand, since the reader refuses a
// relation in which one of them is empty.
QJsonObject assemblyPartRelationToJson(const AssemblyPartRelation& relation)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), relation.id);
    o.insert(QStringLiteral("assemblyCoordinateSystemId"), relation.assemblyCoordinateSystemId);
    o.insert(QStringLiteral("partCoordinateSystemId"), relation.partCoordinateSystemId);
    o.insert(QStringLiteral("partId"), relation.partId);
    o.insert(QStringLiteral("originInAssembly"), pointToJson(relation.originInAssembly));
    o.insert(QStringLiteral("xDir"), pointToJson(relation.xDir));
    o.insert(QStringLiteral("yDir"), pointToJson(relation.yDir));
    o.insert(QStringLiteral("zDir"), pointToJson(relation.zDir));
    o.insert(QStringLiteral("source"), relation.source);
    return o;
}

bool assemblyPartRelationFromJson(const QJsonObject& object, AssemblyPartRelation& out, QString* error)
{
    out.id = string(object, "id");
    out.assemblyCoordinateSystemId = string(object, "assemblyCoordinateSystemId");
    out.partCoordinateSystemId = string(object, "partCoordinateSystemId");
    out.partId = string(object, "partId");
    // A relation without both coordinate systems and its part ties nothing together, so here the
    // links are as binding as the id. The cheap emptiness tests run before the origin and axes are
    // parsed.
    if (out.id.isEmpty() || out.assemblyCoordinateSystemId.isEmpty() || out.partCoordinateSystemId.isEmpty()
        || out.partId.isEmpty() || !pointFromJson(object.value(QLatin1String("originInAssembly")), out.originInAssembly)
        || !readAxes(object, out.xDir, out.yDir, out.zDir))
        return fail(error, "Assembly-part relation contains invalid data");
    // Unlike the other records, a relation with no stored source counts as "auto" rather than
    // "user".
    out.source = source(object, QStringLiteral("auto"));
    return true;
}

// An override has no id of its own: the hole it applies to identifies it.
QJsonObject holeDatumOverrideToJson(const HoleDatumOverride& override)
{
    QJsonObject o;
    o.insert(QStringLiteral("holeId"), override.holeId);
    o.insert(QStringLiteral("regime"), holeDatumRegimeName(override.regime));
    o.insert(QStringLiteral("source"), override.source);
    insertIfNotEmpty(o, "holeSignature", override.holeSignature);
    insertIfTrue(o, "dangling", override.dangling);
    return o;
}

bool holeDatumOverrideFromJson(const QJsonObject& object, HoleDatumOverride& out, QString* error)
{
    out.holeId = string(object, "holeId");
    // An unknown regime name rejects the override instead of falling back to some default regime.
    if (out.holeId.isEmpty() || !parseHoleDatumRegime(string(object, "regime"), out.regime))
        return fail(error, "Hole datum override contains invalid data");
    out.source = source(object, QStringLiteral("user"));
    out.holeSignature = objectMember(object, "holeSignature");
    out.dangling = object.value(QLatin1String("dangling")).toBool(false);
    return true;
}

} // namespace velto
