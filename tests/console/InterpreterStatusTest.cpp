// Whether a reply reports a failure is the interpreter's own status, not a
// reading of the reply: a translated reply says nothing a caller can match.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "recognition/cache/FeatureCache.h"
#include "session/ModelSession.h"
#include "tests/support/PlaceholderTranslator.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// A 10 x 20 x 30 box with one measured edge.
struct Console {
    velto::ModelSession session;
    CommandInterpreter& interpreter = session.interpreter();
    QString dimensionId;

    Console()
    {
        velto::ModelIndex model;
        model.addPart(QStringLiteral("0:1:1:1"), QStringLiteral("Box"), velto::test::makeBox(10, 20, 30));
        session.loadParts(std::move(model));
        // Stores the one dimension that the cases below place and edit. A box has an edge E1 in
        // whatever order the kernel numbers its edges.
        interpreter.execute(QStringLiteral("measure edge E1"));
        // A refused measurement leaves the id empty. ASSERT works only in functions that return
        // void, not in a constructor, so the tests check the id themselves before they build their
        // cases.
        if (!session.dimensionRecords().empty())
            dimensionId = session.dimensionRecords().front().id;
    }
};

struct StatusCase {
    QString line;
    bool failed;
};

// Built at run time because some lines carry the id of a live dimension, so that the refused
// "place" line, for example, cannot fail merely on an unknown id. The lines run in order on one
// interpreter.
std::vector<StatusCase> statusCases(const QString& dimensionId)
{
    // One path serves the refused xml and svg exports and the accepted csv export, so it has to be
    // writable.
    const QString tmp = velto::test::tempPath(QStringLiteral("dims.csv"));
    return {
        { "frobnicate", true },
        { "list", false },
        { "query", true },
        { "query F7", true },
        { "query E0", true },
        { "query F1", false },
        { "show Q1", true },
        { "show V2", false },
        { "show off", false },
        { "view sideways", true },
        { "view face E1", true },
        { "view face F1", false },
        { "view front", false },
        { "describe 0:9", true },
        { "describe", false },
        { "measure edge E99", true },
        { "measure radius E1", true },
        { "measure edge E2", false },
        { "dimension show nothing-like-this", true },
        { "dimension delete nothing-like-this", true },
        { "dimension export xml " + tmp, true },
        { "dimension export csv " + tmp, false },
        { "dimension place " + dimensionId + " top far", true },
        { "dimension group create zigzag x", true },
        { "dimension feature", true },
        { "dimension set " + dimensionId + " precision 3", false },
        { "dimensions list", false },
        { "dimension overall 0:9", true },
        { "dimension assembly 0:1:1:1 0:9", true },
        { "assembly contact 0:1:1:1 0:9", true },
        { "cs show nowhere", true },
        { "cs create part 0:9 auto", true },
        { "cs list", false },
        { "datum lock nowhere", true },
        { "datum create", true },
        { "datum list", false },
        { "holes datum E1 sideways", true },
        { "holes 0:9", true },
        { "holes", false },
        { "blends dimension 0:9", true },
        { "blends dimension", false },
        { "drawing export svg " + tmp, true },
        { "drawing", true },
        { "profile 0:9", true },
        { "profile dimension 0:9", true },
        { "dimension validate", false },
    };
}

TEST(InterpreterStatus, FailingLinesOfEveryFamilyAreMarked)
{
    Console c;
    ASSERT_FALSE(c.dimensionId.isEmpty());
    // The lines share one interpreter, so a success right after a failure, such as "list" after
    // "frobnicate", also shows that the flag does not stay set.
    for (const StatusCase& s : statusCases(c.dimensionId)) {
        const QString reply = c.interpreter.execute(s.line);
        EXPECT_EQ(c.interpreter.lastLineFailed(), s.failed) << s.line.toStdString() << " -> " << reply.toStdString();
    }
}

TEST(InterpreterStatus, WithoutAModelEveryModelCommandFails)
{
    velto::ModelSession session;
    CommandInterpreter& interpreter = session.interpreter();
    // "list" and "dimension validate" succeed in the table above once a part is loaded; here the
    // absence of a model alone turns them into failures.
    for (const char* line : { "list", "query E1", "measure edge E1", "describe features", "dimension validate" }) {
        EXPECT_EQ(interpreter.execute(QString::fromLatin1(line)), "No model loaded");
        EXPECT_TRUE(interpreter.lastLineFailed()) << line;
    }
    interpreter.execute(QStringLiteral("dimensions list"));
    EXPECT_FALSE(interpreter.lastLineFailed()) << "the dimension list needs no model";
}

TEST(InterpreterStatus, DoesNotDependOnTheReplyLanguage)
{
    Console c;
    ASSERT_FALSE(c.dimensionId.isEmpty());
    velto::test::PlaceholderTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    for (const StatusCase& s : statusCases(c.dimensionId)) {
        const QString reply = c.interpreter.execute(s.line);
        EXPECT_EQ(c.interpreter.lastLineFailed(), s.failed) << s.line.toStdString() << " -> " << reply.toStdString();
        // The prefix is demanded of failing replies only. It shows that the text was translated
        // while the status stayed the same.
        if (s.failed) {
            EXPECT_TRUE(reply.startsWith(QString::fromUtf8("\xE8\xA8\xB3"))) << reply.toStdString();
        }
    }
    // The translator is installed for the whole process and would change the replies in later
    // tests. The loop has only EXPECT checks, so a mismatch still reaches this call.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
