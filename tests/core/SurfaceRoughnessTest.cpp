/*
 * Checks the surface roughness records, their labels, stored names and validation, and the store
 * that keeps them with undo and redo. Small builders make valid records, and the tests then change
 * a field or two to reach one outcome. Validation and preparation work on a record alone; adding,
 * updating or replacing also puts it into the store. A successful change to the store is one undo
 * step, while a refused or empty change leaves both the records and the history as they were. Ids
 * are compared as UUIDs, so braces and letter case make no difference.
 */
#include "core/roughness/SurfaceRoughness.h"
#include "core/roughness/SurfaceRoughnessStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace velto;

namespace {

// Sets only the id and the kind. Face is the kind validation accepts; the edge reference case
// below flips just this type.
GeometryReference faceRef(const QString& id)
{
    GeometryReference reference;
    reference.id = id;
    reference.type = ReferenceKind::Face;
    return reference;
}

// Leaves the notation at its default, which has to be Ra for the expected labels and messages to
// hold. The id stays empty, so such a record can be prepared or added but fails a validation that
// checks the id.
SurfaceRoughnessRecord raRecord(const QString& faceId, double ra)
{
    SurfaceRoughnessRecord record(faceRef(faceId), gp_Pnt(1.0, 2.0, 3.0));
    record.raValue = ra;
    return record;
}

// Leaves the Ra value unset, because validation refuses a triangle record that also has one. The
// count is passed on unchecked so that tests can ask for 0, 4 or 5.
SurfaceRoughnessRecord triangleRecord(const QString& faceId, int count)
{
    SurfaceRoughnessRecord record(faceRef(faceId), gp_Pnt());
    record.notation = SurfaceRoughnessNotation::CompanyTriangle;
    record.triangleCount = count;
    return record;
}

// Takes the record by value, so one base record can be given several ids without being changed
// itself.
SurfaceRoughnessRecord withId(SurfaceRoughnessRecord record, const QString& id)
{
    record.id = id;
    return record;
}

// Both ids are lower case and without braces; tests build the other written forms from them. Where
// a store only holds ids it made itself, kId2 serves as an id that matches no record.
const QString kId1 = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kId2 = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// NaN compares false with every number, so a check such as "value <= 0" alone would let it
// through. Infinity passes a plain "greater than 0" check in the same way.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// A record that cannot be shown gives an empty label, not a partial one: this covers a missing,
// zero or NaN Ra value and a triangle count outside 1 to 3.
TEST(SurfaceRoughnessLabel, RaAndTriangleLabels)
{
    const QString triangle(QChar(0x25BD));
    struct Case {
        SurfaceRoughnessRecord record;
        int precision;
        QString expected;
    };
    // A missing value is a case apart from 0.0, since the field is optional.
    SurfaceRoughnessRecord noValue = raRecord(QStringLiteral("F1"), 1.0);
    noValue.raValue.reset();
    // The precision is held between 0 and 8 decimals: 12 gives "1.60000000", and -3 acts as 0, so
    // 1.6 rounds to "2". Triangle labels ignore the precision and repeat the sign once per count.
    const Case cases[] = {
        { raRecord(QStringLiteral("F1"), 3.2), 2, QStringLiteral("Ra 3.20") },
        { raRecord(QStringLiteral("F1"), 3.2), 0, QStringLiteral("Ra 3") },
        { raRecord(QStringLiteral("F1"), 1.6), 12, QStringLiteral("Ra 1.60000000") },
        { raRecord(QStringLiteral("F1"), 1.6), -3, QStringLiteral("Ra 2") },
        { raRecord(QStringLiteral("F1"), 0.0), 1, QString() },
        { raRecord(QStringLiteral("F1"), kNaN), 1, QString() },
        { noValue, 1, QString() },
        { triangleRecord(QStringLiteral("F1"), 1), 1, triangle },
        { triangleRecord(QStringLiteral("F1"), 3), 1, triangle + triangle + triangle },
        { triangleRecord(QStringLiteral("F1"), 4), 1, QString() },
        { triangleRecord(QStringLiteral("F1"), 0), 1, QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(surfaceRoughnessLabel(c.record, c.precision), c.expected) << c.expected.toStdString();
}

TEST(SurfaceRoughnessNames, ParseIgnoresCaseAndLeavesOutputOnFailure)
{
    // Starts on the value that is not expected next, so the first check proves that the parser
    // wrote its output.
    SurfaceRoughnessNotation notation = SurfaceRoughnessNotation::CompanyTriangle;
    EXPECT_TRUE(parseSurfaceRoughnessNotation(QStringLiteral("RA"), notation));
    EXPECT_EQ(notation, SurfaceRoughnessNotation::Ra);
    EXPECT_TRUE(parseSurfaceRoughnessNotation(QStringLiteral("Company_Triangle"), notation));
    EXPECT_EQ(notation, SurfaceRoughnessNotation::CompanyTriangle);
    // Only the full name is accepted. Neither this failure nor the empty text may touch the
    // output, which is checked once after both.
    EXPECT_FALSE(parseSurfaceRoughnessNotation(QStringLiteral("triangle"), notation));
    EXPECT_FALSE(parseSurfaceRoughnessNotation(QString(), notation));
    EXPECT_EQ(notation, SurfaceRoughnessNotation::CompanyTriangle);

    SurfaceRoughnessAttachmentType type = SurfaceRoughnessAttachmentType::Face;
    EXPECT_TRUE(parseSurfaceRoughnessAttachmentType(QStringLiteral("Leader_Line"), type));
    EXPECT_EQ(type, SurfaceRoughnessAttachmentType::LeaderLine);
    // Empty text is accepted here and means Face, whereas an empty notation is refused. The
    // variable holds LeaderLine beforehand, so the change to Face is visible.
    EXPECT_TRUE(parseSurfaceRoughnessAttachmentType(QString(), type));
    EXPECT_EQ(type, SurfaceRoughnessAttachmentType::Face);
    // Set back to LeaderLine so that a parser falling back to Face on bad text would be noticed.
    type = SurfaceRoughnessAttachmentType::LeaderLine;
    EXPECT_FALSE(parseSurfaceRoughnessAttachmentType(QStringLiteral("leader"), type));
    EXPECT_EQ(type, SurfaceRoughnessAttachmentType::LeaderLine);

    // The texts stored in project files.
    EXPECT_EQ(surfaceRoughnessNotationName(SurfaceRoughnessNotation::Ra), QStringLiteral("ra"));
    EXPECT_EQ(
        surfaceRoughnessNotationName(SurfaceRoughnessNotation::CompanyTriangle), QStringLiteral("company_triangle"));
    // A number outside the enum gives an empty name, so it cannot pass for one of the valid texts.
    EXPECT_EQ(surfaceRoughnessNotationName(static_cast<SurfaceRoughnessNotation>(5)), QString());
    EXPECT_EQ(
        surfaceRoughnessAttachmentTypeName(SurfaceRoughnessAttachmentType::LeaderLine), QStringLiteral("leader_line"));
    EXPECT_EQ(surfaceRoughnessAttachmentTypeName(static_cast<SurfaceRoughnessAttachmentType>(-1)), QString());
}

// Each row changes a valid record and names the one message expected. Where a record has several
// faults, the order of the checks decides which message is given, so reordering them changes what
// callers see.
TEST(SurfaceRoughnessValidation, FirstFailingCheckGivesItsMessage)
{
    using Edit = std::function<void(SurfaceRoughnessRecord&)>;
    // Turns a record into a valid leader attachment: the parameter keeps its default and there is
    // no fallback segment, which the "leader at 0" row accepts. Rows capture this lambda by
    // reference, so it has to outlive the table.
    const auto leader = [](SurfaceRoughnessRecord& r) {
        r.attachment.type = SurfaceRoughnessAttachmentType::LeaderLine;
        r.attachment.dimensionId = QStringLiteral("d1");
    };
    // Stands for success in the table: an empty expected text means both a true result and an
    // empty error.
    const QString ok;
    const QString badId = QStringLiteral("Surface roughness annotation has an invalid id");
    const QString badFace = QStringLiteral("Surface roughness annotation requires one face reference");
    const QString badAnchor = QStringLiteral("Surface roughness anchor point is invalid");
    const QString badState = QStringLiteral("Surface roughness state is invalid");
    const QString noDimension = QStringLiteral("Surface roughness leader attachment requires a dimension id");
    const QString badParameter = QStringLiteral("Surface roughness leader attachment parameter is invalid");
    const QString badSegment = QStringLiteral("Surface roughness leader attachment segment is invalid");
    const QString badType = QStringLiteral("Surface roughness attachment type is invalid");
    const QString badRa = QStringLiteral("Ra must be a positive finite value");
    const QString badCount = QStringLiteral("Triangle count must be between 1 and 3");
    const QString raOnTriangle = QStringLiteral("Triangle notation cannot also contain an Ra value");
    const QString badNotation = QStringLiteral("Surface roughness notation is invalid");

    // The base is stored by value and the edit runs later on a copy, so the order of the rows does
    // not matter.
    struct Case {
        const char* name;
        SurfaceRoughnessRecord base;
        Edit edit;
        QString expected;
    };
    // The two face ids are written differently, one as a path and one as a short name, and both
    // are accepted.
    const SurfaceRoughnessRecord ra = withId(raRecord(QStringLiteral("0:1:1:1/F3"), 3.2), kId1);
    const SurfaceRoughnessRecord triangle = withId(triangleRecord(QStringLiteral("F3"), 2), kId1);
    const Case cases[] = {
        { "ra record", ra, [](auto&) {}, ok },
        { "triangle record", triangle, [](auto&) {}, ok },
        { "id in braces", ra, [](auto& r) { r.id = QLatin1Char('{') + kId1.toUpper() + QLatin1Char('}'); }, ok },
        { "empty id", ra, [](auto& r) { r.id.clear(); }, badId },
        { "nil id", ra, [](auto& r) { r.id = QStringLiteral("00000000-0000-0000-0000-000000000000"); }, badId },
        { "id without hyphens", ra, [](auto& r) { r.id = QString(kId1).remove(QLatin1Char('-')); }, badId },
        { "id with a stray brace", ra, [](auto& r) { r.id = QLatin1Char('{') + kId1; }, badId },
        { "edge reference", ra, [](auto& r) { r.faceReference.type = ReferenceKind::Edge; }, badFace },
        { "empty face id before bad anchor", ra,
            [](auto& r) {
                // Two faults at once: the face message must win, which fixes the face check before
                // the anchor check.
                r.faceReference.id.clear();
                r.anchorPoint.SetX(kNaN);
            },
            badFace },
        { "infinite anchor", ra, [](auto& r) { r.anchorPoint.SetZ(kInf); }, badAnchor },
        { "state 3", ra, [](auto& r) { r.state = static_cast<DimensionState>(3); }, badState },
        { "dangling is allowed", ra, [](auto& r) { r.state = DimensionState::Dangling; }, ok },
        { "face attachment ignores leader fields", ra,
            [](auto& r) {
                // With a Face attachment the leader fields are not looked at, so even a NaN
                // parameter, refused on a leader, does no harm here.
                r.attachment.parameter = kNaN;
                r.attachment.fallbackSegment = SurfaceRoughnessSegment {};
            },
            ok },
        { "leader without dimension", ra,
            [&](auto& r) {
                // The helper has to run first, because it sets the dimension id that is cleared
                // next.
                leader(r);
                r.attachment.dimensionId.clear();
            },
            noDimension },
        { "leader at 0", ra, [&](auto& r) { leader(r); }, ok },
        { "leader at 1", ra,
            [&](auto& r) {
                leader(r);
                // The upper end belongs to the range, so exactly 1.0 is valid.
                r.attachment.parameter = 1.0;
            },
            ok },
        { "leader past 1", ra,
            [&](auto& r) {
                leader(r);
                // No tolerance is granted at this distance: 0.0000001 above the limit is already
                // refused.
                r.attachment.parameter = 1.0000001;
            },
            badParameter },
        { "leader at NaN", ra,
            [&](auto& r) {
                leader(r);
                // NaN is neither below 0 nor above 1, so a check written as two "outside"
                // comparisons would miss it.
                r.attachment.parameter = kNaN;
            },
            badParameter },
        { "coincident segment", ra,
            [&](auto& r) {
                leader(r);
                // Both ends are finite but equal, so the segment has no length and no direction.
                r.attachment.fallbackSegment = SurfaceRoughnessSegment { gp_Pnt(1, 1, 1), gp_Pnt(1, 1, 1) };
            },
            badSegment },
        { "infinite segment", ra,
            [&](auto& r) {
                leader(r);
                // One infinite coordinate out of six is enough to refuse the segment.
                r.attachment.fallbackSegment = SurfaceRoughnessSegment { gp_Pnt(0, 0, 0), gp_Pnt(kInf, 0, 0) };
            },
            badSegment },
        { "good segment", ra,
            [&](auto& r) {
                leader(r);
                r.attachment.fallbackSegment = SurfaceRoughnessSegment { gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0) };
            },
            ok },
        { "attachment type 2", ra, [](auto& r) { r.attachment.type = static_cast<SurfaceRoughnessAttachmentType>(2); },
            badType },
        { "ra missing", ra, [](auto& r) { r.raValue.reset(); }, badRa },
        { "ra zero", ra, [](auto& r) { r.raValue = 0.0; }, badRa },
        { "ra negative", ra, [](auto& r) { r.raValue = -1.6; }, badRa },
        { "ra infinite", ra, [](auto& r) { r.raValue = kInf; }, badRa },
        { "ra NaN", ra, [](auto& r) { r.raValue = kNaN; }, badRa },
        { "triangle 0", triangle, [](auto& r) { r.triangleCount = 0; }, badCount },
        { "triangle 4", triangle, [](auto& r) { r.triangleCount = 4; }, badCount },
        { "triangle with ra", triangle, [](auto& r) { r.raValue = 3.2; }, raOnTriangle },
        { "notation 2", ra, [](auto& r) { r.notation = static_cast<SurfaceRoughnessNotation>(2); }, badNotation },
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so an edit cannot leak into another row.
        SurfaceRoughnessRecord record = c.base;
        c.edit(record);
        // The text is filled beforehand so that success has to clear it; leaving an old message in
        // place would fail the valid rows.
        QString error = QStringLiteral("left over");
        EXPECT_EQ(validateSurfaceRoughness(record, error, true), c.expected.isEmpty()) << c.name;
        EXPECT_EQ(error, c.expected) << c.name;
    }
}

// Preparing checks everything but the id and hands back a record that is not yet stored, so a
// caller can look at it before adding it.
TEST(SurfaceRoughnessValidation, PrepareSkipsTheIdCheckAndStoresNothing)
{
    // The builder gives no id. Full validation would refuse that, but here the record passes and
    // comes back with its id still empty.
    const SurfaceRoughnessResult prepared = prepareSurfaceRoughness(raRecord(QStringLiteral("F2"), 0.8));
    ASSERT_TRUE(prepared.ok) << prepared.error.toStdString();
    EXPECT_TRUE(prepared.record.id.isEmpty());
    EXPECT_EQ(prepared.record.raValue, 0.8);

    // On refusal the result holds the message and a record without the face id that was passed in,
    // so callers have to look at ok before using the record.
    const SurfaceRoughnessResult refused = prepareSurfaceRoughness(triangleRecord(QStringLiteral("F2"), 5));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("Triangle count must be between 1 and 3"));
    EXPECT_TRUE(refused.record.faceReference.id.isEmpty());

    // The store's own prepare methods build the record from its parts and set the notation to
    // match.
    SurfaceRoughnessStore store;
    const SurfaceRoughnessResult ra = store.prepareRa(faceRef(QStringLiteral("F2")), gp_Pnt(0, 0, 5), 6.3);
    ASSERT_TRUE(ra.ok);
    EXPECT_EQ(ra.record.notation, SurfaceRoughnessNotation::Ra);
    EXPECT_EQ(ra.record.raValue, 6.3);
    EXPECT_EQ(ra.record.anchorPoint.Z(), 5.0);
    const SurfaceRoughnessResult triangle = store.prepareTriangle(faceRef(QStringLiteral("F2")), gp_Pnt(), 3);
    ASSERT_TRUE(triangle.ok);
    EXPECT_EQ(triangle.record.triangleCount, 3);
    // A leftover Ra value would make the triangle record invalid.
    EXPECT_FALSE(triangle.record.raValue.has_value());
    EXPECT_FALSE(store.prepareRa(faceRef(QStringLiteral("F2")), gp_Pnt(), -1.0).ok);
    // Three prepare calls, one of them refused, have left neither a record nor an undo step.
    EXPECT_TRUE(store.records().empty());
    EXPECT_FALSE(store.canUndo());
}

TEST(SurfaceRoughnessStore, AddGivesANewIdAndRefusesASecondRecordOnAFace)
{
    SurfaceRoughnessStore store;
    // The record arrives with a valid id, yet add replaces it with a new one. Callers must go on
    // with the id in the result, not the one they passed in.
    const SurfaceRoughnessResult first = store.add(withId(raRecord(QStringLiteral("F1"), 3.2), kId1));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_NE(first.record.id, kId1);
    QString error;
    // The new id passes the same check as an id given by hand, and is written without braces.
    EXPECT_TRUE(validateSurfaceRoughness(first.record, error, true)) << error.toStdString();
    EXPECT_FALSE(first.record.id.startsWith(QLatin1Char('{')));
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].id, first.record.id);

    // F1 is taken whatever the notation, so a triangle record is refused as well. It goes through
    // addRecord, which keeps the same rule as add.
    const SurfaceRoughnessResult second = store.addRecord(triangleRecord(QStringLiteral("F1"), 1));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.error, QStringLiteral("This face already has a surface roughness annotation"));
    EXPECT_EQ(store.records().size(), 1u);

    // F2 is still free, so only the NaN value can be the reason for this refusal.
    const SurfaceRoughnessResult invalid = store.add(raRecord(QStringLiteral("F2"), kNaN));
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.error, QStringLiteral("Ra must be a positive finite value"));

    // The refused attempt has not claimed F2, so a valid record can still be placed there.
    const SurfaceRoughnessResult other = store.add(triangleRecord(QStringLiteral("F2"), 2));
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.record.id, first.record.id);
    EXPECT_EQ(store.records().size(), 2u);

    // One undo step per stored record, none for refusals.
    EXPECT_TRUE(store.undo());
    // Two adds succeeded and two were refused, so exactly two undo steps exist and the third call
    // fails.
    EXPECT_TRUE(store.undo());
    EXPECT_FALSE(store.undo());
    EXPECT_TRUE(store.records().empty());
}

// An update finds its record by id and replaces its fields, under the same checks and the same
// one-per-face rule as an add.
TEST(SurfaceRoughnessStore, UpdateKeepsOneRecordPerFace)
{
    SurfaceRoughnessStore store;
    const SurfaceRoughnessRecord onF1 = store.add(raRecord(QStringLiteral("F1"), 3.2)).record;
    const SurfaceRoughnessRecord onF2 = store.add(raRecord(QStringLiteral("F2"), 6.3)).record;

    SurfaceRoughnessRecord changed = onF1;
    changed.raValue = 1.6;
    EXPECT_TRUE(store.update(changed));
    EXPECT_EQ(store.find(onF1.id)->raValue, 1.6);

    // F2 belongs to the other record, so the move is refused; F3 is free, so the next one
    // succeeds. The moved record keeps its place in the list.
    changed.faceReference.id = QStringLiteral("F2");
    EXPECT_FALSE(store.update(changed));
    changed.faceReference.id = QStringLiteral("F3");
    EXPECT_TRUE(store.update(changed));
    EXPECT_EQ(store.records()[0].faceReference.id, QStringLiteral("F3"));
    EXPECT_EQ(store.records()[1].id, onF2.id);

    // An id that is not in the store is refused; update does not turn into an add.
    SurfaceRoughnessRecord unknown = changed;
    unknown.id = kId2;
    EXPECT_FALSE(store.update(unknown));
    // Taking away the Ra value makes the record invalid, and the stored one stays as it was.
    SurfaceRoughnessRecord broken = changed;
    broken.raValue.reset();
    EXPECT_FALSE(store.update(broken));

    // The three refused updates left no step, so one undo takes back the move to F3. The earlier
    // change to 1.6 was a step of its own and remains.
    EXPECT_TRUE(store.undo());
    EXPECT_EQ(store.records()[0].faceReference.id, QStringLiteral("F1"));
    EXPECT_EQ(store.records()[0].raValue, 1.6);
}

TEST(SurfaceRoughnessStore, SetVisibleAndRemoveAddNoStepWhenNothingChanges)
{
    SurfaceRoughnessStore store;
    const QString a = store.add(raRecord(QStringLiteral("F1"), 3.2)).record.id;
    const QString b = store.add(raRecord(QStringLiteral("F2"), 3.2)).record.id;
    const QString c = store.add(raRecord(QStringLiteral("F3"), 3.2)).record.id;
    // Going back and forth once must bring the third record back under the same id, since the
    // removal below still uses c.
    store.undo();
    store.redo();
    ASSERT_EQ(store.records().size(), 3u);

    // Returns false when the flag already has the wanted value, and equally when the id is
    // unknown.
    EXPECT_FALSE(store.setVisible(a, true));
    EXPECT_FALSE(store.setVisible(kId2, false));
    EXPECT_TRUE(store.canRedo() == false);
    EXPECT_TRUE(store.setVisible(a, false));
    EXPECT_FALSE(store.find(a)->visible);

    // "F1" is a face id, not a record id, so nothing in this list matches and nothing is removed.
    EXPECT_FALSE(store.remove({ kId2, QStringLiteral("F1") }));
    // Unknown ids in the list are skipped; the call succeeds because a and c match, and both go in
    // a single step.
    EXPECT_TRUE(store.remove({ a, kId2, c }));
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].id, b);

    // The removal was one step; the visibility change was the one before.
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(store.records().size(), 3u);
    EXPECT_FALSE(store.find(a)->visible);
    // Reaching the visibility change with the second undo shows that the calls returning false in
    // between added no step.
    ASSERT_TRUE(store.undo());
    EXPECT_TRUE(store.find(a)->visible);
}

// The list is checked as a whole before it takes effect: one bad record refuses them all, and the
// current records stay. Unlike add, accepted records keep the ids they come with.
TEST(SurfaceRoughnessStore, ReplaceAllIsOneStepAndRefusesBadListsWhole)
{
    SurfaceRoughnessStore store;
    const SurfaceRoughnessRecord kept = store.add(raRecord(QStringLiteral("F9"), 12.5)).record;

    // Both records sit on F1 on purpose, so that the accepted list below also covers two records
    // on one face.
    const SurfaceRoughnessRecord first = withId(raRecord(QStringLiteral("F1"), 3.2), kId1);
    const SurfaceRoughnessRecord second = withId(triangleRecord(QStringLiteral("F1"), 2), kId2);
    // Each list fails for one reason: a repeated id, an id that is no UUID, or a record that is
    // invalid in itself.
    const std::vector<std::vector<SurfaceRoughnessRecord>> refused {
        { first, withId(second, kId1) },
        // The same UUID in braces and upper case is still the same id.
        { first, withId(second, QLatin1Char('{') + kId1.toUpper() + QLatin1Char('}')) },
        // A repeat after another record, in the other written form.
        { withId(first, QLatin1Char('{') + kId2 + QLatin1Char('}')), withId(second, kId1),
            withId(raRecord(QStringLiteral("F3"), 1.6), kId2.toUpper()) },
        { first, withId(second, QStringLiteral("not-a-uuid")) },
        { first, withId(raRecord(QStringLiteral("F2"), 0.0), kId2) },
    };
    for (const auto& list : refused) {
        EXPECT_FALSE(store.replaceAll(list));
        // Stops here if the size is wrong, because the next line reads the first element.
        ASSERT_EQ(store.records().size(), 1u);
        EXPECT_EQ(store.records()[0].id, kept.id);
    }

    // Faces are not checked here: restored projects may hold two on a face.
    ASSERT_TRUE(store.replaceAll({ first, second }));
    EXPECT_EQ(store.records().size(), 2u);
    // An empty list is valid. It clears the store and, since two records were there, counts as a
    // step.
    ASSERT_TRUE(store.replaceAll({}));
    EXPECT_TRUE(store.records().empty());
    // The steps unwind as empty list, two records, then the kept record. Any step left by a
    // refused list would break this order.
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(store.records().size(), 2u);
    ASSERT_TRUE(store.undo());
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].id, kept.id);
}

TEST(SurfaceRoughnessStore, IdsInBracesNameTheSameRecord)
{
    SurfaceRoughnessStore store;
    // The ids go in with braces and in upper case, while the calls below use the plain lower case
    // form.
    ASSERT_TRUE(
        store.replaceAll({ withId(raRecord(QStringLiteral("F1"), 3.2), QLatin1Char('{') + kId1 + QLatin1Char('}')),
            withId(raRecord(QStringLiteral("F2"), 3.2), kId2.toUpper()) }));
    ASSERT_TRUE(store.find(kId1).has_value());
    EXPECT_EQ(store.find(kId1)->faceReference.id, QStringLiteral("F1"));
    EXPECT_TRUE(store.setVisible(kId2, false));
    EXPECT_FALSE(store.records()[1].visible);

    // If the ids were compared as text, the stored record in braces would look like another one
    // already holding F1, and this update would be refused.
    SurfaceRoughnessRecord moved = withId(raRecord(QStringLiteral("F1"), 6.3), kId1);
    EXPECT_TRUE(store.update(moved)) << "a record does not block its own face";
    EXPECT_EQ(store.records()[0].raValue, 6.3);
    // Removing also matches the stored id in braces; only the record on F2 is left.
    EXPECT_TRUE(store.remove({ kId1 }));
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].faceReference.id, QStringLiteral("F2"));
}

// Walks through the states empty, [a], [a, b] and empty again, then back and forth, and last
// branches off with a new change.
TEST(SurfaceRoughnessStore, UndoRedoSequences)
{
    SurfaceRoughnessStore store;
    EXPECT_FALSE(store.undo());
    EXPECT_FALSE(store.redo());
    store.clear();
    EXPECT_FALSE(store.canUndo()) << "clearing an empty list is no step";

    // These two adds and the clear make three steps. Two undos therefore go from the empty list to
    // [a, b] and then to [a].
    const QString a = store.add(raRecord(QStringLiteral("F1"), 1.6)).record.id;
    const QString b = store.add(raRecord(QStringLiteral("F2"), 3.2)).record.id;
    store.clear();
    EXPECT_TRUE(store.records().empty());
    ASSERT_TRUE(store.undo());
    ASSERT_EQ(store.records().size(), 2u);
    ASSERT_TRUE(store.undo());
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].id, a);

    ASSERT_TRUE(store.redo());
    EXPECT_EQ(store.records().size(), 2u);
    EXPECT_TRUE(store.canRedo()) << "one redo leaves the older redo snapshot";
    ASSERT_TRUE(store.redo());
    EXPECT_TRUE(store.records().empty());
    EXPECT_FALSE(store.redo());

    // Back to [a] with two redo steps waiting, which is the state needed to show that a new change
    // drops them.
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.add(raRecord(QStringLiteral("F5"), 6.3)).ok);
    EXPECT_FALSE(store.redo()) << "a new change empties the redo stack";
    ASSERT_EQ(store.records().size(), 2u);
    EXPECT_EQ(store.records()[0].id, a);
    // The second place now holds the record on F5; b cannot be reached any more.
    EXPECT_NE(store.records()[1].id, b);

    // Unlike clear, which can be undone, reset also drops both histories.
    store.reset();
    EXPECT_TRUE(store.records().empty());
    EXPECT_FALSE(store.undo());
    EXPECT_FALSE(store.redo());
}
