/*
 * Checks the JSON readers and writers for coordinate systems, datums, assembly-part relations,
 * hole datum overrides and surface roughness. The table tests build a valid object for each case,
 * let the case alter it, then compare both the reader's return value and its exact error text.
 * Other blocks read a loosely worded object and write the record back, which pins the defaults and
 * the normalised spelling. The builders return a new object on each call, so no case sees
 * another's change.
 */
#include "core/PartIndex.h"
#include "project/DatumRecordJson.h"
#include "project/SurfaceRoughnessJson.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace velto;

namespace {

// Each refusal in the coordinate system table gives this one text, whichever key was bad. The case
// name streamed into the expectations is what tells the failures apart.
const QString kCs = QStringLiteral("Coordinate system contains invalid data");

// The three axes are unit length and perpendicular, so a case that spoils one vector has no other
// reason to be refused.
QJsonObject validCs()
{
    return QJsonObject { { QStringLiteral("id"), QStringLiteral("cs-1") },
        { QStringLiteral("type"), QStringLiteral("user") }, { QStringLiteral("origin"), QJsonArray { 0, 0, 0 } },
        { QStringLiteral("xDir"), QJsonArray { 1, 0, 0 } }, { QStringLiteral("yDir"), QJsonArray { 0, 1, 0 } },
        { QStringLiteral("zDir"), QJsonArray { 0, 0, 1 } } };
}

// Holds both raValue and triangleCount, which the reader accepts for the ra notation. A case that
// switches to triangles must deal with raValue itself. There is no attachment key, so the
// attachment cases add a whole object.
QJsonObject validRoughness()
{
    return QJsonObject { { QStringLiteral("id"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") },
        { QStringLiteral("state"), QStringLiteral("valid") }, { QStringLiteral("notation"), QStringLiteral("ra") },
        { QStringLiteral("raValue"), 3.2 }, { QStringLiteral("triangleCount"), 1 },
        { QStringLiteral("anchorPoint"), QJsonArray { 1, 2, 3 } }, { QStringLiteral("placement"), QJsonObject {} },
        { QStringLiteral("faceReference"),
            QJsonObject { { QStringLiteral("id"), QStringLiteral("F1") },
                { QStringLiteral("type"), QStringLiteral("face") } } } };
}

} // namespace

// A missing type is refused, but a present one is matched after trimming and without regard to
// case, so " Part " passes. Vectors are checked one at a time: a zero or short one fails, while
// two equal axes do not.
TEST(DatumRecordJson, CoordinateSystemReadRules)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool ok;
    };
    const Case cases[] = {
        { "missing type", [](QJsonObject& o) { o.remove(QStringLiteral("type")); }, false },
        { "Part with blanks", [](QJsonObject& o) { o.insert(QStringLiteral("type"), QStringLiteral(" Part ")); },
            true },
        { "empty id", [](QJsonObject& o) { o.insert(QStringLiteral("id"), QString()); }, false },
        { "zero x axis",
            [](QJsonObject& o) {
                // A zero vector has no direction, so it cannot be scaled to unit length.
                o.insert(QStringLiteral("xDir"), QJsonArray { 0, 0, 0 });
            },
            false },
        { "origin of two",
            [](QJsonObject& o) {
                // A missing third coordinate is an error and is not filled in with zero.
                o.insert(QStringLiteral("origin"), QJsonArray { 0, 0 });
            },
            false },
        { "parallel axes",
            [](QJsonObject& o) {
                // yDir now equals xDir and the read still succeeds. A successful read therefore
                // does not promise perpendicular axes, and code using the record must not assume
                // them.
                o.insert(QStringLiteral("yDir"), QJsonArray { 1, 0, 0 });
            },
            true },
    };
    for (const Case& c : cases) {
        QJsonObject object = validCs();
        c.change(object);
        CoordinateSystemRecord record;
        QString error;
        EXPECT_EQ(coordinateSystemFromJson(object, record, &error), c.ok) << c.name;
        // On success the text must still be empty, so a caller may test the error as well as the
        // return value.
        EXPECT_EQ(error, c.ok ? QString() : kCs) << c.name;
    }

    QJsonObject object = validCs();
    object.insert(QStringLiteral("type"), QStringLiteral(" Part "));
    // Length 2 is accepted and scaled: 0, 0, 2 is written back as 0, 0, 1 below.
    object.insert(QStringLiteral("xDir"), QJsonArray { 0, 0, 2 });
    // A JSON number is not a boolean, so 1 does not lock the record; it reads as false instead of
    // failing.
    object.insert(QStringLiteral("locked"), 1);
    CoordinateSystemRecord record;
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(coordinateSystemFromJson(object, record, nullptr));
    EXPECT_EQ(record.source, QStringLiteral("user"));
    EXPECT_FALSE(record.locked);
    // The key is absent here, and absence means visible.
    EXPECT_TRUE(record.visible);
    const QJsonObject written = coordinateSystemToJson(record);
    EXPECT_EQ(written.value(QStringLiteral("type")).toString(), QStringLiteral("part"));
    EXPECT_EQ(written.value(QStringLiteral("xDir")).toArray(), (QJsonArray { 0.0, 0.0, 1.0 }));
    // None of these ids were in the input. The writer leaves an unset one out instead of writing
    // an empty string.
    for (const char* key : { "ownerId", "parentId", "originRefId", "xRefId", "yRefId", "zRefId" })
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key;
}

// One error string serves all the readers in this test, so each failing call has to replace the
// earlier text, not append to it.
TEST(DatumRecordJson, DatumRelationAndOverrideReadRules)
{
    DatumRecord datum;
    QString error;
    ASSERT_TRUE(datumFromJson(
        QJsonObject { { QStringLiteral("id"), QStringLiteral("d") }, { QStringLiteral("type"), QStringLiteral("cs") } },
        datum, &error));
    // "cs" is a short spelling that only the reader knows; the writer gives the long one, so text
    // may change over a read and write.
    EXPECT_EQ(datum.type, DatumReferenceType::CoordinateSystem);
    EXPECT_EQ(datumToJson(datum).value(QStringLiteral("type")).toString(), QStringLiteral("coordinate_system"));
    EXPECT_FALSE(datumFromJson(QJsonObject { { QStringLiteral("id"), QStringLiteral("d") },
                                   { QStringLiteral("type"), QStringLiteral("plane") } },
        datum, &error));
    EXPECT_EQ(error, QStringLiteral("Datum contains invalid data"));

    QJsonObject relation { { QStringLiteral("id"), QStringLiteral("r") },
        { QStringLiteral("assemblyCoordinateSystemId"), QStringLiteral("a") },
        { QStringLiteral("partCoordinateSystemId"), QStringLiteral("p") },
        { QStringLiteral("originInAssembly"), QJsonArray { 1, 2, 3 } },
        { QStringLiteral("xDir"), QJsonArray { 1, 0, 0 } }, { QStringLiteral("yDir"), QJsonArray { 0, 1, 0 } },
        { QStringLiteral("zDir"), QJsonArray { 0, 0, 1 } } };
    AssemblyPartRelation read;
    // partId is the sole thing lacking. The same object passes as soon as the key is inserted
    // below.
    EXPECT_FALSE(assemblyPartRelationFromJson(relation, read, &error));
    EXPECT_EQ(error, QStringLiteral("Assembly-part relation contains invalid data"));
    relation.insert(QStringLiteral("partId"), QStringLiteral("0:1:1:2"));
    ASSERT_TRUE(assemblyPartRelationFromJson(relation, read, &error));
    // The default source here is "auto", whereas a coordinate system without a source reads as
    // "user".
    EXPECT_EQ(read.source, QStringLiteral("auto"));

    struct Regime {
        const char* word;
        bool ok;
        const char* written;
    };
    // Two spellings lead to each regime but one is written: "assembly" becomes "common" and "part"
    // becomes "local". " LOCAL " shows trimming and case folding. The empty text for "global" is
    // never compared, because that read fails.
    for (const Regime& r : { Regime { "assembly", true, "common" }, Regime { "part", true, "local" },
             Regime { " LOCAL ", true, "local" }, Regime { "global", false, "" } }) {
        HoleDatumOverride override;
        const bool ok = holeDatumOverrideFromJson(QJsonObject { { QStringLiteral("holeId"), QStringLiteral("h") },
                                                      { QStringLiteral("regime"), QLatin1String(r.word) } },
            override, &error);
        EXPECT_EQ(ok, r.ok) << r.word;
        if (ok) {
            EXPECT_EQ(
                holeDatumOverrideToJson(override).value(QStringLiteral("regime")).toString(), QLatin1String(r.written));
        } else {
            EXPECT_EQ(error, QStringLiteral("Hole datum override contains invalid data"));
        }
    }
}

TEST(SurfaceRoughnessJson, ReaderChecksInOrder)
{
    // An empty expected text means the object must be accepted; otherwise it is the exact message.
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        QString expected;
    };
    // The returned function keeps its own copy of the value but only the pointer to the key, so
    // the key must outlive the table. String literals do.
    const auto put = [](const char* key, QJsonValue value) {
        return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
    };
    const QString enumMessage = QStringLiteral("Surface roughness contains an invalid id or enum value");
    // The notation ignores case but the state does not. An attachment without a type is accepted,
    // yet a leader_line needs a parameter: 0.5 passes, 1.5 and a missing one fail. An empty
    // fallback segment counts as none, while one with a start and no end is refused.
    const Case cases[] = {
        { "valid", [](QJsonObject&) {}, {} },
        { "notation RA", put("notation", QStringLiteral("RA")), {} },
        { "state Valid", put("state", QStringLiteral("Valid")), enumMessage },
        { "nil id", put("id", QStringLiteral("00000000-0000-0000-0000-000000000000")), enumMessage },
        { "edge reference",
            put("faceReference",
                QJsonObject { { QStringLiteral("id"), QStringLiteral("E1") },
                    { QStringLiteral("type"), QStringLiteral("edge") } }),
            QStringLiteral("Surface roughness face reference is invalid") },
        { "no reference", [](QJsonObject& o) { o.remove(QStringLiteral("faceReference")); },
            QStringLiteral("Geometry reference is invalid") },
        { "attachment type wire", put("attachment", QJsonObject { { QStringLiteral("type"), QStringLiteral("wire") } }),
            QStringLiteral("Surface roughness attachment type is invalid") },
        { "attachment without type",
            put("attachment", QJsonObject { { QStringLiteral("dimensionId"), QStringLiteral("x") } }), {} },
        { "segment without end",
            put("attachment",
                QJsonObject { { QStringLiteral("type"), QStringLiteral("leader_line") },
                    { QStringLiteral("dimensionId"), QStringLiteral("d") }, { QStringLiteral("parameter"), 0.5 },
                    { QStringLiteral("fallbackSegment"),
                        QJsonObject { { QStringLiteral("start"), QJsonArray { 0, 0, 0 } } } } }),
            QStringLiteral("Surface roughness attachment fallback segment is invalid") },
        { "empty segment",
            put("attachment",
                QJsonObject { { QStringLiteral("type"), QStringLiteral("leader_line") },
                    { QStringLiteral("dimensionId"), QStringLiteral("d") }, { QStringLiteral("parameter"), 0.5 },
                    { QStringLiteral("fallbackSegment"), QJsonObject {} } }),
            {} },
        { "parameter 1.5",
            put("attachment",
                QJsonObject { { QStringLiteral("type"), QStringLiteral("leader_line") },
                    { QStringLiteral("dimensionId"), QStringLiteral("d") }, { QStringLiteral("parameter"), 1.5 } }),
            QStringLiteral("Surface roughness leader attachment parameter is invalid") },
        { "no parameter",
            put("attachment",
                QJsonObject { { QStringLiteral("type"), QStringLiteral("leader_line") },
                    { QStringLiteral("dimensionId"), QStringLiteral("d") } }),
            QStringLiteral("Surface roughness leader attachment parameter is invalid") },
        { "ra 0", put("raValue", 0), QStringLiteral("Ra must be a positive finite value") },
        { "ra missing", [](QJsonObject& o) { o.remove(QStringLiteral("raValue")); },
            QStringLiteral("Ra must be a positive finite value") },
        { "triangles without count",
            [](QJsonObject& o) {
                o.insert(QStringLiteral("notation"), QStringLiteral("company_triangle"));
                // Removing raValue leaves the count as the only fault; otherwise the Ra conflict
                // could be reported instead.
                o.remove(QStringLiteral("raValue"));
                o.remove(QStringLiteral("triangleCount"));
            },
            QStringLiteral("Triangle count must be between 1 and 3") },
        { "triangles with null ra",
            [](QJsonObject& o) {
                o.insert(QStringLiteral("notation"), QStringLiteral("company_triangle"));
                // A null still counts as a present Ra value. Anything producing triangle records
                // must drop the key, not blank it. The count stays at a valid 1.
                o.insert(QStringLiteral("raValue"), QJsonValue::Null);
            },
            QStringLiteral("Triangle notation cannot also contain an Ra value") },
        { "anchor of two", put("anchorPoint", QJsonArray { 1, 2 }),
            QStringLiteral("Surface roughness contains invalid numeric data") },
    };
    for (const Case& c : cases) {
        QJsonObject object = validRoughness();
        c.change(object);
        SurfaceRoughnessRecord record;
        QString error;
        const bool ok = surfaceRoughnessFromJson(object, record, &error);
        EXPECT_EQ(ok, c.expected.isEmpty()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(error, c.expected) << c.name;
    }
}

// An attachment with no type falls back to the face kind, and its dimensionId and parameter do not
// survive a write.
TEST(SurfaceRoughnessJson, FaceAttachmentWritesNoAttachment)
{
    QJsonObject object = validRoughness();
    object.insert(QStringLiteral("attachment"),
        QJsonObject { { QStringLiteral("dimensionId"), QStringLiteral("x") }, { QStringLiteral("parameter"), 0.25 } });
    object.insert(QStringLiteral("notation"), QStringLiteral("RA"));
    SurfaceRoughnessRecord record;
    QString error;
    ASSERT_TRUE(surfaceRoughnessFromJson(object, record, &error)) << error.toStdString();
    EXPECT_EQ(record.attachment.type, SurfaceRoughnessAttachmentType::Face);
    EXPECT_TRUE(record.visible);
    // A default-constructed index is enough for the writer here; no model has to be loaded.
    const QJsonObject written = surfaceRoughnessToJson(record, ModelIndex {});
    EXPECT_FALSE(written.contains(QStringLiteral("attachment")));
    EXPECT_EQ(written.value(QStringLiteral("notation")).toString(), QStringLiteral("ra"));
}
