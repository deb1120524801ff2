// The "cs" and "datum" commands through the velto-headless program: the
// frames and datums it makes on loading, every reply text, and refusals that
// leave the records as they were.
#include "tests/console/QStringPrinter.h"
#include "tests/support/HeadlessConsole.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using velto::test::runHeadless;

// One command line and the whole reply it must bring. The reply is compared as a single text, so
// spacing, dashes and the line breaks inside it all count.
struct Exchange {
    const char* line;
    QString reply;
};

// Sends all the lines to one run of the program, so what one command changes is still there for
// the next. The order of a table is therefore part of the test: moving, adding or dropping an
// exchange can change the replies expected further down.
void expectReplies(const QString& path, const std::vector<Exchange>& exchanges)
{
    QStringList lines;
    for (const Exchange& e : exchanges)
        lines << QString::fromUtf8(e.line);
    const velto::test::HeadlessRun run = runHeadless(path, lines);
    // One reply is expected per line, even when its text spans several lines. The count is
    // asserted first because the loop below picks replies by position and would otherwise read
    // past the end.
    ASSERT_EQ(run.replies.size(), lines.size()) << run.standardError.toStdString();
    // A wrong reply does not stop the loop, so the later ones are still compared. When several
    // fail, start with the first, since the others may only follow from it.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(run.replies[i], exchanges[static_cast<std::size_t>(i)].reply)
            << "line " << i << ": " << lines[i].toStdString();
}

const QString kPart = QStringLiteral("0:1:1:1");
// The part's id with its colons turned into dashes, after "cs-part-". The command tables below
// spell both ids out, so a change here has to be made there too.
const QString kFrame = QStringLiteral("cs-part-0-1-1-1");
const QString kName = QStringLiteral("Plate");

// Writes the plate and returns its path. The function returns a value, so it can only use EXPECT:
// after a failed write the path is still handed to the caller.
QString plateStep()
{
    const QString path = velto::test::tempPath(QStringLiteral("cs-plate.step"));
    // Named, so the product name does not depend on how many unnamed shapes
    // this process wrote before.
    EXPECT_TRUE(velto::test::writeNamedPartsStep(path, { { kName, velto::test::makeBox(100, 50, 5) } }));
    return path;
}

// The frame of the 100 x 50 x 5 plate: Z the normal of its bottom face,
// X along a 100 long edge, origin at the corner (0, 0, 0).
QString plateFrameReport(bool active)
{
    // All four values go in through one arg() call, so a percent sign inside one of them would not
    // be taken for another placeholder. The lock state is fixed at "no"; the test of a locked
    // frame swaps that word itself.
    return QStringLiteral("%1  \"%2\"  [part]\n"
                          "  owner: %3   parent: -   source: auto   active: %4   locked: no\n"
                          "  origin: (0.00, 0.00, 0.00) mm\n"
                          "  X: (1.000, 0.000, 0.000)\n"
                          "  Y: (0.000, 1.000, 0.000)\n"
                          "  Z: (0.000, 0.000, 1.000)")
        .arg(kFrame, kName, kPart, active ? QStringLiteral("yes") : QStringLiteral("no"));
}

// The reply to an unknown subcommand. A known subcommand with the wrong words after it answers
// with its own shorter usage line instead.
const QString kCsUsage = QStringLiteral(
    "Usage: cs list | cs show <csId> | cs active <csId> | cs create part <part> auto | cs lock|unlock|delete <csId>");
const QString kDatumUsage = QStringLiteral(
    "Usage: datum list | datum create <id> <V|E|F|cs:id> [cs:<id>] [name:<text>] | datum lock|unlock|delete <id>");
const QString kCreateUsage = QStringLiteral("Usage: datum create <id> <V|E|F|cs:id> [cs:<id>] [name:<text>]");

// The part's frame goes through its states in order: inactive, locked, active while locked,
// unlocked, deleted, made again. Making it again while it is active keeps it active, but after the
// deletion the assembly's frame has taken over, so the new one comes back inactive.
TEST(CoordinateSystemHeadless, CsCommandOnAPlate)
{
    const QString list = QStringLiteral("* cs-assembly  \"Assembly\"  [assembly]  src=auto\n"
                                        "  %1  \"%2\"  [part]  owner=%3  src=auto")
                             .arg(kFrame, kName, kPart);
    // Appending is enough because the part's frame is on the last line of the list; the word lands
    // on that line and leaves the assembly's alone.
    const QString listLocked = list + QStringLiteral("  locked");
    const QString datums
        = QStringLiteral("datum-assembly-x  \"Datum A (assembly x-min face)\"  [face]  ref=0:1:1:1/F1  cs=cs-assembly\n"
                         "datum-assembly-y  \"Datum B (assembly y-min face)\"  [face]  ref=0:1:1:1/F3  cs=cs-assembly\n"
                         "datum-assembly-z  \"Datum C (assembly z-min face)\"  [face]  ref=0:1:1:1/F5  cs=cs-assembly");
    // Command words match in either case, ids only as written: "cs Show" works, CS-ASSEMBLY is
    // unknown. Words after "list" are ignored, while extra words after "show" bring the usage
    // line. The dash in the refusals differs by command, a long one for show and active, a hyphen
    // for lock and delete, and the comparison is exact.
    expectReplies(plateStep(),
        {
            { "cs", list },
            { "CS LIST extra words", list },
            { "datum", datums },
            { "cs show cs-part-0-1-1-1", plateFrameReport(false) },
            { "cs show", QStringLiteral("Usage: cs show <csId>") },
            { "cs show a b", QStringLiteral("Usage: cs show <csId>") },
            { "cs Show CS-ASSEMBLY", QStringLiteral("Unknown coordinate system \"CS-ASSEMBLY\" \u2014 use cs list") },
            { "cs active nowhere", QStringLiteral("Unknown coordinate system \"nowhere\" \u2014 use cs list") },
            { "cs active", QStringLiteral("Usage: cs active <csId>") },
            { "cs lock cs-part-0-1-1-1", QStringLiteral("Locked coordinate system cs-part-0-1-1-1") },
            { "cs lock cs-part-0-1-1-1", QStringLiteral("Locked coordinate system cs-part-0-1-1-1") },
            // Refusals, each leaving systems and datums as they were.
            { "cs delete cs-part-0-1-1-1",
                QStringLiteral("Coordinate system cs-part-0-1-1-1 is locked - unlock it before deleting") },
            { "cs UNLOCK", QStringLiteral("Usage: cs unlock <csId>") },
            { "cs lock", QStringLiteral("Usage: cs lock <csId>") },
            { "cs lock nowhere", QStringLiteral("Unknown coordinate system \"nowhere\" - use cs list") },
            { "cs delete nowhere", QStringLiteral("Unknown coordinate system \"nowhere\" - use cs list") },
            { "cs delete", QStringLiteral("Usage: cs delete <csId>") },
            { "cs create part 0:1:1:1", QStringLiteral("Usage: cs create part <part> auto") },
            { "cs create body 0:1:1:1 auto", QStringLiteral("Usage: cs create part <part> auto") },
            { "cs create part 0:1:1:1 manual", QStringLiteral("Usage: cs create part <part> auto") },
            { "cs create part Bracket AUTO",
                QStringLiteral("Unknown part \"Bracket\" \u2014 use list to see the parts") },
            { "cs frobnicate", kCsUsage },
            { "cs", listLocked },
            { "datum", datums },
            // A locked frame is shown, not rebuilt.
            { "cs active cs-part-0-1-1-1", QStringLiteral("Active coordinate system: cs-part-0-1-1-1") },
            { "cs create Part 0:1:1:1 AUTO",
                QString(plateFrameReport(true)).replace(QStringLiteral("locked: no"), QStringLiteral("locked: yes")) },
            { "cs unlock cs-part-0-1-1-1", QStringLiteral("Unlocked coordinate system cs-part-0-1-1-1") },
            { "cs create part 0:1:1:1 auto", plateFrameReport(true) },
            // Deleting the active frame makes the first remaining one active.
            { "cs delete cs-part-0-1-1-1", QStringLiteral("Deleted coordinate system cs-part-0-1-1-1") },
            { "cs list", QStringLiteral("* cs-assembly  \"Assembly\"  [assembly]  src=auto") },
            { "cs create part 0:1:1:1 auto", plateFrameReport(false) },
        });
}

// Datum C is created and deleted again among the refusals, so the second "datum list" must equal
// the first.
TEST(CoordinateSystemHeadless, DatumCommandOnAPlate)
{
    const QString assembly
        = QStringLiteral("datum-assembly-x  \"Datum A (assembly x-min face)\"  [face]  ref=0:1:1:1/F1  cs=cs-assembly\n"
                         "datum-assembly-y  \"Datum B (assembly y-min face)\"  [face]  ref=0:1:1:1/F3  cs=cs-assembly\n"
                         "datum-assembly-z  \"Datum C (assembly z-min face)\"  [face]  ref=0:1:1:1/F5  cs=cs-assembly");
    // Without name: a datum is called by its id, as A is. A has no cs field because none was
    // given, B takes the frame it refers to, and G shows the frame named by its second cs: word
    // rather than the one it refers to.
    const QString withCreated = assembly
        + QStringLiteral("\nA  \"A\"  [point]  ref=0:1:1:1/V3\n"
                         "B  \"B\"  [coordinate_system]  ref=cs-assembly  cs=cs-assembly\n"
                         "D  \"Top\"  [face]  ref=0:1:1:1/F2  cs=cs-part-0-1-1-1\n"
                         "G  \"G\"  [coordinate_system]  ref=cs-part-0-1-1-1  cs=cs-assembly");
    // For D the options come in either order and the last name: wins, so it is "Top". In B and G
    // the first cs: word is the source, not an option. The locked list is made by a text
    // replacement that works because V3 occurs once and ends A's line.
    expectReplies(plateStep(),
        {
            { "datum create A v3", QStringLiteral("Created datum A from 0:1:1:1/V3") },
            { "datum create A F2", QStringLiteral("Could not create datum: Datum id already exists") },
            { "datum create B cs:cs-assembly", QStringLiteral("Created datum B from cs-assembly") },
            { "datum create D F2 name:Bottom CS:cs-part-0-1-1-1 NAME:Top",
                QStringLiteral("Created datum D from 0:1:1:1/F2") },
            { "datum create G Cs:cs-part-0-1-1-1 cs:cs-assembly",
                QStringLiteral("Created datum G from cs-part-0-1-1-1") },
            { "datum list", withCreated },
            // Refusals: nothing created.
            { "datum create C E5 note:x", kCreateUsage },
            { "datum create C E5", QStringLiteral("Created datum C from 0:1:1:1/E5") },
            { "datum delete C", QStringLiteral("Deleted datum C") },
            { "datum create E F2 cs:nowhere", QStringLiteral("Unknown coordinate system \"nowhere\" - use cs list") },
            { "datum create E cs:nowhere", QStringLiteral("Unknown coordinate system \"nowhere\" - use cs list") },
            { "datum create E F7", QStringLiteral("\"F7\" is out of range (the part has 6)") },
            { "datum create E Bracket/F1", QStringLiteral("Unknown part \"Bracket\"") },
            { "datum create E", kCreateUsage },
            { "datum lock", QStringLiteral("Usage: datum lock <id>") },
            { "datum UNLOCK A B", QStringLiteral("Usage: datum unlock <id>") },
            { "datum delete", QStringLiteral("Usage: datum delete <id>") },
            { "datum rename A", kDatumUsage },
            { "datum list", withCreated },
            { "datum lock A", QStringLiteral("Locked datum A") },
            { "datum delete A", QStringLiteral("Datum A is locked - unlock it before deleting") },
            { "datum lock nowhere", QStringLiteral("Unknown datum \"nowhere\" - use datum list") },
            { "datum list",
                QString(withCreated)
                    .replace(QStringLiteral("ref=0:1:1:1/V3"), QStringLiteral("ref=0:1:1:1/V3  locked")) },
            { "datum unlock A", QStringLiteral("Unlocked datum A") },
            { "datum delete A", QStringLiteral("Deleted datum A") },
            { "datum delete A", QStringLiteral("Unknown datum \"A\" - use datum list") },
        });
}

TEST(CoordinateSystemHeadless, NothingWithoutAModel)
{
    // With no path there is no model, and both commands say so instead of showing an empty list.
    expectReplies(QString(),
        { { "cs", QStringLiteral("No model loaded") }, { "datum list", QStringLiteral("No model loaded") } });
}

TEST(CoordinateSystemHeadless, EveryPartOfTheAssemblyGetsItsOwnFrame)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok());
    const std::size_t parts = file.model().parts.size();
    // With a single part, the distinct ids counted below would prove nothing.
    ASSERT_GT(parts, 1u);
    const velto::test::HeadlessRun run = runHeadless(file.path, { QStringLiteral("cs list") });
    ASSERT_EQ(run.replies.size(), 1) << run.standardError.toStdString();
    QSet<QString> ids;
    QSet<QString> owners;
    for (const QString& line : run.replies[0].split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("[part]")))
            continue;
        // Drops the two columns that hold the active mark, then reads up to the first space: "
        // cs-part-0-1-1-1  ..." gives "cs-part-0-1-1-1".
        ids.insert(line.mid(2).section(QLatin1Char(' '), 0, 0));
        // Takes what stands between "owner=" and the next space, so "owner=0:1:1:1  src=auto"
        // gives "0:1:1:1".
        owners.insert(line.section(QLatin1String("owner="), 1).section(QLatin1Char(' '), 0, 0));
    }
    // Sets drop duplicates, so two parts sharing a frame id, or two frames with one owner, would
    // leave fewer entries than the model read in this process has parts.
    EXPECT_EQ(ids.size(), static_cast<qsizetype>(parts));
    EXPECT_EQ(owners.size(), static_cast<qsizetype>(parts));
}

} // namespace
