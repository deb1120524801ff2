// The measure batch: all lines stored as one undo step, or nothing at all.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "session/ModelSession.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/VertexIds.h"

#include <gtest/gtest.h>

namespace {

using velto::test::vertexAt;

// A 100 x 50 x 20 box behind a real dimension service; one dimension made
// and undone, and one kept, so that both histories hold a step.
class MeasureBatchTest : public ::testing::Test {
protected:
    // Leaves one stored record, at least one undo step and at least one redo step, by measuring
    // twice and undoing once. A batch that touches either history then shows up as a changed
    // depth.
    void SetUp() override
    {
        velto::ModelIndex model;
        model.addPart("p", "box", velto::test::makeBox(100, 50, 20));
        session.loadParts(std::move(model));
        session.setDisplay(&display);
        // Setup itself measures and undoes after this point, so tests compare the counter with a
        // value taken just before the batch and not with zero.
        session.setDimensionsChangedCallback([this] { ++changeNotifications; });
        const velto::PartIndex& part = session.model().parts.front();
        o = vertexAt(part, gp_Pnt(0, 0, 0));
        x = vertexAt(part, gp_Pnt(100, 0, 0));
        y = vertexAt(part, gp_Pnt(0, 50, 0));
        z = vertexAt(part, gp_Pnt(0, 0, 20));
        ASSERT_TRUE(interpreter.measure("measure distance " + o + " " + x).ok);
        ASSERT_TRUE(interpreter.measure("measure distance " + o + " " + y).ok);
        ASSERT_TRUE(service.undo());
        ASSERT_EQ(service.records().size(), 1u);
        undoBefore = service.undoDepth();
        redoBefore = service.redoDepth();
    }

    // Detaches the display while it still exists, before the fixture's members are destroyed.
    void TearDown() override { session.setDisplay(nullptr); }

    velto::test::RecordingDisplay display;
    velto::ModelSession session;
    // This reference and the next are bound from the session, which therefore has to be declared
    // above them.
    velto::DimensionService& service = session.dimensionService();
    CommandInterpreter& interpreter = session.interpreter();
    int changeNotifications = 0;
    QString o, x, y, z;
    std::size_t undoBefore = 0;
    std::size_t redoBefore = 0;
};

TEST_F(MeasureBatchTest, StoresEveryLineAsOneUndoStep)
{
    QStringList replies;
    // Filled beforehand, so that the check for an empty text shows that a successful batch clears
    // it.
    QString error = "stale";
    const QStringList lines = { "measure distance " + o + " " + x + " x", "measure distance " + o + " " + y + " y",
        "measure distance " + o + " " + z + " z" };
    ASSERT_TRUE(interpreter.runMeasureBatch(lines, replies, error)) << error.toStdString();
    EXPECT_EQ(error, "");
    ASSERT_EQ(replies.size(), 3);
    // Each line measures from the corner at the origin along one box edge, so the values are the
    // box's sides in x, y, z order.
    const char* values[] = { ": 100", ": 50", ": 20" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(replies[i].startsWith("Distance: ")) << replies[i].toStdString();
        EXPECT_TRUE(replies[i].contains(values[i])) << replies[i].toStdString();
        EXPECT_TRUE(replies[i].contains("[dimension ")) << replies[i].toStdString();
    }
    // One record kept by the setup plus three from the batch.
    EXPECT_EQ(service.records().size(), 4u);
    EXPECT_FALSE(service.inTransaction());
    EXPECT_EQ(service.undoDepth(), undoBefore + 1);
    // The setup left an undone step that could be redone; storing the batch discards it.
    EXPECT_EQ(service.redoDepth(), 0u);

    // A single undo must take away three records at once, from 4 back to 1.
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.records().size(), 1u);
}

TEST_F(MeasureBatchTest, TheFirstFailingLineRollsTheBatchBack)
{
    const QString good = "measure distance " + o + " " + x + " x";
    struct Case {
        const char* name;
        QStringList lines;
        const char* error;
        // The number of lines answered before the failing one. For the lines good, V99, good it is
        // 1, and the third line adds no reply.
        int replies;
    };
    const Case cases[] = {
        { "an unknown vertex", { good, "measure distance " + o + " V99", good },
            "\"V99\" is out of range (the part has 8)", 1 },
        { "a line that is not a measurement", { good, good, "edge E1" }, "Usage: measure <type> <id> ...", 2 },
        { "a refused measurement first", { "measure distance " + o + " " + x + " y" },
            "The points have no offset along the chosen axis", 0 },
        { "no lines", {}, "Dimension batch is empty", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int refreshes = display.presentCount;
        const int notifications = changeNotifications;
        // The leftover entry must not survive: the empty batch expects 0 replies.
        QStringList replies = { "stale" };
        QString error;
        EXPECT_FALSE(interpreter.runMeasureBatch(c.lines, replies, error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(replies.size(), c.replies);
        EXPECT_EQ(service.records().size(), 1u);
        EXPECT_FALSE(service.inTransaction());
        EXPECT_EQ(service.undoDepth(), undoBefore);
        // A rolled-back batch must keep the redo step too, unlike a stored one, which clears it.
        EXPECT_EQ(service.redoDepth(), redoBefore);
        // An empty batch changes no record, so no refresh is demanded of it.
        if (!c.lines.isEmpty()) {
            // The view is told to show the restored records.
            EXPECT_GT(display.presentCount, refreshes);
            EXPECT_GT(changeNotifications, notifications);
        }
    }
}

TEST_F(MeasureBatchTest, RefusesToStartInsideAnotherTransaction)
{
    ASSERT_TRUE(service.beginTransaction());
    QStringList replies;
    QString error;
    EXPECT_FALSE(interpreter.runMeasureBatch({ "measure distance " + o + " " + x + " x" }, replies, error));
    EXPECT_EQ(error, "Another dimension transaction is active");
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_EQ(service.records().size(), 1u);
    // The other transaction is still open and still its owner's to close.
    EXPECT_TRUE(service.inTransaction());
    EXPECT_TRUE(service.rollbackTransaction());

    velto::ModelIndex model = session.model();
    // Without a dimension service the answer is the same as for an empty batch, although a line is
    // passed.
    CommandInterpreter noService(&model, nullptr, nullptr, nullptr, &session);
    EXPECT_FALSE(noService.runMeasureBatch({ "measure distance " + o + " " + x }, replies, error));
    EXPECT_EQ(error, "Dimension batch is empty");
}

} // namespace
