// Dimension plans from the console's side: the plan entry and "dimension
// feature" end to end through velto-headless on STEP fixtures, and what the
// entry asks of the host.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "recognition/cache/FeatureCache.h"
#include "session/ModelSession.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A parse failure is recorded without stopping the test: the caller gets an empty object, so later
// lookups give undefined values and fail their own checks. Plain-text replies such as "No
// dimensions" must therefore be compared directly and not passed through here.
QJsonObject json(const QString& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.toStdString();
    return document.object();
}

// An index past the end, or a reply without "items", yields an empty object, because Qt's `at`
// returns an undefined value there instead of asserting.
QJsonObject item(const QString& reply, int index)
{
    return json(reply).value(QStringLiteral("items")).toArray().at(index).toObject();
}

// A missing key or a value that is not an array gives an empty list, so comparing with the
// expected list also checks that the key is present.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

// Takes the text before the first space of each line as the id, in the order the listing prints
// them. An empty reply still gives one empty entry, since `split` keeps empty parts.
QStringList partIds(velto::test::HeadlessSession& session)
{
    QStringList ids;
    for (const QString& line : session.send(QStringLiteral("list")).split(QLatin1Char('\n')))
        ids << line.section(QLatin1Char(' '), 0, 0);
    return ids;
}

// Returns the path even when writing fails; the failure is recorded and the session then starts on
// whatever is at that path. Callers here each pass a different file name.
QString stepFile(const QString& name, const TopoDS_Shape& shape)
{
    const QString path = velto::test::tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

// Runs the refusal first, while the session is still empty, so "No dimensions" shows that the
// refused plan left nothing behind.
TEST(PlannedDimensionsHeadless, HolePlate)
{
    velto::test::HeadlessSession session(stepFile(QStringLiteral("plan-plate.step"), velto::test::makeBoxWithHoles()));
    ASSERT_TRUE(session.isRunning());

    // A hole group asked for a length: refused with the kinds it has, and the
    // item's keys in their fixed order.
    const QString refused
        = session.send(QStringLiteral(R"(@plan {"intents": [{"feature": "hole-group-A", "kind": "length"}]})"));
    // An exact text comparison: indentation, key order and the newline after the last brace all
    // count. Changing the reply's layout or the wording of the error breaks it.
    EXPECT_EQ(refused, QStringLiteral(R"({
    "error": "plan rejected: one or more intents could not be resolved; nothing was written",
    "items": [
        {
            "candidates": [
                "size",
                "position"
            ],
            "error": "unsupported intent: holeGroup has no \"length\" dimension",
            "feature": "hole-group-A",
            "kind": "length",
            "success": false
        }
    ],
    "success": false
}
)"));
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")), QStringLiteral("No dimensions"));

    // The two groups are Ø10 and Ø8.
    const QString sized = session.send(QStringLiteral(
        R"(@plan {"intents": [{"feature": "hole-group-A", "kind": "SIZE"}, {"feature": "hole-group-B", "kind": "size"}]})"));
    ASSERT_EQ(json(sized).value(QStringLiteral("success")), QJsonValue(true)) << sized.toStdString();
    // The intent asked for "SIZE"; the reply and the key built from it carry the lower-case
    // spelling.
    EXPECT_EQ(item(sized, 0).value(QStringLiteral("kind")).toString(), QStringLiteral("size"));
    EXPECT_EQ(strings(item(sized, 0).value(QStringLiteral("intentKeys"))), QStringList { "hole-group-A/size" });
    const QString listing = session.send(QStringLiteral("dimensions list"));
    // One newline means two rows, one for each group's intent, as the listing has no trailing
    // newline.
    EXPECT_EQ(listing.count(QLatin1Char('\n')), 1) << listing.toStdString();
    // The blind hole's record keeps its callout text.
    EXPECT_TRUE(listing.contains(QStringLiteral("  diameter  10  "))) << listing.toStdString();
    // The double spaces on both sides bound the field, so the check for 10 above matches neither a
    // longer number nor a diameter followed by a depth.
    EXPECT_TRUE(listing.contains(QStringLiteral("  diameter  8 depth 10  "))) << listing.toStdString();

    // Through the console command: the common datums of the model.
    const QString position = session.send(QStringLiteral("dimension feature hole-group-A position X"));
    // The command answers with the same JSON shape as a plan, so one intent typed by hand is read
    // through `item` index 0.
    ASSERT_EQ(json(position).value(QStringLiteral("success")), QJsonValue(true)) << position.toStdString();
    const QStringList keys = strings(item(position, 0).value(QStringLiteral("intentKeys")));
    ASSERT_EQ(keys.size(), 1);
    // Only the two ends of the key are fixed: the feature and kind, then the axis, typed as X and
    // stored as x. The reference in between may be any name that begins with E.
    EXPECT_TRUE(keys.front().startsWith(QLatin1String("hole-group-A/position/E")));
    EXPECT_TRUE(keys.front().endsWith(QLatin1String("/x")));
    // Without a kind the command prints its usage line instead of JSON.
    EXPECT_TRUE(session.send(QStringLiteral("dimension feature hole-group-A"))
                    .startsWith(QLatin1String("Usage: dimension feature <featureId>")));
    EXPECT_EQ(session.finish(), 0);
}

TEST(PlannedDimensionsHeadless, SteppedShaftViews)
{
    velto::test::HeadlessSession session(stepFile(QStringLiteral("plan-shaft.step"), velto::test::makeSteppedShaft()));
    const QString refused = session.send(
        QStringLiteral(R"(@plan {"intents": [{"feature": "step-2", "kind": "length", "view": "top"}]})"));
    const QJsonObject failed = item(refused, 0);
    EXPECT_EQ(failed.value(QStringLiteral("error")).toString(),
        QStringLiteral("view \"top\" cannot show this dimension: its plane does not contain the measured direction"));
    // The candidates are the views that can show this length, and their order is part of the
    // check.
    EXPECT_EQ(strings(failed.value(QStringLiteral("candidates"))), (QStringList { "front", "right", "back", "left" }));

    // Same intent with a usable view, written with a leading space and a capital to show that both
    // are tolerated; the listing below has plain "front".
    const QString accepted = session.send(
        QStringLiteral(R"(@plan {"intents": [{"feature": "step-2", "kind": "length", "view": " Front"}]})"));
    ASSERT_EQ(json(accepted).value(QStringLiteral("success")), QJsonValue(true)) << accepted.toStdString();
    const QString listing = session.send(QStringLiteral("dimensions list"));
    EXPECT_TRUE(listing.contains(QStringLiteral("  front"))) << listing.toStdString();
    EXPECT_EQ(session.finish(), 0);
}

TEST(PlannedDimensionsHeadless, TwoPartsNeedAnOwner)
{
    // The X lengths differ, 100 for Left and 40 for Right, so the value listed at the end tells
    // which part was measured.
    const QString path = velto::test::tempPath(QStringLiteral("plan-two.step"));
    ASSERT_TRUE(velto::test::writeNamedPartsStep(path,
        { { QStringLiteral("Left"), velto::test::makeBox(100.0, 60.0, 20.0) },
            { QStringLiteral("Right"), BRepPrimAPI_MakeBox(gp_Pnt(200, 0, 0), 40.0, 30.0, 10.0).Shape() } }));
    velto::test::HeadlessSession session(path);
    const QStringList ids = partIds(session);
    ASSERT_EQ(ids.size(), 2);
    // "overall" exists on both parts, so the bare name is refused and the reply offers one
    // part-qualified name for each, in listing order.
    const QString ambiguous
        = session.send(QStringLiteral(R"(@plan {"intents": [{"feature": "overall", "kind": "length", "axis": "x"}]})"));
    EXPECT_EQ(strings(item(ambiguous, 0).value(QStringLiteral("candidates"))),
        (QStringList { ids[0] + "/overall", ids[1] + "/overall" }));

    const QString scoped = session.send(
        QStringLiteral(R"(@plan {"intents": [{"feature": "%1/overall", "kind": "length", "axis": "x"}]})").arg(ids[1]));
    ASSERT_EQ(json(scoped).value(QStringLiteral("success")), QJsonValue(true)) << scoped.toStdString();
    // The part prefix stays in the intent key, which keeps the same dimension on the two parts
    // apart.
    EXPECT_EQ(
        strings(item(scoped, 0).value(QStringLiteral("intentKeys"))), QStringList { ids[1] + "/overall/length/x" });
    // 40 is the X size of Right, so the qualified name reached the second part and not the 100
    // long one.
    EXPECT_TRUE(session.send(QStringLiteral("dimensions list")).contains(QStringLiteral("  40  ")));
    EXPECT_EQ(session.finish(), 0);
}

TEST(PlannedDimensionsHeadless, AllOrNothingIdempotentAndPinned)
{
    velto::test::HeadlessSession session(
        stepFile(QStringLiteral("plan-box.step"), velto::test::makeBox(100.0, 60.0, 20.0)));
    // `simplified` folds the line breaks of the literal into single spaces, so the plan goes out
    // as one line. The x and y lengths are accepted on their own further down, so here they are
    // held back by the other intents.
    const QString five = QStringLiteral(R"(@plan {"intents": [{"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "overall", "kind": "length", "axis": "y"}, {"feature": "overall", "kind": "length", "axis": "z"},
        {"feature": "overall", "kind": "size", "axis": "x"}, {"feature": "nothing", "kind": "size"}]})")
                             .simplified();
    const QString rejected = session.send(five);
    // The reply has an item for each of the five intents, including those that could have been
    // resolved.
    EXPECT_EQ(json(rejected).value(QStringLiteral("items")).toArray().size(), 5);
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")), QStringLiteral("No dimensions"));
    // A rejected plan leaves no undo step either, so the count at the end of the test starts from
    // zero.
    EXPECT_EQ(session.send(QStringLiteral("undo")), QStringLiteral("Nothing to undo"));

    const QString plan = QStringLiteral(R"(@plan {"intents": [{"feature": "overall", "kind": "length", "axis": "x"},
        {"feature": "overall", "kind": "length", "axis": "y"}]})")
                             .simplified();
    const QString first = session.send(plan);
    const QString second = session.send(plan);
    ASSERT_EQ(json(first).value(QStringLiteral("success")), QJsonValue(true)) << first.toStdString();
    // Equal text includes the dimension ids, so running the plan again keeps the two existing
    // records instead of adding more; the listing below still has two rows.
    EXPECT_EQ(first, second);
    const QString listing = session.send(QStringLiteral("dimensions list"));
    EXPECT_EQ(listing.split(QLatin1Char('\n')).size(), 2) << listing.toStdString();

    const QString xId = strings(item(first, 0).value(QStringLiteral("dimensions"))).value(0);
    EXPECT_TRUE(session.send(QStringLiteral("dimension pin %1").arg(xId)).contains(xId.left(8)));
    const QString third = session.send(plan);
    // Only the pinned x dimension is reported as kept, under its old id. For the unpinned y
    // dimension the key is absent, not false.
    EXPECT_EQ(item(third, 0).value(QStringLiteral("keptPinned")), QJsonValue(true));
    EXPECT_EQ(strings(item(third, 0).value(QStringLiteral("dimensions"))), QStringList { xId });
    EXPECT_FALSE(item(third, 1).contains(QStringLiteral("keptPinned")));

    // Each plan, each arrangement that moved something and the pin is an undo step
    // of its own; undoing them all leaves nothing.
    int steps = 0;
    // The loop ends at the first other reply, and the limit of 10 keeps it finite if undo never
    // runs out.
    while (steps < 10 && session.send(QStringLiteral("undo")) == QLatin1String("Dimension edit undone"))
        ++steps;
    EXPECT_GE(steps, 3);
    // Seven is three plan runs, up to one arrangement for each, and the pin.
    EXPECT_LE(steps, 7); // and the pin
    EXPECT_EQ(session.send(QStringLiteral("dimensions list")), QStringLiteral("No dimensions"));
    EXPECT_EQ(session.finish(), 0);
}

// In process, to see what the entry asks of the session and its display.
struct PlanEntry : ::testing::Test {
    // The display and the callback are attached after the parts are loaded, so loading adds
    // nothing to the counts the tests compare.
    void SetUp() override
    {
        velto::ModelIndex model;
        model.addPart(QStringLiteral("P"), QStringLiteral("P"), velto::test::makeBox(100.0, 60.0, 20.0));
        session.loadParts(std::move(model));
        session.setDisplay(&display);
        session.setDimensionsChangedCallback([this] { ++changeNotifications; });
    }

    // Detaches the display so the session no longer refers to it when the fixture is torn down.
    void TearDown() override { session.setDisplay(nullptr); }

    // Calls the entry directly with a parsed object, without the "@plan" command text that the
    // headless tests send.
    QString run(const char* plan)
    {
        return session.renderPlannedDimensions(QJsonDocument::fromJson(QByteArray(plan)).object());
    }

    // Declared before the session, which holds a pointer to it, so it is destroyed after the
    // session.
    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    // Must stay below `session`, since members are initialised in declaration order and this one
    // calls into it.
    velto::DimensionService& service = session.dimensionService();
    int changeNotifications = 0;
};

// The plan differs from the accepted one in the next test only by its missing axis.
TEST_F(PlanEntry, ARejectedPlanIsNeitherShownNorAnnounced)
{
    const QString reply = run(R"({"intents": [{"feature": "overall", "kind": "length"}]})");
    EXPECT_EQ(json(reply).value(QStringLiteral("success")), QJsonValue(false));
    EXPECT_EQ(display.presentCount, 0);
    EXPECT_EQ(changeNotifications, 0);
}

TEST_F(PlanEntry, AWrittenPlanIsAnnouncedEvenWhenItCannotBeShown)
{
    // Makes the display report a failure. The plan still succeeds, its record stays, and the
    // display's text comes back as a warning.
    display.presentError = QStringLiteral("presentation failed");
    const QString reply = run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "x"}]})");
    const QJsonObject result = json(reply);
    EXPECT_EQ(result.value(QStringLiteral("success")), QJsonValue(true));
    EXPECT_EQ(result.value(QStringLiteral("warning")).toString(), QStringLiteral("presentation failed"));
    EXPECT_EQ(service.records().size(), 1U);
    EXPECT_EQ(changeNotifications, 1);

    display.presentError.clear();
    const QString shown = run(R"({"intents": [{"feature": "overall", "kind": "length", "axis": "y"}]})");
    EXPECT_FALSE(json(shown).contains(QStringLiteral("warning")));
    // One notification for each written plan, whether or not it could be shown.
    EXPECT_EQ(changeNotifications, 2);
    // Arranged around the host's views: the record has a text position.
    for (const velto::DimensionRecord& record : service.records())
        EXPECT_TRUE(record.placement.hasTextPosition) << record.intentKey.toStdString();
}

// With null for all five arguments the entry answers in plain text, not JSON, before looking at
// the plan's contents.
TEST(PlanEntryWithoutService, ViewerIsNotReady)
{
    CommandInterpreter interpreter(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(interpreter.renderPlannedDimensions(QJsonObject()), QStringLiteral("Viewer is not ready"));
}

} // namespace
