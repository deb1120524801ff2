// The roads script through velto-headless, the model session's own program:
// its replies are the reviewed ones that the window's command box and the
// tool server must give too (tests/app/McpRoadsTest.cpp and
// tests/app/gl/SessionRoadsWindowTest.cpp compare against the same file).
// VELTO_UPDATE_GOLDEN=1 writes the expected file from this run, for a
// person to review before committing it.
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ScriptRoads.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(SessionRoads, VeltoHeadlessGivesTheReviewedReplies)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // Exact hidden-line removal however long it takes: the drawing report
    // must not depend on the machine's speed.
    qputenv("VELTO_EXACT_PROJECTION_BUDGET", "inf");
    velto::test::HeadlessSession headless(velto::test::roadsModelPath());
    ASSERT_TRUE(headless.isRunning());
    const QString transcript = velto::test::runRoadsScript([&](const QString& line) { return headless.send(line); });
    EXPECT_EQ(headless.finish(), 0) << headless.standardError().toStdString();
    qunsetenv("VELTO_EXACT_PROJECTION_BUDGET");

    if (qEnvironmentVariable("VELTO_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile file(velto::test::sourceDir() + QStringLiteral("/tests/session/data/as1-roads-expected.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(transcript.toUtf8());
        FAIL() << "expected replies written; review them before committing";
    }
    const QStringList expected = velto::test::expectedRoadsTranscript().split(QLatin1Char('\n'));
    const QStringList actual = transcript.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
}

} // namespace
