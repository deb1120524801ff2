// The ribbon's auto-dimension button on a virtual X server: the five console
// lines in order behind the progress card, the replies in one toast, a second
// click and a tool call that arrive while it runs.
// VELTO_AUTO_DIM_REPORT=<dir> runs the sequence on every real STEP file too
// and writes, per file, the replies and what "dimension validate" says, with
// a screenshot of the card and one of the dimensioned model (meant for the
// optimised build; the suite runs one small file).
#include "app/MainWindow.h"

#include "app/McpStart.h"
#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/ToastWidget.h"
#include "app/TsTranslator.h"
#include "assistant/McpLineReader.h"
#include "assistant/McpServer.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/WindowSetup.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/PosixPipe.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using velto::test::tempPath;

namespace {

using velto::test::availableBytes;
using velto::test::PosixPipe;
using velto::test::shownWindow;
using velto::test::waitForImport;
using velto::test::windowWith;

std::unique_ptr<MainWindow> windowWithHoledBlock()
{
    return velto::test::windowWithHoledBlock(QStringLiteral("auto-dim block.step"));
}

void clickAutoDimension(MainWindow& window)
{
    RibbonButton* button = window.ribbonWidget()->button(QStringLiteral("d-auto-dim"));
    ASSERT_NE(button, nullptr);
    button->click();
}

// What the card shows each time the sequence lets events through: a posted
// event that posts itself again is delivered once per pass of the event
// loop, so it samples every pause between two steps.
class CardProbe : public QObject {
public:
    struct Sample {
        int value = -1;
        QString label;
    };

    explicit CardProbe(MainWindow& window)
        : window(window)
    {
    }

    void start()
    {
        active = true;
        QCoreApplication::postEvent(this, new QEvent(kProbeEvent));
    }
    void stop() { active = false; }

    QFrame* card() const { return window.findChild<QFrame*>(QStringLiteral("autoDimCard")); }
    QProgressBar* bar() const { return card() ? card()->findChild<QProgressBar*>() : nullptr; }
    QLabel* stepLabel() const { return card() ? card()->findChild<QLabel*>(QStringLiteral("autoDimStep")) : nullptr; }

    std::vector<Sample> samples;
    // Runs at each new sample, with its index.
    std::function<void(std::size_t)> onSample;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kProbeEvent)
            return QObject::event(event);
        if (!active)
            return true;
        if (card() && card()->isVisible() && bar() && stepLabel()) {
            const Sample sample { bar()->value(), stepLabel()->text() };
            if (samples.empty() || samples.back().value != sample.value || samples.back().label != sample.label) {
                samples.push_back(sample);
                if (onSample)
                    onSample(samples.size() - 1);
            }
        }
        QCoreApplication::postEvent(this, new QEvent(kProbeEvent));
        return true;
    }

private:
    static constexpr QEvent::Type kProbeEvent = static_cast<QEvent::Type>(QEvent::User + 61);
    MainWindow& window;
    bool active = false;
};

const QStringList kStepLabels { "Dimensioning holes...", "Placing parts...", "Dimensioning profile...",
    "Dimensioning chamfers/fillets...", "Arranging dimensions..." };

TEST(AutoDimensionWindow, StepsRunInOrderBehindTheCardAndTheToastHoldsEveryReply)
{
    auto window = windowWithHoledBlock();
    OcctViewerWidget* viewer = window->viewerWidget();
    int finished = 0;
    QObject::connect(window.get(), &MainWindow::autoDimensionFinished, [&finished] { ++finished; });

    // The hole line follows the stored style; the other four never change.
    // Two holes, each sized and placed in x and y (or by ticks): six
    // records. The block has no second part to place, and no chamfer or
    // fillet. As a plate its outline gets the far walls' positions (100 and
    // 60) and its thickness (20); the two walls through the part's origin
    // have no offset to give, which is said once. Nine records in all.
    const QString summary = QStringLiteral("Auto Dimension made 9 dimension(s).\n"
                                           "Holes: 6 dimension(s).\n"
                                           "Outlines and sections: 3 dimension(s).\n"
                                           "Left out or worth a look:\n"
                                           "\u2022 The points have no offset along the chosen direction (2 times)");
    for (const char* style : { "point-distance", "progressive" }) {
        SCOPED_TRACE(style);
        viewer->clearDimensions();
        QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), QString::fromLatin1(style));
        CardProbe probe(*window);
        probe.start();
        clickAutoDimension(*window);
        probe.stop();

        ASSERT_EQ(probe.samples.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(probe.samples[static_cast<std::size_t>(i)].value, i);
            EXPECT_EQ(probe.samples[static_cast<std::size_t>(i)].label, kStepLabels[i]);
        }
        EXPECT_EQ(probe.bar()->value(), 5);
        EXPECT_EQ(probe.bar()->maximum(), 5);
        EXPECT_FALSE(probe.card()->isVisible());
        EXPECT_FALSE(window->isAutoDimensionRunning());
        EXPECT_EQ(window->toastWidget()->message().toStdString(), summary.toStdString());
        EXPECT_EQ(viewer->dimensionRecords().size(), 9u);
    }
    EXPECT_EQ(finished, 2);
}

// The automatic drawing scale (the sheet's, which sizes the values in the
// view) counts the dimensions; after a run the view shows them as the saved
// project shows them when it is opened again.
TEST(AutoDimensionWindow, TheValuesMadeShowAtTheSizeTheReopenedProjectGivesThem)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    QSettings().remove(QStringLiteral("dimensions/holePositionStyle"));
    QString project;
    double beforeRun = 0.0;
    double afterRun = 0.0;
    {
        auto window
            = windowWith(velto::test::copiedRealStep(QStringLiteral("ANC101.stp"), QStringLiteral("scale ANC101.stp")));
        ASSERT_FALSE(window->annotationScaleChoice() > 0.0) << "the drawing scale is left automatic";
        beforeRun = window->viewerWidget()->currentAnnotationScale();
        clickAutoDimension(*window);
        ASSERT_FALSE(window->viewerWidget()->dimensionRecords().empty());
        afterRun = window->viewerWidget()->currentAnnotationScale();
        window->saveProject();
        project = window->currentProjectPath();
        ASSERT_TRUE(window->close());
    }
    auto reopened = windowWith(project);
    ASSERT_FALSE(reopened->viewerWidget()->dimensionRecords().empty());
    const double reopenedScale = reopened->viewerWidget()->currentAnnotationScale();
    ASSERT_NE(beforeRun, reopenedScale) << "the part's dimensions change its sheet's scale (1:5 alone, 1:2 with them)";
    EXPECT_DOUBLE_EQ(afterRun, reopenedScale);
}

TEST(AutoDimensionWindow, WithoutAModelTheSummarySaysThereIsNothingToDimension)
{
    auto window = shownWindow();
    clickAutoDimension(*window);
    EXPECT_EQ(window->toastWidget()->message().toStdString(), "No model is loaded: there is nothing to dimension.");
    // The card was built on first use and is hidden again; the title is the
    // one the card always carries.
    QFrame* card = window->findChild<QFrame*>(QStringLiteral("autoDimCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());
    QLabel* title = card->findChild<QLabel*>(QStringLiteral("autoDimTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Auto Dimension"));
}

TEST(AutoDimensionWindow, InAJapaneseInterfaceTheCardIsJapanese)
{
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    {
        auto window = shownWindow();
        CardProbe probe(*window);
        probe.start();
        clickAutoDimension(*window);
        probe.stop();
        QStringList labels;
        for (const CardProbe::Sample& sample : probe.samples)
            labels << sample.label;
        EXPECT_EQ(labels.join(QLatin1Char('|')).toStdString(),
            "穴の寸法を記入中...|部品を配置中...|外形の寸法を記入中...|面取り/"
            "フィレットの寸法を記入中...|寸法を整列中...");
        QLabel* title = probe.card()->findChild<QLabel*>(QStringLiteral("autoDimTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), "自動寸法");
    }
    QCoreApplication::removeTranslator(&translator);
}

// A plate with three nuts of one part standing on it and a rod apart from
// it, as one assembly: parts that share a name, one that touches nothing.
QString writeNutsOnAPlate(const QString& fileName)
{
    const QString path = tempPath(fileName);
    const bool written = velto::test::writeAssemblyStep(path, QStringLiteral("frame"),
        { { QStringLiteral("plate"), velto::test::makeBoxWithHoles(), { gp_Vec(0, 0, 0) } },
            { QStringLiteral("nut"), BRepPrimAPI_MakeBox(10, 10, 6).Shape(),
                { gp_Vec(5, 5, 20), gp_Vec(45, 5, 20), gp_Vec(85, 45, 20) } },
            { QStringLiteral("rod"), BRepPrimAPI_MakeBox(8, 8, 40).Shape(), { gp_Vec(200, 0, 0) } } });
    return written ? path : QString();
}

// In the Japanese interface, Auto Dimension's summary and Check Errors' report
// are Japanese sentences, clicked for as a user clicks: the parts are named as
// the tree names them (the three nuts told apart), never by internal ids, no
// remark is said twice, and the report is no JSON.
TEST(AutoDimensionWindow, InAJapaneseInterfaceTheSummaryAndTheCheckReadAsJapaneseSentences)
{
    const QString path = writeNutsOnAPlate(QStringLiteral("auto-dim nuts.step"));
    ASSERT_FALSE(path.isEmpty());
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    {
        auto window = windowWith(path);
        OcctViewerWidget* viewer = window->viewerWidget();
        ASSERT_EQ(viewer->model().parts.size(), 5u);
        RibbonButton* autoDimension = window->ribbonWidget()->button(QStringLiteral("d-auto-dim"));
        ASSERT_NE(autoDimension, nullptr);
        QTest::mouseClick(autoDimension, Qt::LeftButton);
        const QString summary = window->toastWidget()->message();
        velto::test::screenshot(*window, QStringLiteral("auto-dim-summary-ja.png"));

        RibbonButton* check = window->ribbonWidget()->button(QStringLiteral("d-validate"));
        if (!check) {
            velto::test::selectTab(*window, QStringLiteral("表示"));
            check = window->ribbonWidget()->button(QStringLiteral("d-validate"));
        }
        ASSERT_NE(check, nullptr);
        QTest::mouseClick(check, Qt::LeftButton);
        const QString report = window->toastWidget()->message();
        velto::test::screenshot(*window, QStringLiteral("check-errors-ja.png"));

        SCOPED_TRACE(summary.toStdString());
        SCOPED_TRACE(report.toStdString());
        EXPECT_TRUE(summary.startsWith(
            QStringLiteral("自動寸法で %1 個の寸法を記入しました。").arg(viewer->dimensionRecords().size())));
        EXPECT_FALSE(report.contains(QLatin1Char('{')));
        EXPECT_FALSE(report.contains(QLatin1String("\"complete\"")));
        for (const QString& text : { summary, report }) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << "a line said twice";
            for (QString line : lines) {
                EXPECT_FALSE(line.contains(QLatin1String("0:1:1"))) << line.toStdString();
                // The nuts are told apart wherever one is named.
                static const QRegularExpression nut(QStringLiteral("nut(?! #[123])"));
                EXPECT_FALSE(line.contains(nut)) << line.toStdString();
                static const QRegularExpression names(
                    QStringLiteral("plate|nut #[123]|rod|frame|[a-z]+-group-[A-Z]|F[0-9]+|E[0-9]+"));
                line.remove(names);
                EXPECT_TRUE(velto::test::hasJapanese(line)) << line.toStdString();
                EXPECT_FALSE(velto::test::hasEnglishWord(line)) << line.toStdString();
            }
        }
    }
    QCoreApplication::removeTranslator(&translator);
}

// While a file is still being read, its model is about to replace the shown
// one: the sequence does not start, and says why.
TEST(AutoDimensionWindow, NothingRunsWhileAModelIsLoading)
{
    const QString path = tempPath(QStringLiteral("auto-dim loading.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
    auto window = shownWindow();
    int finished = 0;
    QObject::connect(window.get(), &MainWindow::autoDimensionFinished, [&finished] { ++finished; });
    window->openFile(path);
    ASSERT_TRUE(window->isImportRunning());
    clickAutoDimension(*window);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(window->toastWidget()->message(), QStringLiteral("Auto Dimension waits until the model has loaded"));
    EXPECT_TRUE(waitForImport(*window));
    EXPECT_TRUE(window->viewerWidget()->dimensionRecords().empty());
}

// Something that is not user input (the in-app assistant's tool, here a
// posted call) opens another file between two steps: the rest of the steps
// do not run, on either model, and the toast says why.
TEST(AutoDimensionWindow, AnotherModelOpenedDuringARunStopsIt)
{
    auto window = windowWithHoledBlock();
    const QString other = tempPath(QStringLiteral("auto-dim other.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), other));
    int finished = 0;
    QObject::connect(window.get(), &MainWindow::autoDimensionFinished, [&finished] { ++finished; });
    CardProbe probe(*window);
    probe.onSample = [&](std::size_t index) {
        if (index == 1)
            window->openFile(other);
    };
    probe.start();
    clickAutoDimension(*window);
    probe.stop();
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(probe.samples.size(), 2u);
    const QStringList lines = window->toastWidget()->message().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last(), QStringLiteral("Auto Dimension stopped: another model was opened"));
    EXPECT_FALSE(window->findChild<QFrame*>(QStringLiteral("autoDimCard"))->isVisible());

    ASSERT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->currentStepPath(), other);
    EXPECT_TRUE(window->viewerWidget()->dimensionRecords().empty());
}

// A second click while the sequence runs, delivered at once or queued behind
// it, starts no second run. Without a model the five steps still run, and
// quickly.
TEST(AutoDimensionWindow, ASecondClickDuringARunIsIgnored)
{
    auto window = shownWindow();
    int finished = 0;
    QObject::connect(window.get(), &MainWindow::autoDimensionFinished, [&finished] { ++finished; });
    RibbonButton* button = window->ribbonWidget()->button(QStringLiteral("d-auto-dim"));
    ASSERT_NE(button, nullptr);
    CardProbe probe(*window);
    probe.onSample = [&](std::size_t index) {
        if (index == 1)
            QTest::mouseClick(button, Qt::LeftButton);
        if (index == 2) {
            const QPointF centre = QRectF(button->rect()).center();
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier));
        }
    };
    probe.start();
    QTest::mouseClick(button, Qt::LeftButton);
    probe.stop();
    // A click that had slipped past the run would start another one here.
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.samples.size(), 5u);
    EXPECT_EQ(finished, 1);
}

// A tool call read while the sequence runs waits for its end: it sees every
// dimension the five steps made, and its answer comes after the toast. The
// request takes the server's own road: a pipe, the reader thread and the
// event it posts to the window's thread.
TEST(AutoDimensionWindow, AToolCallArrivingDuringARunWaitsUntilItEnds)
{
    PosixPipe input;
    PosixPipe output;
    ASSERT_GE(input.read, 0);
    ASSERT_GE(output.read, 0);
    std::weak_ptr<const velto::McpReaderLink> reader;
    {
        auto window = windowWithHoledBlock();
        McpServer* server = velto::startMcpServer(*window, true, output.write, input.read);
        reader = server->readerLink();
        const QByteArray call = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"run_command",)"
                                R"("arguments":{"line":"dimensions list"}}})"
                                "\n";
        ASSERT_EQ(::write(input.write, call.constData(), static_cast<size_t>(call.size())), call.size());

        // The reader thread posts the line whenever it gets to it; the first
        // pause of the sequence waits until it has come, as a request does
        // that comes while the steps run.
        std::vector<qsizetype> waiting;
        bool arrived = false;
        CardProbe probe(*window);
        probe.onSample = [&](std::size_t index) {
            if (index == 0)
                arrived = QTest::qWaitFor([&] { return server->waitingLineCount() > 0; }, velto::test::kEventTimeoutMs);
            waiting.push_back(server->waitingLineCount());
        };
        probe.start();
        clickAutoDimension(*window);
        probe.stop();
        ASSERT_TRUE(arrived) << "the request never reached the server";
        ASSERT_EQ(waiting.size(), 5u);
        // The line had arrived by the first step and still waited at the
        // last.
        EXPECT_EQ(waiting.front(), 1);
        EXPECT_EQ(waiting.back(), 1);
        QByteArray answer = availableBytes(output.read);
        EXPECT_TRUE(answer.isEmpty()) << "answered before the sequence ended";
        const QString finalList = window->viewerWidget()->runCommand(QStringLiteral("dimensions list"));

        const QDeadlineTimer deadline(60000);
        while (!answer.contains('\n') && !deadline.hasExpired()) {
            QTest::qWait(20);
            answer += availableBytes(output.read);
        }
        const QJsonObject message = QJsonDocument::fromJson(answer.trimmed()).object();
        ASSERT_EQ(message.value("id"), 7) << answer.toStdString();
        const QString listed
            = message.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
        EXPECT_EQ(listed.toStdString(), finalList.toStdString());
        EXPECT_FALSE(window->viewerWidget()->dimensionRecords().empty());
    }
    // The server is gone: the reader wakes at the end of input and returns.
    input.closeWrite();
    const QDeadlineTimer deadline(velto::test::kEventTimeoutMs);
    while (!reader.expired() && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(reader.expired());
}

struct FileRun {
    QString replies;
    QString validation;
    int dimensions = 0;
    std::vector<double> values; // the records' model values, ascending
};

FileRun runOnFile(const QString& original, const QString& screenshotDir)
{
    FileRun run;
    // A copy: the window saves its project beside the model, and the shared
    // files must stay as they are for every other test.
    const QString path = tempPath(QStringLiteral("auto-dim ") + QFileInfo(original).fileName());
    QFile::remove(path);
    QFile::remove(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + ".vlt");
    EXPECT_TRUE(QFile::copy(original, path)) << path.toStdString();
    auto window = windowWith(path);
    EXPECT_TRUE(window->viewerWidget()->hasModel()) << path.toStdString();
    CardProbe probe(*window);
    const QString stem = QFileInfo(original).completeBaseName();
    if (!screenshotDir.isEmpty()) {
        probe.onSample = [&](std::size_t index) {
            if (index == 2)
                window->screen()->grabWindow(0).save(QDir(screenshotDir).filePath(stem + "-card.png"));
        };
    }
    probe.start();
    clickAutoDimension(*window);
    probe.stop();
    EXPECT_EQ(probe.samples.size(), 5u) << path.toStdString();
    run.replies = window->toastWidget()->message();
    run.validation = window->viewerWidget()->runCommand(QStringLiteral("dimension validate"));
    run.dimensions = static_cast<int>(window->viewerWidget()->dimensionRecords().size());
    for (const velto::DimensionRecord& record : window->viewerWidget()->dimensionRecords())
        run.values.push_back(record.modelValue);
    std::sort(run.values.begin(), run.values.end());
    if (!screenshotDir.isEmpty()) {
        QTest::qWait(300);
        window->screen()->grabWindow(0).save(QDir(screenshotDir).filePath(stem + "-model.png"));
    }
    return run;
}

TEST(AutoDimensionWindow, ARealFileIsDimensionedWholeAndValidates)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    QSettings().remove(QStringLiteral("dimensions/holePositionStyle"));
    const QString reportDir = qEnvironmentVariable("VELTO_AUTO_DIM_REPORT");
    QStringList files;
    if (reportDir.isEmpty())
        files << QDir(velto::test::realStepDir()).filePath(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"));
    else
        files = velto::test::realStepFiles();
    QString report;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const FileRun run = runOnFile(path, reportDir);
        EXPECT_GT(run.dimensions, 0);
        EXPECT_TRUE(run.replies.startsWith(QStringLiteral("Auto Dimension made %1 dimension(s).").arg(run.dimensions)))
            << run.replies.toStdString();
        const QJsonObject validation = QJsonDocument::fromJson(run.validation.toUtf8()).object();
        EXPECT_FALSE(validation.isEmpty()) << run.validation.toStdString();
        if (reportDir.isEmpty()) {
            // An L 40 x 40 x 4 section 50 long: both legs, the wall and the
            // length, and nothing the audit still asks for.
            const std::vector<double> expected { 4.0, 40.0, 40.0, 50.0 };
            ASSERT_EQ(run.values.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(run.values[i], expected[i], 1e-6) << i;
            EXPECT_TRUE(validation.value("complete").toBool()) << run.validation.toStdString();
            EXPECT_TRUE(validation.value("missing").toArray().isEmpty()) << run.validation.toStdString();
            EXPECT_TRUE(validation.value("redundant").toArray().isEmpty()) << run.validation.toStdString();
            const QJsonObject angle = validation.value("features").toArray().at(0).toObject();
            EXPECT_EQ(angle.value("kind").toString().toStdString(), "angle");
            for (const char* key : { "legA", "legB", "thickness", "length" })
                EXPECT_EQ(angle.value(key).toString().toStdString(), "ok") << key;
        }
        report += QStringLiteral("## %1\n%2 dimensions\n### replies\n%3\n### dimension validate\n%4\n\n")
                      .arg(QFileInfo(path).fileName())
                      .arg(run.dimensions)
                      .arg(run.replies, run.validation);
    }
    if (!reportDir.isEmpty()) {
        QFile file(QDir(reportDir).filePath(QStringLiteral("auto-dim-report.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&file) << report;
    }
}

} // namespace
