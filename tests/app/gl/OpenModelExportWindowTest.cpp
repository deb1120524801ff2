// The window's exports on a STEP model stored under an export's name, or on
// an assembly whose part files are (the reader takes them by their content):
// the save dialog answered with the file's own path, or another way to it,
// and the replacement confirmed, the export is refused with the reason and
// the file keeps its bytes.
#include "app/MainWindow.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/NamedStepFixtures.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The save dialog given `path` (typed in `folder` when one is given), and
// the question whether to replace the file there answered Yes.
bool saveOver(const std::function<void()>& start, const QString& path, const QString& folder = QString())
{
    QTimer yes;
    yes.setInterval(20);
    QObject::connect(&yes, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
    });
    yes.start();
    return velto::test::answerDialog<QFileDialog>(start, [&](QFileDialog* dialog) {
        if (!folder.isEmpty())
            dialog->setDirectory(folder);
        velto::test::acceptSavePath(dialog, path);
    });
}

TEST(OpenModelExportWindow, NoExportOfTheWindowWritesOverTheOpenModel)
{
    const QString dir = velto::test::tempPath("open-model-window");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Kind {
        QString suffix;
        // Where the window tells the refusal.
        bool onStatusLine;
        std::function<void(MainWindow&)> start;
    };
    const Kind kinds[] = {
        { "dxf", true, [](MainWindow& window) { window.exportDrawing(true); } },
        { "pdf", true, [](MainWindow& window) { window.exportDrawing(false); } },
        { "json", false, [](MainWindow& window) { window.onRibbonCommand("d-json", false); } },
        { "csv", false, [](MainWindow& window) { window.onRibbonCommand("d-csv", false); } },
    };
    for (const Kind& kind : kinds) {
        const QString model = dir + "/part." + kind.suffix;
        const QString link = dir + "/link." + kind.suffix;
        SCOPED_TRACE(model.toStdString());
        ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), model));
        ASSERT_TRUE(QFile::link(model, link));
        const QByteArray before = bytesOf(model);
        auto window = velto::test::windowWith(model);
        ASSERT_EQ(window->viewerWidget()->model().parts.size(), 1u);
        const QString fromModel = ": it is the file the open model was read from";
        const std::pair<QString, QString> targets[] = {
            { model, "Refused to write " + model + fromModel },
            { link, "Refused to write " + link + fromModel + ", " + model },
        };
        for (const auto& [path, refusal] : targets) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(saveOver([&] { kind.start(*window); }, path));
            EXPECT_EQ(
                kind.onStatusLine ? window->statusBar()->currentMessage() : velto::test::toastText(*window), refusal);
            EXPECT_EQ(bytesOf(model), before);
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// Each export kind once over a part file of the open assembly, and each way
// of naming it once: as it is, typed relative to the dialog's folder (which
// the dialog hands back as a whole path), a link and another hard link to
// it. The assembly opens whole after.
TEST(OpenModelExportWindow, NoExportOfTheWindowWritesOverAPartFileOfTheOpenAssembly)
{
    QString dir = velto::test::tempPath("open-assembly-window");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    dir = QFileInfo(dir).canonicalFilePath();
    QString error;
    const QString frame = velto::test::writeAssemblyWithPartFilesNamedAsExports(dir, error);
    ASSERT_FALSE(frame.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QFile::link(dir + "/bolt.pdf", dir + "/link.pdf"));
    ASSERT_EQ(
        ::link(QFile::encodeName(dir + "/lbr.csv").constData(), QFile::encodeName(dir + "/hard.csv").constData()), 0);
    const QStringList partFiles { "nut.dxf", "bolt.pdf", "plate.json", "lbr.csv", "rod.png" };
    std::vector<QByteArray> before;
    for (const QString& file : partFiles)
        before.push_back(bytesOf(dir + "/" + file));
    auto window = velto::test::windowWith(frame);
    // The nut, the bolt, the plate and the rod, with nothing left out.
    ASSERT_EQ(window->viewerWidget()->model().parts.size(), 4u);
    ASSERT_TRUE(window->toolLoadWarnings().isEmpty()) << window->toolLoadWarnings().join("\n").toStdString();

    const QString ofPart = ": it is a part file the open model was read from";
    struct Row {
        QString typed;
        QString folder; // the dialog's, for a relative name
        bool onStatusLine;
        std::function<void(MainWindow&)> start;
        QString refusal;
    };
    const Row rows[] = {
        { dir + "/nut.dxf", QString(), true, [](MainWindow& window) { window.exportDrawing(true); },
            "Refused to write " + dir + "/nut.dxf" + ofPart },
        { dir + "/link.pdf", QString(), true, [](MainWindow& window) { window.exportDrawing(false); },
            "Refused to write " + dir + "/link.pdf" + ofPart + ", " + dir + "/bolt.pdf" },
        { "../plate.json", dir + "/sub", false, [](MainWindow& window) { window.onRibbonCommand("d-json", false); },
            "Refused to write " + dir + "/plate.json" + ofPart },
        { dir + "/hard.csv", QString(), false, [](MainWindow& window) { window.onRibbonCommand("d-csv", false); },
            "Refused to write " + dir + "/hard.csv" + ofPart + ", " + dir + "/lbr.csv" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        EXPECT_TRUE(saveOver([&] { row.start(*window); }, row.typed, row.folder));
        const QString told = row.onStatusLine ? window->statusBar()->currentMessage() : velto::test::toastText(*window);
        EXPECT_EQ(told.toStdString(), row.refusal.toStdString());
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesOf(dir + "/" + partFiles[qsizetype(i)]), before[i]) << partFiles[qsizetype(i)].toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/link.pdf").isSymLink());

    window->openFile(frame);
    ASSERT_TRUE(velto::test::waitForImport(*window));
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 4u);
    EXPECT_TRUE(window->toolLoadWarnings().isEmpty()) << window->toolLoadWarnings().join("\n").toStdString();
}

} // namespace
