// A project opened by velto-headless: its model read and its annotations
// re-attached, as the window opens it. After a hole was moved 1 mm in the
// STEP text, "dimensions list" marks the dimensions that could not be
// re-attached, whose values are those of the old hole.
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "session/ModelSession.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using velto::test::tempPath;

constexpr const char* kDangling = "  dangling: not attached to the model, the value is the last one measured";

// The plate of makeHoledPlate with its large hole (radius 8) at x 83.25,
// dimensioned by "holes dimension" and saved as a project beside it, as the
// window saves one.
bool writeDimensionedPlate(const QString& step, const QString& project, QString& error)
{
    if (!velto::test::writeNamedPartsStep(step, { { "Plate", velto::test::makeHoledPlate(83.25, false) } })) {
        error = QStringLiteral("the plate was not written");
        return false;
    }
    velto::ModelSession session;
    if (!session.openStepFile(step, error))
        return false;
    const QString reply = session.runCommand(QStringLiteral("holes dimension"));
    if (session.lastCommandFailed()) {
        error = reply;
        return false;
    }
    velto::ProjectData content;
    content.dimensions = session.dimensionService().records().toVector();
    content.globalStyle = session.dimensionService().currentStyle();
    return velto::writeProjectFile(project, step, content, session.model(), error);
}

// Whether a line of the program's standard error begins with `start`.
bool toldLine(const QString& standardError, const QString& start)
{
    const QStringList lines = standardError.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
}

} // namespace

TEST(ProjectHeadless, DimensionsOfAMovedHoleAreListedAsDangling)
{
    const QString step = tempPath(QStringLiteral("plate.step"));
    const QString project = tempPath(QStringLiteral("plate.vlt"));
    QString error;
    ASSERT_TRUE(writeDimensionedPlate(step, project, error)) << error.toStdString();

    const velto::test::HeadlessRun same = velto::test::runHeadless(project, { "dimensions list" });
    ASSERT_EQ(same.exitCode, 0) << same.standardError.toStdString();
    ASSERT_EQ(same.replies.size(), 1);
    const QStringList before = same.replies[0].split(QLatin1Char('\n'));
    ASSERT_GE(before.size(), 8) << same.replies[0].toStdString();
    EXPECT_TRUE(same.standardError.contains(QStringLiteral("restored from the project %1: %2 dimensions and 0 "
                                                           "surface roughness annotations (%2 exact, 0 recovered, "
                                                           "0 dangling)")
                                                .arg(project)
                                                .arg(before.size())))
        << same.standardError.toStdString();
    EXPECT_FALSE(same.replies[0].contains(QStringLiteral("dangling"))) << same.replies[0].toStdString();

    // The hole's axis, its rim circles' centres and its seam 1 mm further
    // along X.
    ASSERT_TRUE(velto::test::replaceNumbersInStepText(step, { { "83.25", "84.25" }, { "91.25", "92.25" } }, error))
        << error.toStdString();
    const velto::test::HeadlessRun moved = velto::test::runHeadless(project, { "dimensions list", "list" });
    ASSERT_EQ(moved.exitCode, 0) << moved.standardError.toStdString();
    ASSERT_EQ(moved.replies.size(), 2);
    const QStringList after = moved.replies[0].split(QLatin1Char('\n'));
    ASSERT_EQ(after.size(), before.size()) << moved.replies[0].toStdString();
    QStringList marked;
    for (qsizetype i = 0; i < after.size(); ++i) {
        // The same line as before, marked or not; no value changes.
        if (after[i] == before[i] + QLatin1String(kDangling))
            marked << before[i].section(QStringLiteral("  "), 2, 2);
        else
            EXPECT_EQ(after[i], before[i]);
    }
    // The large hole's diameter and its position along X and Y, with the
    // values of the hole before it moved; the other holes are found again.
    EXPECT_EQ(marked, QStringList({ "16", "83.3", "45" })) << moved.replies[0].toStdString();
    EXPECT_TRUE(
        moved.standardError.contains(QStringLiteral("(0 exact, %1 recovered, 3 dangling)").arg(before.size() - 3)))
        << moved.standardError.toStdString();
}

// A project that cannot be read ends the program with the reader's message,
// as a STEP file that cannot be read does; so does one whose model is gone.
TEST(ProjectHeadless, AnUnreadableProjectEndsWithItsReason)
{
    const QString project = tempPath(QStringLiteral("broken.vlt"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"Velto\", \"schemaVersion\": 9, \"source\": {");
    file.close();
    const velto::test::HeadlessRun truncated = velto::test::runHeadless(project, { "dimensions list" });
    EXPECT_EQ(truncated.exitCode, 2);
    EXPECT_TRUE(toldLine(truncated.standardError, QStringLiteral("velto-headless: Invalid .vlt JSON: ")))
        << truncated.standardError.toStdString();

    const QString step = tempPath(QStringLiteral("plate.step"));
    const QString saved = tempPath(QStringLiteral("plate.vlt"));
    QString error;
    ASSERT_TRUE(writeDimensionedPlate(step, saved, error)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(step));
    const velto::test::HeadlessRun noModel = velto::test::runHeadless(saved, { "dimensions list" });
    EXPECT_EQ(noModel.exitCode, 2);
    EXPECT_TRUE(toldLine(noModel.standardError, QStringLiteral("velto-headless: The project's model ") + step + ": "))
        << noModel.standardError.toStdString();
    EXPECT_TRUE(noModel.replies.isEmpty());
}
