/*
 * Drives the dimension commands as typed lines through a model session and checks the reply, the
 * stored records, the undo and redo depths, the change notifications and the display refreshes.
 * The fixture measures four dimensions on a real block and loads them back under fixed ids and
 * keys. Most tests walk a table: they take a snapshot of the service state, run a line, compare,
 * and undo, so that the next row starts from the same state. Two tests at the end work without the
 * fixture, one for sessions and interpreters that lack a model or a service, one for the argument
 * parsers.
 */
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/DimensionStylePresets.h"
#include "core/PartIndex.h"
#include "session/ModelSession.h"

#include "tests/console/DimensionRecordText.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <Standard_Failure.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using velto::DimensionRecord;
using velto::test::recordText;
using velto::test::serviceState;

// The part id also opens each reference id, as in "0:1:1:1:1/E3", and can stand before a feature
// name in a selector.
const QString kPart = QStringLiteral("0:1:1:1:1");

// Ids chosen so that "3f" is a prefix of two of them.
const QString kLength = QStringLiteral("3f2a0000-0000-4000-8000-000000000001");
// Shares "3f" with the id above but differs in the third character, so "3f9" already picks it.
const QString kRadius = QStringLiteral("3f9c0000-0000-4000-8000-000000000002");
// No other id starts with "a", so the short prefix "a7" is enough in the edit table.
const QString kOffset = QStringLiteral("a7b10000-0000-4000-8000-000000000003");
// The second distance between the same two points as the one above, measured straight and not
// along x.
const QString kOffsetXy = QStringLiteral("c0de0000-0000-4000-8000-000000000004");

// A 100 x 60 x 20 block with two holes, read back from a STEP file, with four
// measured dimensions: a 100 mm edge length, the radius of the through hole
// and two point distances. They are given fixed ids and intent keys so that
// every selector rule has something to find.
class DimensionCommands : public ::testing::Test {
protected:
    // Loads the part first, then measures through the service, and finally loads the same records
    // again with the ids and keys the tests rely on. The tests index the records, so their order
    // is part of the setup.
    void SetUp() override
    {
        const QString path = velto::test::tempPath(QStringLiteral("block.step"));
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
        const TopoDS_Shape shape = velto::test::readStepShape(path);
        ASSERT_FALSE(shape.IsNull());
        velto::ModelIndex built;
        built.addPart(kPart, QStringLiteral("Block"), shape);
        // The session takes the model over here. The part is therefore read from session.model()
        // further down and not from the moved-from index.
        session.loadParts(std::move(built));
        // The records below carry the ISO-mm preset, not the workstation's
        // dimension profile the session starts with.
        service.loadDimensions({}, velto::DimensionStyle());
        session.setDisplay(&display);
        // Counts each notification and then calls the hook if a test has set one. Loading may
        // notify as well, so the tests compare the counter with a value they took themselves.
        session.setDimensionsChangedCallback([this] {
            ++changeNotifications;
            if (onChange)
                onChange();
        });
        // This reference and the edge pointers taken from it point into the session's model, which
        // must not be loaded again while they are in use.
        const velto::PartIndex& part = session.model().parts.front();

        const velto::EdgeRecord* line = nullptr;
        const velto::EdgeRecord* hole = nullptr;
        // One pass finds all three edges. The else branch lets an edge become the second line only
        // after the first is chosen, so the two can never be the same edge.
        for (const velto::EdgeRecord& edge : part.edges) {
            if (!line && edge.curveKind == velto::CurveKind::Line && std::abs(edge.length - 100.0) < 1e-6)
                line = &edge;
            else if (line && !otherLine && edge.curveKind == velto::CurveKind::Line
                && std::abs(edge.length - 100.0) < 1e-6)
                otherLine = edge.index;
            if (!hole && edge.isCircle && std::abs(edge.circleRadius - 5.0) < 1e-6)
                hole = &edge;
        }
        // An index of 0 stands for "not found" here, which relies on edge indices starting at 1.
        ASSERT_TRUE(line && hole && otherLine);
        const velto::VertexRecord& v1 = part.vertices.front();
        const velto::VertexRecord* v2 = nullptr;
        for (const velto::VertexRecord& v : part.vertices) {
            // More than 50 apart in both x and y means diagonally opposite corners on a 100 x 60
            // block. Points nearer the middle, such as those on the holes, fail one of the two
            // limits.
            if (std::abs(v.point.X() - v1.point.X()) > 50.0 && std::abs(v.point.Y() - v1.point.Y()) > 50.0) {
                v2 = &v;
                break;
            }
        }
        ASSERT_TRUE(v2);

        const gp_Dir view(0, 0, 1);
        // Builds a full reference id from the part, a letter for the kind of geometry and the
        // index, for example "0:1:1:1:1/V7".
        const auto ref = [](const char* letter, int index) {
            return QStringLiteral("%1/%2%3").arg(kPart, QLatin1String(letter), QString::number(index));
        };
        // The two offsets use the same points and differ only in their axis: along x the value is
        // 100, aligned it is the straight distance of about 118.32.
        const velto::MeasurementResult results[] = {
            service.addStraightEdgeLength(line->edge, ref("E", line->index), view),
            service.addRadius(hole->edge, ref("E", hole->index)),
            service.addPointOffset(
                v1.point, ref("V", v1.index), v2->point, ref("V", v2->index), view, velto::DistanceAxis::X),
            service.addPointOffset(
                v1.point, ref("V", v1.index), v2->point, ref("V", v2->index), view, velto::DistanceAxis::Aligned),
        };
        // The ids, the keys and the results above are matched by position, so a change in one list
        // needs the same change in the other two.
        const QString ids[] = { kLength, kRadius, kOffset, kOffsetXy };
        // The keys overlap on purpose. The first two differ only in the last word, so a shorter
        // selector is ambiguous, and "overall/length/x" is the beginning of "overall/length/xy".
        const char* keys[]
            = { "hole-group-A/position/E12/x", "hole-group-A/position/E12/y", "overall/length/x", "overall/length/xy" };
        std::vector<DimensionRecord> records;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(results[i].ok) << results[i].error.toStdString();
            // A copy is changed, not the service's own record; the records under the generated ids
            // are replaced by the load after the loop.
            DimensionRecord record = results[i].record;
            record.id = ids[i];
            record.intentKey = QString::fromLatin1(keys[i]);
            records.push_back(record);
        }
        service.loadDimensions(records, service.currentStyle());
    }

    // Takes the display away from the session while both still exist.
    void TearDown() override { session.setDisplay(nullptr); }

    // Runs a line as the user would type it and returns the reply. Whether it counted as a failure
    // has to be asked from the session separately.
    QString run(const QString& line) { return session.runCommand(line); }
    // Gives null for an id that is not there. The pointer leads into the service, so a test that
    // needs the values from before an edit copies the record first.
    const DimensionRecord* find(const QString& id) const { return service.findDimension(id); }

    int otherLine = 0; // a second 100 mm edge, for re-attaching
    // Declared before the session, so it is destroyed after it.
    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    // Bound to the session's own service. Members are initialised in the order they are declared,
    // so the session has to stand above this line.
    velto::DimensionService& service = session.dimensionService();
    // Grows over the whole life of the fixture, including SetUp, and is never reset; only
    // differences mean something.
    int changeNotifications = 0;
    // Empty unless a test sets it. It runs inside the notification, so it can see what has already
    // happened by then.
    std::function<void()> onChange;
};

using Check = std::function<void(const DimensionRecord& before, const DimensionRecord* after)>;

// One edit line and what it must do to one record. "{sel}" in the line is
// replaced by the selector; a setup line runs first, outside the check.
struct EditCase {
    // The command with its placeholder. It is kept apart from the selector so that the table can
    // show the many ways to name a dimension.
    QString line;
    // The full id of the record that should change, whatever form the selector takes.
    QString target;
    // May be a full id, a prefix or an intent key, in any case of letters; it must pick exactly
    // the target.
    QString selector;
    QString reply;
    // Gets a copy of the record from before the edit and a pointer to the one after it, which is
    // null once the dimension is deleted.
    Check check;
    // Brings the record into a state the edit can really change. Showing a dimension that is
    // already visible, for example, makes no undo step and would fail the test.
    QString setup = {};
    // False for edits that leave the style alone, such as hide, move or pin; the record then keeps
    // the flag it had.
    bool styleOverride = true; // the edit makes the record's style its own
};

// The reply names a dimension by the first eight characters of its id, so kLength gives "Dimension
// 3f2a0000 updated".
QString updated(const QString& id)
{
    return QStringLiteral("Dimension %1 updated").arg(id.left(8));
}

std::vector<EditCase> editCases()
{
    using velto::DimensionUnit;
    using velto::ToleranceType;
    // Wraps a check on the style alone and adds what holds for each single style edit: the record
    // exists and both style names have turned to "Custom". The inner check is captured by value
    // because the table outlives this function.
    const auto style = [](std::function<void(const velto::DimensionStyle&)> expect) -> Check {
        return [expect](const DimensionRecord&, const DimensionRecord* after) {
            ASSERT_TRUE(after);
            EXPECT_EQ(after->styleName, "Custom");
            EXPECT_EQ(after->style.name, "Custom");
            expect(after->style);
        };
    };
    // Verbs, selectors and option words vary in case on purpose. Text fields take the rest of the
    // line with its words joined by one space, so "TYP  (4)" is stored as "TYP (4)", while "50%1
    // %2" must come through without its place markers being filled in. A text of 256 characters is
    // the longest that passes.
    return {
        { "dimension hide {sel}", kLength, "3F2A", updated(kLength),
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_FALSE(a->visible); }, {}, false },
        { "dimension SHOW {sel}", kLength, kLength, updated(kLength),
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_TRUE(a->visible); },
            "dimension hide " + kLength, false },
        { "dimension delete {sel}", kOffset, "overall/length/x", "Deleted 1 dimension",
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_EQ(a, nullptr); }, {}, false },
        { "dimension set {sel} precision 3", kRadius, "3f9", updated(kRadius),
            [](const DimensionRecord&, const DimensionRecord* a) {
                // The precision is held twice, in the record and in its style, and the edit must
                // change both.
                EXPECT_EQ(a->precision, 3);
                EXPECT_EQ(a->style.precision, 3);
            } },
        { "dimension set {sel} style asme-inch-decimal", kLength, "hole-group-a/position/e12/X", updated(kLength),
            [](const DimensionRecord&, const DimensionRecord* a) {
                // A preset typed in small letters is stored under its own spelling. The style
                // keeps the preset's name and does not become "Custom", which is why this row does
                // without the wrapper.
                EXPECT_EQ(a->styleName, "ASME-inch-decimal");
                EXPECT_EQ(a->style.lengthUnit, DimensionUnit::InchDecimal);
            } },
        { "dimension set {sel} unit DEG", kLength, "3f2a", updated(kLength),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.lengthUnit, DimensionUnit::Degree); }) },
        { "dimension set {sel} unit in-frac", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.lengthUnit, DimensionUnit::InchFractional); }) },
        { "dimension set {sel} unit inch", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.lengthUnit, DimensionUnit::InchDecimal); }) },
        { "dimension set {sel} angle-unit RAD", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.angleUnit, DimensionUnit::Radian); }) },
        { "dimension set {sel} dual in 3", kOffset, "a7", updated(kOffset), style([](const velto::DimensionStyle& s) {
             EXPECT_TRUE(s.dualDimensions);
             EXPECT_EQ(s.dualUnit, DimensionUnit::InchDecimal);
             EXPECT_EQ(s.dualPrecision, 3);
         }) },
        // Without a precision word the earlier dual precision stays.
        { "dimension set {sel} dual cm", kOffset, "a7", updated(kOffset), style([](const velto::DimensionStyle& s) {
             EXPECT_TRUE(s.dualDimensions);
             EXPECT_EQ(s.dualUnit, DimensionUnit::Centimetre);
             // The setup chose 5 decimals, so a value of 5 here shows that the new unit did not
             // bring a default with it.
             EXPECT_EQ(s.dualPrecision, 5);
         }),
            "dimension set a7 dual in 5" },
        // "off" only switches dual display off.
        { "dimension set {sel} dual OFF", kOffset, "a7", updated(kOffset), style([](const velto::DimensionStyle& s) {
             EXPECT_FALSE(s.dualDimensions);
             // The unit and the precision from the setup survive, ready for when dual display is
             // switched on again.
             EXPECT_EQ(s.dualUnit, DimensionUnit::Metre);
             EXPECT_EQ(s.dualPrecision, 4);
         }),
            "dimension set a7 dual m 4" },
        { "dimension set {sel} leading-zero off", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_FALSE(s.leadingZero); }) },
        { "dimension set {sel} trailing-zero TRUE", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_TRUE(s.trailingZeros); }) },
        { "dimension set {sel} unit-suffix on", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_TRUE(s.showUnitSuffix); }) },
        { "dimension set {sel} prefix 2 x", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.prefix, "2 x"); }) },
        { "dimension set {sel} above " + QString(256, 'A'), kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.aboveText, QString(256, 'A')); }) },
        { "dimension set {sel} suffix TYP  (4)", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.suffix, "TYP (4)"); }) },
        { "dimension set {sel} above 50%1 %2", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.aboveText, "50%1 %2"); }) },
        { "dimension set {sel} below Ref", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.belowText, "Ref"); }) },
        { "dimension set {sel} tolerance NONE", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.toleranceType, ToleranceType::None); }),
            "dimension set a7 tolerance sym 0.2" },
        { "dimension set {sel} tolerance basic", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.toleranceType, ToleranceType::Basic); }) },
        { "dimension set {sel} tolerance ref", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.toleranceType, ToleranceType::Reference); }) },
        { "dimension set {sel} tolerance sym 0.1", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) {
                EXPECT_EQ(s.toleranceType, ToleranceType::Symmetrical);
                EXPECT_EQ(s.upperTolerance, 0.1);
            }) },
        { "dimension set {sel} tolerance dev 0.1 0.05", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) {
                EXPECT_EQ(s.toleranceType, ToleranceType::Deviation);
                EXPECT_EQ(s.upperTolerance, 0.1);
                // The lower deviation is stored as typed, without a minus sign.
                EXPECT_EQ(s.lowerTolerance, 0.05);
            }) },
        { "dimension set {sel} tolerance LIMITS 0.2 -0.1", kOffset, "a7", updated(kOffset),
            style([](const velto::DimensionStyle& s) {
                EXPECT_EQ(s.toleranceType, ToleranceType::Limits);
                EXPECT_EQ(s.upperTolerance, 0.2);
                // Limits accept a negative lower value and keep its sign.
                EXPECT_EQ(s.lowerTolerance, -0.1);
            }) },
        { "dimension set {sel} qty 4", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.quantity, 4); }) },
        { "dimension set {sel} symbol SR", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.valueSymbol, "SR"); }) },
        { "dimension set {sel} symbol Off", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_TRUE(s.valueSymbol.isEmpty()); }),
            "dimension set 3f9c symbol SR" },
        { "dimension set {sel} tolclass H7", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_EQ(s.toleranceClass, "H7"); }) },
        { "dimension set {sel} tolclass off", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_TRUE(s.toleranceClass.isEmpty()); }),
            "dimension set 3f9c tolclass g6" },
        { "dimension set {sel} parens on", kRadius, "3f9c", updated(kRadius),
            style([](const velto::DimensionStyle& s) { EXPECT_TRUE(s.referenceParentheses); }) },
        { "dimension convert {sel} Diameter", kRadius, "3f9c", updated(kRadius),
            [](const DimensionRecord& b, const DimensionRecord* a) {
                // The value is converted along with the kind: the radius of 5 becomes a diameter
                // of 10. The old record passed to the check supplies the 5.
                EXPECT_EQ(a->type, velto::DimensionKind::Diameter);
                EXPECT_DOUBLE_EQ(a->modelValue, 2.0 * b.modelValue);
            },
            {}, false },
        { "dimension reset {sel} PLACEMENT", kLength, "3f2a", updated(kLength),
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_FALSE(a->placement.hasTextPosition); },
            "dimension move 3f2a 1 2 3", false },
        { "dimension flip {sel} arrows", kLength, "3f2a", updated(kLength),
            [](const DimensionRecord& b, const DimensionRecord* a) { EXPECT_NE(a->arrowMode, b.arrowMode); }, {},
            false },
        { "dimension move {sel} 10 20.5 -1e2", kLength, "3f2a", updated(kLength),
            [](const DimensionRecord&, const DimensionRecord* a) {
                EXPECT_TRUE(a->placement.hasTextPosition);
                // The tolerance of 0.0 asks for the exact numbers, with -1e2 read as -100.
                EXPECT_TRUE(a->placement.textPosition.IsEqual(gp_Pnt(10, 20.5, -100), 0.0));
            },
            {}, false },
        { "dimension pin {sel}", kLength, kLength,
            QStringLiteral("Pinned dimension 3f2a0000 (auto-arrange and "
                           "plans will leave it in place)"),
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_TRUE(a->placement.placementPinned); }, {},
            false },
        { "dimension UNPIN {sel}", kLength, kLength, QStringLiteral("Unpinned dimension 3f2a0000"),
            [](const DimensionRecord&, const DimensionRecord* a) { EXPECT_FALSE(a->placement.placementPinned); },
            "dimension pin " + kLength, false },
    };
}

// Runs each row of the table as setup, edit, check, undo of the edit and undo of the setup. Every
// row therefore starts from the records SetUp loaded, and a new row can be added anywhere.
TEST_F(DimensionCommands, EveryVerbChangesItsRecordInOneUndoStep)
{
    for (const EditCase& c : editCases()) {
        // QString::replace works in place and the row is const, so it is applied to a copy.
        const QString line = QString(c.line).replace(QStringLiteral("{sel}"), c.selector);
        SCOPED_TRACE(line.toStdString());
        if (!c.setup.isEmpty()) {
            const std::size_t setupDepth = service.undoDepth();
            run(c.setup);
            // The setup must be exactly one step, because exactly one undo takes it back at the
            // end of the round.
            ASSERT_EQ(service.undoDepth(), setupDepth + 1) << c.setup.toStdString();
        }

        // Taken after the setup, so that the comparison after the undo covers the edit alone.
        const QStringList before = serviceState(service);
        // A copy, because the edit may change the record or delete it.
        const DimensionRecord target = *find(c.target);
        const std::size_t depth = service.undoDepth();

        EXPECT_EQ(run(line), c.reply);
        c.check(target, find(c.target));
        if (const DimensionRecord* after = find(c.target)) {
            // An edit to the style sets the flag; the other edits must leave it as it was. A
            // deleted record has nothing to compare and is skipped.
            EXPECT_EQ(after->styleOverride, c.styleOverride || target.styleOverride);
        }
        // Only the target changed.
        for (const DimensionRecord& record : service.records()) {
            // The snapshot holds the text of each record, so an unchanged record is found in it
            // word for word.
            if (record.id != c.target) {
                EXPECT_TRUE(before.contains(recordText(record))) << record.id.toStdString();
            }
        }
        // However many fields an edit touches, it must be a single step.
        EXPECT_EQ(service.undoDepth(), depth + 1);

        EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
        // Undo has to restore the full state, not just the field the row looked at.
        EXPECT_EQ(serviceState(service), before);
        if (!c.setup.isEmpty())
            run(QStringLiteral("undo"));
    }
}

TEST_F(DimensionCommands, ReattachPointsTheReferenceAtTheNewEdge)
{
    const QStringList before = serviceState(service);
    // The command takes the short form, such as "E7"; the stored reference gets the part id in
    // front.
    const QString target = QStringLiteral("E%1").arg(otherLine);
    // References are counted from 1. Both edges are 100 mm long, so the value stays the same, yet
    // the new reference alone makes this a change with an undo step.
    EXPECT_EQ(run(QStringLiteral("dimension reattach 3f2a 1 %1").arg(target)), updated(kLength));
    EXPECT_EQ(find(kLength)->references.front().id, kPart + "/" + target);
    EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
    EXPECT_EQ(serviceState(service), before);
}

// Deletes by several selectors at once and checks that one undo brings all of them back.
TEST_F(DimensionCommands, SeveralIdsAreDeletedInOneStepAndCountedOnce)
{
    const QStringList before = serviceState(service);
    struct Case {
        QString line;
        QString reply;
        QStringList gone;
    };
    const Case cases[] = {
        { "dimension delete 3f2a A7B1", "Deleted 2 dimensions", { kLength, kOffset } },
        // The same dimension named twice, by prefix and by full id, goes once
        // and counts once.
        { "dimension delete 3f2a " + kLength, "Deleted 1 dimension", { kLength } },
        { "dimension delete c0de c0de", "Deleted 1 dimension", { kOffsetXy } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(run(c.line), c.reply);
        // The fixture holds four records, so this also catches a deletion that takes more than the
        // listed ones.
        EXPECT_EQ(service.records().size(), 4 - c.gone.size());
        for (const QString& id : c.gone)
            EXPECT_EQ(find(id), nullptr);
        EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
        EXPECT_EQ(serviceState(service), before);
    }
}

// A record whose style was edited keeps it, while the others follow the global style.
TEST_F(DimensionCommands, GlobalStyleRestylesRecordsWithoutTheirOwnStyle)
{
    // Gives this one record a style of its own; the snapshot is taken afterwards so that the edit
    // is part of the state to return to.
    ASSERT_EQ(run(QStringLiteral("dimension set 3f2a precision 3")), updated(kLength));
    const QStringList before = serviceState(service);
    EXPECT_EQ(run(QStringLiteral("dimension style-global inspection")), "Global dimension style updated");
    // The preset was typed in small letters, and the current style carries its proper name.
    EXPECT_EQ(service.currentStyle().name, "Inspection");
    EXPECT_EQ(find(kRadius)->styleName, "Inspection");
    EXPECT_EQ(find(kLength)->styleName, "Custom");
    // The new global style and the restyled records go back together in one undo.
    EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
    EXPECT_EQ(serviceState(service), before);
}

// Holds the exact refusal texts of the commands next to lines that are valid but change nothing.
// The two tables differ in one point: a refusal marks the command as failed, an edit without
// effect does not. Among the refusals, pin wants the full id where the other verbs take a prefix,
// and a delete with one good and one bad selector deletes nothing.
TEST_F(DimensionCommands, BadInputAnswersItsTextAndChangesNothing)
{
    // Shared by the rows below, so that a new field or unit changes the expected text in one
    // place.
    const QString fields = QStringLiteral("use precision, style, unit, angle-unit, dual, leading-zero, trailing-zero, "
                                          "unit-suffix, prefix, suffix, above, below, tolerance, qty, symbol, "
                                          "tolclass or parens");
    const QString units = QStringLiteral("use mm, cm, m, in, in-frac, deg or rad");
    // A template: each row fills in the word it typed, spelled as typed, as with "NaN".
    const QString precision = QStringLiteral("Precision must be a whole number of decimals from 0 to 8, not \"%1\"");
    const QString dual = QStringLiteral("Dual precision must be a whole number of decimals from 0 to 8, not \"%1\"");
    // Move refuses in two ways. A word that is not a finite number is quoted alone, while a finite
    // point too far out is quoted whole with the range. The upper ends are the block's size plus
    // the margin, as in 20 + 118900 = 118920 for z, so 118921 is one too far.
    const QString position = QStringLiteral("The text position needs three finite numbers; \"%1\" is not one");
    // The block spans 0..100, 0..60 and 0..20; a text may stand 118900 mm
    // beyond it.
    const QString positionRange = QStringLiteral("The text position must lie within 118900 mm of the model (x from "
                                                 "-118900 to 119000, y from -118900 to 118960, z from -118900 to "
                                                 "118920), not %1");
    // An edge length has a single reference, hence the range from 1 to 1; a distance between two
    // points would take 2 as well.
    const QString reference = QStringLiteral("Reference number must be a whole number from 1 to 1, not \"%1\"");
    // Ambiguous selectors list their candidates in the order of the records, each as its full id
    // with the key in brackets.
    const QString bothHoles = kLength + " (hole-group-A/position/E12/x), " + kRadius + " (hole-group-A/position/E12/y)";
    // Every row is a failure: the line is marked failed (the tools answer it
    // with isError) and the reply says what was wrong.
    const std::pair<QString, QString> cases[] = {
        // Forms.
        { "dimension", "Usage: dimension show|hide|delete|set|convert|reset <id> ..." },
        { "dimension list", "Usage: dimension show|hide|delete|set|convert|reset <id> ..." },
        { "dimension style-global", "Usage: dimension show|hide|delete|set|convert|reset <id> ..." },
        { "dimensions", "Usage: dimensions list" },
        { "dimensions list all", "Usage: dimensions list" },
        { "dimension pin", "Usage: dimension pin <id>" },
        { "dimension UNPIN a b", "Usage: dimension unpin <id>" },
        { "dimension frobnicate a7b1", "Invalid dimension command - type help" },
        { "dimension move a7b1 1 2", "Invalid dimension command - type help" },
        { "dimension hide a7b1 now", "Invalid dimension command - type help" },
        { "dimension reset a7b1 arrows", "Invalid dimension command - type help" },
        { "dimension set a7b1 precision", "Invalid dimension command - type help" },
        // The selector is resolved before the verb is looked at.
        { "dimension style-global a7b1 x", "Invalid dimension command - type help" },
        { "dimension style-global zz x", "Unknown or ambiguous dimension id \"zz\"" },
        { "dimension delete 3f", "Unknown or ambiguous dimension id \"3f\": it begins 2 ids: " + bothHoles },
        // Selectors; an ambiguous one lists what it could mean.
        { "dimension hide nosuch", "Unknown or ambiguous dimension id \"nosuch\"" },
        { "dimension frobnicate abc", "Unknown or ambiguous dimension id \"abc\"" },
        { "dimension hide 3f", "Unknown or ambiguous dimension id \"3f\": it begins 2 ids: " + bothHoles },
        // Lines along two axes: the refusal says how to pick one.
        { "dimension hide hole-group-a/position/e12/*",
            "Selector \"hole-group-a/position/e12/*\" matches 2 dimensions; be more specific: " + bothHoles
                + "; pick one by its axis (x, y): give the axis, or name it \"hole-group-a/position/e12/*/x\"" },
        { "dimension hide hole-group-A",
            "Selector \"hole-group-A\" matches 2 dimensions; be more specific: " + bothHoles
                + "; pick one by its axis (x, y): give the axis, or name it \"hole-group-A/x\"" },
        // Numbers and option words, each refusal naming what it takes.
        { "dimension set 3f2a precision 9", precision.arg("9") },
        { "dimension set 3f2a precision 99", precision.arg("99") },
        { "dimension set 3f2a precision -1", precision.arg("-1") },
        { "dimension set 3f2a precision x", precision.arg("x") },
        { "dimension set 3f2a precision 2.5", precision.arg("2.5") },
        { "dimension set 3f2a precision NaN", precision.arg("NaN") },
        { "dimension set 3f2a precision 99999999999", precision.arg("99999999999") },
        { "dimension set 3f2a style ISO", "Unknown style preset \"ISO\": use ISO-mm, ASME-inch-decimal or Inspection" },
        { "dimension set 3f2a unit furlong", "Unknown unit \"furlong\": " + units },
        { "dimension set 3f2a angle-unit mm", "The angle unit must be deg or rad, not \"mm\"" },
        { "dimension set 3f2a angle-unit grad", "Unknown unit \"grad\": " + units },
        { "dimension set 3f2a dual parsec 2", "Unknown unit \"parsec\": " + units },
        { "dimension set 3f2a dual in x", dual.arg("x") },
        { "dimension set 3f2a dual in 9", dual.arg("9") },
        { "dimension set 3f2a leading-zero maybe", "leading-zero takes on or off, not \"maybe\"" },
        { "dimension set 3f2a parens 1", "parens takes on or off, not \"1\"" },
        { "dimension set 3f2a colour red", "Unknown dimension field \"colour\": " + fields },
        // A word echoed in a refusal cannot break the reply or run on.
        { "dimension set 3f2a unit \x1b[2J", "Unknown unit \"\\x1b[2J\": " + units },
        { "dimension set 3f2a unit " + QString(100, 'u'), "Unknown unit \"" + QString(64, 'u') + "\u2026\": " + units },
        { "dimension set 3f2a tolerance sym", "Invalid tolerance arguments" },
        { "dimension set 3f2a tolerance sym abc", "Invalid tolerance arguments" },
        { "dimension set 3f2a tolerance sym nan", "Invalid tolerance arguments" },
        { "dimension set 3f2a tolerance dev 0.1", "Invalid tolerance arguments" },
        { "dimension set 3f2a tolerance limits 0.1 low", "Invalid tolerance arguments" },
        { "dimension set 3f2a tolerance wide 1", "Invalid tolerance arguments" },
        { "dimension set 3f2a qty 0", "Quantity must be a positive integer" },
        { "dimension set 3f2a qty two", "Quantity must be a positive integer" },
        // Texts longer than any sheet can show (257 characters; 256 pass).
        { "dimension set 3f2a prefix " + QString(257, 'P'), "A dimension text may hold at most 256 characters" },
        { "dimension set 3f2a suffix " + QString(200, 'S') + " " + QString(56, 'S'),
            "A dimension text may hold at most 256 characters" },
        { "dimension set 3f2a above " + QString(100000, 'A'), "A dimension text may hold at most 256 characters" },
        { "dimension set 3f2a below " + QString(257, 'B'), "A dimension text may hold at most 256 characters" },
        { "dimension set 3f2a symbol " + QString(257, 'R'), "A dimension text may hold at most 256 characters" },
        { "dimension set 3f2a tolclass " + QString(257, 'H'), "A dimension text may hold at most 256 characters" },
        { "dimension convert 3f9c chord", "Use radius or diameter" },
        { "dimension convert 3f2a diameter",
            "Only a radius or a diameter converts; dimension 3f2a0000 is of kind "
            "edge_length" },
        { "dimension move 3f2a 1 2 z", position.arg("z") },
        { "dimension move 3f2a 1 inf 2", position.arg("inf") },
        { "dimension move 3f2a NaN 0 0", position.arg("NaN") },
        { "dimension move 3f2a 0 0 1e999", position.arg("1e999") },
        { "dimension move 3f2a 1e308 0 0", positionRange.arg("(1e+308, 0, 0)") },
        { "dimension move 3f2a 0 -1e9 0", positionRange.arg("(0, -1000000000, 0)") },
        { "dimension move 3f2a 0 0 118921", positionRange.arg("(0, 0, 118921)") },
        { "dimension reattach 3f2a 0 E3", reference.arg("0") },
        { "dimension reattach 3f2a one E3", reference.arg("one") },
        { "dimension reattach 3f2a 3 E3", reference.arg("3") },
        { "dimension reattach 3f2a 1 V3", "Reference must be reattached to the same geometry type" },
        { "dimension pin 3f2a", "Unknown dimension \"3f2a\"" },
        { "dimension delete 3f a7b1", "Ambiguous dimension id 3f: it could mean " + bothHoles },
        { "dimension delete a7b1 zz", "Unknown dimension id zz" },
        { "dimension style-global ISO", "Unknown style preset" },
    };
    // Values the record already has: no change and no undo step, but no
    // failure either.
    const std::pair<QString, QString> unchanged[] = {
        { "dimension set 3f2a precision 1", "Dimension was not changed" },
        { "dimension convert 3f9c radius", "Dimension was not changed" },
        { "dimension show 3f2a", "Dimension was not changed" },
        { "dimension set 3f2a unit mm", "Dimension was not changed" },
        { "dimension set 3f2a tolerance none", "Dimension was not changed" },
        { "dimension set 3f2a dual off", "Dimension was not changed" },
        { "dimension set 3f2a trailing-zero off", "Dimension was not changed" },
        { "dimension set 3f2a qty 1", "Dimension was not changed" },
        { "dimension set 3f2a style iso-MM", "Dimension was not changed" },
        { "dimension reset 3f2a placement", "Dimension was not changed" },
        { "dimension style-global iso-mm", "Style was not changed" },
    };
    // Taken once before both tables. Since no row may change anything, each one is compared with
    // this same state and nothing has to be undone.
    const QStringList before = serviceState(service);
    const std::size_t depth = service.undoDepth();
    // A refused line must also leave the redo history alone, which a real edit would not do.
    const std::size_t redo = service.redoDepth();
    const int notifications = changeNotifications;
    for (const auto& [line, reply] : cases) {
        // Some rows carry very long texts, one of them 100000 characters, so the trace shows only
        // the beginning.
        SCOPED_TRACE(line.left(80).toStdString());
        EXPECT_EQ(run(line), reply);
        EXPECT_TRUE(session.lastCommandFailed());
        EXPECT_EQ(serviceState(service), before);
        EXPECT_EQ(service.undoDepth(), depth);
        EXPECT_EQ(service.redoDepth(), redo);
        // Listeners must not be told of a change that did not take place.
        EXPECT_EQ(changeNotifications, notifications);
    }
    // Repeats a value the record or the global style has already. The flag must be clear here
    // although the row table before it ended with a failure.
    for (const auto& [line, reply] : unchanged) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(run(line), reply);
        EXPECT_FALSE(session.lastCommandFailed());
        EXPECT_EQ(serviceState(service), before);
        EXPECT_EQ(service.undoDepth(), depth);
        EXPECT_EQ(changeNotifications, notifications);
    }
}

// What the kernel throws while the arrangement is shown takes the whole
// arrangement back: the records and both histories are as they were, and
// the line is a failure that says why.
TEST_F(DimensionCommands, AnArrangementThatCannotBeShownIsTakenBack)
{
    // An edit and its undo leave one step to redo. That step is there to show that a failed
    // arrangement does not clear the redo history.
    ASSERT_EQ(run(QStringLiteral("dimension hide 3f2a")), updated(kLength));
    ASSERT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
    const QStringList before = serviceState(service);
    const std::size_t depth = service.undoDepth();
    ASSERT_EQ(service.redoDepth(), 1u);
    // Counts down so that just the first refresh throws; the second arrangement below meets a
    // display that works.
    int throws = 1;
    // Set only now, after the hide and the undo, so that a refresh caused by them cannot use up
    // the one throw.
    display.onPresent = [&throws] {
        if (throws-- > 0)
            throw Standard_Failure("ZFar should be greater than ZNear");
    };
    // The text after the colon is the message of the exception itself.
    EXPECT_EQ(run(QStringLiteral("dimension auto-arrange")),
        "The arrangement could not be shown and was taken back: ZFar should be greater than ZNear");
    EXPECT_TRUE(session.lastCommandFailed());
    EXPECT_EQ(serviceState(service), before);
    EXPECT_EQ(service.undoDepth(), depth);
    // The step left by the hide can still be redone, so the attempt left no mark on either
    // history.
    EXPECT_EQ(service.redoDepth(), 1u);

    // Shown, the same arrangement is one step.
    EXPECT_TRUE(run(QStringLiteral("dimension auto-arrange")).startsWith(QLatin1String("Auto-arranged 4 dimensions")));
    // The flag belongs to the last command, so a success clears the earlier failure.
    EXPECT_FALSE(session.lastCommandFailed());
    EXPECT_NE(serviceState(service), before);
    // The depth grows by one from its value before the failed attempt, which shows that the
    // attempt left no step behind.
    EXPECT_EQ(service.undoDepth(), depth + 1);
    EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
    EXPECT_EQ(serviceState(service), before);
}

// Makes each edit once and then again in another spelling. The second time must be recognised by
// value and not by text.
TEST_F(DimensionCommands, RepeatingAnEditChangesNothingTheSecondTime)
{
    // "1.0 2 3e0" is the same point as "1 2 3", and "ON" the same flag as "on".
    const std::pair<QString, QString> cases[] = {
        { "dimension move 3f2a 1 2 3", "Dimension was not changed" },
        { "dimension move 3f2a 1.0 2 3e0", "Dimension was not changed" },
        { "dimension set a7b1 trailing-zero ON", "Dimension was not changed" },
        { "dimension set a7b1 unit inch", "Dimension was not changed" },
        { "dimension set a7b1 tolerance sym 0.1", "Dimension was not changed" },
        { "dimension set a7b1 dual cm 2", "Dimension was not changed" },
        { "dimension style-global INSPECTION", "Style was not changed" },
    };
    // The first round must really change the records, or the repeats below would prove nothing.
    for (const char* setup : { "dimension move 3f2a 1 2 3", "dimension set a7b1 trailing-zero on",
             "dimension set a7b1 unit inch", "dimension set a7b1 tolerance sym 0.1", "dimension set a7b1 dual cm 2" })
        ASSERT_TRUE(run(QString::fromLatin1(setup)).endsWith(QStringLiteral(" updated"))) << setup;
    // The global style is changed last, so it lies on top of the undo history for the final check.
    ASSERT_EQ(run(QStringLiteral("dimension style-global inspection")), "Global dimension style updated");

    const QStringList before = serviceState(service);
    const std::size_t depth = service.undoDepth();
    for (const auto& [line, reply] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(run(line), reply);
        EXPECT_EQ(serviceState(service), before);
        EXPECT_EQ(service.undoDepth(), depth);
    }
    // The next undo takes back the last real change, not an empty step.
    EXPECT_EQ(run(QStringLiteral("undo")), "Dimension edit undone");
    // Had a repeat pushed an empty step, the undo would have used that up and the style would
    // still be "Inspection".
    EXPECT_EQ(service.currentStyle().name, "ISO-mm");
}

// Fills a record with values in fields that a new reference has no bearing on, moves one
// reference, and checks that they all come through.
TEST_F(DimensionCommands, ReattachKeepsEveryFieldTheNewReferenceDoesNotChange)
{
    std::vector<DimensionRecord> records = service.records();
    // A reference into the local copy, not into the service; the changes take effect only with the
    // load below.
    DimensionRecord& offset = records[2];
    // Guards the index: if SetUp changed its order, the test would stop here and not edit the
    // wrong record.
    ASSERT_EQ(offset.id, kOffset);
    offset.groupId = QStringLiteral("chain-1");
    offset.groupType = velto::DimensionGroupType::Chain;
    offset.groupOrder = 2;
    offset.featureId = QStringLiteral("pocket-3");
    offset.ownerPartId = QStringLiteral("0:1:1:1:1");
    offset.coordinateSystemId = QStringLiteral("cs-1");
    offset.datumId = QStringLiteral("A");
    offset.rationale = QStringLiteral("locates the pocket");
    offset.source = QStringLiteral("plan");
    offset.visible = false;
    offset.precision = 3;
    offset.placement.viewId = QStringLiteral("front");
    offset.placement.placementPinned = true;
    // The manual side, offset and shift are stored next to the text position, so both sets are
    // filled and checked.
    offset.placement.hasManualPlacement = true;
    offset.placement.manualSide = QStringLiteral("top");
    offset.placement.manualOffset = 12.5;
    offset.placement.manualShift = -4.0;
    offset.placement.textPosition = gp_Pnt(1, 2, 3);
    offset.placement.hasTextPosition = true;
    // The signature goes on the first reference because the command replaces the second.
    offset.references[0].signature.insert(QStringLiteral("kind"), QStringLiteral("vertex"));
    service.loadDimensions(records, service.currentStyle());

    // The second point moved to the far corner of the top face: the X offset
    // stays 100, everything the user gave the record stays as it was.
    const velto::PartIndex& part = session.model().parts.front();
    const gp_Pnt first = offset.references[0].point;
    int corner = 0;
    for (const velto::VertexRecord& v : part.vertices) {
        // Same y, but far off in x and z: from the first point at (0, 0, 0) this leads to (100, 0,
        // 20).
        if (std::abs(v.point.X() - first.X()) > 50.0 && std::abs(v.point.Y() - first.Y()) < 1e-6
            && std::abs(v.point.Z() - first.Z()) > 10.0)
            corner = v.index;
    }
    // As with the edges, 0 means that no vertex matched.
    ASSERT_NE(corner, 0);
    ASSERT_EQ(run(QStringLiteral("dimension reattach a7b1 2 V%1").arg(corner)), updated(kOffset));

    const DimensionRecord* after = find(kOffset);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->references[1].id, QStringLiteral("%1/V%2").arg(kPart).arg(corner));
    // The old point (100, 60, 20) and the new one (100, 0, 20) have the same x, so the measured
    // value is still 100.
    EXPECT_NEAR(after->modelValue, 100.0, 1e-9);
    // The axis has to survive as well. An aligned distance between the new points would be about
    // 102 and not 100.
    EXPECT_EQ(after->distanceAxis, velto::DistanceAxis::X);
    EXPECT_EQ(after->intentKey, "overall/length/x");
    EXPECT_EQ(after->groupId, "chain-1");
    EXPECT_EQ(after->groupType, velto::DimensionGroupType::Chain);
    EXPECT_EQ(after->groupOrder, 2);
    EXPECT_EQ(after->featureId, "pocket-3");
    EXPECT_EQ(after->ownerPartId, "0:1:1:1:1");
    EXPECT_EQ(after->coordinateSystemId, "cs-1");
    EXPECT_EQ(after->datumId, "A");
    EXPECT_EQ(after->rationale, "locates the pocket");
    EXPECT_EQ(after->source, "plan");
    EXPECT_FALSE(after->visible);
    EXPECT_EQ(after->precision, 3);
    EXPECT_EQ(after->placement.viewId, "front");
    EXPECT_TRUE(after->placement.placementPinned);
    EXPECT_TRUE(after->placement.hasManualPlacement);
    EXPECT_EQ(after->placement.manualSide, "top");
    EXPECT_EQ(after->placement.manualOffset, 12.5);
    EXPECT_EQ(after->placement.manualShift, -4.0);
    EXPECT_TRUE(after->placement.textPosition.IsEqual(gp_Pnt(1, 2, 3), 0.0));
    // The reference that was not named in the command keeps its extra data.
    EXPECT_EQ(after->references[0].signature.value(QStringLiteral("kind")).toString(), "vertex");
}

// Each selector must pick exactly one record, which is hidden, checked and brought back by an
// undo.
TEST_F(DimensionCommands, SelectorsFindIdsByExactIdPrefixAndIntentKey)
{
    const std::pair<QString, QString> cases[] = {
        { kRadius, kRadius },
        { "3f2", kLength },
        { "3F9C0000-0000", kRadius },
        { "hole-group-A/position/E12/y", kRadius },
        { "HOLE-GROUP-A/*/e12/y", kRadius },
        // An exact key wins over a longer key that starts with it.
        { "overall/length/x", kOffset },
        { "overall/*y", kOffsetXy },
        { "*/xy", kOffsetXy },
    };
    for (const auto& [selector, id] : cases) {
        SCOPED_TRACE(selector.toStdString());
        const QStringList before = serviceState(service);
        EXPECT_EQ(run("dimension hide " + selector), updated(id));
        EXPECT_FALSE(find(id)->visible);
        run(QStringLiteral("undo"));
        // ASSERT, because a record left hidden would make every later row answer "not changed".
        ASSERT_EQ(serviceState(service), before);
    }
}

// Only "*" has a special meaning in a selector; brackets, dots, "?", "$", "^" and "\d" stand for
// themselves.
TEST_F(DimensionCommands, SelectorTextNeverActsAsARegularExpression)
{
    // Each would match one key if its characters were pattern operators.
    for (const char* selector : { "overall/length/(x|y)", "overall.length.x", "overall/length/x?", "overall/length/[x]",
             "overall/length/x$", "^overall/*/x", "hole-group-A/position/E1\\d/*" }) {
        SCOPED_TRACE(selector);
        // The reply quotes the selector as typed, so the expected text is built from the same
        // characters.
        EXPECT_EQ(run(QStringLiteral("dimension hide %1").arg(QLatin1String(selector))),
            QStringLiteral("Unknown or ambiguous dimension id \"%1\"").arg(QLatin1String(selector)));
    }
    // "*" in an id selector never matches ids.
    EXPECT_EQ(run(QStringLiteral("dimension hide 3f2a*")), "Unknown or ambiguous dimension id \"3f2a*\"");
}

// A dimension made for a feature answers to the names a plan takes for it:
// the feature with its part or without, and an overall extent as a "size"
// as well as a "length". The key as written still comes first.
TEST_F(DimensionCommands, PlannedDimensionsAnswerToTheNamesOfTheirPlan)
{
    // SetUp leaves the feature ids alone. They are added here because the names tried below are
    // built from the feature and not only from the key.
    std::vector<DimensionRecord> records = service.records();
    records[0].featureId = QStringLiteral("hole-group-A");
    records[1].featureId = QStringLiteral("hole-group-A");
    records[2].featureId = QStringLiteral("overall");
    records[3].featureId = QStringLiteral("overall");
    service.loadDimensions(records, service.currentStyle());
    const QString bothHoles = kLength + " (hole-group-A/position/E12/x), " + kRadius + " (hole-group-A/position/E12/y)";
    // The refusals differ too. Where the candidates lie along x and y, the reply offers to pick by
    // axis; for the pair x and xy it lists the two without that offer.
    const std::pair<const char*, QString> cases[] = {
        { "overall/size/x", updated(kOffset) },
        { "overall/size*/x", updated(kOffset) },
        { "OVERALL/SIZE/XY", updated(kOffsetXy) },
        { "0:1:1:1:1/overall/length/x", updated(kOffset) },
        { "0:1:1:1:1/overall/size/x", updated(kOffset) },
        { "0:1:1:1:1/hole-group-A/position*/y", updated(kRadius) },
        // The key as written: its exact match wins over the longer key.
        { "overall/length/x", updated(kOffset) },
        { "0:1:1:1:1/hole-group-A/position",
            "Selector \"0:1:1:1:1/hole-group-A/position\" matches 2 dimensions; be more specific: " + bothHoles
                + "; pick one by its axis (x, y): give the axis, or name it \"0:1:1:1:1/hole-group-A/position/x\"" },
        // The axis the refusal offers picks one.
        { "0:1:1:1:1/hole-group-A/position/x", updated(kLength) },
        { "hole-group-A/y", updated(kRadius) },
        { "0:1:1:1:1/overall/size",
            "Selector \"0:1:1:1:1/overall/size\" matches 2 dimensions; be more specific: " + kOffset
                + " (overall/length/x), " + kOffsetXy + " (overall/length/xy)" },
        // Another part's name.
        { "0:1:1:1:2/overall/length/x", "Unknown or ambiguous dimension id \"0:1:1:1:2/overall/length/x\"" },
        // A name no key spells but the validation reports: the radius of a
        // hole of the group gives the group its size.
        { "hole-group-A/size", updated(kRadius) },
        { "0:1:1:1:1/hole-group-A/size", updated(kRadius) },
        { "hole-group-B/size", "Unknown or ambiguous dimension id \"hole-group-B/size\"" },
    };
    for (const auto& [selector, reply] : cases) {
        SCOPED_TRACE(selector);
        const QStringList before = serviceState(service);
        EXPECT_EQ(run(QStringLiteral("dimension hide %1").arg(QLatin1String(selector))), reply);
        // Only a line that hid a dimension made a step. An undo after a refusal would go beyond
        // this row.
        if (reply.startsWith(QLatin1String("Dimension ")))
            run(QStringLiteral("undo"));
        EXPECT_EQ(serviceState(service), before);
    }
}

// A value of a megabyte is quoted by its head only.
TEST_F(DimensionCommands, AHugeSelectorIsQuotedByItsHead)
{
    // 1 << 20 gives 1048576 characters.
    const QString huge(1 << 20, QLatin1Char('z'));
    EXPECT_EQ(run("dimension hide " + huge),
        "Unknown or ambiguous dimension id \"" + QString(200, QLatin1Char('z')) + "\u2026\"");
    EXPECT_EQ(run("dimension pin " + huge), "Unknown dimension \"" + QString(200, QLatin1Char('z')) + "\u2026\"");
    // Delete quotes less than hide and pin do: 64 characters in place of 200, followed by the same
    // ellipsis.
    EXPECT_EQ(run("dimension delete " + kLength + " " + huge),
        "Unknown dimension id " + QString(64, QLatin1Char('z')) + "\u2026");
}

// With short ids made to overlap, an exact match has to win before prefixes and keys are
// considered.
TEST_F(DimensionCommands, ExactIdWinsOverPrefixesOfOtherIdsAndKeys)
{
    std::vector<DimensionRecord> records = service.records();
    // "abc" is now a whole id, the beginning of another id and the first part of a key, all at
    // once.
    records[0].id = QStringLiteral("abc");
    records[1].id = QStringLiteral("abcdef");
    records[2].intentKey = QStringLiteral("abc/size");
    service.loadDimensions(records, service.currentStyle());
    // The id is shorter than eight characters, so the reply shows all of it.
    EXPECT_EQ(run(QStringLiteral("dimension hide abc")), "Dimension abc updated");
    EXPECT_FALSE(find(QStringLiteral("abc"))->visible);
    EXPECT_TRUE(find(QStringLiteral("abcdef"))->visible);
    // Pinning and deleting several take the exact id in the same way.
    EXPECT_EQ(run(QStringLiteral("dimension pin abc")),
        "Pinned dimension abc (auto-arrange and plans will leave it in place)");
    // "abc" is taken as the exact id and "abcd" as a prefix of "abcdef", so the two selectors name
    // two different records.
    EXPECT_EQ(run(QStringLiteral("dimension delete abc abcd")), "Deleted 2 dimensions");
}

// Pinning does not alter what is drawn, so it tells the listeners but skips the refresh. A move
// has to refresh first, so that listeners find the display up to date.
TEST_F(DimensionCommands, PinOnlyNotifiesAndMoveRefreshesFirst)
{
    const int refreshes = display.presentCount;
    const int notifications = changeNotifications;
    ASSERT_TRUE(run("dimension pin " + kLength).startsWith(QStringLiteral("Pinned")));
    EXPECT_EQ(display.presentCount, refreshes);
    EXPECT_EQ(changeNotifications, notifications + 1);
    // Pinning a pinned dimension succeeds again.
    ASSERT_TRUE(run("dimension pin " + kLength).startsWith(QStringLiteral("Pinned")));

    std::vector<QString> order;
    // Notes the refresh count at the moment of the notification, which turns the order of the two
    // events into a number that can be compared.
    onChange = [&] { order.push_back(QStringLiteral("notify@%1").arg(display.presentCount)); };
    ASSERT_EQ(run(QStringLiteral("dimension move 3f2a 1 2 3")), updated(kLength));
    EXPECT_EQ(display.presentCount, refreshes + 1);
    ASSERT_EQ(order.size(), 1u);
    // The count already includes the refresh of this move. Had the notification come first, the
    // label would hold the old count.
    EXPECT_EQ(order.front(), QStringLiteral("notify@%1").arg(refreshes + 1));
}

// Prepares one record for each form a listing line can take and compares the whole text, blanks
// included.
TEST_F(DimensionCommands, ListingShowsOneLinePerRecord)
{
    std::vector<DimensionRecord> records = service.records();
    records[0].placement.viewId = QStringLiteral("front");
    records[0].placement.textPosition = gp_Pnt(10, 20.5, 0);
    records[0].placement.hasTextPosition = true;
    records[0].placement.placementPinned = true;
    records[1].visible = false;
    records[1].placement.viewId = QStringLiteral("aux-1");
    // A view without a text position is listed by its name alone, without "@".
    records[1].placement.hasTextPosition = false;
    // The fourth column shows the part id that stands before the slash of the first reference. A
    // reference without a slash is shown whole.
    records[2].references.front().id = QStringLiteral("V12");
    // With no reference at all, the column holds a dash.
    records[3].references.clear();
    service.loadDimensions(records, service.currentStyle());

    // The values by hand: the 100 mm edge, the radius of the 10 mm hole, the X
    // offset from (0, 0, 0) to (100, 60, 20) and their straight distance,
    // sqrt(100^2 + 60^2 + 20^2) = 118.32, at one decimal without trailing
    // zeros.
    const QString expected = QStringList {
        QStringLiteral("3f2a0000  edge_length  100  0:1:1:1:1  visible  front @(10.00, 20.50, 0.00) pinned"),
        QStringLiteral("3f9c0000  radius  5  0:1:1:1:1  hidden  aux-1"),
        QStringLiteral("a7b10000  point_distance  100  V12  visible  (no view)"),
        QStringLiteral("c0de0000  point_distance  118.3  -  visible  (no view)"),
    }.join(QLatin1Char('\n'));
    EXPECT_EQ(run(QStringLiteral("dimensions list")), expected);
    EXPECT_EQ(run(QStringLiteral("DIMENSIONS LIST")), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("  100  "))) << expected.toStdString();
}

// An empty session still has a dimension service and gives the usual replies. An interpreter
// without the service refuses before it looks at the line.
TEST(DimensionCommandEntry, ListingNeedsTheServiceButNoModel)
{
    velto::ModelSession session;
    EXPECT_EQ(session.runCommand(QStringLiteral("dimensions list")), "No dimensions");
    EXPECT_EQ(session.runCommand(QStringLiteral("dimension hide x")), "Unknown or ambiguous dimension id \"x\"");

    velto::ModelIndex model;
    // The null arguments leave the interpreter without a dimension service. Even "dimension"
    // alone, which otherwise gets the usage text, is then answered with "Viewer is not ready".
    CommandInterpreter withoutService(&model, nullptr, nullptr, nullptr, &session);
    for (const char* line : { "dimensions list", "dimension hide x", "dimension", "Dimension pin x" })
        EXPECT_EQ(withoutService.execute(QLatin1String(line)), "Viewer is not ready") << line;
}

// Tests the two parsers directly, since they report through a return value and an output argument
// and give no text of their own.
TEST(DimensionArguments, FlagsAndUnitsParseWithoutRegardToCase)
{
    using velto::DimensionUnit;
    const std::pair<const char*, DimensionUnit> units[] = {
        { "mm", DimensionUnit::Millimetre },
        { "CM", DimensionUnit::Centimetre },
        { "m", DimensionUnit::Metre },
        { "In", DimensionUnit::InchDecimal },
        { "inch", DimensionUnit::InchDecimal },
        { "in-frac", DimensionUnit::InchFractional },
        { "Fractional-Inch", DimensionUnit::InchFractional },
        { "deg", DimensionUnit::Degree },
        { "RAD", DimensionUnit::Radian },
    };
    for (const auto& [text, expected] : units) {
        // Set afresh for each row, so that a result cannot carry over from the row before.
        DimensionUnit unit = DimensionUnit::Metre;
        EXPECT_TRUE(CommandInterpreter::parseUnitArgument(QLatin1String(text), unit)) << text;
        EXPECT_EQ(unit, expected) << text;
    }
    // Near misses must not pass as prefixes or plurals: "inch" is a unit, "inches" is not.
    for (const char* text : { "", "mmm", "inches", "degree", "ft" }) {
        DimensionUnit unit = DimensionUnit::Metre;
        EXPECT_FALSE(CommandInterpreter::parseUnitArgument(QLatin1String(text), unit)) << text;
        // A refused word must leave the output as the caller set it.
        EXPECT_EQ(unit, DimensionUnit::Metre) << text;
    }

    const std::pair<const char*, bool> flags[]
        = { { "on", true }, { "TRUE", true }, { "Off", false }, { "false", false } };
    for (const auto& [text, expected] : flags) {
        // Starts as the opposite of the expected flag, so the check fails if the parser returns
        // true without writing the value.
        bool value = !expected;
        EXPECT_TRUE(CommandInterpreter::parseBool(QLatin1String(text), value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Numbers and "yes" are no flags here, which agrees with the refusal of "parens 1" in the
    // command table.
    for (const char* text : { "1", "yes", "", "onn" }) {
        bool value = true;
        EXPECT_FALSE(CommandInterpreter::parseBool(QLatin1String(text), value)) << text;
    }
}

} // namespace
