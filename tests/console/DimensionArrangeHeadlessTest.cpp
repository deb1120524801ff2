// Arranging and placing dimensions around the drawing views, end to end
// through the velto-headless program on a real STEP file.
#include "core/PartIndex.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using velto::test::vertexAt;

// The 100 x 60 x 20 holed block with three distances shown in the top view,
// one in the front view and one in no view.
class DimensionArrangeHeadless : public ::testing::Test {
protected:
    // Writes the block to a STEP file, reads it back and looks the corner vertices up in a model
    // built here. The sessions open the same file, so the ids put into the commands hold only as
    // long as both readings number the vertices alike.
    void SetUp() override
    {
        step = velto::test::tempPath(QStringLiteral("arrange-block.step"));
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
        velto::ModelIndex model;
        model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
        const velto::PartIndex& part = model.parts.front();
        // The corner at the origin, its neighbours along each axis, the opposite corner of the
        // bottom face and the far corner of the whole block.
        const QString o = vertexAt(part, gp_Pnt(0, 0, 0));
        const QString x = vertexAt(part, gp_Pnt(100, 0, 0));
        const QString y = vertexAt(part, gp_Pnt(0, 60, 0));
        const QString xy = vertexAt(part, gp_Pnt(100, 60, 0));
        const QString z = vertexAt(part, gp_Pnt(0, 0, 20));
        const QString far = vertexAt(part, gp_Pnt(100, 60, 20));
        // These are only command texts; start() sends them. The order matters because the tests
        // pick dimensions by index: 0 to 2 are in the top view, 3 is in the front view and 4 names
        // no view.
        measures = {
            QStringLiteral("measure distance %1 %2 x top").arg(o, x),
            QStringLiteral("measure distance %1 %2 y top").arg(o, y),
            QStringLiteral("measure distance %1 %2 y top").arg(x, xy),
            QStringLiteral("measure distance %1 %2 z front").arg(o, z),
            QStringLiteral("measure distance %1 %2").arg(o, far),
        };
    }

    // A new session with the five dimensions; their ids in measure order.
    std::unique_ptr<velto::test::HeadlessSession> start(QStringList& ids)
    {
        // Each call opens the STEP file anew, so two sessions in one test share no dimensions and
        // no undo history.
        auto session = std::make_unique<velto::test::HeadlessSession>(step);
        // A measure reply ends with the full 36-character id in brackets, while the listing shows
        // just its first eight characters.
        static const QRegularExpression newId(QStringLiteral("\\[dimension ([0-9a-f-]{36})\\]$"));
        for (const QString& line : measures) {
            // EXPECT and not ASSERT, since the ASSERT macros need a function that returns void. A
            // reply that does not match still appends an entry, so the later indices keep their
            // meaning.
            const QRegularExpressionMatch m = newId.match(session->send(line));
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            ids << m.captured(1);
        }
        return session;
    }

    // The listing line of one dimension.
    static QString line(velto::test::HeadlessSession& session, const QString& id)
    {
        // Finds the line by the first eight characters of the id. With no such line the result is
        // an empty string, which fails the contains and endsWith checks of the callers.
        for (const QString& l : session.send(QStringLiteral("dimensions list")).split(QLatin1Char('\n'))) {
            if (l.startsWith(id.left(8)))
                return l;
        }
        return {};
    }

    QString step;
    QStringList measures;
};

// Checks refusals first, on an untouched session, then arranges one view, then all views, and
// compares the listing after each stage.
TEST_F(DimensionArrangeHeadless, ArrangesPerViewAndRefusesBadSpacing)
{
    QStringList ids;
    auto session = start(ids);
    const QString before = session->send("dimensions list");
    // The values cover zero, a negative, a word, nan, a finite number far too large, one beyond
    // the range of a double, and 900.5 just past the limit of 900.
    for (const char* bad : { "0", "-5", "x", "nan", "1e308", "1e999", "900.5" })
        EXPECT_EQ(session->send(QStringLiteral("dimension auto-arrange all %1").arg(QLatin1String(bad))),
            QStringLiteral("Spacing must be a positive number of pixels up to 900 (the outermost lane must stay on "
                           "the largest sheet), not \"%1\"")
                .arg(QLatin1String(bad)))
            << bad;
    // A filter that names no view and no group is a mistake, not "nothing
    // to do"; a view without dimensions is.
    EXPECT_EQ(session->send("dimension auto-arrange aux-9"),
        "Unknown view or group \"aux-9\": name a drawing view, a dimension group id, or all");
    EXPECT_EQ(session->send("dimension auto-arrange right"), "No matching dimensions to arrange");
    EXPECT_EQ(session->send("dimensions list"), before);
    // A refused run must not leave an undo step behind. If it did, this undo would take back
    // nothing visible; the redo after it restores the fifth measurement for the rest of the test.
    EXPECT_EQ(session->send("undo"), "Dimension edit undone") << "the last measurement, not an arrangement";
    session->send("redo");

    // The count is captured and compared. The spacing is only held to its form, one decimal,
    // because a run without a number picks the value itself.
    const QRegularExpression arranged(QStringLiteral("^Auto-arranged (\\d) dimensions \\(spacing \\d+\\.\\d\\)$"));
    QRegularExpressionMatch m = arranged.match(session->send("dimension auto-arrange front"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), "1");
    // A placed dimension shows "@" and its text position after the view name, so a line that ends
    // at "top" has not been placed.
    EXPECT_TRUE(line(*session, ids[0]).endsWith("  top")) << "other views untouched";
    EXPECT_TRUE(line(*session, ids[3]).contains("  front @"));

    // The filter word is accepted in capitals. Four are arranged: the three of the top view and
    // the one of the front view, which is arranged again; the dimension without a view is left
    // out.
    m = arranged.match(session->send("dimension auto-arrange ALL 40"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), "4");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(line(*session, ids[i]).contains("  top @")) << i;
    // Arranging does not assign a view to the dimension that was measured without one.
    EXPECT_TRUE(line(*session, ids[4]).endsWith("(no view)"));

    // One undo step takes the whole arrangement back.
    const QString arrangedList = session->send("dimensions list");
    // This run uses the default spacing. It has to change the placements left by the run at 40, or
    // the undo would take back that earlier run and the listings would differ.
    session->send("dimension auto-arrange");
    EXPECT_EQ(session->send("undo"), "Dimension edit undone");
    EXPECT_EQ(session->send("dimensions list"), arrangedList);
}

// The listing line holds the text position, so comparing whole lines shows that a pinned text
// stays where it was put.
TEST_F(DimensionArrangeHeadless, PinnedDimensionsNeverMoveAndRunsRepeat)
{
    QStringList ids;
    auto session = start(ids);
    // The text is moved by hand before it is pinned, so that the place to keep is one the
    // arrangement did not choose.
    session->send("dimension move " + ids[1] + " -30 20 0");
    session->send("dimension pin " + ids[1]);
    const QString pinned = line(*session, ids[1]);
    session->send("dimension auto-arrange");
    EXPECT_EQ(line(*session, ids[1]), pinned);
    // A second spacing shifts the lanes around the pinned dimension, which must still stand where
    // it did.
    session->send("dimension auto-arrange all 60");
    EXPECT_EQ(line(*session, ids[1]), pinned);

    // Another session with the same model and commands lists the same
    // placements (ids aside).
    auto withoutIds = [](QString listing) {
        // Each session makes its own ids, so the eight hex digits at the start of every line are
        // cut. The captured line break is put back by "\1", which keeps the lines apart.
        static const QRegularExpression id(QStringLiteral("(^|\\n)[0-9a-f]{8}"));
        return listing.replace(id, QStringLiteral("\\1"));
    };
    // The commands are repeated in the same order as above; only the id of the moved and pinned
    // dimension differs.
    QStringList otherIds;
    auto other = start(otherIds);
    other->send("dimension move " + otherIds[1] + " -30 20 0");
    other->send("dimension pin " + otherIds[1]);
    other->send("dimension auto-arrange");
    other->send("dimension auto-arrange all 60");
    EXPECT_EQ(withoutIds(other->send("dimensions list")), withoutIds(session->send("dimensions list")));
}

// Follows one dimension through place and nudge, with the expected text positions worked out by
// hand, and then checks the limits that apply from its last position.
TEST_F(DimensionArrangeHeadless, PlaceAndNudgeOnEverySide)
{
    QStringList ids;
    auto session = start(ids);
    const QString id = ids[0];
    const QString updated = QStringLiteral("Dimension %1 updated").arg(id.left(8));
    // The top view of the block spans u 0..100 and v 0..60 about its centre
    // (50, 30, 10): placed 20 beyond each side, the text sits there.
    const std::pair<const char*, const char*> sides[] = {
        { "top", "(50.00, 80.00, " },
        { "BOTTOM", "(50.00, -20.00, " },
        { "right", "(120.00, " },
        { "left", "(-20.00, " },
    };
    // The undo at the end of each round means every side starts from an unplaced dimension. Top
    // gives v = 60 + 20 = 80, bottom 0 - 20 = -20, right u = 100 + 20 = 120 and left 0 - 20 = -20.
    for (const auto& [side, where] : sides) {
        EXPECT_EQ(session->send(QStringLiteral("dimension place %1 %2 20").arg(id, side)), updated) << side;
        const QString listed = line(*session, id);
        EXPECT_TRUE(listed.contains(QStringLiteral("top @%1").arg(where))) << side << ": " << listed.toStdString();
        // Placing by hand also pins the dimension, without a separate pin command.
        EXPECT_TRUE(listed.endsWith(" pinned")) << side;
        EXPECT_EQ(session->send("undo"), "Dimension edit undone");
    }

    // The second number shifts the text along the side: u = 50 + 5 = 55, while v stays at 60 + 20
    // = 80.
    EXPECT_EQ(session->send("dimension place " + id + " top 20 5"), updated);
    EXPECT_TRUE(line(*session, id).contains("top @(55.00, 80.00, ")) << line(*session, id).toStdString();
    // A nudge adds to the offset: 20 + 7.5 = 27.5 mm out, so v = 87.5. The refusals below count
    // from this 27.5.
    EXPECT_EQ(session->send("dimension nudge " + id + " 7.5"), updated);
    EXPECT_TRUE(line(*session, id).contains("top @(55.00, 87.50, ")) << line(*session, id).toStdString();
    // Offsets stay between across the view (its top view is 60 high) and
    // what the largest sheet holds; a nudge says how far it may go from here.
    const QString range = QStringLiteral("offsets on the top side of view \"top\" run from -60 to 118900 mm (inward "
                                         "no farther than across the view, outward no farther than the largest sheet "
                                         "reaches)");
    // The nudge limits follow from the offset range: -60 - 27.5 = -87.5 and 118900 - 27.5 =
    // 118872.5. A nudge of -88 would end at 27.5 - 88 = -60.5, just outside; added to 1e308, the
    // 27.5 is lost in rounding, so the reply names 1e+308 twice.
    const std::pair<QString, QString> refusals[] = {
        { "dimension place " + id + " top 1e308", "The offset 1e+308 mm is out of range: " + range },
        { "dimension place " + id + " top -1e9", "The offset -1000000000 mm is out of range: " + range },
        { "dimension place " + id + " top 118900.5", "The offset 118900.5 mm is out of range: " + range },
        { "dimension place " + id + " top -60.5", "The offset -60.5 mm is out of range: " + range },
        { "dimension place " + id + " top 20 1e308",
            "The shift 1e+308 mm is out of range: a shift along the view runs from -118900 to 118900 mm (what the "
            "largest sheet holds)" },
        { "dimension nudge " + id + " 1e308",
            "The nudge 1e+308 mm would put the line 1e+308 mm out, but " + range
                + "; from 27.5 mm out it may be nudged by -87.5 to 118872.5 mm" },
        { "dimension nudge " + id + " -88",
            "The nudge -88 mm would put the line -60.5 mm out, but " + range
                + "; from 27.5 mm out it may be nudged by -87.5 to 118872.5 mm" },
        { "dimension place " + id + " middle 20", "side must be top, bottom, left or right" },
        { "dimension place " + id + " top abc", "Offset and shift must be numbers" },
        { "dimension place " + id + " top 1e999", "Offset and shift must be numbers" },
        { "dimension place " + id + " top 5 nan", "Offset and shift must be numbers" },
        { "dimension nudge " + id + " x", "Nudge delta must be a number" },
        { "dimension nudge " + ids[4] + " 5", "Cannot determine current placement; auto-arrange it first" },
        { "dimension place " + ids[4] + " top 5", "dimension is not assigned to a view; auto-arrange it first" },
        { "dimension place " + id + " top", "Invalid dimension command - type help" },
    };
    const QString before = session->send("dimensions list");
    for (const auto& [command, reply] : refusals)
        EXPECT_EQ(session->send(command), reply) << command.toStdString();
    // One comparison after the whole table is enough to show that none of the refused lines moved
    // anything.
    EXPECT_EQ(session->send("dimensions list"), before);
}

// Builds one group of each kind over the same three points, so the listed values show how the
// kinds differ.
TEST_F(DimensionArrangeHeadless, GroupsOfEveryKindArrangeAndUndoWhole)
{
    velto::ModelIndex model;
    model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
    const velto::PartIndex& part = model.parts.front();
    // Measured along x the points lie at 0, 100, 30 and 79; their y and z do not enter the values.
    // The last one is kept back for the append.
    const QString o = vertexAt(part, gp_Pnt(0, 0, 0));
    const QString x = vertexAt(part, gp_Pnt(100, 0, 0));
    const QString hole = vertexAt(part, gp_Pnt(30, 30, 0));
    const QString blind = vertexAt(part, gp_Pnt(79, 30, 20));

    velto::test::HeadlessSession session(step);
    // Three points make two dimensions in each kind of group. The reply gives the group id as
    // eight characters, which is also the form the later commands take.
    const QRegularExpression created(QStringLiteral("^Created 2 (\\w+) dimensions in group ([0-9a-f]{8})$"));
    QString progressive;
    for (const char* type : { "baseline", "chain", "ordinate", "progressive" }) {
        const QRegularExpressionMatch m
            = created.match(session.send(QStringLiteral("dimension group %1 x %2 %3 %4").arg(type, o, hole, x)));
        ASSERT_TRUE(m.hasMatch()) << type;
        EXPECT_EQ(m.captured(1), QLatin1String(type));
        // Overwritten in each round, so after the loop it holds the id of the progressive group.
        // That type must stay last in the list.
        progressive = m.captured(2);
    }
    // Baseline and chain members are point distances, the others coordinates.
    QStringList listed = session.send("dimensions list").split(QLatin1Char('\n'));
    ASSERT_EQ(listed.size(), 8);
    // Baseline measures 30 and 100 from the first point, while chain measures from point to point:
    // 30 and 100 - 30 = 70. The blanks around each number keep 30 from matching a longer value.
    const char* expected[] = { "point_distance  30  ", "point_distance  100  ", "point_distance  30  ",
        "point_distance  70  ", "coordinate  30  ", "coordinate  100  ", "coordinate  30  ", "coordinate  100  " };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(listed[i].contains(QLatin1String(expected[i]))) << listed[i].toStdString();

    // The new point adds one dimension to the group, which brings the total from eight to nine.
    EXPECT_EQ(session.send("dimension group append " + progressive + " " + blind),
        "Added 1 progressive dimensions to group " + progressive);
    EXPECT_EQ(session.send("dimension group reorder " + progressive), "Reordered progressive group " + progressive);
    // No view was named when the groups were made, yet all nine are arranged and end up with a
    // text position.
    EXPECT_TRUE(session.send("dimension auto-arrange").startsWith("Auto-arranged 9 dimensions (spacing "));
    listed = session.send("dimensions list").split(QLatin1Char('\n'));
    ASSERT_EQ(listed.size(), 9);
    for (const QString& l : listed)
        EXPECT_TRUE(l.contains(" @(")) << l.toStdString();

    // Undo the arrangement, the append and then the whole progressive group.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(session.send("undo"), "Dimension edit undone");
    // Three undos leave the six dimensions of the first three groups, that is five line breaks.
    // The reorder changed nothing and so made no step; had it made one, eight lines would remain.
    EXPECT_EQ(session.send("dimensions list").count(QLatin1Char('\n')), 5);
    EXPECT_EQ(
        session.send("dimension group reorder " + progressive), "Progressive group " + progressive + " was not found");
}

} // namespace
