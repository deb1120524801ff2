// The `velto --mcp` program on raw pipes, started as AI clients start it: in
// the background, without a display, with a bare environment. The cases here
// are lines that no client library sends, calls that would write where they
// must not, and files and disks that refuse what the program needs of them.
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"
#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/McpPipe.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Starts the built program as a child process, feeds it JSON-RPC lines on standard input and
// checks the answers, the way the process ends and the files it leaves on disk. All but two cases
// build their whole input first and hand it to runMcp, which fills this struct; they then find
// each answer by its position. The two-server case needs live processes and talks through McpPipe,
// and the headless case drives a QProcess of its own. Cases that save a project run the program in
// a temporary folder's files and read the project back as JSON or as plain bytes.
struct McpRun {
    // The defaults describe a run that never took place: if the process cannot be started, runMcp
    // returns them as they are, and neither a check for exit code 0 nor one for NormalExit can
    // pass by accident.
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    // Stays false when the program had to be killed after the time limit. The cases assert it
    // before they look at the answers, so that a hang is told as a hang and not as missing
    // messages.
    bool finished = false;
    // One entry for each non-empty output line, in the order written. The cases index into it, so
    // they first assert its size.
    QList<QJsonObject> messages;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the program on the given input until it ends by itself; every line on
// its standard output must be one JSON object.
McpRun runMcp(const QByteArray& input, const QStringList& extraArguments = {},
    const QList<std::pair<QString, QString>>& extraEnvironment = {}, const std::function<void()>& childSetup = {})
{
    // A default QProcessEnvironment is empty and does not copy the test's own variables, so the
    // program sees no DISPLAY, PATH or locale unless it is inserted here.
    QProcessEnvironment environment;
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(name, value);
    // These go in after the extra variables and replace any of the same name, so a case cannot
    // point HOME or the configuration folder away from the temporary one and touch the user's own
    // settings.
    environment.insert("HOME", velto::test::tempDir());
    environment.insert("XDG_CONFIG_HOME", velto::test::tempPath("config"));
    environment.insert("XDG_RUNTIME_DIR", velto::test::tempDir());
    // In a build with AddressSanitizer, the leak check at exit can turn a good run into a nonzero
    // exit code, which would upset the checks for 0. Other builds ignore the variable.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec, so limits and signal actions set there
    // hold for the program alone and not for the test process.
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(VELTO_PROGRAM, QStringList { "--mcp" } + extraArguments);
    McpRun run;
    if (!process.waitForStarted(30000))
        return run;
    // QProcess buffers the input and closes the channel only once the buffer is written. The
    // program therefore reads everything and then meets the end of its input, which is its cue to
    // exit; without the close the wait below would run to its limit.
    process.write(input);
    process.closeWriteChannel();
    // Five minutes, in milliseconds. This is generous because some cases import large models; a
    // program that hangs costs this time once and is then killed.
    run.finished = process.waitForFinished(300000);
    if (!run.finished) {
        process.kill();
        // Waits for the killed child to be gone, so that its exit state and the output it still
        // wrote can be read below.
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    // Output that ends in a newline yields an empty last piece: "a\nb\n" splits into "a", "b" and
    // "". Empty pieces are skipped, so this loop does not notice a blank line between answers.
    for (const QByteArray& line : run.standardOutput.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // An EXPECT and not an ASSERT, since ASSERT can only be used in functions that return
        // void. A bad line is still appended, as an empty object, which keeps the later answers at
        // their positions.
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject())
            << "not a protocol line: " << line.toStdString();
        run.messages.append(document.object());
    }
    return run;
}

// Builds one request line. Compact JSON has no line breaks of its own, and one inside a string is
// written as an escape, so the newline added at the end is the only one and calls can be joined
// with +.
QByteArray toolCall(int id, const QString& name, const QJsonObject& arguments)
{
    const QJsonObject params { { "name", name }, { "arguments", arguments } };
    return QJsonDocument(
               QJsonObject { { "jsonrpc", "2.0" }, { "id", id }, { "method", "tools/call" }, { "params", params } })
               .toJson(QJsonDocument::Compact)
        + "\n";
}

// Gives an undefined value when the message holds no error. That compares unequal to every number,
// so a successful answer cannot pass for a failure with a code.
QJsonValue errorCode(const QJsonObject& message)
{
    return message.value("error").toObject().value("code");
}

// The texts of a tool answer's content, one per element.
QStringList contentTexts(const QJsonObject& message)
{
    // An answer without a result gives an empty list. Callers either assert the size or use
    // value(0), which then yields an empty string where an index would be out of range.
    QStringList texts;
    for (const QJsonValue& item : message.value("result").toObject().value("content").toArray())
        texts << item.toObject().value("text").toString();
    return texts;
}

QString resultText(const QJsonObject& message)
{
    // Reads the first element only; a warning about saving comes as a second element, for which
    // contentTexts is needed. With no content at all the text is empty.
    return message.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
}

bool resultIsError(const QJsonObject& message)
{
    // A missing flag reads as false here. Where a case must know that the flag is really present,
    // it compares value("isError") with false instead, which an undefined value does not equal.
    return message.value("result").toObject().value("isError").toBool();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that is missing or cannot be opened apart from an empty one. It is
    // also no JSON, so callers that parse the bytes get an empty object.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on, though it is marked
    // as failed. Opening for writing alone empties a file that is already there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(McpProgram, AnswersRawLinesWithoutADisplayAndEndsWithItsInput)
{
    // Ten lines go in and six answers come out. The two broken lines each get an error, the empty
    // one and the one of blanks get nothing, and neither do the two requests without an id, even
    // the one whose method is unknown. The first line ends in CR LF and the last has no line end
    // at all; both must still be answered.
    const McpRun run
        = runMcp("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{"
                 "\"protocolVersion\":\"2025-03-26\"}}\r\n"
                 "[1\n"
                 "{\n"
                 "\n"
                 "  \r\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"resources/list\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"no_such_tool\"}}\n"
                 "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}");
    ASSERT_TRUE(run.finished) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 6) << run.standardOutput.toStdString();

    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("protocolVersion"), "2025-03-26");
    EXPECT_EQ(run.messages[0].value("result").toObject().value("serverInfo").toObject().value("version"), "0.1.0");
    for (int i : { 1, 2 }) {
        // isNull is true only for a null that is really in the message; a missing id would be
        // undefined and fail. A line that cannot be parsed has no id to repeat, so JSON-RPC asks
        // for null.
        EXPECT_TRUE(run.messages[i].value("id").isNull()) << i;
        EXPECT_EQ(errorCode(run.messages[i]), -32700) << i;
    }
    EXPECT_EQ(run.messages[3].value("id"), 7);
    EXPECT_EQ(errorCode(run.messages[3]), -32601);
    EXPECT_EQ(run.messages[4].value("id"), 2);
    EXPECT_EQ(errorCode(run.messages[4]), -32602);
    EXPECT_EQ(run.messages[4].value("error").toObject().value("message"), "Unknown tool: no_such_tool");
    // Comparing the whole object also rules out extra members, which checks on single values would
    // let through.
    EXPECT_EQ(run.messages[5], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 3 }, { "result", QJsonObject() } }));
    // Nothing but whole protocol lines, no carriage returns.
    EXPECT_FALSE(run.standardOutput.contains('\r'));
    // runMcp would accept a last line without its newline, so this is checked on the raw bytes.
    EXPECT_TRUE(run.standardOutput.endsWith('\n'));
}

TEST(McpProgram, EndsAtOnceOnEmptyInput)
{
    // With no request there is nothing to answer, so even a greeting on standard output would be
    // an error.
    const McpRun run = runMcp("");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty());
}

TEST(McpProgram, APingSentDuringALongOpenIsAnsweredAfterIt)
{
    // Reading the part takes seconds; the ping arrives a moment after the
    // open request, while the import is still running.
    VELTO_REQUIRE_REAL_STEP_FILES();
    // The import works on a copy, so that anything saved beside the model lands in the temporary
    // folder and not among the shared test files.
    const QString step = velto::test::tempPath("anc101.stp");
    ASSERT_TRUE(QFile::copy(velto::test::realStepDir() + "/ANC101.stp", step));
    // Both lines are in the pipe from the start. The order is then proved by position alone: the
    // answer to the open must come first and the ping's second.
    const McpRun run = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("id"), 1);
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), false) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

TEST(McpProgram, FailingToolsAreErrorsInAJapaneseInterfaceToo)
{
    // Three different failures: two calls that need a model while none is open, and a path that
    // does not exist. Only the flag and a non-empty text are checked, so the case does not depend
    // on the wording in either language.
    const McpRun run = runMcp(toolCall(1, "query", { { "id", "E1" } }) + toolCall(2, "measure_edge", { { "id", "E1" } })
            + toolCall(3, "open_step", { { "path", "/nonexistent/part.step" } }),
        {}, { { "VELTO_UI_LANGUAGE", "ja" } });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 3) << run.standardOutput.toStdString();
    for (const QJsonObject& message : run.messages) {
        const QJsonObject result = message.value("result").toObject();
        EXPECT_EQ(result.value("isError"), true) << QJsonDocument(message).toJson().toStdString();
        EXPECT_FALSE(result.value("content").toArray().at(0).toObject().value("text").toString().isEmpty());
    }
}

// The disk refuses the project while a client works: the answer of the tool
// whose change could not be saved says so, and the project written before
// stays as it was, also through the save at the end.
TEST(McpProgram, ASaveTheDiskRefusesIsToldInTheAnswerAndTheOldProjectStays)
{
    const QString step = velto::test::tempPath("angle.step");
    const QString project = velto::test::tempPath("angle.vlt");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), step));
    // The first run has no limit and leaves a complete project on disk, which the second run must
    // not harm.
    const McpRun first
        = runMcp(toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E1" } }));
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.messages.size(), 2) << first.standardOutput.toStdString();
    // A single text means that the save went through; a failed one would add its message as a
    // second element, as the second run below shows.
    EXPECT_EQ(contentTexts(first.messages[1]).size(), 1) << first.standardOutput.toStdString();
    const QByteArray before = readAll(project);
    // The case only works if the project is larger than the limit set below. A smaller one could
    // be saved within 1024 bytes, and no refusal would take place.
    ASSERT_GT(before.size(), 1024);

    // Every file of the program may grow to 1 KB only, as under
    // `prlimit --fsize`; the kernel's signal at the limit keeps its default
    // action (ending the process), which the program itself must ignore.
    const McpRun second = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E2" } }), {}, {}, [] {
            // An ignored signal stays ignored across exec. Setting the default in the child makes
            // sure that the program does not merely inherit protection from whatever started the
            // test.
            std::signal(SIGXFSZ, SIG_DFL);
            // Soft and hard limit are the same, so an ordinary process cannot raise its own limit
            // again. The limit concerns files and not pipes, so the answers still get through.
            const rlimit limit { 1024, 1024 };
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_TRUE(second.finished);
    // Had the signal ended the process, this would be CrashExit, whatever exit code was reported.
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit) << second.standardError.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.standardError.toStdString();
    ASSERT_EQ(second.messages.size(), 2) << second.standardOutput.toStdString();
    const QStringList texts = contentTexts(second.messages[1]);
    // The measurement itself comes first and the failed save second. The call is no error, since
    // the edge was measured; only the saving went wrong.
    ASSERT_EQ(texts.size(), 2) << second.standardOutput.toStdString();
    EXPECT_EQ(second.messages[1].value("result").toObject().value("isError"), false);
    EXPECT_EQ(texts[1], "Failed to save .vlt project: File too large");
    // Read after the process has ended, so this covers both the save after the measurement and the
    // one at the end. A save that emptied the project before writing would show here.
    EXPECT_EQ(readAll(project), before);
}

// A project may name any path as its STEP file. A FIFO would block the import
// in its open and /dev/zero would never end; the window waits for the import
// thread when it closes, so the program would never exit.
TEST(McpProgram, AProjectNamingAFifoOrADeviceFailsToOpenAndTheProgramEnds)
{
    const QString fifo = velto::test::tempPath("pipe.step");
    // Nobody ever opens the other end for writing, so a plain blocking open for reading would wait
    // for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray input;
    int id = 0;
    for (const QString& source : { fifo, QStringLiteral("/dev/zero") }) {
        // The counter goes up here and is used again for the request below, so the file number and
        // the request id agree: named-1.vlt is opened by request 1 and named-2.vlt by request 2.
        const QString project = velto::test::tempPath(QStringLiteral("named-%1.vlt").arg(++id));
        QString error;
        // The source identity is filled in directly, where other cases pass just a path. Nothing
        // is taken from the content of the FIFO or the device, so preparing the case cannot block
        // on them.
        ASSERT_TRUE(velto::writeProjectFile(project, velto::StepSourceIdentity { source, QString(64, '0') },
            velto::ProjectData {}, velto::ModelIndex {}, error))
            << error.toStdString();
        input += toolCall(id, "open_step", { { "path", project } });
    }
    const McpRun run = runMcp(input);
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    for (const QJsonObject& message : run.messages) {
        EXPECT_EQ(message.value("result").toObject().value("isError"), true);
        EXPECT_TRUE(contentTexts(message).value(0).startsWith("Import failed for "))
            << QJsonDocument(message).toJson().toStdString();
    }
}

// A damaged file never ends the server: refused with the reader's reason,
// or loaded with what it lacks said in the reply and on standard error.
TEST(McpProgram, ADamagedStepFileIsRefusedOrLoadsWithAWarning)
{
    using velto::test::BoxDamage;
    // The helper gives the entity ids that the expected texts need, and writeDamagedBox writes the
    // files. The ids of the undamaged box serve for the refused and the partial file; the other
    // two damages bring ids of their own.
    const velto::test::DamagedBox box = velto::test::damagedBox(BoxDamage::None);
    const velto::test::DamagedBox renamedBox = velto::test::damagedBox(BoxDamage::TwoEdgesAreOrientedEdges);
    const QString refused = velto::test::writeDamagedBox(BoxDamage::VertexPointIsDirection, "refused.step");
    const QString partial = velto::test::writeDamagedBox(BoxDamage::FaceTypeMisspelt, "partial.step");
    const QString renamed = velto::test::writeDamagedBox(BoxDamage::TwoEdgesAreOrientedEdges, "renamed.step");
    const velto::test::DamagedBox faceLostBox = velto::test::damagedBox(BoxDamage::ShellLostAFace);
    const QString faceLost = velto::test::writeDamagedBox(BoxDamage::ShellLostAFace, "face-lost.step");
    // All five calls share one session, so each file is opened on top of whatever the one before
    // it left. The list_parts call shows that the model with the lost face can be used after
    // loading.
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", refused } })
        + toolCall(2, "open_step", { { "path", partial } }) + toolCall(3, "list_parts", {})
        + toolCall(4, "open_step", { { "path", renamed } }) + toolCall(5, "open_step", { { "path", faceLost } }));
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 5) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), true);
    const QString failed = contentTexts(run.messages[0]).value(0);
    // Checked as a start and an end: the list of missing faces and edges in between is long and is
    // left open.
    EXPECT_TRUE(
        failed.startsWith("Import failed for " + refused + ": The STEP file is damaged: 1 entity could not be read ("
            + box.solidId + "); 1 entity has parameters its type does not allow (" + box.vertexId
            + "); 6 of the 6 faces and 12 of the 12 edges its shapes define are missing ("))
        << failed.toStdString();
    EXPECT_TRUE(failed.endsWith(", and no displayable shape is left.")) << failed.toStdString();
    EXPECT_EQ(run.messages[1].value("result").toObject().value("isError"), false);
    const QString loaded = contentTexts(run.messages[1]).value(0);
    EXPECT_TRUE(loaded.startsWith("Loaded partial.step\n")) << loaded.toStdString();
    // Losing a face costs no edge or vertex: each edge of a box borders two faces and is still
    // held by the other one. So 6 faces become 5, while the 12 edges and 8 vertices stay.
    EXPECT_TRUE(loaded.contains(QString::fromUtf8("\" \u2014 5 faces, 12 edges, 8 vertices"))) << loaded.toStdString();
    const QString partialWarning
        = "The STEP file is damaged: 1 entity could not be read; 1 entity has parameters its type does not allow ("
        + box.shellId + "); 1 of the 6 faces its shapes define is missing (" + box.faceId + ").";
    // Checking the end of the reply proves two things: the warning is there, word for word, and
    // nothing comes after it.
    EXPECT_TRUE(loaded.endsWith("\nWarning: " + partialWarning)) << loaded.toStdString();
    EXPECT_EQ(run.messages[2].value("result").toObject().value("isError"), false);
    // Two edges of the wrong kind: only the model held against the file
    // tells.
    EXPECT_EQ(run.messages[3].value("result").toObject().value("isError"), false);
    const QString renamedLoaded = contentTexts(run.messages[3]).value(0);
    // All 6 faces and 8 vertices load, and 12 edges less the two of the wrong kind leave 10.
    EXPECT_TRUE(renamedLoaded.contains(QString::fromUtf8("\" \u2014 6 faces, 10 edges, 8 vertices")))
        << renamedLoaded.toStdString();
    const QString renamedWarning = "The STEP file is damaged: 2 entities have parameters their types do not allow ("
        + renamedBox.edgeIds.join(", ") + "); 2 of the 12 edges its shapes define are missing ("
        + renamedBox.edgeIds.join(", ") + "); the solid of \"box\" is not valid.";
    EXPECT_TRUE(renamedLoaded.endsWith("\nWarning: " + renamedWarning)) << renamedLoaded.toStdString();
    // Standard error carries both for a log.
    EXPECT_TRUE(QString::fromUtf8(run.standardError).contains("velto: warning: partial.step: " + partialWarning + "\n"))
        << run.standardError.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.standardError).contains("velto: warning: renamed.step: " + renamedWarning + "\n"))
        << run.standardError.toStdString();
    // A shell that lost a face: its five loose faces load, and the warning
    // names the edges the lost face bounded.
    EXPECT_EQ(run.messages[4].value("result").toObject().value("isError"), false);
    const QString faceLostLoaded = contentTexts(run.messages[4]).value(0);
    EXPECT_TRUE(faceLostLoaded.contains(QString::fromUtf8("\" \u2014 5 faces, 12 edges, 8 vertices")))
        << faceLostLoaded.toStdString();
    // The five faces use 5 x 4 = 20 edge sides, where a closed box of 12 edges has 24. The 4 sides
    // that are missing leave 4 edges with a face on one side only, and those are the ones listed.
    EXPECT_TRUE(
        faceLostLoaded.endsWith("\nWarning: The STEP file is damaged: the shell of part \"box\" is open along 4 "
                                "edges ("
            + faceLostBox.edgeIds.join(", ") + ")."))
        << faceLostLoaded.toStdString();
}

// Sound files the reader once refused or warned of load whole, without a
// warning: a part's native file attached as a document, a protocol
// definition naming itself, a construction plane no face uses.
TEST(McpProgram, SoundFilesOnceRefusedOrWarnedOfLoadWhole)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    // Copies: a load may save a project beside the file.
    const QString dir = velto::test::tempPath("sound") + "/";
    QDir().mkpath(dir);
    // QFile::copy does not replace a file that exists, so the folder must not already hold these
    // names.
    for (const char* file : { "trj10_ch1-id-chs.stp", "bug25176_occ25176.stp", "tr8_ha1_db.stp" })
        ASSERT_TRUE(QFile::copy(velto::test::realStepExtraDir() + "/" + file, dir + file));
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", QString(dir + "trj10_ch1-id-chs.stp") } })
        + toolCall(2, "open_step", { { "path", QString(dir + "bug25176_occ25176.stp") } })
        + toolCall(3, "open_step", { { "path", QString(dir + "tr8_ha1_db.stp") } }));
    ASSERT_TRUE(run.finished) << "the program did not end";
    ASSERT_EQ(run.messages.size(), 3) << run.standardOutput.toStdString();
    // In the order of the requests. Each text starts at the quotation mark that closes a name, so
    // that "6 faces" cannot match the end of a larger number such as 16.
    const char* const faces[] = { "\" \u2014 12 faces, 28 edges, 18 vertices",
        "\" \u2014 6 faces, 12 edges, 8 vertices", "\" \u2014 6 faces, 12 edges, 8 vertices" };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.messages[i].value("result").toObject().value("isError"), false);
        const QString loaded = contentTexts(run.messages[i]).value(0);
        EXPECT_TRUE(loaded.contains(QString::fromUtf8(faces[i]))) << loaded.toStdString();
        EXPECT_FALSE(loaded.contains("Warning")) << loaded.toStdString();
    }
    // Only the third file leaves something unread. It is told as a note, which is why the check
    // for "Warning" above holds for this reply too.
    EXPECT_TRUE(
        contentTexts(run.messages[2])
            .value(0)
            .endsWith("\nNote: 1 entity of construction geometry that no face or edge uses was not read (#20)."))
        << contentTexts(run.messages[2]).value(0).toStdString();
}

// What the reader could not read beside the shapes is a note in the reply
// and on standard error, never a warning of damage.
TEST(McpProgram, ADrawingBesideTheShapesLoadsWithANote)
{
    const QString path = velto::test::tempPath("drawing.step");
    // A box with one more entity that belongs to a drawing. The shapes are whole, so the counts
    // below must be those of a full box.
    writeFile(path, velto::test::boxBesideADrawing());
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", path } }));
    ASSERT_TRUE(run.finished) << "the program did not end";
    ASSERT_EQ(run.messages.size(), 1) << run.standardOutput.toStdString();
    EXPECT_EQ(run.messages[0].value("result").toObject().value("isError"), false);
    const QString loaded = contentTexts(run.messages[0]).value(0);
    EXPECT_TRUE(loaded.startsWith("Loaded drawing.step\n")) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains(QString::fromUtf8("\" \u2014 6 faces, 12 edges, 8 vertices"))) << loaded.toStdString();
    EXPECT_TRUE(loaded.endsWith("\nNote: 1 drawing entity was not read (#90001).")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("Warning")) << loaded.toStdString();
    // The line break at the end is part of the match, so the log line must stop where the note
    // does.
    EXPECT_TRUE(QString::fromUtf8(run.standardError)
                    .contains("velto: note: drawing.step: 1 drawing entity was not read (#90001).\n"))
        << run.standardError.toStdString();
}

// A value no STEP file holds and a lost parenthesis are refused with the
// entity and its line; read on, the first ended the server at
// describe_model. A placement that refers to the wrong kind of entity
// loads as another part, which the warning says.
TEST(McpProgram, BadValuesAndBrokenSyntaxAreRefusedAndMisreadEntitiesNamed)
{
    using velto::test::BoxDamage;
    const velto::test::DamagedBox nanBox = velto::test::damagedBox(BoxDamage::CoordinateIsNan);
    const velto::test::DamagedBox unopenedBox = velto::test::damagedBox(BoxDamage::PlaneParenthesisLost);
    const velto::test::DamagedBox turnedBox = velto::test::damagedBox(BoxDamage::PlaneAxisIsPoint);
    const QString nan = velto::test::writeDamagedBox(BoxDamage::CoordinateIsNan, "nan.step");
    const QString infinity = velto::test::writeDamagedBox(BoxDamage::CoordinateIsInfinity, "infinity.step");
    const QString unopened = velto::test::writeDamagedBox(BoxDamage::PlaneParenthesisLost, "unopened.step");
    const QString turned = velto::test::writeDamagedBox(BoxDamage::PlaneAxisIsPoint, "turned.step");
    // describe_model comes right after the refused file, the moment at which a half-loaded model
    // would do harm. Its text is not checked; that five answers arrive and the exit code is 0
    // shows that the server lived through it.
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", nan } })
        + toolCall(2, "describe_model", { { "format", "prose" } }) + toolCall(3, "open_step", { { "path", infinity } })
        + toolCall(4, "open_step", { { "path", unopened } }) + toolCall(5, "open_step", { { "path", turned } }));
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 5) << run.standardOutput.toStdString();
    // Both bad coordinates are expected at the same point and on the same line, so the text made
    // from the first box serves for "nan" and for "Infinity".
    const QString point = QStringLiteral("entity %1 on line %2").arg(nanBox.pointId).arg(nanBox.line);
    // The number is the position of the answer, one less than the request id: requests 1, 3 and 4
    // are at 0, 2 and 3. Position 1 belongs to describe_model.
    const std::pair<int, QString> refusals[] = {
        { 0,
            "Import failed for " + nan + ": The STEP file cannot be read: " + point
                + " holds \"nan\", which is not a STEP value." },
        { 2,
            "Import failed for " + infinity + ": The STEP file cannot be read: " + point
                + " holds \"Infinity\", which is not a STEP value." },
        { 3,
            QStringLiteral("Import failed for %1: The STEP file cannot be read: its syntax is broken in entity %2 on "
                           "line %3.")
                .arg(unopened, unopenedBox.planeId)
                .arg(unopenedBox.line) },
    };
    for (const auto& [i, text] : refusals) {
        EXPECT_EQ(run.messages[i].value("result").toObject().value("isError"), true) << i;
        EXPECT_EQ(contentTexts(run.messages[i]).value(0), text) << i;
    }
    EXPECT_EQ(run.messages[4].value("result").toObject().value("isError"), false);
    const QString loaded = contentTexts(run.messages[4]).value(0);
    // These are the counts of a perfect box, so they give no hint that one face lies wrong. Only
    // the warning checked next does.
    EXPECT_TRUE(loaded.contains(QString::fromUtf8("\" \u2014 6 faces, 12 edges, 8 vertices"))) << loaded.toStdString();
    EXPECT_TRUE(loaded.endsWith("\nWarning: The STEP file is damaged: 1 entity has parameters its type does not allow ("
        + turnedBox.placementId
        + "); the faces of the solid of \"box\" do not meet at their edges (gaps of up to 30 mm)."))
        << loaded.toStdString();
}

namespace {

TEST(McpProgram, HostileCallsAreRefusedWithTheirReasonsAndTheSessionGoesOn)
{
    const QString dir = velto::test::tempPath("work");
    QDir().mkpath(dir);
    const QString step = dir + "/block.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    // The two text files hold known words, which are compared at the end to show that no refused
    // call touched them.
    writeFile(dir + "/victim.txt", "keep me");
    writeFile(dir + "/notes.txt", "notes");
    // The link's own name ends in .json and would pass a check of the name alone. Its target is a
    // text file, so the program has to look at where the link leads.
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/sheet.json"));
    // For a C function the path would end at the NUL, and the export would create a file named
    // "a". The check further down looks for just that file.
    const QString withNul = dir + "/a" + QChar(0) + "b.json";

    // The edge is measured before the exports, so that a dimension exists to be written and the
    // refusals are about the path. Later calls must work after each refusal, with list_parts as
    // the last proof.
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", step } })
        + toolCall(2, "measure_edge", { { "id", "E1" } })
        // The argument under another name, and one of the wrong type.
        + toolCall(3, "run_command", { { "command", "measure volume" } })
        + toolCall(4, "query", { { "id", 7 } })
        // Writes that the model file's text could steer anywhere.
        + toolCall(5, "export_dimensions", { { "format", "json" }, { "path", QString(dir + "/victim.txt") } })
        + toolCall(6, "export_dimensions", { { "format", "json" }, { "path", QString(dir + "/sheet.json") } })
        + toolCall(7, "run_command", { { "line", QString("drawing export pdf " + dir + "/drawing.sh") } })
        + toolCall(8, "export_dimensions", { { "format", "json" }, { "path", withNul } })
        // Results: JSON goes out compact, and a 5 MB word gets the reason it
        // is refused, quoted by its head, not a note that the answer would
        // be too large.
        + toolCall(9, "describe_model", { { "format", "json" } })
        + toolCall(10, "run_command", { { "line", QString(5 * 1024 * 1024, 'x') } })
        + "{\"jsonrpc\":\"2.0\",\"id\":123456789012345678901234567890,\"method\":\"ping\"}\n"
        + toolCall(11, "list_parts", {}));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // Eleven tool calls and one ping. The ping stands before the last call, so it is at position
    // 10 and list_parts, with id 11, at position 11. The output is cut in the failure message
    // because it can be very long.
    ASSERT_EQ(run.messages.size(), 12) << run.standardOutput.left(3000).toStdString();
    for (int i : { 0, 1, 8, 11 })
        EXPECT_FALSE(resultIsError(run.messages[i])) << i << ": " << resultText(run.messages[i]).toStdString();

    // Position and expected text, where the position is the request id less one. The texts are
    // compared whole, because a client must learn from them which argument or path was refused and
    // why.
    const std::pair<int, QString> refusals[] = {
        { 2, "run_command needs the argument 'line' (a string)" },
        { 3, "query: the argument 'id' must be a string, not a number" },
        { 4, "Refused to write " + dir + "/victim.txt: a JSON file must end in .json" },
        { 5,
            "Refused to write " + dir + "/sheet.json: it would replace " + dir
                + "/notes.txt, which is not a JSON file" },
        { 6, "Refused to write " + dir + "/drawing.sh: a PDF file must end in .pdf" },
        { 7,
            "export_dimensions: the argument 'path' must hold no control characters, not \"" + dir
                + "/a\\x00b.json\"" },
    };
    for (const auto& [i, text] : refusals) {
        EXPECT_TRUE(resultIsError(run.messages[i])) << i;
        EXPECT_EQ(resultText(run.messages[i]), text) << i;
    }
    EXPECT_EQ(readAll(dir + "/victim.txt"), "keep me");
    EXPECT_EQ(readAll(dir + "/notes.txt"), "notes");
    EXPECT_FALSE(QFileInfo::exists(dir + "/drawing.sh"));
    // This is the name that would be left of the path with the NUL if it were cut there.
    EXPECT_FALSE(QFileInfo::exists(dir + "/a"));

    const QString description = resultText(run.messages[8]);
    // The description is JSON inside a JSON string, where an indented layout would show up as line
    // breaks in the decoded text.
    EXPECT_FALSE(description.contains('\n')) << description.left(200).toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(description.toUtf8()).object().contains("parts"));

    EXPECT_TRUE(resultIsError(run.messages[9]));
    // Of the 5242880 letters sent, 64 come back, followed by an ellipsis.
    EXPECT_EQ(resultText(run.messages[9]), "Unknown command \"" + QString(64, 'x') + "\u2026\" \u2014 type help");
    // The word sent is 5 MB, so an answer that quoted it in full would go over this bound of 4 MB.
    // The bound is checked on every line, not just on that answer.
    for (const QByteArray& line : run.standardOutput.split('\n'))
        EXPECT_LT(line.size(), 4 * 1024 * 1024);

    // The ping's id has 30 digits, more than a double can hold. QJsonDocument would round it while
    // reading, so the raw line is compared and must repeat each digit.
    const QList<QByteArray> lines = run.standardOutput.split('\n');
    EXPECT_EQ(lines[10], "{\"id\":123456789012345678901234567890,\"jsonrpc\":\"2.0\",\"result\":{}}");
    EXPECT_TRUE(resultText(run.messages[11]).startsWith("0:1:1:1 ")) << resultText(run.messages[11]).toStdString();
}

TEST(McpProgram, ADamagedProjectIsReportedAndChangesGoToANewFileBesideIt)
{
    const QString dir = velto::test::tempPath("work");
    QDir().mkpath(dir);
    const QString step = dir + "/block.step";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    // The JSON breaks off where a value should follow, as after a write that was cut short.
    const QByteArray damaged = "{\"format\": \"Velto\", \"schemaVersion\": ";
    writeFile(dir + "/block.vlt", damaged);
    const McpRun run
        = runMcp(toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "E1" } }));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_FALSE(resultIsError(run.messages[0]));
    const QString opened = resultText(run.messages[0]);
    EXPECT_TRUE(opened.startsWith("Loaded block.step\n0:1:1:1 ")) << opened.toStdString();
    // Takes the text after the last line break. Should there be none, lastIndexOf gives -1 and
    // mid(0) the whole text, so the checks below fail with the full reply in view.
    const QString warning = opened.mid(opened.lastIndexOf('\n') + 1);
    // Start and end are compared, while the parser's own reason in the brackets is left open.
    EXPECT_TRUE(warning.startsWith("Warning: The project file " + dir + "/block.vlt could not be read ("))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith("). It is left as it is, and changes will not be saved over it. Changes are saved to "
        + dir + "/block-recovered.vlt instead."))
        << warning.toStdString();
    EXPECT_FALSE(resultIsError(run.messages[1])) << resultText(run.messages[1]).toStdString();

    // The damaged file must keep its exact bytes even though a change was made and saved in this
    // session.
    EXPECT_EQ(readAll(dir + "/block.vlt"), damaged);
    const QJsonObject recovered = QJsonDocument::fromJson(readAll(dir + "/block-recovered.vlt")).object();
    // The one edge measured above, so the change did reach the new file.
    EXPECT_EQ(recovered.value("dimensions").toArray().size(), 1);
}

// A folder of the test's own, named as the program will name it (links
// followed), so that expected paths compare as texts.
QString workFolder(const QString& name)
{
    const QString dir = velto::test::tempPath(name);
    QDir().mkpath(dir);
    // The folder has to be made first: canonicalFilePath returns an empty string for a path that
    // does not exist.
    return QFileInfo(dir).canonicalFilePath();
}

// For the cases that start a process without runMcp and so do not get the environment built there.
QProcessEnvironment bareEnvironment()
{
    return velto::test::bareProgramEnvironment();
}

// The project beside a.step was made for b.step (copied in with the wrong
// name, or a.step renamed): opening a.step opens a.step, the project is
// neither restored nor rebound to a.step, and the client is told.
TEST(McpProgram, OpeningAStepFileOpensItWhateverTheProjectBesideItNames)
{
    const QString dir = workFolder("mismatch");
    // The two shapes differ in their counts, so the reply shows which of the two files was loaded.
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), dir + "/a.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeCylinder(10.0, 30.0), dir + "/b.step"));
    QString error;
    ASSERT_TRUE(
        velto::writeProjectFile(dir + "/a.vlt", dir + "/b.step", velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    // Kept as bytes, to compare after a session that both opens the model and changes it.
    const QByteArray project = readAll(dir + "/a.vlt");

    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", QString(dir + "/a.step") } })
        + toolCall(2, "measure_edge", { { "id", "E1" } }));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    EXPECT_FALSE(resultIsError(run.messages[0]));
    const QStringList lines = resultText(run.messages[0]).split('\n');
    // One line for the file, one for its only part and one for the warning.
    ASSERT_EQ(lines.size(), 3) << resultText(run.messages[0]).toStdString();
    EXPECT_EQ(lines[0], "Loaded a.step");
    // The box, not the cylinder of b.step (3 faces, 3 edges, 2 vertices).
    EXPECT_TRUE(lines[1].endsWith("6 faces, 12 edges, 8 vertices")) << lines[1].toStdString();
    EXPECT_EQ(lines[2],
        "Warning: The project file " + dir + "/a.vlt names another STEP file, " + dir
            + "/b.step, so it was not restored. It is left as it is, and changes will not be saved over it. Changes "
              "are saved to "
            + dir + "/a-recovered.vlt instead.");
    EXPECT_FALSE(resultIsError(run.messages[1])) << resultText(run.messages[1]).toStdString();
    // The warning was given when the file was opened and is not repeated with the first save; a
    // second text here would be such a repeat.
    EXPECT_EQ(contentTexts(run.messages[1]).size(), 1) << run.standardOutput.toStdString();

    EXPECT_EQ(readAll(dir + "/a.vlt"), project);
    const QJsonObject recovered = QJsonDocument::fromJson(readAll(dir + "/a-recovered.vlt")).object();
    // The new project belongs to the file that was opened and must not carry over the name from
    // the old one.
    EXPECT_EQ(recovered.value("source").toObject().value("fileName"), "a.step");
    EXPECT_EQ(recovered.value("dimensions").toArray().size(), 1);
}

// A project naming a file the STEP reader refuses: the failure says why.
TEST(McpProgram, AProjectWhoseSourceIsNoStepFileFailsWithTheReadersReason)
{
    const QString dir = workFolder("not-step");
    // The name ends in .step, so only the content can give the file away.
    writeFile(dir + "/notes.step", "These are notes, not a model.\n");
    QString error;
    ASSERT_TRUE(velto::writeProjectFile(
        dir + "/notes.vlt", dir + "/notes.step", velto::ProjectData {}, velto::ModelIndex {}, error))
        << error.toStdString();
    const McpRun run = runMcp(toolCall(1, "open_step", { { "path", QString(dir + "/notes.vlt") } }));
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.messages.size(), 1) << run.standardOutput.toStdString();
    EXPECT_TRUE(resultIsError(run.messages[0]));
    const QString text = resultText(run.messages[0]);
    const QString prefix = "Import failed for " + dir + "/notes.vlt: ";
    // Asks for at least four characters after the prefix, so an empty reason or a lone full stop
    // does not pass. The wording is the reader's and is not compared.
    EXPECT_TRUE(text.startsWith(prefix) && text.size() > prefix.size() + 3) << text.toStdString();
}

// Two servers on one model: each one's save never overwrites what the other
// wrote since it last read or wrote the project; its changes go beside it.
TEST(McpProgram, TwoServersOnOneProjectNeverOverwriteEachOther)
{
    const QString dir = workFolder("two");
    const QString step = dir + "/block.step";
    const QString project = dir + "/block.vlt";
    const QString beside = dir + "/block-recovered.vlt";
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), step));
    // Reads the file anew at each call. A missing or unreadable one counts as 0, so a comparison
    // with 1 also proves that the file was written.
    const auto dimensionCount = [](const QString& path) {
        return QJsonDocument::fromJson(readAll(path)).object().value("dimensions").toArray().size();
    };

    // Both servers have to live at the same time and take turns. runMcp closes the input at once
    // and waits for the end, so it could not interleave them.
    velto::test::McpPipe first(VELTO_PROGRAM, {}, bareEnvironment());
    velto::test::McpPipe second(VELTO_PROGRAM, {}, bareEnvironment());
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    ASSERT_EQ(first.callTool("open_step", { { "path", step } }).value("isError"), false);
    // Both open the model before either one has saved, so neither knows of a project. That is what
    // makes the file written by the first a surprise to the second.
    ASSERT_EQ(second.callTool("open_step", { { "path", step } }).value("isError"), false);

    // The first writes the project; the second, which found none, keeps it.
    const QJsonObject a = first.callTool("measure_edge", { { "id", "E1" } });
    EXPECT_EQ(a.value("content").toArray().size(), 1) << QJsonDocument(a).toJson().toStdString();
    EXPECT_EQ(dimensionCount(project), 1);
    const QJsonObject b = second.callTool("measure_edge", { { "id", "E2" } });
    const QJsonArray told = b.value("content").toArray();
    ASSERT_EQ(told.size(), 2) << QJsonDocument(b).toJson().toStdString();
    EXPECT_EQ(told[1].toObject().value("text").toString(),
        "Warning: The project file " + project
            + " was changed by another program since this one read or wrote it. It is left as it is, and changes "
              "are saved to "
            + beside + " instead.");
    // Still 1, the first server's edge: the second wrote its own edge beside it and added nothing
    // here.
    EXPECT_EQ(dimensionCount(project), 1);
    EXPECT_EQ(dimensionCount(beside), 1);

    // Each goes on writing its own file, without a further word.
    const QJsonObject a2 = first.callTool("measure_edge", { { "id", "E3" } });
    EXPECT_EQ(a2.value("content").toArray().size(), 1) << QJsonDocument(a2).toJson().toStdString();
    const QJsonObject b2 = second.callTool("measure_edge", { { "id", "E4" } });
    EXPECT_EQ(b2.value("content").toArray().size(), 1) << QJsonDocument(b2).toJson().toStdString();
    // The servers are ended before the last counts, so that a save made while closing is covered
    // as well. Each file must then hold its own server's two edges: E1 and E3 in the project, E2
    // and E4 beside it.
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(dimensionCount(project), 2);
    EXPECT_EQ(dimensionCount(beside), 2);
    // After moving to its own file the second server keeps to it. If it took its own earlier save
    // for another program's change, it would move on to yet another name.
    EXPECT_FALSE(QFileInfo::exists(dir + "/block-recovered-2.vlt"));
}

// velto-headless under a file-size limit: an export past it fails with its
// reason and the program goes on, as on a full disk.
TEST(McpProgram, AHeadlessExportOverTheFileSizeLimitFailsWithItsReason)
{
    const QString dir = workFolder("limit");
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), dir + "/block.step"));
    QProcess process;
    process.setProcessEnvironment(bareEnvironment());
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        // 64 bytes are too few for the export of even one dimension, so the write must fail
        // partway.
        const rlimit limit { 64, 64 };
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    // This build puts both programs in one folder.
    process.start(QFileInfo(VELTO_PROGRAM).absolutePath() + "/velto-headless", { dir + "/block.step" });
    ASSERT_TRUE(process.waitForStarted(30000));
    process.write(QString("measure edge E1\ndimension export json " + dir + "/out.json\nlist\n").toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Each reply is followed by a line of "%%". Three commands therefore give four pieces: their
    // replies at 0, 1 and 2, and whatever follows the last separator.
    const QStringList replies = QString::fromUtf8(process.readAllStandardOutput()).split("\n%%\n");
    ASSERT_EQ(replies.size(), 4) << replies.join("|").toStdString();
    EXPECT_TRUE(replies[1].contains("File too large")) << replies[1].toStdString();
    EXPECT_TRUE(replies[2].startsWith("0:1:1:1 ")) << replies[2].toStdString();
    // A failed export must leave nothing under the final name, not even the bytes that fitted
    // within the limit.
    EXPECT_FALSE(QFileInfo::exists(dir + "/out.json"));
}

// A support block, a bearing block with a 35 bore and a 30 shaft through
// it, the shaft's faces and circles split in two halves as many systems
// write them: the shaft's diameter names one half circle, and its far point
// lies on the other half.
TopoDS_Shape bearingAssembly()
{
    // The support's top is at Z 20, where the bearing block begins. The block spans X 40 to 80 and
    // Z 20 to 70, so its middle, X 60 and Z 45, is the axis of both bore and shaft.
    const TopoDS_Shape support = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 120, 60, 20).Shape();
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(40, 0, 20), 40, 60, 50).Shape();
    // Radius 17.5 gives the bore of 35. It runs from Y -1 to 61 and so passes the 60 deep block by
    // 1 at either end; a cylinder ending level with the faces would leave the cut with coincident
    // planes.
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, -1, 45), gp_Dir(0, 1, 0)), 17.5, 62).Shape();
    const TopoDS_Shape bearing = BRepAlgoAPI_Cut(block, bore).Shape();
    // The seam on +X, the split on -X: the diameter's points (along Z) lie
    // inside the two arcs.
    const TopoDS_Shape whole
        = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(60, -20, 45), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), 15, 100).Shape();
    ShapeUpgrade_ShapeDivideClosed divide(whole);
    // One split point on a closed face makes two halves.
    divide.SetNbSplitPoints(1);
    divide.Perform();
    BRep_Builder builder;
    // A compound keeps the three shapes apart, where a fusion could join the block to the support
    // it stands on.
    TopoDS_Compound assembly;
    builder.MakeCompound(assembly);
    builder.Add(assembly, support);
    builder.Add(assembly, bearing);
    builder.Add(assembly, divide.Result());
    return assembly;
}

// Reopened unchanged, every profile dimension comes back exact: the shaft's
// diameter keeps its points and its 30.
TEST(McpProgram, AShaftDiameterOnASplitCircleComesBackOnTheUnchangedModel)
{
    const QString dir = workFolder("bearing");
    const QString step = dir + "/bearing.step";
    ASSERT_TRUE(velto::test::writeStep(bearingAssembly(), step));
    // Reads the saved project at each call, so the same lambda serves before and after reopening.
    // With no such record it returns an empty object, whose modelValue reads as 0 and fails the
    // comparison with 30.
    const auto diameter = [&dir]() {
        for (const QJsonValue& value :
            QJsonDocument::fromJson(readAll(dir + "/bearing.vlt")).object().value("dimensions").toArray()) {
            if (value.toObject().value("intentKey").toString().contains("/shaft/dia-"))
                return value.toObject();
        }
        return QJsonObject();
    };
    const McpRun made = runMcp(toolCall(1, "open_step", { { "path", step } })
        + toolCall(2, "run_command", { { "line", "profile dimension" } }));
    ASSERT_EQ(made.messages.size(), 2) << made.standardOutput.toStdString();
    ASSERT_TRUE(resultText(made.messages[1]).contains("Created 1 diameter(s)"))
        << resultText(made.messages[1]).toStdString();
    ASSERT_EQ(diameter().value("modelValue").toDouble(), 30.0);
    // Collects the stored point of each reference, in the order of the record, so that the two
    // runs can be compared point by point.
    const auto points = [](const QJsonObject& record) {
        QList<QJsonArray> out;
        for (const QJsonValue& reference : record.value("references").toArray())
            out << reference.toObject().value("point").toArray();
        return out;
    };
    const QList<QJsonArray> saved = points(diameter());
    // The size must be asserted first, since the two points are then used by index.
    ASSERT_EQ(saved.size(), 2);
    const qsizetype madeCount
        = QJsonDocument::fromJson(readAll(dir + "/bearing.vlt")).object().value("dimensions").toArray().size();
    // Across the shaft, 15 either side of its axis at Z 45.
    EXPECT_NEAR(std::abs(saved[0][2].toDouble() - saved[1][2].toDouble()), 30.0, 1e-9);

    // Any edit saves the project again with the restored records.
    const McpRun reopened = runMcp(
        toolCall(1, "open_step", { { "path", step } }) + toolCall(2, "measure_edge", { { "id", "0:1:1:1:1/E1" } }));
    ASSERT_EQ(reopened.messages.size(), 2) << reopened.standardOutput.toStdString();
    EXPECT_FALSE(resultIsError(reopened.messages[1])) << resultText(reopened.messages[1]).toStdString();
    const QJsonArray dimensions
        = QJsonDocument::fromJson(readAll(dir + "/bearing.vlt")).object().value("dimensions").toArray();
    // Every record made comes back, with the one edge measured after.
    ASSERT_EQ(dimensions.size(), madeCount + 1);
    for (const QJsonValue& value : dimensions)
        EXPECT_EQ(value.toObject().value("state"), "valid") << QJsonDocument(value.toObject()).toJson().toStdString();
    const QJsonObject restored = diameter();
    EXPECT_EQ(restored.value("modelValue").toDouble(), 30.0);
    // Compared exactly, without a tolerance: on an unchanged model the points must come back as
    // they were saved, not be computed anew to nearly the same place.
    EXPECT_EQ(points(restored), saved);
}

TEST(McpProgram, ALineOverTheLimitIsAParseErrorAndTheNextLineIsAnswered)
{
    // The padding alone is 64 x 1024 x 1024 = 67108864 bytes, just the limit. The JSON around it
    // adds 49, so the line is 67108913 bytes long without its newline and goes over by little.
    const QByteArray line
        = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"pad\":\"" + QByteArray(64 * 1024 * 1024, 'p') + "\"}\n";
    const McpRun run = runMcp(line + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(run.messages.size(), 2) << run.standardOutput.toStdString();
    // The line does carry the id 1, but a line that is too long is answered as one that could not
    // be parsed, with a null id.
    EXPECT_TRUE(run.messages[0].value("id").isNull());
    EXPECT_EQ(errorCode(run.messages[0]), -32700);
    // The length told leaves out the newline, hence the size less one.
    EXPECT_EQ(run.messages[0].value("error").toObject().value("message").toString(),
        QString("Parse error: the line is %1 bytes long, more than the 67108864 bytes a message may have")
            .arg(line.size() - 1));
    // The rest of the long line must have been skipped up to its newline; otherwise its remains
    // would be read as a message and this ping would not be the second answer.
    EXPECT_EQ(run.messages[1], QJsonObject({ { "jsonrpc", "2.0" }, { "id", 2 }, { "result", QJsonObject() } }));
}

} // namespace
