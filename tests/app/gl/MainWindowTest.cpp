// The main window on a virtual X server, driven as a user drives it: files
// opened, imports cancelled and superseded, edits saved on their own, the
// command box and dropped files. VELTO_SCREENSHOT_DIR=<dir> also writes a
// screenshot of the window on a real model for a person to look at.
#include "app/MainWindow.h"

#include "app/ToastWidget.h"
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/DamagedStepFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using velto::test::answerDialog;
using velto::test::shownWindow;
using velto::test::tempPath;
using velto::test::waitForImport;

namespace {

QString stepFile(const QString& name, const TopoDS_Shape& shape)
{
    const QString path = tempPath(name);
    EXPECT_TRUE(velto::test::writeStep(shape, path));
    return path;
}

QString status(const MainWindow& window)
{
    return window.statusBar()->currentMessage();
}

int faceCount(const MainWindow& window)
{
    const auto& parts = window.viewerWidget()->model().parts;
    return parts.size() == 1 ? static_cast<int>(parts.front().faces.size()) : -1;
}

} // namespace

TEST(MainWindow, ADamagedFileSaysInTheStatusBarWhatWasLeftOut)
{
    using velto::test::BoxDamage;
    const QString partial = velto::test::writeDamagedBox(BoxDamage::FaceIsDirection, QStringLiteral("partial.step"));
    const velto::test::DamagedBox box = velto::test::damagedBox(BoxDamage::None);
    auto window = shownWindow();
    bool imported = false;
    const QByteArray standardError = velto::test::captureOutput(2, [&] {
        window->openFile(partial);
        imported = waitForImport(*window);
    });
    ASSERT_TRUE(imported);
    EXPECT_EQ(faceCount(*window), 5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^partial\\.step \\| 1 part\\(s\\) \\| loaded in \\d+ ms \\| "))
                    .match(status(*window))
                    .hasMatch())
        << status(*window).toStdString();
    const QString warning = QStringLiteral("The STEP file is damaged: 1 entity could not be read; 2 entities have "
                                           "parameters their types do not allow (%1, %2); 1 of the 6 faces its "
                                           "shapes define is missing (%2).")
                                .arg(box.shellId, box.faceId);
    EXPECT_TRUE(status(*window).endsWith(QStringLiteral(" | ") + warning)) << status(*window).toStdString();
    EXPECT_TRUE(QString::fromUtf8(standardError).contains(QStringLiteral("velto: warning: partial.step: ") + warning))
        << standardError.toStdString();

    // Beside a project that cannot be loaded, the protection notice takes
    // the summary's place; the warning stays.
    const QString protectedStep = velto::test::writeDamagedBox(BoxDamage::FaceIsDirection, QStringLiteral("kept.step"));
    {
        QFile project(tempPath(QStringLiteral("kept.vlt")));
        ASSERT_TRUE(project.open(QIODevice::WriteOnly));
        project.write("{\"schemaVersion\": 9, \"source\": ");
    }
    window->openFile(protectedStep);
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_TRUE(
        status(*window).startsWith(QLatin1String("Existing .vlt file was not loaded and will not be overwritten: ")))
        << status(*window).toStdString();
    EXPECT_TRUE(status(*window).endsWith(QStringLiteral(" | ") + warning)) << status(*window).toStdString();
}

// An assembly whose part file lost a face from its closed shell opens with
// the warning naming the part file, as the file alone is warned of.
TEST(MainWindow, ADamagedPartFileIsNamedOnTheStatusLine)
{
    using velto::test::BoxDamage;
    const QString folder = tempPath(QStringLiteral("damaged-part-window"));
    QDir().mkpath(folder);
    const QString frame = folder + QStringLiteral("/frame.stp");
    ASSERT_TRUE(velto::test::writeAssemblyWithPartFiles(frame, QStringLiteral("frame"),
        { { QStringLiteral("block"), velto::test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0) } },
            { QStringLiteral("pin"), velto::test::makeCylinder(2, 20), { gp_Vec(100, 0, 0) } } }));
    const velto::test::DamagedBox faceLost = velto::test::damagedBox(BoxDamage::ShellLostAFace);
    {
        QFile block(folder + QStringLiteral("/block.stp"));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly | QIODevice::Truncate));
        block.write(faceLost.text);
    }
    auto window = shownWindow();
    window->openFile(frame);
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 2u);
    EXPECT_TRUE(status(*window).endsWith(
        QStringLiteral(" | The part file \"block.stp\" is damaged: the shell of part \"box\" is open along 4 edges "
                       "(%1).")
            .arg(faceLost.edgeIds.join(QLatin1String(", ")))))
        << status(*window).toStdString();
}

// What the reader could not read beside the shapes shows as a note on the
// status line, after the summary, and goes to standard error.
TEST(MainWindow, ADrawingBesideTheShapesIsANoteOnTheStatusLine)
{
    const QString path = tempPath(QStringLiteral("drawing.step"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(velto::test::boxBesideADrawing());
    }
    auto window = shownWindow();
    bool imported = false;
    const QByteArray standardError = velto::test::captureOutput(2, [&] {
        window->openFile(path);
        imported = waitForImport(*window);
    });
    ASSERT_TRUE(imported);
    EXPECT_EQ(faceCount(*window), 6);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^drawing\\.step \\| 1 part\\(s\\) \\| loaded in \\d+ ms \\| 1 "
                                                  "drawing entity was not read \\(#90001\\)\\.$"))
                    .match(status(*window))
                    .hasMatch())
        << status(*window).toStdString();
    EXPECT_TRUE(standardError.contains("velto: note: drawing.step: 1 drawing entity was not read (#90001).\n"))
        << standardError.toStdString();
}

// Read on, the point with nan for a coordinate ended the program within a
// second of opening; the placement whose axis is a point made another part
// without a word.
TEST(MainWindow, AValueNoStepFileHoldsIsRefusedAndAMisreadEntityNamed)
{
    using velto::test::BoxDamage;
    const velto::test::DamagedBox nanBox = velto::test::damagedBox(BoxDamage::CoordinateIsNan);
    const velto::test::DamagedBox turnedBox = velto::test::damagedBox(BoxDamage::PlaneAxisIsPoint);
    auto window = shownWindow();
    window->setProperty("suppressErrorDialogs", true);
    window->openFile(velto::test::writeDamagedBox(BoxDamage::CoordinateIsNan, QStringLiteral("nan.step")));
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(status(*window), QStringLiteral("Failed to load STEP file"));
    EXPECT_EQ(window->lastOpenError(),
        QStringLiteral("The STEP file cannot be read: entity %1 on line %2 holds \"nan\", which is not a STEP value.")
            .arg(nanBox.pointId)
            .arg(nanBox.line));
    EXPECT_TRUE(window->emptyStateWidget()->isVisible());

    window->openFile(velto::test::writeDamagedBox(BoxDamage::PlaneAxisIsPoint, QStringLiteral("turned.step")));
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(faceCount(*window), 6);
    EXPECT_TRUE(status(*window).endsWith(
        QStringLiteral(" | The STEP file is damaged: 1 entity has parameters its type does not allow (%1); the faces "
                       "of the solid of \"box\" do not meet at their edges (gaps of up to 30 mm).")
            .arg(turnedBox.placementId)))
        << status(*window).toStdString();

    // A shell that lost a face loaded as five loose faces with no word.
    const velto::test::DamagedBox faceLostBox = velto::test::damagedBox(BoxDamage::ShellLostAFace);
    window->openFile(velto::test::writeDamagedBox(BoxDamage::ShellLostAFace, QStringLiteral("face-lost.step")));
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(faceCount(*window), 5);
    EXPECT_TRUE(status(*window).endsWith(
        QStringLiteral(" | The STEP file is damaged: the shell of part \"box\" is open along 4 edges (%1).")
            .arg(faceLostBox.edgeIds.join(QLatin1String(", ")))))
        << status(*window).toStdString();
}

// Sound files the reader once refused or warned of: a part's native file
// attached as a document, a protocol definition naming itself, a
// construction plane no face uses. The status line holds the summary, and
// a note at most.
TEST(MainWindow, SoundFilesOnceRefusedOrWarnedOfOpenWhole)
{
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    auto window = shownWindow();
    window->setProperty("suppressErrorDialogs", true);
    const struct {
        const char* file;
        const char* status; // a regular expression for the whole status line
    } cases[] = {
        { "trj10_ch1-id-chs.stp", "^trj10_ch1-id-chs\\.stp \\| 1 part\\(s\\) \\| loaded in \\d+ ms$" },
        { "bug25176_occ25176.stp", "^bug25176_occ25176\\.stp \\| 1 part\\(s\\) \\| loaded in \\d+ ms$" },
        { "tr8_ha1_db.stp",
            "^tr8_ha1_db\\.stp \\| 2 part\\(s\\) \\| loaded in \\d+ ms \\| 1 entity of construction geometry that "
            "no face or edge uses was not read \\(#20\\)\\.$" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A copy: a load may save a project beside the file.
        const QString copy = tempPath(QLatin1String(c.file));
        ASSERT_TRUE(QFile::copy(velto::test::realStepExtraDir() + QLatin1Char('/') + QLatin1String(c.file), copy));
        window->openFile(copy);
        ASSERT_TRUE(waitForImport(*window));
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.status)).match(status(*window)).hasMatch())
            << status(*window).toStdString();
    }
}

// A copy of a real part with one coordinate of a point written $: the face
// whose edge now misses it is one the mesher cannot mesh. Meshed a second
// time on the GUI thread, for the shading and again at a change of the
// detail level, it held the window for minutes.
TEST(MainWindow, AFaceTheMesherCannotMeshDoesNotHoldTheWindow)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const QByteArray text = velto::test::damagedRealFile(
        QStringLiteral("ANC101.stp"), "#1898 = CARTESIAN_POINT('',(276.3150913557,", "#1898 = CARTESIAN_POINT('',($,");
    ASSERT_FALSE(text.isEmpty());
    const QString path = tempPath(QStringLiteral("unmeshable.stp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    auto window = shownWindow();
    QElapsedTimer clock;
    clock.start();
    window->openFile(path);
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(faceCount(*window), 87);
    EXPECT_TRUE(status(*window).contains(
        QStringLiteral(" | The STEP file is damaged: 1 entity has parameters its type does not allow (#1898); ")))
        << status(*window).toStdString();
    clock.restart();
    window->viewerWidget()->setTessellationQuality(2);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(MainWindow, OpensAStepFileAndNamesItInTitleAndStatus)
{
    const QString box = stepFile(QStringLiteral("bracket.step"), velto::test::makeBox(100, 50, 20));
    auto window = shownWindow();
    ASSERT_TRUE(window->emptyStateWidget()->isVisible());

    window->openFile(box);
    EXPECT_TRUE(window->isImportRunning());
    EXPECT_EQ(status(*window), QStringLiteral("Loading bracket.step..."));
    ASSERT_TRUE(waitForImport(*window));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velto - bracket.step"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^bracket\\.step \\| 1 part\\(s\\) \\| loaded in \\d+ ms$"))
                    .match(status(*window))
                    .hasMatch())
        << status(*window).toStdString();
    EXPECT_EQ(faceCount(*window), 6);
    EXPECT_FALSE(window->emptyStateWidget()->isVisible());
    EXPECT_EQ(window->currentProjectPath(), tempPath(QStringLiteral("bracket.vlt")));
    EXPECT_TRUE(window->isProjectWritable());
    // Nothing was changed, so nothing was written.
    EXPECT_EQ(window->projectWriteCount(), 0);
}

// A second open while the first file is still reading cancels the first
// (its result dropped without a word) and shows the second; Cancel keeps
// the model that was shown before.
TEST(MainWindow, SupersededAndCancelledImportsLeaveTheRightModel)
{
    const QString box = stepFile(QStringLiteral("box.step"), velto::test::makeBox());
    const QString pin = stepFile(QStringLiteral("pin.step"), velto::test::makeCylinder());
    auto window = shownWindow();

    window->openFile(box);
    window->openFile(pin);
    EXPECT_EQ(status(*window), QStringLiteral("Canceling current import before loading pin.step..."));
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->currentStepPath(), pin);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velto - pin.step"));
    EXPECT_EQ(faceCount(*window), 3);

    window->openFile(box);
    window->cancelImport();
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(status(*window), QStringLiteral("STEP import canceled"));
    EXPECT_EQ(window->currentStepPath(), pin);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velto - pin.step"));
    EXPECT_EQ(faceCount(*window), 3);
    EXPECT_FALSE(window->emptyStateWidget()->isVisible());
}

// Ten edits 100 ms apart give one write, half a second after the last: each
// edit puts the save off again. The time between the edits passes without
// the event loop, so no save can come between them however slow the
// machine; the timer shows that each edit started it afresh. The written
// project opens again with every annotation in place.
TEST(MainWindow, EditsAreSavedOnceAfterTheLastAndComeBackOnOpen)
{
    const QString box = stepFile(QStringLiteral("plate.step"), velto::test::makeBox(100, 50, 20));
    const QString project = tempPath(QStringLiteral("plate.vlt"));
    {
        auto window = shownWindow();
        window->openFile(box);
        ASSERT_TRUE(waitForImport(*window));
        const QTimer* timer = window->findChild<QTimer*>(QStringLiteral("autoSaveTimer"));
        ASSERT_NE(timer, nullptr);
        // A coarse timer may be moved by 5 % of its interval.
        const int slackMs = timer->interval() / 20 + 5;
        QElapsedTimer sinceLast;
        for (int edge = 1; edge <= 10; ++edge) {
            if (edge > 1)
                QThread::msleep(100);
            sinceLast.start();
            const QString reply = window->viewerWidget()->runCommand(QStringLiteral("measure edge E%1").arg(edge));
            ASSERT_FALSE(reply.startsWith(QLatin1String("Usage"))) << reply.toStdString();
            EXPECT_EQ(window->projectWriteCount(), 0) << "after edit " << edge;
            // A timer left running from the first edit would be due by now.
            ASSERT_TRUE(timer->isActive()) << "after edit " << edge;
            EXPECT_GE(timer->remainingTime(), timer->interval() - sinceLast.elapsed() - slackMs)
                << "after edit " << edge;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->projectWriteCount() > 0; }, velto::test::kEventTimeoutMs));
        ASSERT_EQ(window->projectWriteCount(), 1);
        EXPECT_GE(sinceLast.elapsed(), timer->interval() - slackMs);
        // Nothing more is due: no second write can follow.
        EXPECT_FALSE(window->isAutoSaveScheduled());
        EXPECT_TRUE(QFile::exists(project));
    }
    auto reopened = shownWindow();
    reopened->openFile(project);
    ASSERT_TRUE(waitForImport(*reopened));
    EXPECT_EQ(reopened->currentStepPath(), box);
    EXPECT_EQ(reopened->viewerWidget()->dimensionRecords().size(), 10u);
    EXPECT_TRUE(status(*reopened).endsWith(QLatin1String(" | annotations: 10 exact, 0 recovered, 0 dangling")))
        << status(*reopened).toStdString();
}

// In MCP mode a change waits for the server's save after the tool call: no
// timer writes the file in the middle of a call.
TEST(MainWindow, McpModeEditsWaitForTheServersSave)
{
    const QString box = stepFile(QStringLiteral("block.step"), velto::test::makeBox());
    auto window = shownWindow();
    window->setMcpMode(true);
    window->openFile(box);
    ASSERT_TRUE(waitForImport(*window));
    const int writesAfterOpen = window->projectWriteCount();
    window->viewerWidget()->runCommand(QStringLiteral("measure edge E1"));
    EXPECT_TRUE(window->isSavePending());
    // No timer is left to write, and nothing posted writes either.
    EXPECT_FALSE(window->isAutoSaveScheduled());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->projectWriteCount(), writesAfterOpen);
    EXPECT_TRUE(window->flushPendingAutoSave());
    EXPECT_EQ(window->projectWriteCount(), writesAfterOpen + 1);
    EXPECT_FALSE(window->isSavePending());
    window->flushPendingAutoSave(); // nothing pending: no second write
    EXPECT_EQ(window->projectWriteCount(), writesAfterOpen + 1);
}

// Two dimensions with one id in a project: the open gives the second a new
// id and says so, and a deletion by the id then removes only the first.
TEST(MainWindow, RepeatedDimensionIdsAreRenumberedOnOpenAndReported)
{
    const QString box = stepFile(QStringLiteral("twins.step"), velto::test::makeBox());
    const QString project = tempPath(QStringLiteral("twins.vlt"));
    QString firstId;
    {
        auto window = shownWindow();
        window->openFile(box);
        ASSERT_TRUE(waitForImport(*window));
        window->viewerWidget()->runCommand(QStringLiteral("measure edge E1"));
        window->viewerWidget()->runCommand(QStringLiteral("measure edge E2"));
        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    }
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray dimensions = root.value("dimensions").toArray();
        ASSERT_EQ(dimensions.size(), 2);
        firstId = dimensions[0].toObject().value("id").toString();
        QJsonObject second = dimensions[1].toObject();
        second.insert("id", firstId);
        dimensions[1] = second;
        root.insert("dimensions", dimensions);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
    }

    auto window = shownWindow();
    window->openFile(project);
    ASSERT_TRUE(waitForImport(*window));
    const auto records = window->viewerWidget()->dimensionRecords().toVector();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, firstId);
    EXPECT_NE(records[1].id, firstId);
    EXPECT_TRUE(status(*window).endsWith(
        QStringLiteral(" | Dimension 2 repeated the id of dimension 1 and was given the new id %1").arg(records[1].id)))
        << status(*window).toStdString();
    window->viewerWidget()->runCommand(QStringLiteral("dimension delete %1").arg(firstId));
    const auto left = window->viewerWidget()->dimensionRecords().toVector();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, records[1].id);
}

// In MCP mode a save the disk refuses shows in the status bar and goes back
// to the server, which puts it beside the tool's answer.
TEST(MainWindow, McpModeSaveFailuresAreReportedToUserAndServer)
{
    const QString box = stepFile(QStringLiteral("full.step"), velto::test::makeBox());
    auto window = shownWindow();
    window->setMcpMode(true);
    window->openFile(box);
    ASSERT_TRUE(waitForImport(*window));
    window->viewerWidget()->runCommand(QStringLiteral("measure edge E1"));
    ASSERT_TRUE(window->isSavePending());
    QString error;
    bool saved = true;
    {
        velto::test::FileSizeLimit full(0);
        saved = window->flushPendingAutoSave(&error);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, QStringLiteral("File too large"));
    EXPECT_EQ(status(*window), QStringLiteral("Failed to save .vlt project: File too large"));
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("full.vlt"))));
}

// A project whose STEP file is gone: the box with its message, or, for an
// unattended caller, the same message handed back without a box.
TEST(MainWindow, ProjectWithMissingStepFileIsReported)
{
    const QString box = stepFile(QStringLiteral("gone.step"), velto::test::makeBox());
    const QString project = tempPath(QStringLiteral("gone.vlt"));
    {
        auto window = shownWindow();
        window->openFile(box);
        ASSERT_TRUE(waitForImport(*window));
        window->viewerWidget()->runCommand(QStringLiteral("measure edge E1"));
        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    }
    ASSERT_TRUE(QFile::remove(box));
    const QString expected = QStringLiteral("The project references a missing STEP file:\n%1").arg(box);

    auto window = shownWindow();
    QString title;
    QString text;
    EXPECT_TRUE(answerDialog<QMessageBox>([&] { window->openFile(project); },
        [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            box->done(QMessageBox::Cancel);
        }));
    EXPECT_EQ(title, QStringLiteral("STEP file not found"));
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(window->isImportRunning());
    EXPECT_TRUE(window->currentStepPath().isEmpty());

    window->setProperty("suppressErrorDialogs", true);
    window->openFile(project);
    EXPECT_EQ(window->lastOpenError(), expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A damaged project beside the STEP file: the model opens, the reason shows,
// and no save ever overwrites the damaged file.
TEST(MainWindow, DamagedSiblingProjectIsNeverOverwritten)
{
    const QString box = stepFile(QStringLiteral("damaged.step"), velto::test::makeBox());
    const QString project = tempPath(QStringLiteral("damaged.vlt"));
    const QByteArray damaged("{\"schemaVersion\": 9, \"source\": ");
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    auto window = shownWindow();
    window->openFile(box);
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->currentStepPath(), box);
    EXPECT_TRUE(
        status(*window).startsWith(QLatin1String("Existing .vlt file was not loaded and will not be overwritten: ")))
        << status(*window).toStdString();
    EXPECT_FALSE(window->isProjectWritable());

    ASSERT_TRUE(window->viewerWidget()->runCommand(QStringLiteral("measure edge E1")).startsWith("Length: "));
    EXPECT_FALSE(window->isAutoSaveScheduled());
    QString error;
    EXPECT_FALSE(window->saveProjectNow(&error));
    EXPECT_EQ(error, QStringLiteral("The current .vlt file is protected from overwrite"));
    EXPECT_EQ(window->projectWriteCount(), 0);
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST(MainWindow, CommandBoxRunsALineAndShowsTheReplyOnOneLine)
{
    const QString box = stepFile(QStringLiteral("cmd.step"), velto::test::makeBox(100, 50, 20));
    auto window = shownWindow();
    window->openFile(box);
    ASSERT_TRUE(waitForImport(*window));
    QLineEdit* line = window->commandLineEdit();

    line->setText(QStringLiteral("   "));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("   "));

    line->clear();
    QTest::keyClicks(line, QStringLiteral("measure edge E1"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(window->viewerWidget()->dimensionRecords().size(), 1u);
    const QString reply = status(*window);
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_EQ(window->toastWidget()->text(), reply);

    // The help text runs over many lines: the status bar shows its first
    // line, the toast the whole reply.
    QTest::keyClicks(line, QStringLiteral("help"));
    QTest::keyClick(line, Qt::Key_Return);
    const QString help = status(*window);
    EXPECT_EQ(help.toStdString(), "Commands:");
    EXPECT_EQ(window->toastWidget()->message(), window->lastCommandReply());
    EXPECT_GT(window->toastWidget()->message().count(QLatin1Char('\n')), 20);
}

TEST(MainWindow, DroppedStepFilesOpenAndOtherFilesAreRefused)
{
    const QString box = stepFile(QStringLiteral("DROPPED.STP"), velto::test::makeBox());
    const QString text = tempPath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a model\n");
    }
    auto window = shownWindow();
    const auto drag = [&](const QString& path) {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path), QUrl::fromLocalFile(box) });
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        return enter.isAccepted();
    };

    EXPECT_FALSE(drag(text)); // the second URL is not looked at
    EXPECT_FALSE(window->isImportRunning());
    EXPECT_TRUE(window->currentStepPath().isEmpty());

    EXPECT_TRUE(drag(box));
    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->currentStepPath(), box);
}

// Closing saves at once; destroying the window while a file is read stops
// the reader and waits for it.
TEST(MainWindow, ClosingSavesAndDestructionWaitsForTheImport)
{
    const QString box = stepFile(QStringLiteral("closing.step"), velto::test::makeBox());
    auto window = shownWindow();
    window->openFile(box);
    ASSERT_TRUE(waitForImport(*window));
    window->setAutoSaveEnabled(false);
    ASSERT_TRUE(window->viewerWidget()->runCommand(QStringLiteral("measure edge E2")).startsWith("Length: "));
    EXPECT_FALSE(window->isAutoSaveScheduled());
    EXPECT_EQ(window->projectWriteCount(), 0);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->projectWriteCount(), 1);
    velto::ProjectData read;
    QString error;
    ASSERT_TRUE(velto::readProjectFile(tempPath(QStringLiteral("closing.vlt")), read, error)) << error.toStdString();
    EXPECT_EQ(read.dimensions.size(), 1u);

    auto busy = shownWindow();
    busy->openFile(box);
    ASSERT_TRUE(busy->isImportRunning());
    busy.reset();
}
