// Every save dialog of the window, answered as a user answers it: a name typed
// without the format's suffix (or with another one) over a file that already
// holds the suffixed name. The user is asked about the file that would be
// written; "No" leaves its bytes as they were, "Yes" writes it.
#include "app/MainWindow.h"

#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velto::test::acceptSavePath;
using velto::test::ModalScript;

const QByteArray kOldBytes("the user's own file\n");

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Keeps the text of the replace question and answers it with `button`.
ModalScript::Step answerReplace(QMessageBox::StandardButton button, QString* asked)
{
    return [button, asked](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            *asked = QStringLiteral("(a %1 came instead of the question)").arg(widget->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
            return;
        }
        *asked = box->text();
        box->button(button)->click();
    };
}

ModalScript::Step typeName(const QString& path, QString* caption)
{
    return [path, caption](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog) {
            *caption = QStringLiteral("(a %1 came instead of the save dialog)").arg(widget->metaObject()->className());
            widget->close();
            return;
        }
        *caption = dialog->windowTitle();
        acceptSavePath(dialog, path);
    };
}

struct SaveRow {
    const char* kind;
    const char* caption;
    const char* typed; // into the dialog's name box, in the row's folder
    const char* written; // the file the window writes for that name
    std::function<void(MainWindow&)> open;
    // Whether the written file is what the window writes for its kind.
    std::function<bool(const QByteArray&)> sound;
};

// The questions among the widgets a script met beyond its steps. The save
// dialog, still finishing its accept when the script's timer looks, may be
// met once more; a second question is what must not come.
QStringList questionsBeyond(const ModalScript& script)
{
    return script.unexpected.filter(QStringLiteral("QMessageBox"));
}

bool parsesAsJson(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

TEST(SaveDialogsWindow, ATypedNameIsAskedAboutAsTheFileItWillBeWritten)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("save dialogs block.step"));
    window->commandLineEdit()->setText(QStringLiteral("dimension overall"));
    window->runCommandLine();
    ASSERT_EQ(window->viewerWidget()->dimensionRecords().size(), 3u) << window->lastCommandReply().toStdString();

    const auto sheet = [](const QByteArray& bytes) { return bytes.left(40).contains("SECTION"); };
    const auto pdf = [](const QByteArray& bytes) { return bytes.startsWith("%PDF-"); };
    const auto csv = [](const QByteArray& bytes) { return bytes.startsWith("id,type,value,"); };
    const SaveRow rows[] = {
        { "sheet DXF", "Export 2D Drawing", "mine", "mine.dxf", [](MainWindow& w) { w.exportDrawing(true); }, sheet },
        { "sheet PDF", "Export 2D Drawing", "mine", "mine.pdf", [](MainWindow& w) { w.exportDrawing(false); }, pdf },
        // The suffix of another format is kept and the format's own appended:
        // the dialog knew the name only without it.
        { "sheet DXF named .pdf", "Export 2D Drawing", "other.pdf", "other.pdf.dxf",
            [](MainWindow& w) { w.exportDrawing(true); }, sheet },
        { "dimensions JSON", "Export Dimensions", "mine", "mine.json",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-json"), false); }, parsesAsJson },
        { "dimensions CSV", "Export Dimensions", "mine", "mine.csv",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-csv"), false); }, csv },
        { "project", "Save Velto project as", "mine", "mine.vlt", [](MainWindow& w) { w.saveProjectAs(); },
            parsesAsJson },
        { "project named .step", "Save Velto project as", "copy.step", "copy.step.vlt",
            [](MainWindow& w) { w.saveProjectAs(); }, parsesAsJson },
    };
    for (const SaveRow& row : rows) {
        SCOPED_TRACE(row.kind);
        const QString folder = velto::test::tempPath(QString::fromLatin1(row.kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString typed = QDir(folder).filePath(QString::fromLatin1(row.typed));
        const QString written = QDir(folder).filePath(QString::fromLatin1(row.written));
        ASSERT_TRUE(writeBytes(written, kOldBytes));

        // "No": the question names the file, nothing is written, and the
        // dialog is there again for another name.
        QString caption;
        QString asked;
        QString captionAgain;
        ModalScript refused;
        refused.then(typeName(typed, &caption)).then(answerReplace(QMessageBox::No, &asked)).then([&](QWidget* widget) {
            captionAgain = widget->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
        });
        window->statusBar()->clearMessage();
        EXPECT_TRUE(refused.run([&] { row.open(*window); })) << "the replace question did not come";
        EXPECT_TRUE(refused.unexpected.isEmpty()) << refused.unexpected.join(" / ").toStdString();
        EXPECT_EQ(caption.toStdString(), row.caption);
        EXPECT_TRUE(asked.contains(QString::fromLatin1(row.written))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("already exists"))) << asked.toStdString();
        EXPECT_EQ(captionAgain.toStdString(), row.caption) << "the dialog stays for another name";
        EXPECT_EQ(bytesOf(written).toStdString(), kOldBytes.toStdString()) << "answered No, yet written";
        EXPECT_FALSE(QFileInfo::exists(typed)) << "the name as typed was written";

        // "Yes": the file is written whole, as the kind writes it.
        ModalScript agreed;
        agreed.then(typeName(typed, &caption)).then(answerReplace(QMessageBox::Yes, &asked));
        EXPECT_TRUE(agreed.run([&] { row.open(*window); })) << "the replace question did not come";
        EXPECT_TRUE(questionsBeyond(agreed).isEmpty()) << agreed.unexpected.join(" / ").toStdString();
        const QByteArray bytes = bytesOf(written);
        EXPECT_TRUE(row.sound(bytes)) << bytes.left(200).toStdString()
                                      << "\nstatus: " << window->statusBar()->currentMessage().toStdString()
                                      << "\nreply: " << window->lastCommandReply().toStdString();
        EXPECT_FALSE(QFileInfo::exists(typed)) << "the name as typed was written";
    }
    // Save As made the last row's project the window's.
    EXPECT_EQ(window->currentProjectPath(),
        QFileInfo(velto::test::tempPath(QStringLiteral("project named .step/copy.step.vlt"))).absoluteFilePath());
}

// A name typed without a suffix over nothing is written without a question;
// one with the suffix over a file is asked about by the dialog itself, once.
TEST(SaveDialogsWindow, OnlyAFileInTheWayIsAskedAbout)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("save dialogs new.step"));
    const QString folder = velto::test::tempPath(QStringLiteral("new"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString caption;
    ModalScript fresh;
    fresh.then(typeName(QDir(folder).filePath(QStringLiteral("fresh")), &caption));
    EXPECT_TRUE(fresh.run([&] { window->exportDrawing(true); }));
    EXPECT_TRUE(fresh.unexpected.isEmpty()) << fresh.unexpected.join(" / ").toStdString();
    EXPECT_TRUE(bytesOf(QDir(folder).filePath(QStringLiteral("fresh.dxf"))).left(40).contains("SECTION"));

    const QString full = QDir(folder).filePath(QStringLiteral("Full.DXF"));
    ASSERT_TRUE(writeBytes(full, kOldBytes));
    QString asked;
    ModalScript once;
    once.then(typeName(full, &caption)).then(answerReplace(QMessageBox::Yes, &asked));
    EXPECT_TRUE(once.run([&] { window->exportDrawing(true); }));
    EXPECT_TRUE(questionsBeyond(once).isEmpty()) << "asked twice: " << once.unexpected.join(" / ").toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Full.DXF"))) << asked.toStdString();
    EXPECT_TRUE(bytesOf(full).left(40).contains("SECTION"));
    EXPECT_FALSE(QFileInfo::exists(full + QStringLiteral(".dxf")));
}

// The id typed for a new title-block template names its file: a template
// already stored under it is asked about before it is replaced.
TEST(SaveDialogsWindow, ATypedTemplateIdOverAStoredTemplateIsAskedAbout)
{
    velto::test::ScopedEnv folder(
        "VELTO_TITLE_BLOCK_TEMPLATE_DIR", velto::test::tempPath(QStringLiteral("title-blocks")).toLocal8Bit());
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("save dialogs template.step"));
    QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
    ASSERT_TRUE(velto::test::addTitleBlockField(*window, QStringLiteral("drawing_no"), QStringLiteral("Drawing No.")));
    ASSERT_EQ(window->drawingViewWidget()->titleBlock().titleTemplate.fields.size(), 1u);

    ASSERT_TRUE(QDir().mkpath(velto::titleBlockTemplateDir()));
    const QString stored = velto::titleBlockTemplatePath(QStringLiteral("shop_a3"));
    ASSERT_TRUE(writeBytes(stored, kOldBytes));
    const auto typeId = [](QWidget* widget) {
        if (auto* input = qobject_cast<QInputDialog*>(widget)) {
            input->setTextValue(QStringLiteral("shop_a3"));
            input->accept();
        }
    };

    QString asked;
    ModalScript refused;
    refused.then(typeId).then(answerReplace(QMessageBox::No, &asked));
    EXPECT_TRUE(refused.run([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-save-tmpl")); }));
    EXPECT_TRUE(refused.unexpected.isEmpty()) << refused.unexpected.join(" / ").toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("shop_a3.titleblock.json"))) << asked.toStdString();
    EXPECT_EQ(bytesOf(stored).toStdString(), kOldBytes.toStdString()) << "answered No, yet written";
    EXPECT_EQ(window->drawingViewWidget()->titleBlock().titleTemplate.id, QStringLiteral("untitled"))
        << "the sheet's template took the id it was not saved under";

    ModalScript agreed;
    agreed.then(typeId).then(answerReplace(QMessageBox::Yes, &asked));
    EXPECT_TRUE(agreed.run([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-save-tmpl")); }));
    EXPECT_TRUE(agreed.unexpected.isEmpty()) << agreed.unexpected.join(" / ").toStdString();
    bool loaded = false;
    QString error;
    const velto::TitleBlockTemplate read = velto::loadTitleBlockTemplate(QStringLiteral("shop_a3"), &loaded, &error);
    EXPECT_TRUE(loaded) << error.toStdString();
    ASSERT_EQ(read.fields.size(), 1u);
    EXPECT_EQ(read.fields[0].id, QStringLiteral("drawing_no"));
}
