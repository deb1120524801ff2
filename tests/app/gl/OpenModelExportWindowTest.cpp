// The window's exports on a STEP model stored under an export's name (the
// reader takes it by its content): the save dialog answered with the model's
// own path, or with a link to it, and the replacement confirmed, the export
// is refused with the reason and the model keeps its bytes.
#include "app/MainWindow.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The save dialog given `path`, and the question whether to replace the
// file there answered Yes.
bool saveOver(const std::function<void()>& start, const QString& path)
{
    QTimer yes;
    yes.setInterval(20);
    QObject::connect(&yes, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
    });
    yes.start();
    return velto::test::answerDialog<QFileDialog>(
        start, [&path](QFileDialog* dialog) { velto::test::acceptSavePath(dialog, path); });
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

} // namespace
