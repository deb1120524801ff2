// The console language end to end: real STEP files through the real reader,
// lines through the velto-headless program.
#include "core/PartIndex.h"

#include "tests/support/DamagedStepFixtures.h"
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

// With an empty path the program starts with no model. Each line sent, blank ones included, must
// bring back one reply, and the replies are matched to the lines by position.
TEST(HeadlessConsole, WithoutAModel)
{
    // The mixed case of "REDO" and "Undo" is deliberate input: both must answer as the commands
    // redo and undo do, so the case of a command word does not matter.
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
    // Stops the test here if a reply is lost or added, since the checks below index up to 7 and
    // would otherwise read past the end or compare the wrong line.
    ASSERT_EQ(run.replies.size(), lines.size());
    EXPECT_EQ(run.replies[0], "");
    EXPECT_EQ(run.replies[1], "");
    EXPECT_EQ(run.replies[2], "No model loaded");
    EXPECT_EQ(run.replies[3], "Nothing to redo");
    EXPECT_EQ(run.replies[4], "Nothing to undo");
    EXPECT_EQ(run.replies[5], "No model loaded");
    // With no model even an unknown word gets this answer rather than "Unknown command", whereas
    // undo, redo and help answer in their own way. The same word with a model loaded is covered by
    // the next test.
    EXPECT_EQ(run.replies[6], "No model loaded");
    EXPECT_TRUE(run.replies[7].startsWith("Commands:\n  list"));
    // 79 line breaks part the help into 80 lines, so adding or dropping a line of the help text
    // means changing this count.
    EXPECT_EQ(run.replies[7].count(QLatin1Char('\n')), 79);
}

// The reply names the first word alone, in lower case: "frobnicate x" loses its argument and
// "FROBNICATE" its capitals, so both lines get the same answer.
TEST(HeadlessConsole, UnknownWordsAreNamedLowerCased)
{
    const QString step = velto::test::tempPath("box.step");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(10, 20, 30), step));
    const velto::test::HeadlessRun run
        = runHeadless(step, { QStringLiteral("frobnicate x"), QStringLiteral("FROBNICATE"), QStringLiteral("LIST") });
    ASSERT_EQ(run.replies.size(), 3) << run.standardError.toStdString();
    EXPECT_EQ(run.replies[0], QStringLiteral("Unknown command \"frobnicate\" \u2014 type help"));
    EXPECT_EQ(run.replies[1], QStringLiteral("Unknown command \"frobnicate\" \u2014 type help"));
    // Compared from the closing quote of the name on, which leaves the part's id and name open. An
    // edge shared by two faces counts once: six faces with four sides each give 24 / 2 = 12 edges.
    EXPECT_TRUE(run.replies[2].endsWith(QStringLiteral("\" \u2014 6 faces, 12 edges, 8 vertices")))
        << run.replies[2].toStdString();
    // One part makes one line, with no line break at its end; the tests that split the reply at
    // line breaks and count the pieces rely on this.
    EXPECT_FALSE(run.replies[2].contains(QLatin1Char('\n')));
}

// The expected lines are built from the model index that the test reads from the same file, so the
// program's list is held against that index part by part, in the order of its parts.
TEST(HeadlessConsole, ListOfTheAssemblyFollowsThePartIndex)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile(QStringLiteral("trj3_as1-tc-214.stp"));
    ASSERT_TRUE(file.ok()) << file.read.error.toStdString();
    const velto::ModelIndex& model = file.model();
    // Fixes the number of parts before anything is compared, so a model read with too few parts
    // cannot pass merely by agreeing with an equally short list.
    ASSERT_EQ(model.parts.size(), 18u);

    const velto::test::HeadlessRun run = runHeadless(file.path, { QStringLiteral("list") });
    ASSERT_EQ(run.replies.size(), 1) << run.standardError.toStdString();
    const QStringList lines = run.replies[0].split(QLatin1Char('\n'));
    // Must hold before the loop, which uses one index for both the parts and the lines.
    ASSERT_EQ(lines.size(), 18);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const velto::PartIndex& part = model.parts[i];
        // Joined with + rather than filled in with arg(), so a percent sign in a part name stays
        // plain text in the expected line.
        const QString expected = part.id + QStringLiteral("  \"") + part.name + QStringLiteral("\" \u2014 ")
            + QString::number(part.faces.size()) + QStringLiteral(" faces, ") + QString::number(part.edges.size())
            + QStringLiteral(" edges, ") + QString::number(part.vertices.size()) + QStringLiteral(" vertices");
        EXPECT_EQ(lines[static_cast<int>(i)], expected);
    }
    // Instances of one product are distinct parts with distinct label entries.
    QStringList ids;
    for (const velto::PartIndex& part : model.parts)
        ids << part.id;
    // Drops repeated ids, so 18 left out of 18 parts means no two parts share one, even where they
    // are instances of the same product and carry the same name.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 18);
}

// "%1" and "%2" are place markers to QString::arg. Were the reply made by chained calls, as in
// "\"%1\" has %2 faces" with the name "50%1" and then 3, the second call would fill the marker
// inside the name and show "503".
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
    // The cylinder has three faces: its side and two flat ends.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("  \"50%1\" \u2014 3 faces"))) << lines[1].toStdString();
}

// A model that cannot be read ends the program with code 2 before it answers a line: the "list"
// sent here gets no reply, and the reason goes to standard error.
TEST(HeadlessConsole, UnreadableModelIsRefused)
{
    const QString path = velto::test::tempPath("not-a-model.step");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is plain text\n");
    // QFile buffers what is written, so the file has to be closed before the program opens it;
    // otherwise it could find the file still empty.
    file.close();
    const velto::test::HeadlessRun run = runHeadless(path, { QStringLiteral("list") });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.replies.isEmpty());
    EXPECT_FALSE(run.standardError.isEmpty());
}

// Returns the path for the caller to load. The file is closed as the function returns, so its
// bytes are written out before a program run reads them. The open is checked with EXPECT because
// gtest's ASSERT macros work only in functions that return void.
QString writeText(const QString& name, const QByteArray& text)
{
    const QString path = velto::test::tempPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// If the file cannot be opened this records a failure and goes on, returning empty bytes, so
// callers check for the text they need before they change it.
QByteArray readText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A one-part STEP file whose product is named `stepName`, written in STEP's
// own string encoding.
QString namedPartFile(const TopoDS_Shape& shape, const QByteArray& stepName)
{
    const QString path = velto::test::tempPath("named.step");
    EXPECT_TRUE(velto::test::writeNamedPartsStep(path, { { QStringLiteral("NAMEMARK"), shape } }));
    QByteArray text = readText(path);
    // Without the marker the replacement below would change nothing, and the test would run on a
    // part that still has its old name.
    EXPECT_TRUE(text.contains("NAMEMARK"));
    // Swaps the marker in the bytes of the finished file, so stepName lands there exactly as given
    // and the STEP writer has no chance to encode it. Each occurrence of the marker is replaced.
    return writeText("renamed.step", text.replace("NAMEMARK", stepName));
}

TEST(HeadlessConsole, ControlCharactersOfANameAreShownEscaped)
{
    // A line break, a line holding only the reply separator and an escape
    // code, as \X\0A and \X\1B.
    const QString path = namedPartFile(velto::test::makeBox(), "fake\\X\\0A%%\\X\\0A\\X\\1B[31mred");
    // The "undo" after the list shows whether replies still line up with commands. A name printed
    // raw would put "%%" on a line of its own, which would pass for the end of the first reply and
    // shift the next one.
    const velto::test::HeadlessRun run = runHeadless(path, { QStringLiteral("list"), QStringLiteral("undo") });
    ASSERT_EQ(run.replies.size(), 2) << run.standardError.toStdString();
    // The line feeds come out as a backslash and an n, and the escape code as \x1b, so the whole
    // name stays on one line. The "%%" is printed unchanged, harmless once it no longer stands
    // alone on a line.
    EXPECT_EQ(
        run.replies[0], QStringLiteral("0:1:1:1  \"fake\\n%%\\n\\x1b[31mred\" \u2014 6 faces, 12 edges, 8 vertices"));
    EXPECT_EQ(run.replies[1], "Nothing to undo");
}

TEST(HeadlessConsole, HostileFilesAreRefusedWithAMessage)
{
    // The header and footer form a complete STEP frame, so each case supplies just the entity
    // lines between them and is refused for that content rather than for a missing section.
    const QByteArray header = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n"
                              "FILE_NAME('x','2026-01-01T00:00:00',(''),(''),'','','');\n"
                              "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";
    const QByteArray footer = "\nENDSEC;\nEND-ISO-10303-21;\n";
    const struct {
        const char* name;
        QByteArray data;
        const char* error;
    } cases[] = {
        { "self reference", "#1=ORIENTED_EDGE('',*,*,#1,.T.);",
            "velto-headless: The STEP file cannot be read: entity #1 refers to itself." },
        // Ends the process in the kernel's parser without the check.
        { "100,000 nested parentheses",
            "#1=CARTESIAN_POINT(''," + QByteArray(100000, '(') + "0." + QByteArray(100000, ')') + ");",
            "velto-headless: The STEP file cannot be read: its lists are nested more than 200 deep." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const velto::test::HeadlessRun run
            = runHeadless(writeText("hostile.step", header + c.data + footer), { QStringLiteral("list") });
        // Code 2 tells an orderly refusal from a process ended by a signal, which matters for the
        // nested case: its 100,000 levels are far beyond the 200 named in the message.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.replies.isEmpty());
        EXPECT_TRUE(run.standardError.contains(QString::fromLatin1(c.error))) << run.standardError.toStdString();
    }
}

// Measures the same part twice, once sound and once with its side surface spoilt. The sound run
// shows that the warning is absent when it has no cause, and the broken run that it comes with the
// volume and with the area of a single face.
TEST(HeadlessConsole, VolumeAndAreaOfABrokenSolidSaySo)
{
    // A cylinder of radius 5 and height 10; the broken one has its side on a
    // cylinder of radius 0.
    const QString sound = namedPartFile(velto::test::makeCylinder(5, 10), "Roller");
    QByteArray text = readText(sound);
    const QByteArray cylinder = "CYLINDRICAL_SURFACE('',";
    const qsizetype at = text.indexOf(cylinder);
    // indexOf gives -1 when nothing is found, and a negative start counts from the end of the
    // array, so the search for the radius needs this check first.
    ASSERT_GE(at, 0);
    // Searched from the surface onwards, because a 5 may occur elsewhere in the file, such as in
    // the circles at the cylinder's ends.
    const qsizetype radius = text.indexOf(",5.)", at);
    ASSERT_GT(radius, at);
    // The 4 bytes ",5.)" become ",0.)", so the file keeps its length and its syntax and differs in
    // this one number.
    const QString broken = writeText("broken.step", text.replace(radius, 4, ",0.)"));

    const QStringList lines { QStringLiteral("measure volume 0:1:1:1"), QStringLiteral("measure area F1") };
    const QString warning = QStringLiteral("Warning: the shape of part \"Roller\" is invalid; this value may be wrong");
    const velto::test::HeadlessRun good = runHeadless(sound, lines);
    ASSERT_EQ(good.replies.size(), 2) << good.standardError.toStdString();
    // pi 5^2 10 = 785.398...; the side face pi 10 10 = 314.159...
    EXPECT_TRUE(good.replies[0].startsWith(QStringLiteral("Volume: 785.4 [dimension ")))
        << good.replies[0].toStdString();
    // The warning takes a line of its own after the value, so a reply without a line break carries
    // none.
    EXPECT_FALSE(good.replies[0].contains(QLatin1Char('\n')));
    EXPECT_FALSE(good.replies[1].contains(QLatin1Char('\n')));

    const velto::test::HeadlessRun bad = runHeadless(broken, lines);
    ASSERT_EQ(bad.replies.size(), 2) << bad.standardError.toStdString();
    // The value is still given for a broken shape; the warning follows as the second and last
    // line. The numbers themselves are left unchecked, as nothing sensible can be expected of
    // them.
    for (const QString& reply : bad.replies) {
        const QStringList replyLines = reply.split(QLatin1Char('\n'));
        ASSERT_EQ(replyLines.size(), 2) << reply.toStdString();
        EXPECT_EQ(replyLines[1], warning);
    }
    EXPECT_TRUE(bad.replies[0].startsWith(QStringLiteral("Volume: ")));
    EXPECT_TRUE(bad.replies[1].startsWith(QStringLiteral("Area: ")));
}

} // namespace

// What the reader could not read beside the shapes loads with a note on
// standard error, and no word of damage.
TEST(HeadlessConsole, ADrawingBesideTheShapesIsANoteNotDamage)
{
    const QString path = velto::test::tempPath(QStringLiteral("drawing.step"));
    {
        // The inner block closes the file, and so writes out its buffer, before the program
        // starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(velto::test::boxBesideADrawing());
    }
    const velto::test::HeadlessRun run = runHeadless(path, { "list" });
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The line break at the end belongs to the expected text, so the note must stop after the one
    // entity it names.
    EXPECT_TRUE(
        run.standardError.contains(QStringLiteral("velto-headless: note: 1 drawing entity was not read (#90001).\n")))
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("damaged"))) << run.standardError.toStdString();
    ASSERT_EQ(run.replies.size(), 1);
    EXPECT_TRUE(run.replies[0].endsWith(QStringLiteral("\" \u2014 6 faces, 12 edges, 8 vertices")))
        << run.replies[0].toStdString();
}

TEST(HeadlessConsole, ADamagedFileIsRefusedOrLoadsWithAWarningAndNeverEndsTheProgram)
{
    using velto::test::BoxDamage;
    // These boxes are built ahead of the table for the entity ids and line numbers its messages
    // quote. This undamaged one serves the vertex and face cases, which therefore rely on those
    // kinds of damage leaving the ids as they are.
    const velto::test::DamagedBox box = velto::test::damagedBox(BoxDamage::None);
    // Its ids are fetched with value(), which yields an empty entry when the list is too short, so
    // a missing id shows as a message that does not match instead of an index out of range.
    const velto::test::DamagedBox renamed = velto::test::damagedBox(BoxDamage::TwoEdgesAreOrientedEdges);
    const velto::test::DamagedBox twice = velto::test::damagedBox(BoxDamage::PointDefinedTwice);
    // Serves the Infinity case as well, so both kinds of damage have to strike the same point on
    // the same line of the file.
    const velto::test::DamagedBox nan = velto::test::damagedBox(BoxDamage::CoordinateIsNan);
    const velto::test::DamagedBox turned = velto::test::damagedBox(BoxDamage::PlaneAxisIsPoint);
    const velto::test::DamagedBox unopened = velto::test::damagedBox(BoxDamage::PlaneParenthesisLost);
    // Without one face, the four edges around the gap border one face each instead of two. These
    // are the 4 open edges in the message, named in the order edgeIds holds them.
    const velto::test::DamagedBox faceLost = velto::test::damagedBox(BoxDamage::ShellLostAFace);
    const struct {
        const char* name;
        BoxDamage damage;
        // 2 for a file that is refused, 0 for one that loads with a warning.
        int exitCode;
        // Looked for anywhere in the output, so a text may stop early, as "is defined twice (lines
        // " does before the line numbers. One that ends in a line break also fixes where the
        // message ends.
        QString standardError; // what it holds
        QString list; // the reply to "list": how it ends
    } cases[] = {
        { "vertex point is a direction", BoxDamage::VertexPointIsDirection, 2,
            QStringLiteral(
                "velto-headless: The STEP file is damaged: 1 entity could not be read (%1); 1 entity has "
                "parameters its type does not allow (%2); 6 of the 6 faces and 12 of the 12 edges its shapes "
                "define are missing (")
                .arg(box.solidId, box.vertexId),
            {} },
        // One face of six left out; its edges and vertices belong to the
        // other faces too.
        { "face is a direction", BoxDamage::FaceIsDirection, 0,
            QStringLiteral("velto-headless: warning: The STEP file is damaged: 1 entity could not be read; 2 "
                           "entities have parameters their types do not allow (%1, %2); 1 of the 6 faces its shapes "
                           "define is missing (%2).\n")
                .arg(box.shellId, box.faceId),
            QStringLiteral("\" \u2014 5 faces, 12 edges, 8 vertices") },
        // The library skips the two edges with a note of its own wording;
        // the model is held against the file.
        { "two edges are oriented edges", BoxDamage::TwoEdgesAreOrientedEdges, 0,
            QStringLiteral("velto-headless: warning: The STEP file is damaged: 2 entities have parameters their types "
                           "do not allow (%1, %2); 2 of the 12 edges its shapes define are missing (%1, %2); the solid "
                           "of \"box\" is not valid.\n")
                .arg(renamed.edgeIds.value(0), renamed.edgeIds.value(1)),
            QStringLiteral("\" \u2014 6 faces, 10 edges, 8 vertices") },
        { "point defined twice", BoxDamage::PointDefinedTwice, 2,
            QStringLiteral("velto-headless: The STEP file cannot be read: entity %1 is defined twice (lines ")
                .arg(twice.pointId),
            {} },
        { "list of 200,000 numbers", BoxDamage::ListOf200000Numbers, 2,
            QStringLiteral("velto-headless: The STEP file cannot be read: entity #999999 holds a list of more than "
                           "20000 elements.\n"),
            {} },
        // Read on, the point ended the program on a signal at "describe".
        { "coordinate nan", BoxDamage::CoordinateIsNan, 2,
            QStringLiteral("velto-headless: The STEP file cannot be read: entity %1 on line %2 holds \"nan\", which "
                           "is not a STEP value.\n")
                .arg(nan.pointId)
                .arg(nan.line),
            {} },
        { "coordinate Infinity", BoxDamage::CoordinateIsInfinity, 2,
            QStringLiteral("velto-headless: The STEP file cannot be read: entity %1 on line %2 holds \"Infinity\", "
                           "which is not a STEP value.\n")
                .arg(nan.pointId)
                .arg(nan.line),
            {} },
        { "plane without its parenthesis", BoxDamage::PlaneParenthesisLost, 2,
            QStringLiteral("velto-headless: The STEP file cannot be read: its syntax is broken in entity %1 on line "
                           "%2.\n")
                .arg(unopened.planeId)
                .arg(unopened.line),
            {} },
        // The placement reads with a default axis: the same faces and edges,
        // one of them on a turned plane.
        { "plane axis is a point", BoxDamage::PlaneAxisIsPoint, 0,
            QStringLiteral("velto-headless: warning: The STEP file is damaged: 1 entity has parameters its type does "
                           "not allow (%1); the faces of the solid of \"box\" do not meet at their edges (gaps of up "
                           "to 30 mm).\n")
                .arg(turned.placementId),
            QStringLiteral("\" \u2014 6 faces, 12 edges, 8 vertices") },
        // The shell lists five faces of six: loaded as five loose faces.
        { "shell lost a face", BoxDamage::ShellLostAFace, 0,
            QStringLiteral("velto-headless: warning: The STEP file is damaged: the shell of part \"box\" is open "
                           "along 4 edges (%1).\n")
                .arg(faceLost.edgeIds.join(QLatin1String(", "))),
            QStringLiteral("\" \u2014 5 faces, 12 edges, 8 vertices") },
        // Every entity sound, and another part: the line lies 22.36 mm off
        // the vertices of its edge.
        { "line through another point", BoxDamage::LineThroughAnotherPoint, 0,
            QStringLiteral("velto-headless: warning: The STEP file is damaged: the faces of the solid of \"box\" do "
                           "not meet at their edges (gaps of up to 22.4 mm).\n"),
            QStringLiteral("\" \u2014 6 faces, 12 edges, 8 vertices") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "describe" follows "list" so that the program has to work on the loaded shape and
        // survive it; its reply is counted but its text is not compared.
        const velto::test::HeadlessRun run = runHeadless(
            velto::test::writeDamagedBox(c.damage, QStringLiteral("damaged.step")), { "list", "describe" });
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(c.standardError)) << run.standardError.toStdString();
        // An empty list text marks a refused file, for which neither command may get a reply.
        if (c.list.isEmpty()) {
            EXPECT_TRUE(run.replies.isEmpty());
        } else {
            // Two replies show that the program outlived both commands; the check also guards the
            // index below.
            ASSERT_EQ(run.replies.size(), 2);
            EXPECT_TRUE(run.replies[0].endsWith(c.list)) << run.replies[0].toStdString();
        }
    }
}

// Sound files the reader once refused or warned of: a part with the name of
// its native file attached as a document, a protocol definition that names
// itself, a construction plane no face uses. Each opens whole, with a note
// at most.
TEST(HeadlessConsole, SoundFilesOnceRefusedOrWarnedOfOpenWhole)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    // The replies are given in full, ids included. The two parts of the last file share the name
    // "COMPOUND" and can be told apart by their ids, which end in 1 and 2.
    const struct {
        const char* file;
        QString list; // the reply to "list"
        QString note; // the one note; empty: none
    } cases[] = {
        { "trj10_ch1-id-chs.stp", QStringLiteral("0:1:1:1  \"lbracket\" \u2014 12 faces, 28 edges, 18 vertices"), {} },
        { "bug25176_occ25176.stp",
            QStringLiteral("0:1:1:1  \"Open CASCADE STEP translator 6.7 2\" \u2014 6 faces, 12 edges, 8 vertices"),
            {} },
        { "tr8_ha1_db.stp",
            QStringLiteral("0:1:1:1:1  \"COMPOUND\" \u2014 6 faces, 12 edges, 8 vertices\n0:1:1:1:2  \"COMPOUND\" "
                           "\u2014 6 faces, 12 edges, 8 vertices"),
            QStringLiteral("1 entity of construction geometry that no face or edge uses was not read (#20).") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A copy: a load may save a project beside the file.
        const QString copy = velto::test::tempPath(QLatin1String(c.file));
        // QFile::copy does not overwrite and fails if the target exists, so a copy left at this
        // path has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(velto::test::realStepExtraDir() + QLatin1Char('/') + QLatin1String(c.file), copy));
        const velto::test::HeadlessRun run = runHeadless(copy, { "list" });
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        ASSERT_EQ(run.replies.size(), 1);
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(run.replies[0].toStdString(), c.list.toStdString());
        EXPECT_FALSE(run.standardError.contains(QStringLiteral("warning"))) << run.standardError.toStdString();
        EXPECT_EQ(
            run.standardError.contains(QStringLiteral("velto-headless: note: ") + c.note + u'\n'), !c.note.isEmpty())
            << run.standardError.toStdString();
    }
}
