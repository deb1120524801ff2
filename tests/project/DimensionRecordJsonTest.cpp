/*
 * Checks how a dimension record is read from JSON and written back. One table alters a valid
 * record and expects either success or one exact message; a second test pins defaults and
 * conversions of single keys. The third fills a record with unusable numbers, writes it, and
 * demands that the reader accept the result, which ties the two directions together. The last
 * covers the enumeration texts, including values outside the enumeration.
 */
#include "project/DimensionRecordJson.h"
#include "core/PartIndex.h"
#include "project/DimensionStyleJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace velto;

namespace {

// Each text belongs to a group of checks: kA to the id and enumerations, kB to the group type and
// order, kC to numbers, the unit and the plane, kD to measurement points, kE to the reference
// count. The text is how a case shows which check refused the record.
const QString kA = QStringLiteral("Dimension contains an invalid id or enum value");
const QString kB = QStringLiteral("Dimension contains invalid group metadata");
const QString kC = QStringLiteral("Dimension contains invalid numeric data");
const QString kD = QStringLiteral("Dimension measurement point is invalid");
const QString kE = QStringLiteral("Dimension has the wrong reference count");

QJsonObject edgeReference(const QString& id)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("edge") },
        { QStringLiteral("hasPoint"), false } };
}

// Ids count from one, so a count of 2 gives E1 and E2. A count of zero gives an empty array.
QJsonArray references(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(edgeReference(QStringLiteral("E%1").arg(i + 1)));
    return array;
}

// A point distance that every check accepts.
QJsonObject validRecord()
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    o.insert(QStringLiteral("type"), QStringLiteral("point_distance"));
    o.insert(QStringLiteral("state"), QStringLiteral("valid"));
    o.insert(QStringLiteral("modelValue"), 25.0);
    o.insert(QStringLiteral("modelUnit"), QStringLiteral("mm"));
    // The reader refuses a record without a style. Taking it from the style writer keeps this base
    // valid when style keys are added.
    o.insert(QStringLiteral("style"), dimensionStyleToJson(DimensionStyle {}));
    // An empty placement is enough, since its parts are optional and switched on by their own has
    // flags.
    o.insert(QStringLiteral("placement"), QJsonObject {});
    o.insert(QStringLiteral("distanceAxis"), QStringLiteral("aligned"));
    o.insert(QStringLiteral("precision"), 2);
    o.insert(QStringLiteral("arrowMode"), QStringLiteral("fit"));
    o.insert(QStringLiteral("groupType"), QStringLiteral("none"));
    o.insert(QStringLiteral("measurementPoints"), QJsonArray {});
    // Two is a count that point_distance accepts; a single reference is refused in the table
    // below.
    o.insert(QStringLiteral("references"), references(2));
    return o;
}

struct Edit {
    const char* name;
    std::function<void(QJsonObject&)> change;
    QString expected; // empty: accepted
};

void set(QJsonObject& o, const char* key, const QJsonValue& value)
{
    o.insert(QLatin1String(key), value);
}

// The nested object comes out as a copy, so it has to be inserted again or the edit would be lost.
void setPlacement(QJsonObject& o, const char* key, const QJsonValue& value)
{
    QJsonObject placement = o.value(QLatin1String("placement")).toObject();
    placement.insert(QLatin1String(key), value);
    o.insert(QStringLiteral("placement"), placement);
}

} // namespace

TEST(DimensionRecordJson, ReaderChecksInOrder)
{
    // Limits are tested on both sides: precision 8 passes and 9 fails, group order -1 passes and
    // -2 fails, 10000 wire references pass and 10001 fail. Type and state must match exactly, but
    // the group type is trimmed and ignores case. A missing group type is accepted, while a
    // missing axis, arrow mode or precision is not. Precision 2.5 is refused, not rounded.
    const Edit edits[] = {
        { "braced id", [](QJsonObject& o) { set(o, "id", QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")); },
            {} },
        { "nil id", [](QJsonObject& o) { set(o, "id", QStringLiteral("00000000-0000-0000-0000-000000000000")); }, kA },
        { "id abc", [](QJsonObject& o) { set(o, "id", QStringLiteral("abc")); }, kA },
        { "missing id", [](QJsonObject& o) { o.remove(QStringLiteral("id")); }, kA },
        { "type Radius", [](QJsonObject& o) { set(o, "type", QStringLiteral("Radius")); }, kA },
        { "type unknown", [](QJsonObject& o) { set(o, "type", QStringLiteral("unknown")); }, kA },
        { "state Valid", [](QJsonObject& o) { set(o, "state", QStringLiteral("Valid")); }, kA },
        { "no distance axis", [](QJsonObject& o) { o.remove(QStringLiteral("distanceAxis")); }, kA },
        { "no arrow mode", [](QJsonObject& o) { o.remove(QStringLiteral("arrowMode")); }, kA },
        // An enum failure wins over a group failure found later.
        { "enum before group",
            [](QJsonObject& o) {
                set(o, "arrowMode", QStringLiteral("x"));
                set(o, "groupOrder", -5);
            },
            kA },
        { "group Chain with blanks", [](QJsonObject& o) { set(o, "groupType", QStringLiteral("  Chain ")); }, {} },
        { "group missing", [](QJsonObject& o) { o.remove(QStringLiteral("groupType")); }, {} },
        { "group word", [](QJsonObject& o) { set(o, "groupType", QStringLiteral("stack")); }, kB },
        { "group order -1", [](QJsonObject& o) { set(o, "groupOrder", -1); }, {} },
        { "group order -2", [](QJsonObject& o) { set(o, "groupOrder", -2); }, kB },
        { "precision missing", [](QJsonObject& o) { o.remove(QStringLiteral("precision")); }, kC },
        { "precision 8", [](QJsonObject& o) { set(o, "precision", 8); }, {} },
        { "precision 9", [](QJsonObject& o) { set(o, "precision", 9); }, kC },
        { "precision 2.5", [](QJsonObject& o) { set(o, "precision", 2.5); }, kC },
        { "value missing", [](QJsonObject& o) { o.remove(QStringLiteral("modelValue")); }, kC },
        { "value text", [](QJsonObject& o) { set(o, "modelValue", QStringLiteral("25")); }, kC },
        { "unit empty", [](QJsonObject& o) { set(o, "modelUnit", QString()); }, kC },
        { "style missing", [](QJsonObject& o) { o.remove(QStringLiteral("style")); },
            QStringLiteral("Dimension style is missing") },
        { "style size zero",
            [](QJsonObject& o) {
                QJsonObject style = o.value(QLatin1String("style")).toObject();
                // Zero is outside the allowed range, and the style reader's own message naming the
                // key is passed through unchanged.
                style.insert(QStringLiteral("dxfArrowSize"), 0);
                o.insert(QStringLiteral("style"), style);
            },
            QStringLiteral("Dimension style dxfArrowSize is out of range") },
        { "plane normal zero",
            [](QJsonObject& o) {
                // The flag has to be on for the plane to be read at all. The origin is good, which
                // leaves the zero normal, a vector without a direction, as the only fault.
                setPlacement(o, "hasPlane", true);
                setPlacement(o, "planeOrigin", QJsonArray { 0, 0, 0 });
                setPlacement(o, "planeNormal", QJsonArray { 0, 0, 0 });
            },
            kC },
        { "unused broken direction",
            [](QJsonObject& o) {
                // With the flag off the direction is not examined, so even text in place of an
                // array does no harm.
                setPlacement(o, "hasDirection", false);
                setPlacement(o, "direction", QStringLiteral("broken"));
            },
            {} },
        { "flyout set but missing", [](QJsonObject& o) { setPlacement(o, "hasFlyout", true); }, {} },
        { "point of two",
            [](QJsonObject& o) {
                set(o, "measurementPoints", QJsonArray { QJsonArray { 0, 0 } });
            },
            kD },
        { "one reference", [](QJsonObject& o) { set(o, "references", references(1)); }, kE },
        { "three point angle of two",
            [](QJsonObject& o) {
                set(o, "type", QStringLiteral("three_point_angle"));
                set(o, "references", references(2));
            },
            kE },
        { "wire of 10000",
            [](QJsonObject& o) {
                set(o, "type", QStringLiteral("wire_length"));
                set(o, "references", references(10000));
            },
            {} },
        { "wire of 10001",
            [](QJsonObject& o) {
                set(o, "type", QStringLiteral("wire_length"));
                set(o, "references", references(10001));
            },
            kE },
        { "leader of none",
            [](QJsonObject& o) {
                set(o, "type", QStringLiteral("leader"));
                set(o, "references", QJsonArray {});
            },
            kE },
        { "reference type Edge",
            [](QJsonObject& o) {
                QJsonArray refs = references(2);
                // Only the second reference is spoilt, so the reader must check past the first.
                // The type is case sensitive, and the edited copy must be stored back into the
                // array.
                QJsonObject second = refs[1].toObject();
                second.insert(QStringLiteral("type"), QStringLiteral("Edge"));
                refs[1] = second;
                set(o, "references", refs);
            },
            QStringLiteral("Geometry reference is invalid") },
    };
    // Every edit starts from a new valid record, so the rows can be reordered or removed freely.
    for (const Edit& edit : edits) {
        QJsonObject object = validRecord();
        edit.change(object);
        DimensionRecord record;
        QString error;
        const bool ok = dimensionFromJson(object, record, error);
        EXPECT_EQ(ok, edit.expected.isEmpty()) << edit.name << ": " << error.toStdString();
        EXPECT_EQ(error, edit.expected) << edit.name;
    }
}

// Gathers the keys that are converted or defaulted instead of refused, then writes the same record
// to see which of them are left out.
TEST(DimensionRecordJson, ReadRulesOfSingleKeys)
{
    QJsonObject object = validRecord();
    set(object, "groupType", QStringLiteral("progressive"));
    set(object, "modelValue", -12.5);
    object.remove(QStringLiteral("source"));
    set(object, "cornerExtension",
        QJsonObject {
            { QStringLiteral("apex"), QJsonArray { 1, 2, 3 } }, { QStringLiteral("leg0"), QJsonArray { 1, 2, 3 } } });
    // Unlike a direction, a flyout is read even with its flag off: 4.5 reaches the record while
    // hasFlyout stays false. The writer follows the flag and omits it.
    setPlacement(object, "hasFlyout", false);
    setPlacement(object, "flyout", 4.5);
    setPlacement(object, "hasPlane", true);
    setPlacement(object, "planeOrigin", QJsonArray { 1, 2, 3 });
    // The normal is scaled to unit length, so the 2 in Z reads back as 1.
    setPlacement(object, "planeNormal", QJsonArray { 0, 0, 2 });
    DimensionRecord record;
    QString error;
    ASSERT_TRUE(dimensionFromJson(object, record, error)) << error.toStdString();
    // In this progressive group the sign is dropped: -12.5 is stored as 12.5.
    EXPECT_EQ(record.modelValue, 12.5);
    EXPECT_EQ(record.source, QStringLiteral("user"));
    // The extension holds an apex and leg0 only. That does not fail the whole record; the
    // extension is treated as absent and is not written later.
    EXPECT_FALSE(record.hasCornerExtension);
    EXPECT_EQ(record.placement.flyout, 4.5);
    EXPECT_FALSE(record.placement.hasFlyout);
    EXPECT_EQ(record.placement.plane.Axis().Direction().Z(), 1.0);
    EXPECT_EQ(record.placement.plane.Location().Y(), 2.0);

    const QJsonObject written = dimensionToJson(record, ModelIndex {});
    EXPECT_FALSE(written.contains(QStringLiteral("cornerExtension")));
    // "user" is what the reader assumes for a missing source, so the writer can omit it. The two
    // defaults must change together, or saved records would come back with another source.
    EXPECT_FALSE(written.contains(QStringLiteral("source")));
    EXPECT_FALSE(written.value(QStringLiteral("placement")).toObject().contains(QStringLiteral("flyout")));
    record.source = QStringLiteral("llm");
    EXPECT_EQ(dimensionToJson(record, ModelIndex {}).value(QStringLiteral("source")).toString(), QStringLiteral("llm"));
}

// The writer never writes what its reader refuses when a safe form exists.
TEST(DimensionRecordJson, WriterNormalisesWhatTheReaderWouldRefuse)
{
    // JSON has no form for NaN or infinity, and Qt writes them as null, which a reader expecting a
    // number cannot take back.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    DimensionRecord record;
    // The id, the type and the number of references stay valid, so the read below depends only on
    // the repairs to the other fields.
    record.id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    record.type = DimensionKind::EdgeLength;
    GeometryReference edge;
    edge.id = QStringLiteral("E1");
    edge.type = ReferenceKind::Edge;
    edge.hasPoint = true;
    // One bad coordinate is enough to drop the point. The reference itself must stay, or the count
    // would be wrong.
    edge.point = gp_Pnt(nan, 0.0, 0.0);
    record.references = { edge };
    record.modelValue = inf;
    record.modelUnit.clear();
    // Out-of-range integers move to the nearest accepted value: 12 becomes 8 and the group order
    // -7 becomes -1.
    record.precision = 12;
    record.groupOrder = -7;
    // The second point is left out because of its infinite Y, so one of the two remains.
    record.measurementPoints = { gp_Pnt(1.0, 2.0, 3.0), gp_Pnt(0.0, inf, 0.0) };
    record.hasCornerExtension = true;
    record.apex = gp_Pnt(nan, nan, nan);
    record.placement.hasTextPosition = true;
    record.placement.textPosition = gp_Pnt(0.0, 0.0, -inf);
    // An optional value that is not finite switches its flag off, as also happens to the text
    // position and the corner extension.
    record.placement.hasFlyout = true;
    record.placement.flyout = nan;
    // Style values are replaced one by one: precision -3 returns as 1, dual precision 40 as 3, a
    // zero text height as 32 and a negative line gap as 0.5. The rest of the style is kept.
    record.style.precision = -3;
    record.style.dualPrecision = 40;
    record.style.textHeightPixels = 0.0;
    record.style.dxfDimensionLineGap = -1.0;
    record.style.upperTolerance = nan;
    record.style.name.clear();

    const QJsonObject written = dimensionToJson(record, ModelIndex {});
    DimensionRecord read;
    QString error;
    // Goes through real JSON text, because an object in memory can still hold a double that the
    // text cannot express. The assertion stops the test before fields of a refused record are
    // compared.
    ASSERT_TRUE(dimensionFromJson(QJsonDocument::fromJson(QJsonDocument(written).toJson()).object(), read, error))
        << error.toStdString();
    EXPECT_EQ(read.modelValue, 0.0);
    EXPECT_EQ(read.modelUnit, QStringLiteral("mm"));
    EXPECT_EQ(read.precision, 8);
    EXPECT_EQ(read.groupOrder, -1);
    ASSERT_EQ(read.measurementPoints.size(), 1u);
    EXPECT_FALSE(read.hasCornerExtension);
    EXPECT_FALSE(read.placement.hasTextPosition);
    EXPECT_FALSE(read.placement.hasFlyout);
    EXPECT_FALSE(read.references[0].hasPoint);
    EXPECT_EQ(read.style.precision, 1);
    EXPECT_EQ(read.style.dualPrecision, 3);
    EXPECT_EQ(read.style.textHeightPixels, 32.0);
    EXPECT_EQ(read.style.dxfDimensionLineGap, 0.5);
    EXPECT_EQ(read.style.upperTolerance, 0.0);
    EXPECT_EQ(read.style.name, QStringLiteral("ISO-mm"));
}

// A name function given a value outside its enumeration returns a fixed fallback: "invalid",
// "aligned" or "fit". The negative axis shows that the lower end is covered too.
TEST(DimensionRecordJson, EnumerationTexts)
{
    EXPECT_EQ(dimensionStateName(static_cast<DimensionState>(7)), QStringLiteral("invalid"));
    EXPECT_EQ(distanceAxisName(static_cast<DistanceAxis>(-1)), QStringLiteral("aligned"));
    EXPECT_EQ(arrowModeName(static_cast<DimensionArrowMode>(3)), QStringLiteral("fit"));
    // Starts at a different kind, so that a successful parse is visible as a change.
    DimensionKind kind = DimensionKind::Leader;
    EXPECT_TRUE(parseDimensionType(QStringLiteral("parallel_face_distance"), kind));
    EXPECT_EQ(kind, DimensionKind::ParallelFaceDistance);
    // A leading blank is not trimmed here. A failed parse leaves the output as it was, so a caller
    // can preset it.
    EXPECT_FALSE(parseDimensionType(QStringLiteral(" radius"), kind));
    EXPECT_EQ(kind, DimensionKind::ParallelFaceDistance);
    DimensionRecord bad;
    bad.type = static_cast<DimensionKind>(20);
    // The writer still produces an object for such a kind, but the reader refuses the type
    // "unknown", so this record cannot be read back.
    EXPECT_EQ(dimensionToJson(bad, ModelIndex {}).value(QStringLiteral("type")).toString(), QStringLiteral("unknown"));
}
