// The dimension commands end to end: a STEP file through the real reader,
// dimensions made with "measure", every edit through the velto-headless
// program, each observed in "dimensions list" and taken back with "undo".
#include "core/PartIndex.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VertexIds.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using velto::test::vertexAt;

// Scans the part's edges for a straight one whose ends lie within 1e-6 of the two points and
// returns its id as "E" plus the index. The ends are tried both ways round, because the caller
// cannot know in which direction the edge runs.
QString edgeBetween(const velto::PartIndex& part, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& e : part.edges) {
        if (e.curveKind != velto::CurveKind::Line)
            continue;
        if ((e.firstPoint.Distance(a) < 1e-6 && e.lastPoint.Distance(b) < 1e-6)
            || (e.firstPoint.Distance(b) < 1e-6 && e.lastPoint.Distance(a) < 1e-6))
            return QStringLiteral("E%1").arg(e.index);
    }
    // ASSERT_* needs a function returning void, so the failure is recorded here and the caller
    // carries on with the placeholder "E0".
    ADD_FAILURE() << "no straight edge between the points";
    return QStringLiteral("E0");
}

// Returns the first circular edge of the given radius in the part's edge order. A through hole has
// such a circle at each end, and either one measures the same radius.
QString holeEdge(const velto::PartIndex& part, double radius)
{
    for (const velto::EdgeRecord& e : part.edges) {
        if (e.isCircle && std::abs(e.circleRadius - radius) < 1e-6)
            return QStringLiteral("E%1").arg(e.index);
    }
    ADD_FAILURE() << "no circular edge of radius " << radius;
    return QStringLiteral("E0");
}

// The listing line of the dimension whose id begins with `shortId`; empty
// when there is none. A value text with a below line spans two lines.
QString listedLine(const QString& listing, const QString& shortId)
{
    // The first record has no newline before it, so it is matched at the start of the text. Later
    // ones are searched with the newline included, which keeps an id's characters inside a value
    // or a note from being taken for a record.
    const qsizetype at = listing.startsWith(shortId) ? 0 : listing.indexOf(QLatin1Char('\n') + shortId);
    if (at < 0)
        return {};
    const qsizetype start = at == 0 ? 0 : at + 1;
    // A record ends where a newline is followed by eight hex digits and two spaces. A line break
    // alone does not end it, so free text that runs onto another line stays with its dimension.
    static const QRegularExpression nextRecord(QStringLiteral("\n[0-9a-f]{8}  "));
    const qsizetype end = listing.indexOf(nextRecord, start + 1);
    // With no further record the length is -1, which makes mid() take everything to the end.
    return listing.mid(start, end < 0 ? -1 : end - start);
}

// The block of the holed-block fixture, 100 x 60 x 20, with four dimensions:
// the 100 mm bottom edge along X (length), the through hole (radius 5), the
// space diagonal as an aligned distance (118.322) and the right angle between
// the X and Y edges at the origin.
class DimensionHeadless : public ::testing::Test {
protected:
    // Writes the block to a STEP file, reads it back here to find edge and vertex ids, then starts
    // the session on that same file, so the ids found here can be used in its commands. The four
    // measurements give each test the same starting listing.
    void SetUp() override
    {
        const QString step = velto::test::tempPath(QStringLiteral("block.step"));
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
        velto::ModelIndex model;
        model.addPart(QStringLiteral("p"), QStringLiteral("p"), velto::test::readStepShape(step));
        const velto::PartIndex& part = model.parts.front();
        edgeX = edgeBetween(part, gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0));
        edgeY = edgeBetween(part, gp_Pnt(0, 0, 0), gp_Pnt(0, 60, 0));
        const QString origin = vertexAt(part, gp_Pnt(0, 0, 0));
        const QString far = vertexAt(part, gp_Pnt(100, 60, 20));

        session = std::make_unique<velto::test::HeadlessSession>(step);
        ASSERT_TRUE(session->isRunning());
        // Pairs each measuring command with the member that receives the new id. The order
        // matters: the angle comes last, and two tests rely on it being the measurement that one
        // undo too many would take back.
        const std::pair<QString*, QString> measures[] = {
            { &length, "measure edge " + edgeX },
            { &radius, "measure radius " + holeEdge(part, 5.0) },
            { &distance, QStringLiteral("measure distance %1 %2").arg(origin, far) },
            { &angle, QStringLiteral("measure angle %1 %2").arg(edgeX, edgeY) },
        };
        // Captures the full 36-character id from the end of the reply; the first 8 characters
        // serve as the short id.
        static const QRegularExpression newId(QStringLiteral("\\[dimension ([0-9a-f-]{36})\\]$"));
        for (const auto& [id, line] : measures) {
            const QString reply = send(line);
            const QRegularExpressionMatch m = newId.match(reply);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString() << " -> " << reply.toStdString();
            *id = m.captured(1);
        }
    }

    QString send(const QString& line) { return session->send(line); }
    QString list() { return send(QStringLiteral("dimensions list")); }

    // "{L}", "{R}", "{D}", "{A}" become the full ids, "{l}", "{r}", "{d}",
    // "{a}" their first 8 characters, "{Ey}" the Y edge.
    QString expand(QString text) const
    {
        // Each key yields two placeholders: "{L}" gives the full length id and "{l}" its first 8
        // characters. Both are needed because "pin" rejects the short form, while "hide" and "set"
        // take it. The closing brace is part of the match, so "{Ey}" cannot be mistaken for
        // another key.
        const std::pair<const char*, const QString*> ids[]
            = { { "L", &length }, { "R", &radius }, { "D", &distance }, { "A", &angle } };
        for (const auto& [key, id] : ids) {
            const QString upper = QString::fromLatin1(key);
            text.replace(QStringLiteral("{%1}").arg(upper), *id);
            text.replace(QStringLiteral("{%1}").arg(upper.toLower()), id->left(8));
        }
        return text.replace(QStringLiteral("{Ey}"), edgeY);
    }

    // Held by pointer because the session can start only after SetUp has written the STEP file.
    std::unique_ptr<velto::test::HeadlessSession> session;
    QString edgeX;
    QString edgeY;
    QString length;
    QString radius;
    QString distance;
    QString angle;
};

// One edit and how the target's listing line must read afterwards (a regular
// expression over the whole line); an empty pattern: the record is gone.
struct EditRow {
    QString setup; // run first and undone at the end; empty for none
    QString line;
    QString reply;
    QChar target; // 'L', 'R', 'D' or 'A'
    QString after;
};

// Each row runs its optional setup, sends the edit, checks the reply and the target's listing
// line, then undoes the edit and the setup separately. Every row must therefore leave the four
// original dimensions as they were, since the next one starts from them.
TEST_F(DimensionHeadless, EveryVerbAndFieldIsListedAndUndoneInOneStep)
{
    // Line shapes: "<id8>  <kind>  <value>  <part>  <visible|hidden>  <view...>".
    const QString u = QStringLiteral("Dimension %1 updated");
    // The patterns follow from the fixture's sizes: 100 mm is 100 / 25.4 = 3.937 in, the right
    // angle is 1.5708 rad and is listed with one decimal as 1.6, and limits of 0.2 and 0.1 turn
    // 100 into 100.2 / 99.9. The surrounding double spaces pin the whole value field, so "100"
    // cannot match inside "100.0". Replies keep their placeholders until expand() fills them in.
    const EditRow rows[] = {
        { {}, "dimension hide {l}", u.arg("{l}"), 'L', "^\\S+  edge_length  100  \\S+  hidden  " },
        { "dimension hide {L}", "dimension show {L}", u.arg("{l}"), 'L', "  100  \\S+  visible  " },
        { {}, "dimension delete {d}", "Deleted 1 dimension", 'D', {} },
        { {}, "dimension set {d} precision 3", u.arg("{d}"), 'D', "  point_distance  118\\.322  " },
        { {}, "dimension set {l} style ASME-inch-decimal", u.arg("{l}"), 'L', "  edge_length  3\\.937 in  " },
        { {}, "dimension set {l} unit CM", u.arg("{l}"), 'L', "  edge_length  10  " },
        { {}, "dimension set {l} unit in-frac", u.arg("{l}"), 'L', "  edge_length  4  " },
        { {}, "dimension set {a} angle-unit rad", u.arg("{a}"), 'A', "  angle  1\\.6  " },
        { {}, "dimension set {l} dual in 3", u.arg("{l}"), 'L', "  100 \\[3\\.937 in\\]  " },
        { "dimension set {l} dual in 3", "dimension set {l} dual off", u.arg("{l}"), 'L', "  edge_length  100  " },
        { "dimension set {l} unit m", "dimension set {l} leading-zero off", u.arg("{l}"), 'L',
            "  edge_length  \\.1  " },
        { {}, "dimension set {l} trailing-zero on", u.arg("{l}"), 'L', "  edge_length  100\\.0  " },
        { {}, "dimension set {l} unit-suffix on", u.arg("{l}"), 'L', "  edge_length  100 mm  " },
        { {}, "dimension set {l} prefix 2 x", u.arg("{l}"), 'L', "  edge_length  2 x100  " },
        { {}, "dimension set {l} suffix TYP", u.arg("{l}"), 'L', "  edge_length  100TYP  " },
        { {}, "dimension set {l} above SEE NOTE", u.arg("{l}"), 'L', "  edge_length  SEE NOTE\\\\n100  " },
        { {}, "dimension set {l} below 2 PLACES", u.arg("{l}"), 'L', "  edge_length  100\\\\n2 PLACES  " },
        { {}, "dimension set {l} tolerance sym 0.1", u.arg("{l}"), 'L', "  edge_length  100\u00b10\\.1  " },
        { {}, "dimension set {l} tolerance dev 0.1 0.05", u.arg("{l}"), 'L', "  edge_length  100 \\+0\\.1/-0\\.05  " },
        { {}, "dimension set {l} tolerance limits 0.2 0.1", u.arg("{l}"), 'L', "  edge_length  100\\.2 / 99\\.9  " },
        { {}, "dimension set {l} tolerance basic", u.arg("{l}"), 'L', "  edge_length  \\[100\\]  " },
        { {}, "dimension set {l} tolerance ref", u.arg("{l}"), 'L', "  edge_length  \\(100\\)  " },
        { "dimension set {l} tolerance sym 0.1", "dimension set {l} tolerance none", u.arg("{l}"), 'L',
            "  edge_length  100  " },
        { {}, "dimension set {r} qty 4", u.arg("{r}"), 'R', "  radius  4-5  " },
        { {}, "dimension set {l} symbol SR", u.arg("{l}"), 'L', "  edge_length  SR100  " },
        { "dimension set {r} symbol SR", "dimension set {r} symbol off", u.arg("{r}"), 'R', "  radius  5  " },
        { {}, "dimension set {l} tolclass h7", u.arg("{l}"), 'L', "  edge_length  100h7  " },
        { "dimension set {l} tolclass h7", "dimension set {l} tolclass OFF", u.arg("{l}"), 'L',
            "  edge_length  100  " },
        { {}, "dimension set {l} parens on", u.arg("{l}"), 'L', "  edge_length  \\(100\\)  " },
        { {}, "dimension convert {r} diameter", u.arg("{r}"), 'R', "  diameter  10  " },
        { "dimension move {l} 1 2 3", "dimension reset {l} placement", u.arg("{l}"), 'L', "  visible  top$" },
        { {}, "dimension move {l} 10 20.5 0", u.arg("{l}"), 'L', "  visible  top @\\(10\\.00, 20\\.50, 0\\.00\\)$" },
        { {}, "dimension reattach {l} 1 {Ey}", u.arg("{l}"), 'L', "  edge_length  60  " },
        { {}, "dimension pin {L}", "Pinned dimension {l} (auto-arrange and plans will leave it in place)", 'L',
            " pinned$" },
        { "dimension pin {L}", "dimension unpin {L}", "Unpinned dimension {l}", 'L', "  visible  top$" },
        { {}, "dimension delete {l} {R}", "Deleted 2 dimensions", 'L', {} },
        { {}, "dimension style-global inspection", "Global dimension style updated", 'L',
            "  edge_length  100\\.000 mm\u00b10\\.050 \\[3\\.937 in\\]  " },
    };

    const QString initial = list();
    // Four records are separated by three newlines, with none after the last.
    ASSERT_EQ(initial.count(QLatin1Char('\n')), 3) << initial.toStdString();
    for (const EditRow& row : rows) {
        const QString line = expand(row.line);
        SCOPED_TRACE(line.toStdString());
        const QString shortId = expand(QStringLiteral("{%1}").arg(row.target.toLower()));
        if (!row.setup.isEmpty()) {
            send(expand(row.setup));
            // The setup's reply is not checked; a changed listing shows that it took effect.
            // Without that, the second undo below would remove a measurement instead.
            ASSERT_NE(list(), initial) << row.setup.toStdString();
        }

        // Taken after the setup, so the edit and its undo are judged against the state the edit
        // really started from.
        const QString before = list();
        EXPECT_EQ(send(line), expand(row.reply));
        const QString after = list();
        const QString changed = listedLine(after, shortId);
        if (row.after.isEmpty()) {
            EXPECT_TRUE(changed.isEmpty()) << after.toStdString();
        } else {
            EXPECT_TRUE(QRegularExpression(row.after).match(changed).hasMatch())
                << changed.toStdString() << " !~ " << row.after.toStdString();
            // Some patterns also fit an unedited dimension: after "tolerance none" the line reads
            // 100 again, as it did before the setup. Only the difference from the line with the
            // tolerance proves that the edit did something.
            EXPECT_NE(changed, listedLine(before, shortId));
        }

        // A single undo must restore everything the command changed, including both records of the
        // row that deletes two.
        EXPECT_EQ(send(QStringLiteral("undo")), "Dimension edit undone");
        EXPECT_EQ(list(), before);
        if (!row.setup.isEmpty()) {
            send(QStringLiteral("undo"));
        }
        // Fatal, because a leftover change would make every later row fail for the wrong reason.
        ASSERT_EQ(list(), initial);
    }
}

// The listing cannot show these edits, so the evidence is indirect: the edit answers as updated,
// and one undo then leaves all four dimensions in place. Had no step been recorded, that undo
// would have taken the angle away.
TEST_F(DimensionHeadless, EditsThatLeaveTheListingAloneStillTakeOneStep)
{
    // Arrow mode and the angle unit of a length show in no listing field.
    for (const char* edit : { "dimension flip {l} arrows", "dimension set {l} angle-unit rad" }) {
        const QString line = expand(QLatin1String(edit));
        SCOPED_TRACE(line.toStdString());
        const QString before = list();
        EXPECT_EQ(send(line), expand(QStringLiteral("Dimension {l} updated")));
        EXPECT_EQ(list(), before);
        EXPECT_EQ(send(QStringLiteral("undo")), "Dimension edit undone");
        EXPECT_EQ(list(), before);
        // The step undone was the edit, not the measurement before it.
        EXPECT_FALSE(listedLine(list(), angle.left(8)).isEmpty());
    }
}

// Each line must be refused with its exact text and leave the listing unchanged. Whether a refused
// command left an undo step behind shows only at the end, where a single undo must reach the last
// measurement.
TEST_F(DimensionHeadless, BadInputAnswersItsTextAndChangesNothing)
{
    // Both columns go through expand(), since several answers quote the id they were given. The
    // position limits are the block's extent widened by 118900 on each side: x runs to 100 +
    // 118900 = 119000, y to 118960 and z to 118920. In the delete row the first id is valid and
    // the second is not, so the unchanged listing shows that nothing is deleted when one id fails.
    const std::pair<const char*, const char*> rows[] = {
        { "dimension hide 0000zzzz", "Unknown or ambiguous dimension id \"0000zzzz\"" },
        { "dimension set {l}x precision 2", "Unknown or ambiguous dimension id \"{l}x\"" },
        { "dimension pin {l}", "Unknown dimension \"{l}\"" },
        { "dimension delete {l} 0000zzzz", "Unknown dimension id 0000zzzz" },
        { "dimension set {l} precision 12", "Precision must be a whole number of decimals from 0 to 8, not \"12\"" },
        { "dimension set {l} precision -3", "Precision must be a whole number of decimals from 0 to 8, not \"-3\"" },
        { "dimension set {l} precision two", "Precision must be a whole number of decimals from 0 to 8, not \"two\"" },
        { "dimension set {l} dual in 20", "Dual precision must be a whole number of decimals from 0 to 8, not \"20\"" },
        { "dimension set {l} tolerance sym abc", "Invalid tolerance arguments" },
        { "dimension set {l} tolerance dev 0.1 -", "Invalid tolerance arguments" },
        { "dimension set {l} qty 1.5", "Quantity must be a positive integer" },
        { "dimension move {l} 1 2 three", "The text position needs three finite numbers; \"three\" is not one" },
        { "dimension move {l} 1e308 0 0",
            "The text position must lie within 118900 mm of the model (x from -118900 to 119000, y from -118900 to "
            "118960, z from -118900 to 118920), not (1e+308, 0, 0)" },
        { "dimension reattach {l} x {Ey}", "Reference number must be a whole number from 1 to 1, not \"x\"" },
        { "dimension set {l} style ANSI",
            "Unknown style preset \"ANSI\": use ISO-mm, ASME-inch-decimal or Inspection" },
        { "dimension style-global ANSI", "Unknown style preset" },
        { "dimension set {l} unit yd", "Unknown unit \"yd\": use mm, cm, m, in, in-frac, deg or rad" },
        { "dimension set {l} dual yd", "Unknown unit \"yd\": use mm, cm, m, in, in-frac, deg or rad" },
        { "dimension set {a} angle-unit grad", "Unknown unit \"grad\": use mm, cm, m, in, in-frac, deg or rad" },
        { "dimension convert {r} chord", "Use radius or diameter" },
        { "dimension reattach {l} 1 X9", "Invalid id \"X9\" (expected F<n>, E<n> or V<n>)" },
    };
    const QString before = list();
    for (const auto& [line, reply] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(expand(QLatin1String(line))), expand(QLatin1String(reply)));
        EXPECT_EQ(list(), before);
    }
    // Nothing was recorded: undo takes back the last measurement.
    EXPECT_EQ(send(QStringLiteral("undo")), "Dimension edit undone");
    // The angle was measured last, so it must be gone while the distance before it remains:
    // exactly one step was taken back.
    EXPECT_TRUE(listedLine(list(), angle.left(8)).isEmpty());
    EXPECT_FALSE(listedLine(list(), distance.left(8)).isEmpty());
}

} // namespace
