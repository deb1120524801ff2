/*
 * Drives a DimensionService through its public calls and checks what each leaves behind: the
 * stored records in order, the current style, and the depths of the undo and redo histories. Tests
 * build records with small helpers, hand them to a fresh service and read the result back by id or
 * by label. Undo behaviour and edits of one record are table driven: a table lists calls with
 * their expected outcome, and one loop runs them. Steps within a sequence depend on the ones
 * before them, so their order matters, while sequences and tests share no service.
 */
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto {
namespace {

// Records in these tests are told apart by their `rationale`, which every
// operation keeps.
DimensionRecord labelled(const QString& label, double value = 1.0)
{
    DimensionRecord record;
    // A placeholder that differs by label. commitDimension replaces it with a new id, so tests
    // that commit must take the id from the result, while loadDimensions keeps the id it is given.
    record.id = "id-" + label;
    record.rationale = label;
    record.modelValue = value;
    // One reference is the minimum for a valid record: a batch holding a record without any is
    // refused as a whole.
    record.references.push_back(GeometryReference::fromPoint(gp_Pnt(), QStringLiteral("V1")));
    return record;
}

// Lists the labels in storage order, so that a single comparison checks which records exist and
// also their sequence.
QStringList labels(const DimensionService& service)
{
    QStringList out;
    for (const DimensionRecord& record : service.records())
        out.append(record.rationale);
    return out;
}

// Finds the id of the first record with this label. Labels must therefore be unique within a test
// that uses it. An unknown label gives an empty id, which the sequences use to ask for a removal
// that matches nothing.
QString idOf(const DimensionService& service, const QString& label)
{
    for (const DimensionRecord& record : service.records()) {
        if (record.rationale == label)
            return record.id;
    }
    return {};
}

// Makes a member of a progressive group. Records from labelled() that skip this step belong to no
// group and show up with order -1 in the tests below.
DimensionRecord progressive(const QString& label, double value, int order, const QString& group = "g")
{
    DimensionRecord record = labelled(label, value);
    record.groupType = DimensionGroupType::Progressive;
    record.groupId = group;
    record.groupOrder = order;
    return record;
}

// Runs parallel to labels(): entry i of both lists belongs to the same record, because both walk
// the records in storage order.
std::vector<int> orders(const DimensionService& service)
{
    std::vector<int> out;
    for (const DimensionRecord& record : service.records())
        out.push_back(record.groupOrder);
    return out;
}

// --- creation -------------------------------------------------------------

TEST(DimensionService, CommitGivesANewIdTheCurrentStyleAndNoOverride)
{
    DimensionService service;
    DimensionStyle style = dimensionStylePreset("Inspection");
    service.setCurrentStyle(style, false);

    DimensionRecord record = labelled("a");
    // From here the record carries its own id, style, precision and override flag. Each of them
    // differs from what the commit must store, so a value that slipped through would show in the
    // checks below.
    record.id = "keep-me";
    record.styleName = "Mine";
    record.style.name = "Mine";
    record.style.precision = 6;
    record.precision = 6;
    record.styleOverride = true;

    const MeasurementResult first = service.commitDimension(record);
    // The same input is stored a second time through the other entry point. Two different ids
    // prove that the id is made for each stored record and not taken from the input.
    const MeasurementResult second = service.commitMeasurement(record);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    // The pattern is anchored at both ends and takes lower-case hex digits only, so an id in
    // braces or in capitals would fail.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(first.record.id).hasMatch()) << first.record.id.toStdString();
    EXPECT_NE(first.record.id, second.record.id);
    EXPECT_EQ(first.record.styleName, "Inspection");
    EXPECT_EQ(first.record.style.name, "Inspection");
    EXPECT_EQ(first.record.style.toleranceType, ToleranceType::Symmetrical);
    // The 3 comes from the Inspection preset. The record asked for 6, both in its own field and in
    // its style.
    EXPECT_EQ(first.record.precision, 3);
    EXPECT_FALSE(first.record.styleOverride);
    EXPECT_TRUE(first.warning.isEmpty());
    EXPECT_TRUE(first.error.isEmpty());

    // The stored record is the returned one.
    const DimensionRecord* stored = service.findDimension(first.record.id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->rationale, "a");
    EXPECT_EQ(stored->styleName, "Inspection");
    // Lookup by id is case sensitive, and the id that the caller had put into the record is not
    // known to the service.
    EXPECT_EQ(service.findDimension(first.record.id.toUpper()), nullptr);
    EXPECT_EQ(service.findDimension("keep-me"), nullptr);
}

TEST(DimensionService, EveryStoringRoadKeepsProgressiveValuesAbsolute)
{
    DimensionService service;
    service.commitDimension(progressive("commit", -4.0, 0));

    QStringList ids;
    QString error;
    ASSERT_TRUE(service.commitDimensionBatch({ progressive("batch", -5.0, 1) }, ids, error));

    // findDimension gives access to the stored record, so the test edits a copy and hands it back.
    // updateDimension finds the record to replace by the id that the copy still carries.
    DimensionRecord updated = *service.findDimension(ids.front());
    updated.modelValue = -6.0;
    ASSERT_TRUE(service.updateDimension(updated));

    // The sign is dropped for progressive records only. This ungrouped one must keep its -7.
    DimensionRecord plain = labelled("plain", -7.0);
    service.commitDimension(plain);

    ASSERT_EQ(labels(service), (QStringList { "commit", "batch", "plain" }));
    EXPECT_EQ(service.records()[0].modelValue, 4.0);
    EXPECT_EQ(service.records()[1].modelValue, 6.0);
    EXPECT_EQ(service.records()[2].modelValue, -7.0);

    // Replacing and loading both discard the records stored so far, so front() is the new record
    // each time: -8 becomes 8, then -9 becomes 9.
    service.replaceAllDimensions({ progressive("replaced", -8.0, 0) });
    EXPECT_EQ(service.records().front().modelValue, 8.0);
    service.loadDimensions({ progressive("loaded", -9.0, 0) }, DimensionStyle());
    EXPECT_EQ(service.records().front().modelValue, 9.0);
}

TEST(DimensionService, BatchIsAllOrNothing)
{
    DimensionService service;
    // Gives the failing cases something to damage: one record and one undo step, both of which
    // must be unchanged after every refused batch.
    service.commitDimension(labelled("before"));

    struct Case {
        const char* name;
        std::vector<DimensionRecord> batch;
        QString error;
    };
    DimensionRecord noReferences = labelled("c");
    noReferences.references.clear();
    // The bad record stands between good ones in the second case and after a good one in the
    // third. A service that stored records while still checking them would leave "a" behind and
    // fail the label check.
    const std::vector<Case> cases {
        { "empty", {}, "Dimension batch is empty" },
        { "third has no references", { labelled("a"), labelled("b"), noReferences, labelled("d") },
            "Dimension batch contains an invalid record" },
        { "nan value", { labelled("a"), labelled("b", std::nan("")) }, "Dimension batch contains an invalid record" },
        { "infinite value", { labelled("a", std::numeric_limits<double>::infinity()) },
            "Dimension batch contains an invalid record" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts out filled because a refused batch must also empty it. Otherwise a
        // caller could take old ids for the ones just stored.
        QStringList ids { "stale" };
        QString error;
        EXPECT_FALSE(service.commitDimensionBatch(c.batch, ids, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(ids.isEmpty());
        EXPECT_EQ(labels(service), QStringList { "before" });
        EXPECT_EQ(service.undoDepth(), 1u);
    }

    QStringList ids;
    QString error;
    ASSERT_TRUE(service.commitDimensionBatch(
        { labelled("a"), labelled("b"), labelled("c"), labelled("d"), labelled("e") }, ids, error));
    ASSERT_EQ(ids.size(), 5);
    // The ids come back in the order of the batch. The offset of 1 skips "before", so ids[0]
    // belongs to records()[1] and ids[4] to records()[5].
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(service.records()[static_cast<std::size_t>(i) + 1].id, ids[i]);
    // A set drops duplicates, so equal sizes mean that the five ids are all different.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    // Five records add one step: 1 from "before" plus 1 for the batch. The single undo below
    // therefore takes all five away.
    EXPECT_EQ(service.undoDepth(), 2u);
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(labels(service), QStringList { "before" });
}

// A batch replaces every record's style by the current one, so the records
// must follow later global style changes like singly committed ones.
TEST(DimensionService, BatchClearsTheStyleOverrideOfTheStyleItReplaced)
{
    DimensionService service;
    DimensionRecord overridden = labelled("a");
    overridden.styleOverride = true;
    overridden.style.valueOverride = "lost anyway";
    QStringList ids;
    QString error;
    ASSERT_TRUE(service.commitDimensionBatch({ overridden }, ids, error));
    const DimensionRecord& stored = *service.findDimension(ids.front());
    EXPECT_FALSE(stored.styleOverride);
    EXPECT_TRUE(stored.style.valueOverride.isEmpty());

    // With the override flag still set this call would pass the record by, since global style
    // changes skip overridden records. That the new name and precision arrive proves that the flag
    // was really cleared.
    service.setCurrentStyle(dimensionStylePreset("ASME-inch-decimal"), true);
    EXPECT_EQ(service.findDimension(ids.front())->styleName, "ASME-inch-decimal");
    EXPECT_EQ(service.findDimension(ids.front())->precision, 3);
}

// --- undo, redo and transactions -----------------------------------------

enum class Op { Commit, Batch, BadBatch, Edit, Remove, Begin, CommitTx, Rollback, Undo, Redo };

// One call with its expected outcome: `returns` is what the call must report, and `after` holds
// the labels of all records once it has run. Both are checked for refused calls too, which shows
// that those change no labels.
struct Step {
    Op op;
    QStringList args; // labels to commit; for Edit: old label, new label
    bool returns;
    QStringList after;
};

// A named list of steps run in order on one service that starts empty. The `after` of a step is
// the state the next one starts from.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// Carries out one step and passes on the success flag of the service call. The batch ids and error
// text are dropped here because BatchIsAllOrNothing checks them.
bool run(DimensionService& service, const Step& step)
{
    QStringList ids;
    QString error;
    switch (step.op) {
    case Op::Commit:
        return service.commitDimension(labelled(step.args.front())).ok;
    case Op::Batch:
    case Op::BadBatch: {
        std::vector<DimensionRecord> batch;
        for (const QString& label : step.args)
            batch.push_back(labelled(label));
        // Only the last record is spoiled, so valid ones come before it when there are several.
        // The step needs at least one label, because back() on an empty vector is undefined.
        if (step.op == Op::BadBatch)
            batch.back().references.clear();
        return service.commitDimensionBatch(batch, ids, error);
    }
    case Op::Edit: {
        // The old label must exist at this point of the sequence: the result of the lookup is
        // dereferenced without a check. A removal, in contrast, may name a label that is not
        // there.
        DimensionRecord record = *service.findDimension(idOf(service, step.args[0]));
        record.rationale = step.args[1];
        return service.updateDimension(record);
    }
    case Op::Remove: {
        QStringList remove;
        for (const QString& label : step.args)
            remove.append(idOf(service, label));
        return service.removeDimensions(remove);
    }
    case Op::Begin:
        return service.beginTransaction();
    case Op::CommitTx:
        return service.commitTransaction();
    case Op::Rollback:
        return service.rollbackTransaction();
    case Op::Undo:
        return service.undo();
    case Op::Redo:
        return service.redo();
    }
    // Every enumerator returns inside the switch. This line gives the function a result for a
    // value outside the enumeration, and a new operation without a case would end here as a
    // failure.
    return false;
}

TEST(DimensionService, UndoRedoSequences)
{
    const QStringList none;
    // Inside a transaction single calls still work as usual, undo included, but committing folds
    // them into one step. In the fifth sequence "b", the edit and "c" vanish with one undo, which
    // leads back to "a". A rollback instead brings back the histories found at the beginning: in
    // the seventh sequence "b" can be redone afterwards, although commits inside the transaction
    // would normally have ended the redo history. Because an empty transaction also counts as a
    // step, its first undo succeeds without changing the labels.
    const std::vector<Sequence> sequences {
        { "commits undone past the start and redone",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
                { Op::Redo, {}, true, { "a" } },
                { Op::Redo, {}, true, { "a", "b" } },
                { Op::Redo, {}, false, { "a", "b" } },
            } },
        { "a new commit forgets the redo history",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Commit, { "b" }, true, { "b" } },
                { Op::Redo, {}, false, { "b" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
            } },
        { "one undo removes a whole batch; a failed batch adds no step",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Batch, { "b", "c", "d" }, true, { "a", "b", "c", "d" } },
                { Op::BadBatch, { "e", "f" }, false, { "a", "b", "c", "d" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Redo, {}, true, { "a", "b", "c", "d" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
            } },
        { "edits and removals",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Edit, { "a", "a2" }, true, { "a2", "b" } },
                { Op::Remove, { "b" }, true, { "a2" } },
                { Op::Remove, { "nothing" }, false, { "a2" } },
                { Op::Undo, {}, true, { "a2", "b" } },
                { Op::Undo, {}, true, { "a", "b" } },
                { Op::Redo, {}, true, { "a2", "b" } },
                { Op::Redo, {}, true, { "a2" } },
                { Op::Redo, {}, false, { "a2" } },
            } },
        { "a committed transaction is one step back to its beginning",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Begin, {}, true, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Edit, { "a", "a2" }, true, { "a2", "b" } },
                { Op::Commit, { "c" }, true, { "a2", "b", "c" } },
                { Op::CommitTx, {}, true, { "a2", "b", "c" } },
                { Op::Redo, {}, false, { "a2", "b", "c" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Redo, {}, true, { "a" } },
                { Op::Redo, {}, true, { "a2", "b", "c" } },
            } },
        { "undo inside a transaction is forgotten by its commit",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Begin, {}, true, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Commit, { "c" }, true, { "a", "c" } },
                { Op::CommitTx, {}, true, { "a", "c" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
            } },
        { "a rollback restores the records and both histories",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Begin, {}, true, { "a" } },
                { Op::Commit, { "c" }, true, { "a", "c" } },
                { Op::Edit, { "a", "a2" }, true, { "a2", "c" } },
                { Op::Batch, { "d", "e" }, true, { "a2", "c", "d", "e" } },
                { Op::Rollback, {}, true, { "a" } },
                { Op::Redo, {}, true, { "a", "b" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
            } },
        { "an empty transaction still makes one step",
            {
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Begin, {}, true, { "a" } },
                { Op::CommitTx, {}, true, { "a" } },
                { Op::Undo, {}, true, { "a" } },
                { Op::Undo, {}, true, none },
                { Op::Undo, {}, false, none },
            } },
        { "one transaction at a time",
            {
                { Op::CommitTx, {}, false, none },
                { Op::Rollback, {}, false, none },
                { Op::Begin, {}, true, none },
                { Op::Commit, { "a" }, true, { "a" } },
                { Op::Begin, {}, false, { "a" } },
                { Op::Commit, { "b" }, true, { "a", "b" } },
                { Op::Rollback, {}, true, none },
                { Op::Rollback, {}, false, none },
                { Op::Undo, {}, false, none },
            } },
    };

    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // The service is created anew for each sequence, so history or an open transaction cannot
        // leak from one into the next.
        DimensionService service;
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i + 1);
            // The two checks are not fatal, so a sequence runs on after a mismatch and may report
            // later steps as well. The first step reported is the one to look at, since later
            // states build on it.
            EXPECT_EQ(run(service, step), step.returns);
            EXPECT_EQ(labels(service), step.after);
        }
    }
}

TEST(DimensionService, UndoAndRedoCarryTheCurrentStyle)
{
    DimensionService service;
    // There are no records yet, so the undo below can only succeed because a change of style is a
    // step of its own. A new service starts with the style "ISO-mm".
    ASSERT_TRUE(service.setCurrentStyle(dimensionStylePreset("Inspection"), true));
    EXPECT_EQ(service.currentStyle().name, "Inspection");
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.currentStyle().name, "ISO-mm");
    ASSERT_TRUE(service.redo());
    EXPECT_EQ(service.currentStyle().name, "Inspection");

    // A rollback brings the style back with the records.
    ASSERT_TRUE(service.beginTransaction());
    service.setCurrentStyle(dimensionStylePreset("ASME-inch-decimal"), false);
    ASSERT_TRUE(service.rollbackTransaction());
    EXPECT_EQ(service.currentStyle().name, "Inspection");
    // The one step left is the redone change to Inspection. The change made inside the transaction
    // went away with the rollback and added nothing.
    EXPECT_EQ(service.undoDepth(), 1u);
}

TEST(DimensionService, UndoStepsShareTheRecordsTheyDoNotChange)
{
    DimensionService service;
    service.commitDimension(labelled("a"));
    // The address is kept, not the contents. A history that copied records would pass a comparison
    // of values but would give "a" a new address.
    const DimensionRecord* first = &service.records()[0];
    service.commitDimension(labelled("b"));
    DimensionRecord edited = service.records()[1];
    edited.rationale = "b2";
    service.updateDimension(edited);

    // The two undos take back the edit of "b" and then its commit, leaving "a" alone. The redos
    // bring both back. At either end "a" must still be the same object.
    ASSERT_TRUE(service.undo());
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(&service.records()[0], first);
    ASSERT_TRUE(service.redo());
    ASSERT_TRUE(service.redo());
    EXPECT_EQ(&service.records()[0], first);
    EXPECT_EQ(labels(service), (QStringList { "a", "b2" }));
}

// A long automated run must not grow the history without limit: beyond the
// bound the oldest steps go, and the newest stay undoable in order.
TEST(DimensionService, HistoryKeepsTheNewestStepsUpToItsBound)
{
    DimensionService service;
    // Five more changes than the history can hold, so exactly the five oldest steps must be
    // dropped.
    const std::size_t steps = DimensionService::maxUndoSteps + 5;
    for (std::size_t i = 0; i < steps; ++i) {
        DimensionStyle style;
        style.precision = static_cast<int>(i % 9);
        // The name records which change made the style, which lets the checks below tell how far
        // back the history reaches. The precision merely cycles through 0 to 8.
        style.name = QString::number(i);
        service.setCurrentStyle(style, false);
    }
    EXPECT_EQ(service.undoDepth(), DimensionService::maxUndoSteps);

    std::size_t undone = 0;
    // undo() returns false once nothing is left, which ends the loop. Each success is counted to
    // compare the real number of steps with the reported depth.
    while (service.undo())
        ++undone;
    EXPECT_EQ(undone, DimensionService::maxUndoSteps);
    // The state after the fifth change is the oldest one kept.
    EXPECT_EQ(service.currentStyle().name, "4");
    EXPECT_EQ(service.redoDepth(), DimensionService::maxUndoSteps);
    ASSERT_TRUE(service.redo());
    EXPECT_EQ(service.currentStyle().name, "5");
}

// --- edits ----------------------------------------------------------------

TEST(DimensionService, SingleRecordEdits)
{
    // One edit of one record. `prepare` puts the record into its starting state, `edit` makes the
    // call, `changes` tells both the result it must return and whether it adds an undo step, and
    // `check` looks at the record afterwards.
    struct Case {
        const char* name;
        std::function<void(DimensionRecord&)> prepare;
        std::function<bool(DimensionService&, const QString&)> edit;
        bool changes;
        std::function<void(const DimensionRecord&)> check;
    };
    // Builds a `prepare` function for a given radius. The value is captured by copy because the
    // inner function is called long after this one has returned.
    const auto radius = [](double value) {
        return [value](DimensionRecord& r) {
            r.type = DimensionKind::Radius;
            r.modelValue = value;
        };
    };
    // These two do nothing, but they have to be real functions: the loop calls `prepare` and
    // `check` for every case, and calling an empty std::function throws.
    const auto none = [](DimensionRecord&) {};
    const auto nothing = [](const DimensionRecord&) {};
    // An edit that would leave the record as it is returns false, just like an invalid one.
    // Conversion works only between Radius and Diameter, so the same kind, a diameter leader or an
    // angle as target is refused. Arrows alternate between External and Internal, and the fitting
    // mode a record starts with goes to External first.
    const std::vector<Case> cases {
        { "radius to diameter doubles", radius(5.0),
            [](DimensionService& s, const QString& id) { return s.convertRadiusDiameter(id, DimensionKind::Diameter); },
            true,
            [](const DimensionRecord& r) {
                EXPECT_EQ(r.type, DimensionKind::Diameter);
                EXPECT_EQ(r.modelValue, 10.0);
            } },
        { "diameter to radius halves",
            [](DimensionRecord& r) {
                r.type = DimensionKind::Diameter;
                r.modelValue = 9.0;
            },
            [](DimensionService& s, const QString& id) { return s.convertRadiusDiameter(id, DimensionKind::Radius); },
            true,
            [](const DimensionRecord& r) {
                EXPECT_EQ(r.type, DimensionKind::Radius);
                EXPECT_EQ(r.modelValue, 4.5);
            } },
        { "radius to radius", radius(5.0),
            [](DimensionService& s, const QString& id) { return s.convertRadiusDiameter(id, DimensionKind::Radius); },
            false, nothing },
        { "diameter leader is not converted", [](DimensionRecord& r) { r.type = DimensionKind::DiameterLeader; },
            [](DimensionService& s, const QString& id) { return s.convertRadiusDiameter(id, DimensionKind::Radius); },
            false, nothing },
        { "target that is no radial kind", radius(5.0),
            [](DimensionService& s, const QString& id) { return s.convertRadiusDiameter(id, DimensionKind::Angle); },
            false, nothing },
        { "fit arrows become external", none,
            [](DimensionService& s, const QString& id) { return s.toggleArrowMode(id); }, true,
            [](const DimensionRecord& r) { EXPECT_EQ(r.arrowMode, DimensionArrowMode::External); } },
        { "external arrows become internal", [](DimensionRecord& r) { r.arrowMode = DimensionArrowMode::External; },
            [](DimensionService& s, const QString& id) { return s.toggleArrowMode(id); }, true,
            [](const DimensionRecord& r) { EXPECT_EQ(r.arrowMode, DimensionArrowMode::Internal); } },
        { "internal arrows become external", [](DimensionRecord& r) { r.arrowMode = DimensionArrowMode::Internal; },
            [](DimensionService& s, const QString& id) { return s.toggleArrowMode(id); }, true,
            [](const DimensionRecord& r) { EXPECT_EQ(r.arrowMode, DimensionArrowMode::External); } },
        { "reset text placement keeps the point",
            [](DimensionRecord& r) {
                r.placement.textPosition = gp_Pnt(1, 2, 3);
                r.placement.hasTextPosition = true;
                r.placement.flyout = 7.0;
                r.placement.hasFlyout = true;
            },
            [](DimensionService& s, const QString& id) { return s.resetTextPlacement(id); }, true,
            [](const DimensionRecord& r) {
                EXPECT_FALSE(r.placement.hasTextPosition);
                EXPECT_FALSE(r.placement.hasFlyout);
                EXPECT_EQ(r.placement.flyout, 0.0);
                // Only the flag and the flyout are reset. The coordinates stay, so code that reads
                // them must look at hasTextPosition first.
                EXPECT_EQ(r.placement.textPosition.Distance(gp_Pnt(1, 2, 3)), 0.0);
            } },
        { "hide", none, [](DimensionService& s, const QString& id) { return s.setDimensionVisible(id, false); }, true,
            [](const DimensionRecord& r) { EXPECT_FALSE(r.visible); } },
        { "show a shown record", none,
            [](DimensionService& s, const QString& id) { return s.setDimensionVisible(id, true); }, false, nothing },
        { "precision 3 makes a custom style", none,
            [](DimensionService& s, const QString& id) { return s.setDimensionPrecision(id, 3); }, true,
            [](const DimensionRecord& r) {
                // The precision is held twice, in the record and in its style, and both must
                // agree. The override flag then protects the choice from later global style
                // changes.
                EXPECT_EQ(r.precision, 3);
                EXPECT_EQ(r.style.precision, 3);
                EXPECT_EQ(r.style.name, "Custom");
                EXPECT_EQ(r.styleName, "Custom");
                EXPECT_TRUE(r.styleOverride);
            } },
        { "precision 9", none, [](DimensionService& s, const QString& id) { return s.setDimensionPrecision(id, 9); },
            false, nothing },
        { "precision -1", none, [](DimensionService& s, const QString& id) { return s.setDimensionPrecision(id, -1); },
            false, nothing },
        { "the record's own precision", none,
            [](DimensionService& s, const QString& id) { return s.setDimensionPrecision(id, 1); }, false, nothing },
        { "preset named in lower case between blanks", none,
            [](DimensionService& s, const QString& id) { return s.applyPresetToDimension(id, " inspection "); }, true,
            [](const DimensionRecord& r) {
                // The name is matched without regard to case and outer blanks, but the preset's
                // own spelling is stored, not the text passed in.
                EXPECT_EQ(r.styleName, "Inspection");
                EXPECT_EQ(r.style.name, "Inspection");
                EXPECT_TRUE(r.style.dualDimensions);
                EXPECT_EQ(r.precision, 3);
                EXPECT_TRUE(r.styleOverride);
            } },
        { "preset the record already has", [](DimensionRecord& r) { r.styleName = "Inspection"; },
            [](DimensionService& s, const QString& id) { return s.applyPresetToDimension(id, "inspection"); }, false,
            nothing },
        { "unknown preset", none,
            [](DimensionService& s, const QString& id) { return s.applyPresetToDimension(id, "Nonsense"); }, false,
            nothing },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionService service;
        DimensionRecord record = labelled("r");
        c.prepare(record);
        const QString id = service.commitDimension(record).record.id;
        // Committing set the style; restore what the case prepared.
        DimensionRecord prepared = *service.findDimension(id);
        // Needed for cases that prepare something a commit overwrites, such as the styleName
        // "Inspection", which the commit replaced by the current style.
        c.prepare(prepared);
        // Loading keeps the id, so `id` stays valid, and it drops the history. The depth therefore
        // starts at 0 and the checks below count nothing but the edit.
        service.loadDimensions({ prepared }, service.currentStyle());
        const DimensionRecord before = *service.findDimension(id);

        // The call with an unknown id comes first, so a step wrongly added by it would show in the
        // depth checked below.
        EXPECT_FALSE(c.edit(service, "no-such-id"));
        EXPECT_EQ(c.edit(service, id), c.changes);
        EXPECT_EQ(service.undoDepth(), c.changes ? 1u : 0u);
        c.check(*service.findDimension(id));
        if (c.changes) {
            // Undoing must bring back the prepared state. The three fields compared cover arrow
            // changes, conversions and style changes; for other edits they show that nothing else
            // moved.
            ASSERT_TRUE(service.undo());
            EXPECT_EQ(service.findDimension(id)->arrowMode, before.arrowMode);
            EXPECT_EQ(service.findDimension(id)->modelValue, before.modelValue);
            EXPECT_EQ(service.findDimension(id)->styleName, before.styleName);
        }
    }
}

TEST(DimensionService, ApplyingTheSamePresetTwiceIsOneChange)
{
    DimensionService service;
    const QString id = service.commitDimension(labelled("a")).record.id;
    EXPECT_TRUE(service.applyPresetToDimension(id, " inspection "));
    // The preset is compared by its resolved name. If the raw text with its blanks were compared
    // with the stored "Inspection", this call would count as another change.
    EXPECT_FALSE(service.applyPresetToDimension(id, " inspection "));
    EXPECT_FALSE(service.applyPresetToDimension(id, "Inspection"));
    // One step for the commit and one for the first preset. The two repeated calls add none.
    EXPECT_EQ(service.undoDepth(), 2u);
}

TEST(DimensionService, GlobalStyleSkipsOverriddenRecordsButIsAlwaysAStep)
{
    DimensionService service;
    const QString plain = service.commitDimension(labelled("plain")).record.id;
    const QString custom = service.commitDimension(labelled("custom")).record.id;
    // Setting a precision marks the record as overridden, which is what makes the global change
    // below skip it.
    ASSERT_TRUE(service.setDimensionPrecision(custom, 4));
    const std::size_t depth = service.undoDepth();

    const DimensionStyle inspection = dimensionStylePreset("Inspection");
    EXPECT_TRUE(service.setCurrentStyle(inspection, true));
    EXPECT_EQ(service.undoDepth(), depth + 1);
    EXPECT_EQ(service.findDimension(plain)->styleName, "Inspection");
    EXPECT_EQ(service.findDimension(plain)->precision, 3);
    EXPECT_EQ(service.findDimension(custom)->styleName, "Custom");
    EXPECT_EQ(service.findDimension(custom)->precision, 4);

    // Without the flag only the current style changes.
    EXPECT_TRUE(service.setCurrentStyle(DimensionStyle(), false));
    EXPECT_EQ(service.findDimension(plain)->styleName, "Inspection");
    // A default DimensionStyle is the "ISO-mm" style. The plain record still has Inspection, so
    // the current style and the styles of stored records can differ.
    EXPECT_EQ(service.currentStyle().name, "ISO-mm");

    // Nothing overridden at all: the step is still made.
    DimensionService empty;
    EXPECT_TRUE(empty.setCurrentStyle(inspection, true));
    EXPECT_EQ(empty.undoDepth(), 1u);
}

TEST(DimensionService, AssignCoordinateSystemMakesNoStepAndKeepsRedo)
{
    DimensionService service;
    const QString a = service.commitDimension(labelled("a")).record.id;
    service.commitDimension(labelled("b"));
    // Leaves one step on each side, one to undo and one to redo. An ordinary edit would now raise
    // the first to 2 and clear the second, so the depths checked at the end tell the two kinds of
    // change apart.
    ASSERT_TRUE(service.undo());

    EXPECT_TRUE(service.assignCoordinateSystem(a, "cs-1", "0:1:1:2"));
    EXPECT_FALSE(service.assignCoordinateSystem("missing", "cs-1", "0:1:1:2"));
    EXPECT_EQ(service.findDimension(a)->coordinateSystemId, "cs-1");
    EXPECT_EQ(service.findDimension(a)->ownerPartId, "0:1:1:2");
    EXPECT_EQ(service.undoDepth(), 1u);
    EXPECT_EQ(service.redoDepth(), 1u);
}

TEST(DimensionService, ClearDimensionsIsAStepOnlyWhenThereWasSomething)
{
    DimensionService service;
    // Clearing an empty service must not add a step, or the user would meet an undo that does
    // nothing.
    service.clearDimensions();
    EXPECT_EQ(service.undoDepth(), 0u);

    service.commitDimension(labelled("a"));
    service.clearDimensions();
    EXPECT_TRUE(service.records().empty());
    EXPECT_EQ(service.undoDepth(), 2u);
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(labels(service), QStringList { "a" });
}

TEST(DimensionService, LoadAndClearDropHistoryAndAnyTransaction)
{
    DimensionService service;
    service.commitDimension(labelled("a"));
    service.commitDimension(labelled("b"));
    ASSERT_TRUE(service.undo());
    // Before the load there is a step to undo, one to redo and an open transaction, so each of the
    // checks below has something that must have been dropped.
    ASSERT_TRUE(service.beginTransaction());

    service.loadDimensions({ labelled("x"), labelled("y") }, dimensionStylePreset("Inspection"));
    EXPECT_EQ(labels(service), (QStringList { "x", "y" }));
    EXPECT_EQ(service.currentStyle().name, "Inspection");
    EXPECT_FALSE(service.inTransaction());
    EXPECT_FALSE(service.rollbackTransaction());
    EXPECT_FALSE(service.undo());
    EXPECT_FALSE(service.redo());

    service.commitDimension(labelled("z"));
    ASSERT_TRUE(service.beginTransaction());
    service.clear();
    EXPECT_TRUE(service.records().empty());
    // clear() removes records and history but leaves the current style, whereas loadDimensions
    // takes the style from its argument.
    EXPECT_EQ(service.currentStyle().name, "Inspection");
    EXPECT_FALSE(service.inTransaction());
    EXPECT_FALSE(service.undo());
    // A second transaction cannot begin while one is open, so success here confirms that clear()
    // ended the old one.
    EXPECT_TRUE(service.beginTransaction());
}

// --- progressive groups ---------------------------------------------------

TEST(DimensionService, RemovingAMemberRenumbersItsProgressiveGroup)
{
    DimensionService service;
    // The member "n5" is alone in group "h" with order 5. Renumbering that group would turn it
    // into 0, so the 5 shows that a removal elsewhere leaves it alone.
    service.replaceAllDimensions({ progressive("m0", 10, 0), progressive("m1", 20, 1), labelled("other"),
        progressive("m2", 30, 2), progressive("n5", 5, 5, "h") });
    const QString m1 = idOf(service, "m1");

    // Repeated and unknown ids are ignored as long as at least one id matches. Removing order 1
    // from 0, 1, 2 closes the gap: "m2" moves from 2 to 1.
    ASSERT_TRUE(service.removeDimensions({ m1, m1, "unknown" }));
    EXPECT_EQ(labels(service), (QStringList { "m0", "other", "m2", "n5" }));
    // Only the touched group is renumbered.
    EXPECT_EQ(orders(service), (std::vector<int> { 0, -1, 1, 5 }));
    // One step for replaceAllDimensions and one for the removal, which includes the renumbering.
    EXPECT_EQ(service.undoDepth(), 2u);
    // When no id in the list matches, the call fails and adds no step.
    EXPECT_FALSE(service.removeDimensions({ "unknown", m1 }));
    EXPECT_FALSE(service.removeDimension(m1));
    EXPECT_EQ(service.undoDepth(), 2u);
    EXPECT_TRUE(service.removeDimension(idOf(service, "other")));
}

TEST(DimensionService, NormalizingOrdersAProgressiveGroupByAbsoluteValue)
{
    DimensionService service;
    service.loadDimensions({ progressive("a", 30, 0), progressive("b", -10, 1), labelled("x"), progressive("c", 20, 2),
                               progressive("other", 1, 7, "h") },
        DimensionStyle());
    ASSERT_TRUE(service.normalizeProgressiveGroup("g"));
    // Sizes 30, 10 and 20 rank as 2, 0 and 1. Only the numbers change: the records keep their
    // places in the list, the ungrouped one keeps -1 and group "h" keeps its 7.
    EXPECT_EQ(orders(service), (std::vector<int> { 2, 0, -1, 1, 7 }));
    EXPECT_EQ(service.undoDepth(), 1u);

    // Already in order: true, and no step.
    EXPECT_TRUE(service.normalizeProgressiveGroup("g"));
    EXPECT_EQ(service.undoDepth(), 1u);
    // A group without members is a failure, unlike a group that is already in order. An empty
    // group id is refused too, although the ungrouped records might seem to match it.
    EXPECT_FALSE(service.normalizeProgressiveGroup("none"));
    EXPECT_FALSE(service.normalizeProgressiveGroup(""));

    // Values closer than 1e-7 are one position and keep their numbering.
    service.loadDimensions({ progressive("p", 5.00000005, 0), progressive("q", 5.0, 1), progressive("r", 5.00000009, 2),
                               progressive("s", 1.0, 3) },
        DimensionStyle());
    ASSERT_TRUE(service.normalizeProgressiveGroup("g"));
    // The value 1.0 comes first and takes 0. The other three lie within 9e-8 of each other, so
    // they keep their sequence and become 1, 2, 3. Plain sorting by value would have put "q"
    // before "p" and given 2, 1, 3, 0.
    EXPECT_EQ(orders(service), (std::vector<int> { 1, 2, 3, 0 }));
}

// --- leader notes ---------------------------------------------------------

TEST(DimensionService, LeaderNoteWithItsTextIsOneUndoStep)
{
    DimensionService service;
    const MeasurementResult note = service.addLeader(gp_Pnt(1, 2, 3), "V4", gp_Pnt(10, 20, 30), "C2");
    ASSERT_TRUE(note.ok);
    const DimensionRecord& stored = *service.findDimension(note.record.id);
    EXPECT_EQ(stored.type, DimensionKind::Leader);
    // The text is kept as the value override of the record's style. That is why a note with text
    // has a custom style and the override flag, which also lets the text survive global style
    // changes.
    EXPECT_EQ(stored.style.valueOverride, "C2");
    EXPECT_EQ(stored.styleName, "Custom");
    EXPECT_TRUE(stored.styleOverride);
    // Storing the note and setting its text count together, so one undo never leaves a note
    // without its text.
    EXPECT_EQ(service.undoDepth(), 1u);
    ASSERT_TRUE(service.undo());
    EXPECT_TRUE(service.records().empty());

    // A later global style change keeps the note's text.
    service.addLeader(gp_Pnt(), "", gp_Pnt(5, 0, 0), "note");
    service.setCurrentStyle(dimensionStylePreset("Inspection"), true);
    EXPECT_EQ(service.records().front().style.valueOverride, "note");

    // Without a text the note gets the plain current style.
    const MeasurementResult bare = service.addLeader(gp_Pnt(1, 2, 3), "0:1:1:2/V4", gp_Pnt(10, 20, 30));
    ASSERT_TRUE(bare.ok);
    const DimensionRecord& r = bare.record;
    EXPECT_TRUE(r.style.valueOverride.isEmpty());
    EXPECT_FALSE(r.styleOverride);
    // Inspection became the current style through the global change above, and a note without text
    // takes it over like any committed record.
    EXPECT_EQ(r.styleName, "Inspection");
    ASSERT_EQ(r.references.size(), 1u);
    EXPECT_EQ(r.references[0].id, "0:1:1:2/V4");
    EXPECT_EQ(r.references[0].type, ReferenceKind::Vertex);
    EXPECT_TRUE(r.references[0].hasPoint);
    // The reference consists of an id, a kind and a point. No shape is attached, so code that
    // handles leaders must cope with a null one.
    EXPECT_TRUE(r.references[0].shape.IsNull());
    ASSERT_EQ(r.measurementPoints.size(), 1u);
    EXPECT_EQ(r.measurementPoints[0].Distance(gp_Pnt(1, 2, 3)), 0.0);
    // A leader measures nothing, so its value is 0. Its only measurement point is the place it
    // points at.
    EXPECT_EQ(r.modelValue, 0.0);
    EXPECT_TRUE(r.placement.hasTextPosition);
    EXPECT_EQ(r.placement.textPosition.Distance(gp_Pnt(10, 20, 30)), 0.0);
    // The text position given by the caller is marked as set and pinned, unlike in a record whose
    // text placement has been reset.
    EXPECT_TRUE(r.placement.placementPinned);
}

} // namespace
} // namespace velto
