// "dimension validate": the record checks, the coverage audit and the layout
// counts as one JSON document, through velto-headless and in process.
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"

#include "session/ModelSession.h"
#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QJsonObject parseObject(const QString& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.toStdString();
    EXPECT_TRUE(document.isObject()) << reply.toStdString();
    return document.object();
}

// Without a model nothing can be covered: a report saying "complete" would
// pass an empty set as done.
TEST(DimensionValidateHeadless, WithoutAModelItFails)
{
    const velto::test::HeadlessRun run
        = velto::test::runHeadless(QString(), { "dimension validate", "DIMENSION Validate extra words" });
    ASSERT_EQ(run.replies.size(), 2);
    EXPECT_EQ(run.replies[0], "No model loaded");
    EXPECT_EQ(run.replies[1], "No model loaded");

    velto::ModelSession session;
    EXPECT_EQ(session.runCommand("dimension validate"), "No model loaded");
    EXPECT_TRUE(session.lastCommandFailed());
}

// A 100 x 60 x 20 block with a Ø10 through hole and a Ø8 blind hole: the
// radius of the Ø10 hole sizes its group, nothing positions it.
TEST(DimensionValidateHeadless, ReportsCoverageAndLayoutOfAMeasuredBlock)
{
    const QString step = velto::test::tempPath(QStringLiteral("validate-block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    QString hole;
    for (const velto::EdgeRecord& e : model.parts.front().edges) {
        if (e.isCircle && std::abs(e.circleRadius - 5.0) < 1e-6 && hole.isEmpty())
            hole = QStringLiteral("E%1").arg(e.index);
    }
    ASSERT_FALSE(hole.isEmpty());

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.send("measure radius " + hole).contains("[dimension "));
    const QString text = session.send("dimension validate");
    const QJsonObject reply = parseObject(text);
    EXPECT_EQ(reply.value("complete"), QJsonValue(false));

    int sized = 0;
    for (const QJsonValue& value : reply.value("features").toArray()) {
        const QJsonObject feature = value.toObject();
        if (feature.value("kind") != QJsonValue("holeGroup"))
            continue;
        EXPECT_EQ(feature.value("position"), QJsonValue("missing"));
        sized += feature.value("size") == QJsonValue("ok") ? 1 : 0;
    }
    EXPECT_EQ(sized, 1);
    const QJsonObject layout = reply.value("layout").toObject();
    EXPECT_TRUE(layout.value("crossings").isDouble()) << text.toStdString();
    EXPECT_TRUE(layout.value("chainViolations").isDouble()) << text.toStdString();
    EXPECT_TRUE(layout.value("containmentViolations").isDouble()) << text.toStdString();
    // A radius is no length: in no view's load; it belongs to the view facing
    // its circle (top), so none is unassigned.
    EXPECT_EQ(layout.value("viewLoad").toObject(), QJsonObject());
    EXPECT_EQ(layout.value("unassignedDimensions").toArray().size(), 0);
    // Validation changes nothing.
    EXPECT_EQ(session.send("dimension validate"), text);
}

// What the sheet leaves off is named under the reason it is left off, not
// only when it is a size already shown: the same block with its length and
// its hole's radius measured, the radius hidden, has the radius under
// "hiddenDimension" and nothing else left off.
TEST(DimensionValidateHeadless, NamesWhatTheSheetLeavesOffUnderItsReason)
{
    const QString step = velto::test::tempPath(QStringLiteral("validate-hidden.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    QString hole;
    QString length;
    for (const velto::EdgeRecord& e : model.parts.front().edges) {
        if (e.isCircle && std::abs(e.circleRadius - 5.0) < 1e-6 && hole.isEmpty())
            hole = QStringLiteral("E%1").arg(e.index);
        if (e.curveKind == velto::CurveKind::Line && std::abs(e.length - 100.0) < 1e-6 && length.isEmpty())
            length = QStringLiteral("E%1").arg(e.index);
    }
    ASSERT_FALSE(hole.isEmpty());
    ASSERT_FALSE(length.isEmpty());

    velto::test::HeadlessSession session(step);
    ASSERT_TRUE(session.isRunning());
    const auto idOf = [](const QString& reply) { return reply.section("[dimension ", 1).chopped(1); };
    const QString lengthId = idOf(session.send("measure edge " + length));
    const QString radiusId = idOf(session.send("measure radius " + hole));
    ASSERT_FALSE(lengthId.isEmpty());
    ASSERT_FALSE(radiusId.isEmpty());
    ASSERT_EQ(session.send("dimension hide " + radiusId), "Dimension " + radiusId.left(8) + " updated");

    const QString text = session.send("dimension validate");
    const QJsonObject layout = parseObject(text).value("layout").toObject();
    EXPECT_EQ(layout.value("dimensionsLeftOff").toInt(-1), 1) << text.toStdString();
    const QJsonObject expected { { "hiddenDimension", QJsonArray { radiusId } } };
    EXPECT_EQ(layout.value("leftOffDimensions").toObject(), expected) << text.toStdString();
}

TEST(DimensionValidate, RecordChecksComeBeforeAuditIssues)
{
    velto::ModelSession session;
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::makeBox(100.0, 50.0, 20.0));
    session.loadParts(std::move(model));
    velto::DimensionService& service = session.dimensionService();
    CommandInterpreter& interpreter = session.interpreter();

    auto record = [](const char* id, velto::DimensionState state) {
        velto::DimensionRecord d;
        d.id = QString::fromLatin1(id);
        d.type = velto::DimensionKind::PointDistance;
        d.state = state;
        velto::GeometryReference a;
        a.id = QStringLiteral("gone/V1");
        velto::GeometryReference b;
        b.id = QStringLiteral("gone/V2");
        d.references = { a, b };
        d.placement.viewId = QStringLiteral("front");
        return d;
    };
    velto::DimensionRecord dangling = record("lost", velto::DimensionState::Dangling);
    velto::DimensionRecord first = record("first", velto::DimensionState::Valid);
    first.references.front().id = QStringLiteral("gone/V3");
    velto::DimensionRecord repeat = first;
    repeat.id = QStringLiteral("again");
    repeat.coordinateSystemId = QStringLiteral("cs-1");
    ASSERT_TRUE(service.replaceAllDimensions({ dangling, first, repeat }));

    const QJsonObject reply = parseObject(interpreter.execute("dimension validate"));
    QStringList issues;
    for (const QJsonValue& value : reply.value("issues").toArray()) {
        const QJsonObject issue = value.toObject();
        issues << issue.value("dimension").toString() + ' ' + issue.value("kind").toString() + ' '
                + issue.value("related").toString();
    }
    EXPECT_EQ(issues, (QStringList { "lost dangling ", "again duplicate first", "again dangling_coordinate_system " }));
    EXPECT_EQ(reply.value("validationIssues").toArray().size(), 1);
    // The dangling record is neither audited nor counted.
    EXPECT_EQ(reply.value("layout").toObject().value("viewLoad").toObject(), (QJsonObject { { "front", 2 } }));
}

} // namespace
