// The console language end to end: real STEP files through the real reader,
// lines through the velto-headless program.
#include "core/PartIndex.h"

#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using velto::test::runHeadless;

TEST(HeadlessConsole, WithoutAModel)
{
    const QStringList lines = {
        QString(),
        QStringLiteral("   \t  "),
        QStringLiteral("view front"),
        QStringLiteral("REDO"),
        QStringLiteral("Undo"),
        QStringLiteral("list"),
        QStringLiteral("frobnicate"),
        QStringLiteral("help"),
    };
    const velto::test::HeadlessRun run = runHeadless(QString(), lines);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.replies.size(), lines.size());
    EXPECT_EQ(run.replies[0], "");
    EXPECT_EQ(run.replies[1], "");
    EXPECT_EQ(run.replies[2], "No model loaded");
    EXPECT_EQ(run.replies[3], "Nothing to redo");
    EXPECT_EQ(run.replies[4], "Nothing to undo");
    EXPECT_EQ(run.replies[5], "No model loaded");
    EXPECT_EQ(run.replies[6], "No model loaded");
    EXPECT_TRUE(run.replies[7].startsWith("Commands:\n  list"));
    EXPECT_EQ(run.replies[7].count(QLatin1Char('\n')), 78);
}

TEST(HeadlessConsole, UnknownWordsAreNamedLowerCased)
{
    const QString step = velto::test::tempPath("box.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(10, 20, 30), step));
    const velto::test::HeadlessRun run
        = runHeadless(step, { QStringLiteral("frobnicate x"), QStringLiteral("FROBNICATE"), QStringLiteral("LIST") });
    ASSERT_EQ(run.replies.size(), 3) << run.standardError.toStdString();
    EXPECT_EQ(run.replies[0], QStringLiteral("Unknown command \"frobnicate\" \u2014 type help"));
    EXPECT_EQ(run.replies[1], QStringLiteral("Unknown command \"frobnicate\" \u2014 type help"));
    EXPECT_TRUE(run.replies[2].endsWith(QStringLiteral("\" \u2014 6 faces, 12 edges, 8 vertices")))
        << run.replies[2].toStdString();
    EXPECT_FALSE(run.replies[2].contains(QLatin1Char('\n')));
}

TEST(HeadlessConsole, ListOfTheAssemblyFollowsThePartIndex)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const velto::ModelIndex& model = file.model();
    ASSERT_EQ(model.parts.size(), 18u);

    const velto::test::HeadlessRun run = runHeadless(file.path, { QStringLiteral("list") });
    ASSERT_EQ(run.replies.size(), 1) << run.standardError.toStdString();
    const QStringList lines = run.replies[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 18);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const velto::PartIndex& part = model.parts[i];
        const QString expected = part.id + QStringLiteral("  \"") + part.name + QStringLiteral("\" \u2014 ")
            + QString::number(part.faces.size()) + QStringLiteral(" faces, ") + QString::number(part.edges.size())
            + QStringLiteral(" edges, ") + QString::number(part.vertices.size()) + QStringLiteral(" vertices");
        EXPECT_EQ(lines[static_cast<int>(i)], expected);
    }
    // Instances of one product are distinct parts with distinct label entries.
    QStringList ids;
    for (const velto::PartIndex& part : model.parts)
        ids << part.id;
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 18);
}

TEST(HeadlessConsole, PartNamesAppearExactlyAsNamed)
{
    const QString step = velto::test::tempPath("named.step");
    ASSERT_TRUE(velto::test::writeNamedPartsStep(step,
        { { QStringLiteral("%2"), velto::test::makeBox() }, { QStringLiteral("50%1"), velto::test::makeCylinder() } }));
    const velto::test::HeadlessRun run = runHeadless(step, { QStringLiteral("list") });
    ASSERT_EQ(run.replies.size(), 1) << run.standardError.toStdString();
    const QStringList lines = run.replies[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("  \"%2\" \u2014 6 faces"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("  \"50%1\" \u2014 3 faces"))) << lines[1].toStdString();
}

TEST(HeadlessConsole, UnreadableModelIsRefused)
{
    const QString path = velto::test::tempPath("not-a-model.step");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is plain text\n");
    file.close();
    const velto::test::HeadlessRun run = runHeadless(path, { QStringLiteral("list") });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.replies.isEmpty());
    EXPECT_FALSE(run.standardError.isEmpty());
}

} // namespace
