// Every save dialog of the window, answered as a user answers it: a name typed
// without the format's suffix (or with another one) over a file, or a link to
// nothing, that already holds the suffixed name. The user is asked once, about
// the file that would be written; "No" leaves it as it was, "Yes" writes it.
#include "app/MainWindow.h"

#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/NamedStepFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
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

#include <unistd.h>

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
    // A file of the user's has the typed name too: it is neither asked
    // about nor written.
    bool typedThere = false;
    // What has the written name is a link to nothing, which the write
    // replaces as it would a file.
    bool brokenLink = false;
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
        // the file of the other format is not the one asked about.
        { "sheet DXF named .pdf", "Export 2D Drawing", "x.pdf", "x.pdf.dxf",
            [](MainWindow& w) { w.exportDrawing(true); }, sheet, true },
        { "sheet PDF named .dxf", "Export 2D Drawing", "a.dxf", "a.dxf.pdf",
            [](MainWindow& w) { w.exportDrawing(false); }, pdf, true },
        { "dimensions JSON", "Export Dimensions", "mine", "mine.json",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-json"), false); }, parsesAsJson },
        { "dimensions JSON over a link to nothing", "Export Dimensions", "mine", "mine.json",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-json"), false); }, parsesAsJson, false, true },
        { "dimensions JSON named .pdf over a link to nothing", "Export Dimensions", "other.pdf", "other.pdf.json",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-json"), false); }, parsesAsJson, false, true },
        { "dimensions CSV", "Export Dimensions", "mine", "mine.csv",
            [](MainWindow& w) { w.onRibbonCommand(QStringLiteral("d-csv"), false); }, csv },
        { "project", "Save Velto project as", "mine", "mine.vlt", [](MainWindow& w) { w.saveProjectAs(); },
            parsesAsJson },
        { "project named .stp", "Save Velto project as", "ANC101.stp", "ANC101.stp.vlt",
            [](MainWindow& w) { w.saveProjectAs(); }, parsesAsJson, true },
    };
    for (const SaveRow& row : rows) {
        SCOPED_TRACE(row.kind);
        const QString folder = velto::test::tempPath(QString::fromLatin1(row.kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString typed = QDir(folder).filePath(QString::fromLatin1(row.typed));
        const QString written = QDir(folder).filePath(QString::fromLatin1(row.written));
        const QString nowhere = QDir(folder).filePath(QStringLiteral("gone/nothing"));
        ASSERT_TRUE(row.brokenLink ? QFile::link(nowhere, written) : writeBytes(written, kOldBytes));
        if (row.typedThere) {
            ASSERT_TRUE(writeBytes(typed, kOldBytes));
        }
        // The name as typed is the user's file, or nothing.
        const auto typedKept = [&] { return row.typedThere ? bytesOf(typed) == kOldBytes : !QFileInfo::exists(typed); };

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
        if (row.brokenLink) {
            EXPECT_EQ(QFileInfo(written).symLinkTarget().toStdString(), nowhere.toStdString())
                << "answered No, yet written";
        } else {
            EXPECT_EQ(bytesOf(written).toStdString(), kOldBytes.toStdString()) << "answered No, yet written";
        }
        EXPECT_TRUE(typedKept()) << "the name as typed was written";

        // "Yes": the file is written whole, as the kind writes it.
        caption.clear();
        asked.clear();
        ModalScript agreed;
        agreed.then(typeName(typed, &caption)).then(answerReplace(QMessageBox::Yes, &asked));
        EXPECT_TRUE(agreed.run([&] { row.open(*window); })) << "the replace question did not come";
        EXPECT_TRUE(questionsBeyond(agreed).isEmpty()) << agreed.unexpected.join(" / ").toStdString();
        EXPECT_EQ(caption.toStdString(), row.caption) << agreed.unexpected.join(" / ").toStdString();
        EXPECT_TRUE(asked.contains(QString::fromLatin1(row.written))) << asked.toStdString();
        const QByteArray bytes = bytesOf(written);
        EXPECT_TRUE(row.sound(bytes)) << bytes.left(200).toStdString()
                                      << "\nstatus: " << window->statusBar()->currentMessage().toStdString()
                                      << "\nreply: " << window->lastCommandReply().toStdString();
        EXPECT_TRUE(typedKept()) << "the name as typed was written";
        EXPECT_FALSE(QFileInfo(written).isSymLink()) << "the link was kept";
    }
    // Save As made the last row's project the window's.
    EXPECT_EQ(window->currentProjectPath(),
        QFileInfo(velto::test::tempPath(QStringLiteral("project named .stp/ANC101.stp.vlt"))).absoluteFilePath());
}

// A name typed without a suffix over nothing is written without a question;
// one with the suffix over a file is asked about once.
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

// Save As never puts the project in place of a file the open model was read
// from, however the typed name reaches it: as it is, relative to another
// folder of the dialog's, a link to the assembly's file or another hard link
// to a part file. Each is refused with the reason once the replacement
// is confirmed; the file keeps its bytes and the window its project. Over the
// project file itself, which every save writes, Save As is a save.
TEST(SaveDialogsWindow, SaveAsNeverWritesOverAFileTheModelWasReadFrom)
{
    QString dir = velto::test::tempPath(QStringLiteral("save as over the model"));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/sub")));
    dir = QFileInfo(dir).canonicalFilePath();
    const QString frame = dir + QStringLiteral("/frame.stp");
    const QString pin = dir + QStringLiteral("/pin.vlt");
    ASSERT_TRUE(velto::test::writeAssemblyWithPartFiles(frame, QStringLiteral("frame"),
        { { QStringLiteral("block"), velto::test::makeBox(10, 20, 30), { gp_Vec(0, 0, 0) } },
            { QStringLiteral("pin"), velto::test::makeCylinder(2, 20), { gp_Vec(50, 0, 0) } } }));
    QString error;
    ASSERT_TRUE(velto::test::renamePartFile(frame, QStringLiteral("pin.stp"), QStringLiteral("pin.vlt"), error))
        << error.toStdString();
    ASSERT_TRUE(QFile::link(frame, dir + QStringLiteral("/lnk.vlt")));
    ASSERT_EQ(
        ::link(QFile::encodeName(pin).constData(), QFile::encodeName(dir + QStringLiteral("/hard.vlt")).constData()),
        0);
    const QByteArray frameBytes = bytesOf(frame);
    const QByteArray pinBytes = bytesOf(pin);
    auto window = velto::test::windowWith(frame);
    ASSERT_EQ(window->viewerWidget()->model().parts.size(), 2u);
    const QString project = window->currentProjectPath();
    ASSERT_EQ(project, dir + QStringLiteral("/frame.vlt"));

    const QString ofPart = QStringLiteral(": it is a part file the open model was read from");
    struct Row {
        QString typed;
        QString folder; // the dialog's
        QString asked; // the file the question names
        QString refusal;
    };
    const Row rows[] = {
        { QStringLiteral("pin"), dir, pin, QStringLiteral("Refused to write ") + pin + ofPart },
        // The dialog hands the name back as a whole path.
        { QStringLiteral("../pin"), dir + QStringLiteral("/sub"), pin,
            QStringLiteral("Refused to write ") + pin + ofPart },
        { QStringLiteral("lnk"), dir, dir + QStringLiteral("/lnk.vlt"),
            QStringLiteral("Refused to write ") + dir
                + QStringLiteral("/lnk.vlt: it is the file the open model was read from, ") + frame },
        { QStringLiteral("hard"), dir, dir + QStringLiteral("/hard.vlt"),
            QStringLiteral("Refused to write ") + dir + QStringLiteral("/hard.vlt") + ofPart + QStringLiteral(", ")
                + pin },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        QString asked;
        QString told;
        ModalScript script;
        script
            .then([&row](QWidget* widget) {
                if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
                    dialog->setDirectory(row.folder);
                    acceptSavePath(dialog, row.typed);
                }
            })
            .then(answerReplace(QMessageBox::Yes, &asked))
            .then([&told](QWidget* widget) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box) {
                    widget->close();
                    return;
                }
                told = box->windowTitle() + QStringLiteral(": ") + box->text();
                box->accept();
            });
        EXPECT_TRUE(script.run([&] { window->saveProjectAs(); }));
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(" / ").toStdString();
        EXPECT_EQ(
            asked.toStdString(), QString(row.asked + " already exists.\nDo you want to replace it?").toStdString());
        EXPECT_EQ(told.toStdString(), QString("Cannot save Velto project: " + row.refusal).toStdString());
        EXPECT_EQ(bytesOf(frame), frameBytes);
        EXPECT_EQ(bytesOf(pin), pinBytes);
        EXPECT_EQ(window->currentProjectPath(), project);
    }
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/lnk.vlt")).isSymLink());

    window->saveProject();
    ASSERT_TRUE(parsesAsJson(bytesOf(project)));
    QString asked;
    QString caption;
    ModalScript over;
    over.then(typeName(dir + QStringLiteral("/frame"), &caption)).then(answerReplace(QMessageBox::Yes, &asked));
    EXPECT_TRUE(over.run([&] { window->saveProjectAs(); }));
    EXPECT_TRUE(over.unexpected.isEmpty()) << over.unexpected.join(" / ").toStdString();
    EXPECT_EQ(asked.toStdString(), QString(project + " already exists.\nDo you want to replace it?").toStdString());
    EXPECT_EQ(
        window->statusBar()->currentMessage().toStdString(), "Saved as frame.vlt; automatic save now uses this file");
    EXPECT_TRUE(parsesAsJson(bytesOf(project)));
    EXPECT_EQ(bytesOf(frame), frameBytes);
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
