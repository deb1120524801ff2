/*
 * Checks what console commands have in common (help, word splitting, unknown words, escaping,
 * exception replies, undo and redo) and the dimension edits a session offers its host. Help and
 * listing run on a bare interpreter with a model and four null collaborators. The other tests use
 * a session with one box: they usually add a dimension directly through the service, which sends
 * no change notice, then act through the session and compare both the stored record and the notice
 * count. A refused edit must leave that count as it was.
 */
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "session/ModelSession.h"

#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <Standard_ConstructionError.hxx>

#include <gtest/gtest.h>

namespace {

// EXPECT is used because ASSERT cannot return from a function that yields a value. If the file
// does not open, the text is empty and the line count in the caller stops the test. Without the
// Text flag, carriage returns in the file would stay in the lines and show up as differences.
QString expectedHelp()
{
    QFile file(velto::test::sourceDir() + QStringLiteral("/tests/console/data/help-expected.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(InterpreterHelp, MatchesTheReviewedTextLineForLine)
{
    // split keeps empty pieces, so blank lines count towards the 80, and so would the empty piece
    // after a trailing newline.
    const QStringList expected = expectedHelp().split(QLatin1Char('\n'));
    ASSERT_EQ(expected.size(), 80);
    velto::ModelIndex model;
    // Help has to work with no parts and none of the other collaborators.
    CommandInterpreter interpreter(&model, nullptr, nullptr, nullptr, nullptr);
    // Leading blanks, letter case, a tab as separator and extra words must make no difference to
    // the reply.
    for (const QString& line :
        { QStringLiteral("help"), QStringLiteral("  HELP   me "), QStringLiteral("Help\tall") }) {
        const QStringList actual = interpreter.execute(line).split(QLatin1Char('\n'));
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(actual.size(), expected.size()) << line.toStdString();
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_FALSE(CommandInterpreter::helpText().endsWith(QLatin1Char('\n')));
}

// A model session holding a box, counting its change notices.
struct Console {
    velto::ModelSession session;
    // Refers into the session, so it must be declared after it.
    velto::DimensionService& service = session.dimensionService();
    int changeNotifications = 0;

    Console()
    {
        velto::ModelIndex model;
        model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("Box"), velto::test::makeBox(10, 20, 30));
        session.loadParts(std::move(model));
        // Installed after the load, so the count starts at 0 for each test. The lambda holds this,
        // so the object must stay where it was built.
        session.setDimensionsChangedCallback([this] { ++changeNotifications; });
    }
    const velto::ModelIndex& model() const { return session.model(); }
    QString run(const QString& line) { return session.runCommand(line); }
};

TEST(InterpreterUndoRedo, GoThroughTheHostAndTheService)
{
    Console c;
    const velto::PartIndex& part = c.model().parts.front();
    // Goes past the session and raises no notice, which is why the count is 1, not 2, after the
    // first undo.
    ASSERT_TRUE(c.service.addStraightEdgeLength(part.edges[0].edge, "0:1:1:1/E1", gp_Dir(0, -1, 0)).ok);
    ASSERT_EQ(c.service.records().size(), 1u);

    EXPECT_EQ(c.run("UNDO"), "Dimension edit undone");
    EXPECT_EQ(c.service.records().size(), 0u);
    EXPECT_EQ(c.changeNotifications, 1);
    EXPECT_EQ(c.run("undo"), "Nothing to undo");
    EXPECT_EQ(c.changeNotifications, 1) << "a failed undo refreshes nothing";
    EXPECT_EQ(c.run(" Redo "), "Dimension edit redone");
    EXPECT_EQ(c.service.records().size(), 1u);
    EXPECT_EQ(c.run("redo"), "Nothing to redo");
    // One notice for the undo and one for the redo; the two refused commands added none.
    EXPECT_EQ(c.changeNotifications, 2);
}

TEST(InterpreterDispatch, LaterCommandsAreNotAnsweredWithPlaceholders)
{
    Console c;
    EXPECT_EQ(c.run("list extra words"), QStringLiteral("0:1:1:1  \"Box\" \u2014 6 faces, 12 edges, 8 vertices"));
    // The unknown word is quoted in lower case, and its arguments are left out.
    EXPECT_EQ(c.run("\tFrobnicate   x"), QStringLiteral("Unknown command \"frobnicate\" \u2014 type help"));
    EXPECT_EQ(c.run(""), "");
    // A line of nothing but white space counts as empty: no reply and no error.
    EXPECT_EQ(c.run(" \t \n"), "");
}

TEST(InterpreterDispatch, ModelNamesCannotBreakOrColourTheReply)
{
    velto::ModelIndex model;
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        { "two\nlines", "two\\nlines" },
        { "fake\n%%\nend", "fake\\n%%\\nend" },
        { "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m" },
        { "tab\there\r", "tab\\there\\r" },
        { "bell\x07 del\x7f", "bell\\x07 del\\x7f" },
        { "Flansch \u00d8 \u05d0", "Flansch \u00d8 \u05d0" }, // non-ASCII and right-to-left stay
        { "para\u2029graph", "para\\u2029graph" },
    };
    // The parts share the id "p"; list still prints each on its own line in the order added.
    for (const auto& c : cases)
        model.addPart(QStringLiteral("p"), QString::fromUtf8(c.name), velto::test::makeBox(1, 1, 1));
    // Built from pieces because a C string ends at its first zero byte, so this name could not go
    // into the table.
    model.addPart(
        QStringLiteral("nul"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), velto::test::makeBox(1, 1, 1));
    CommandInterpreter interpreter(&model, nullptr, nullptr, nullptr, nullptr);
    const QStringList lines = interpreter.execute(QStringLiteral("list")).split(QLatin1Char('\n'));
    // Seven table rows and this one make 8 lines. A name that broke its line would raise the
    // count.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[static_cast<qsizetype>(i)],
            QStringLiteral("p  \"%1\" \u2014 6 faces, 12 edges, 8 vertices").arg(QString::fromUtf8(cases[i].shown)));
    }
    EXPECT_EQ(lines.back(), QStringLiteral("nul  \"a\\x00b\" \u2014 6 faces, 12 edges, 8 vertices"));
}

// A display whose presentation fails inside the geometry kernel, so that
// an undo throws on its way back.
TEST(InterpreterDispatch, KernelExceptionsKeepTheirMessage)
{
    Console c;
    velto::test::RecordingDisplay display;
    c.session.setDisplay(&display);
    const char* message = "";
    // Captures message by reference, so assigning to it later changes what the next throw carries.
    display.onPresent = [&] { throw Standard_ConstructionError(message); };
    const velto::PartIndex& part = c.model().parts.front();
    // Both adds are expected to succeed although the hook is already armed. Two edits are needed
    // because undo runs twice and would otherwise find nothing left.
    ASSERT_TRUE(c.service.addStraightEdgeLength(part.edges[0].edge, "0:1:1:1/E1", gp_Dir(0, -1, 0)).ok);
    ASSERT_TRUE(c.service.addStraightEdgeLength(part.edges[1].edge, "0:1:1:1/E2", gp_Dir(0, -1, 0)).ok);
    message = "gp_Dir() - input vector has zero norm";
    EXPECT_EQ(c.run(QStringLiteral("undo")), "Command failed: gp_Dir() - input vector has zero norm");
    // Without a message the kernel's exception type says what went wrong.
    message = "";
    EXPECT_EQ(c.run(QStringLiteral("undo")), "Command failed: Standard_ConstructionError");
    // display was declared after c and is destroyed before it, so the session has to let go of it
    // here.
    c.session.setDisplay(nullptr);
}

TEST(SessionHost, StyleOverrideAndConvertFollowTheEditContract)
{
    Console c;
    const velto::PartIndex& part = c.model().parts.front();
    const QString id = c.service.addStraightEdgeLength(part.edges[0].edge, "0:1:1:1/E1", gp_Dir(0, -1, 0)).record.id;
    velto::DimensionStyle style;
    style.precision = 3;
    EXPECT_FALSE(c.session.setDimensionStyleOverride(QStringLiteral("nope"), style));
    EXPECT_EQ(c.changeNotifications, 0);
    ASSERT_TRUE(c.session.setDimensionStyleOverride(id, style));
    // Looked up after the edit, so that the checks read the stored record and not the copy
    // returned by the add.
    const velto::DimensionRecord* record = c.service.findDimension(id);
    ASSERT_NE(record, nullptr);
    // The style was passed in without setting a name; the override gives it this one.
    EXPECT_EQ(record->styleName, "Custom");
    EXPECT_EQ(record->style.name, "Custom");
    EXPECT_EQ(record->precision, 3);
    EXPECT_TRUE(record->styleOverride);
    EXPECT_EQ(c.changeNotifications, 1);
    // A length is neither a radius nor a diameter; kind 5 is no target.
    EXPECT_FALSE(c.session.convertDimension(id, 3));
    EXPECT_FALSE(c.session.convertDimension(id, 5));
    EXPECT_EQ(c.changeNotifications, 1);
}

TEST(SessionHost, ReattachMeasuresAgainWithTheNewReference)
{
    Console c;
    const velto::PartIndex& part = c.model().parts.front();
    // Find a 10 mm and a 30 mm edge of the 10 x 20 x 30 box.
    int ten = 0;
    // Edge indices start at 1, which leaves 0 free to mean "not found yet". A box has four edges
    // of each length, and the test on 0 keeps the first.
    int thirty = 0;
    for (const velto::EdgeRecord& edge : part.edges) {
        if (std::abs(edge.length - 10.0) < 1e-9 && ten == 0)
            ten = edge.index;
        if (std::abs(edge.length - 30.0) < 1e-9 && thirty == 0)
            thirty = edge.index;
    }
    ASSERT_TRUE(ten && thirty);
    const velto::MeasurementResult made = c.service.addStraightEdgeLength(
        part.edges[static_cast<std::size_t>(ten - 1)].edge, QStringLiteral("0:1:1:1/E%1").arg(ten), gp_Dir(0, -1, 0));
    ASSERT_TRUE(made.ok);
    EXPECT_NEAR(made.record.modelValue, 10.0, 1e-9);

    QString error;
    // The target is typed in lower case without a part, which is enough with one part loaded. The
    // record must then hold the full form, "0:1:1:1/E" and the number.
    ASSERT_TRUE(c.session.reattachReference(made.record.id, 0, QStringLiteral("e%1").arg(thirty), error))
        << error.toStdString();
    const velto::DimensionRecord* record = c.service.findDimension(made.record.id);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->modelValue, 30.0, 1e-9);
    EXPECT_EQ(record->references.at(0).id, QStringLiteral("0:1:1:1/E%1").arg(thirty));

    struct Row {
        QString id;
        int index;
        QString target;
        QString error;
    };
    // The length has a single reference, at index 0, so index 1 is already out of range. An edge
    // can be replaced by another edge, but not by a vertex or a face.
    const Row rows[] = {
        { made.record.id, 1, "E1", "Unknown dimension or reference index" },
        { "unknown", 0, "E1", "Unknown dimension or reference index" },
        { made.record.id, 0, "V1", "Reference must be reattached to the same geometry type" },
        { made.record.id, 0, "F1", "Reference must be reattached to the same geometry type" },
        { made.record.id, 0, "E99", "\"E99\" is out of range (the part has 12)" },
    };
    for (const Row& row : rows) {
        QString rowError;
        EXPECT_FALSE(c.session.reattachReference(row.id, row.index, row.target, rowError)) << row.target.toStdString();
        EXPECT_EQ(rowError, row.error);
    }
    // One undo brings the old reference back.
    EXPECT_TRUE(c.session.undoDimensionEdit());
    // A single undo gets from 30 back to 10, so the five refused attempts left no undo steps of
    // their own.
    EXPECT_NEAR(c.service.findDimension(made.record.id)->modelValue, 10.0, 1e-9);
}

} // namespace
