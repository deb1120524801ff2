// A project the window saved, reopened in the window: everything a user put
// into it comes back as it was saved, and saving it again writes the same
// content. Projects that cannot be restored whole, and saves that fail, lose
// nothing either.
// VELTO_ROUNDTRIP_REPORT=<dir> runs the round trip on every real STEP file
// and writes the result per file to <dir>/roundtrip-report.md (meant for the
// optimised build; the suite runs the clamp and the tie rod).
#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "assistant/ToolExecutor.h"
#include "dialogs/TextDialog.h"
#include "project/ProjectFile.h"
#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using velto::test::tempPath;

namespace {

using velto::test::answerDialog;
using velto::test::okOf;
using velto::test::waitForImport;
using velto::test::windowWith;

QJsonObject projectJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeJson(const QString& path, const QJsonObject& root)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(root).toJson()) > 0;
}

// The saved content as a comparable value: the picture changes with every
// render and is left out.
QJsonObject withoutThumbnail(QJsonObject root)
{
    root.remove(QStringLiteral("thumbnail"));
    return root;
}

// Equal JSON, numbers to a relative 1e-12: a direction read back is made a
// unit vector again, which may change its last digit.
bool sameJson(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isDouble() && b.isDouble())
        return std::abs(a.toDouble() - b.toDouble()) <= 1e-12 * std::max(1.0, std::abs(a.toDouble()));
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameJson(x[i], y[i]))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (const QString& key : x.keys())
            if (!sameJson(x.value(key), y.value(key)))
                return false;
        return true;
    }
    return a == b;
}

// The top-level sections in which two saves differ.
QStringList differingSections(const QJsonObject& a, const QJsonObject& b)
{
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    QStringList differing;
    for (const QString& key : keys) {
        if (sameJson(a.value(key), b.value(key)))
            continue;
        // A record list names its first differing record and what differs in it.
        const QJsonArray first = a.value(key).toArray();
        const QJsonArray second = b.value(key).toArray();
        QString detail;
        for (qsizetype i = 0; i < std::min(first.size(), second.size()) && detail.isEmpty(); ++i) {
            if (sameJson(first[i], second[i]))
                continue;
            const QJsonObject was = first[i].toObject();
            const QJsonObject now = second[i].toObject();
            QStringList fields;
            for (const QString& field : was.keys() + now.keys())
                if (!sameJson(was.value(field), now.value(field)) && !fields.join(",").contains(field + " "))
                    fields << field + QStringLiteral(" ")
                            + QString::fromUtf8(
                                QJsonDocument(QJsonArray { was.value(field) }).toJson(QJsonDocument::Compact))
                            + QStringLiteral(" -> ")
                            + QString::fromUtf8(
                                QJsonDocument(QJsonArray { now.value(field) }).toJson(QJsonDocument::Compact));
            detail = QStringLiteral(" (record %1 of %2: %3)").arg(i + 1).arg(first.size()).arg(fields.join(", "));
        }
        differing << key + detail;
    }
    return differing;
}

// A template with one field, where the title block dialogs find it.
void provideTitleBlockTemplate()
{
    velto::TitleBlockTemplate titleTemplate;
    titleTemplate.id = QStringLiteral("roundtrip");
    titleTemplate.name = QStringLiteral("Round trip");
    velto::TitleBlockField field;
    field.id = QStringLiteral("drawing_no");
    field.label = QStringLiteral("Drawing No.");
    field.x = 10.0;
    field.y = 10.0;
    field.width = 60.0;
    field.height = 8.0;
    titleTemplate.fields = { field };
    QString error;
    ASSERT_TRUE(velto::saveTitleBlockTemplate(titleTemplate, &error)) << error.toStdString();
}

// What one file's round trip found; `problems` is empty when the reopened
// project held everything as saved.
struct RoundTrip {
    int dimensions = 0;
    int roughness = 0;
    bool onLeader = false;
    QStringList problems;
};

// Puts every kind of user content into the open model's project with the
// window's own tools: the model's dimensions (Auto Dimension, or the command
// line given), a roughness label on a face and one on a dimension's leader,
// A3 paper, a sketch line and a text, a title-block value.
void annotate(MainWindow& window, const QString& dimensionLine, RoundTrip& run)
{
    OcctViewerWidget& viewer = *window.viewerWidget();
    if (dimensionLine.isEmpty()) {
        window.ribbonWidget()->button(QStringLiteral("d-auto-dim"))->click();
    } else {
        QLineEdit* line = window.commandLineEdit();
        line->setText(dimensionLine);
        QTest::keyClick(line, Qt::Key_Return);
    }
    run.dimensions = static_cast<int>(viewer.dimensionRecords().size());
    if (run.dimensions == 0)
        run.problems << QStringLiteral("no dimension was made: ") + window.lastCommandReply();

    // A label on a face, then one on another face whose label is brought to
    // a dimension's line until it holds on to it.
    window.onRibbonCommand(QStringLiteral("e-rough"), true);
    TopoDS_Shape first;
    const std::optional<QPoint> onFace = velto::test::pixelOnFace(viewer, {}, &first);
    if (onFace) {
        velto::test::toolClickAt(viewer, *onFace);
        viewer.updatePendingRoughnessPlacement(*onFace + QPoint(30, 30));
        velto::test::acceptRoughnessLabel(viewer);
    }
    const std::optional<QPoint> second = velto::test::pixelOnFace(viewer, { first });
    const auto records = viewer.dimensionRecords().toVector();
    for (std::size_t i = 0; second && i < records.size() && i < 12 && !run.onLeader; ++i) {
        if (records[i].state != velto::DimensionState::Valid)
            continue;
        const std::optional<QPoint> onDimension = velto::test::pixelOnDimension(viewer, records[i].id);
        if (!onDimension)
            continue;
        velto::test::toolClickAt(viewer, *second);
        if (!viewer.isPlacingRoughness())
            break;
        const std::optional<QPoint> holds = velto::test::firstPixelAround(*onDimension, 12, 2, [&](const QPoint& p) {
            viewer.updatePendingRoughnessPlacement(p);
            return viewer.pendingRoughnessRecord().attachment.type == velto::SurfaceRoughnessAttachmentType::LeaderLine;
        });
        if (holds) {
            viewer.updatePendingRoughnessPlacement(*holds);
            run.onLeader = velto::test::acceptRoughnessLabel(viewer);
        } else {
            QTest::keyClick(&viewer, Qt::Key_Escape);
        }
    }
    viewer.setMeasureMode(OcctViewerWidget::MeasureMode::None);
    run.roughness = static_cast<int>(viewer.surfaceRoughnessRecords().size());
    if (run.roughness < 1)
        run.problems << QStringLiteral("no roughness label was placed");

    // The sheet: A3, a line, a text, a title-block value.
    QComboBox* paper = window.paperSizeBox();
    paper->setCurrentIndex(paper->findText(QStringLiteral("A3")));
    Q_EMIT paper->activated(paper->currentIndex());
    window.onRibbonCommand(QStringLiteral("2d-line"), true);
    velto::DrawingViewWidget* sheet = window.drawingViewWidget();
    QCoreApplication::processEvents();
    velto::test::leftClick(sheet, QPoint(sheet->width() / 5, sheet->height() / 5));
    velto::test::leftClick(sheet, QPoint(sheet->width() / 3, sheet->height() / 5));
    window.onRibbonCommand(QStringLiteral("2d-text"), true);
    answerDialog<TextDialog>([&] { velto::test::leftClick(sheet, QPoint(sheet->width() / 5, sheet->height() / 3)); },
        [](TextDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("ROUND TRIP"));
            okOf(dialog)->click();
        });
    answerDialog<QDialog>([&] { window.runDrawingRibbonCommand(QStringLiteral("tb-choose")); },
        [](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Round trip"), Qt::MatchExactly);
            if (!found.isEmpty())
                list->setCurrentItem(found.front());
            okOf(dialog)->click();
        });
    answerDialog<QDialog>([&] { window.runDrawingRibbonCommand(QStringLiteral("tb-values")); },
        [](QDialog* dialog) {
            auto* table = dialog->findChild<QTableWidget*>();
            if (table && table->rowCount() > 0)
                qobject_cast<QLineEdit*>(table->cellWidget(0, 1))->setText(QStringLiteral("RT-0071"));
            okOf(dialog)->click();
        });
    if (sheet->sketchEntities().size() != 2)
        run.problems << QStringLiteral("the sketch holds %1 entities, not 2").arg(sheet->sketchEntities().size());
    if (sheet->titleBlock().values.value(QStringLiteral("drawing_no")).toString() != QStringLiteral("RT-0071"))
        run.problems << QStringLiteral("the title-block value was not taken");
}

// Annotates a copy of the file, saves, closes the window, reopens the
// project in a new one and compares.
RoundTrip roundTrip(const QString& original, const QString& dimensionLine)
{
    RoundTrip run;
    const QString step
        = velto::test::copiedRealStep(original, QStringLiteral("roundtrip ") + QFileInfo(original).fileName());
    if (step.isEmpty()) {
        run.problems << QStringLiteral("the file could not be copied");
        return run;
    }
    QString project;
    QJsonObject saved;
    {
        auto window = std::make_unique<MainWindow>();
        window->resize(1400, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
        window->openFile(step);
        EXPECT_TRUE(waitForImport(*window));
        annotate(*window, dimensionLine, run);
        // File > Save, then File > Exit.
        window->saveProject();
        project = window->currentProjectPath();
        saved = projectJson(project);
        if (!window->close())
            run.problems << QStringLiteral("the window did not close");
    }
    if (saved.isEmpty()) {
        run.problems << QStringLiteral("nothing was saved");
        return run;
    }

    auto reopened = windowWith(project);
    OcctViewerWidget& viewer = *reopened->viewerWidget();
    const QString status = reopened->statusBar()->currentMessage();
    if (!reopened->isProjectWritable())
        run.problems << QStringLiteral("the reopened project is protected: ") + status;
    // A project the window wrote loads without a word.
    const QStringList notes = reopened->toolProjectRestore().notes;
    if (!notes.isEmpty())
        run.problems << QStringLiteral("the reopening told: ") + notes.join(QStringLiteral(" | "));
    if (static_cast<int>(viewer.dimensionRecords().size()) != run.dimensions)
        run.problems << QStringLiteral("%1 of %2 dimensions came back")
                            .arg(viewer.dimensionRecords().size())
                            .arg(run.dimensions);
    if (static_cast<int>(viewer.surfaceRoughnessRecords().size()) != run.roughness)
        run.problems << QStringLiteral("%1 of %2 roughness labels came back")
                            .arg(viewer.surfaceRoughnessRecords().size())
                            .arg(run.roughness);
    int onLeader = 0;
    for (const velto::SurfaceRoughnessRecord& record : viewer.surfaceRoughnessRecords())
        if (record.attachment.type == velto::SurfaceRoughnessAttachmentType::LeaderLine)
            ++onLeader;
    if (onLeader != (run.onLeader ? 1 : 0))
        run.problems << QStringLiteral("%1 roughness labels on a leader came back").arg(onLeader);
    if (reopened->drawingPaperOverride() != std::optional<velto::PaperSize>(velto::PaperSize::A3))
        run.problems << QStringLiteral("the paper is not A3");
    const velto::DrawingViewWidget* sheet = reopened->drawingViewWidget();
    if (sheet->sketchEntities().size() != 2)
        run.problems << QStringLiteral("%1 sketch entities came back").arg(sheet->sketchEntities().size());
    if (sheet->titleBlock().values.value(QStringLiteral("drawing_no")).toString() != QStringLiteral("RT-0071"))
        run.problems << QStringLiteral("the title-block value did not come back");

    // Saved again unchanged: the same content.
    QString error;
    if (!reopened->saveProjectNow(&error))
        run.problems << QStringLiteral("the second save failed: ") + error;
    // Every point included: on an unchanged model a reference keeps the
    // place it was saved with.
    const QStringList differing = differingSections(withoutThumbnail(saved), withoutThumbnail(projectJson(project)));
    if (!differing.isEmpty())
        run.problems << QStringLiteral("a second save changed: ") + differing.join(QStringLiteral(", "));
    return run;
}

QString describe(const QString& file, const RoundTrip& run)
{
    return QStringLiteral("| %1 | %2 | %3 (%4 on a leader) | %5 |")
        .arg(file)
        .arg(run.dimensions)
        .arg(run.roughness)
        .arg(run.onLeader ? 1 : 0)
        .arg(run.problems.isEmpty() ? QStringLiteral("as saved") : run.problems.join(QStringLiteral("; ")));
}

// A roughness label whose leader end lies at 1e300, beside a sketch element
// of a kind this version does not know, in a project of a 100 x 50 x 20 box
// with one dimension, a paper, a title block and a sketch line.
QString projectWithHugeLeader(const QString& name)
{
    const QString step = tempPath(name + QStringLiteral(".step"));
    EXPECT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), step));
    QFile::remove(tempPath(name + QStringLiteral(".vlt")));
    QString project;
    {
        auto window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
        window->openFile(step);
        EXPECT_TRUE(waitForImport(*window));
        OcctViewerWidget& viewer = *window->viewerWidget();
        viewer.runCommand(QStringLiteral("measure edge E1"));
        window->onRibbonCommand(QStringLiteral("e-rough"), true);
        const std::optional<QPoint> onFace = velto::test::pixelOnFace(viewer, {});
        EXPECT_TRUE(onFace.has_value());
        if (onFace) {
            velto::test::toolClickAt(viewer, *onFace);
            viewer.updatePendingRoughnessPlacement(*onFace + QPoint(30, 30));
            EXPECT_TRUE(velto::test::acceptRoughnessLabel(viewer));
        }
        QString error;
        EXPECT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
        project = window->currentProjectPath();
    }
    QJsonObject root = projectJson(project);
    const QString dimensionId = root.value("dimensions").toArray().at(0).toObject().value("id").toString();
    QJsonArray roughness = root.value("surfaceRoughness").toArray();
    EXPECT_EQ(roughness.size(), 1);
    QJsonObject label = roughness.at(0).toObject();
    label.insert("attachment",
        QJsonObject { { "type", "leader_line" }, { "dimensionId", dimensionId }, { "parameter", 0.5 },
            { "fallbackSegment",
                QJsonObject {
                    { "start", QJsonArray { 0.0, 0.0, 20.0 } }, { "end", QJsonArray { 1e300, 0.0, 20.0 } } } } });
    roughness.replace(0, label);
    root.insert("surfaceRoughness", roughness);
    root.insert("drawingSketch",
        QJsonObject { { "entities",
            QJsonArray {
                QJsonObject { { "id", "line-1" }, { "kind", "line" }, { "a", QJsonObject { { "x", 20 }, { "y", 20 } } },
                    { "b", QJsonObject { { "x", 80 }, { "y", 20 } } } },
                QJsonObject { { "id", "arc-1" }, { "kind", "arc" }, { "radius", 5 } } } } });
    root.insert("drawingLayout", QJsonObject { { "paperOverride", 2 } });
    velto::TitleBlockTemplate titleTemplate;
    titleTemplate.id = QStringLiteral("kept");
    velto::TitleBlockField field;
    field.id = QStringLiteral("drawing_no");
    field.width = 40.0;
    field.height = 8.0;
    titleTemplate.fields = { field };
    root.insert("titleBlock",
        QJsonObject { { "templateId", "kept" }, { "templateSnapshot", velto::titleBlockTemplateToJson(titleTemplate) },
            { "values", QJsonObject { { "drawing_no", "HUGE-1" } } } });
    EXPECT_TRUE(writeJson(project, root));
    return project;
}

// The sections a save must never drop from that project, as written.
void expectSectionsKept(const QJsonObject& written, const QJsonObject& kept)
{
    const auto text = [](const QJsonValue& value) {
        return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).toStdString();
    };
    for (const char* key : { "surfaceRoughness", "titleBlock", "drawingLayout" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(text(written.value(QLatin1String(key))), text(kept.value(QLatin1String(key))));
    }
    // The line is written in full (its style and colour); the arc as it was.
    const QJsonArray sketch = written.value("drawingSketch").toObject().value("entities").toArray();
    ASSERT_EQ(sketch.size(), 2) << text(sketch);
    EXPECT_EQ(sketch[0].toObject().value("id"), "line-1");
    EXPECT_EQ(text(sketch[1]), text(kept.value("drawingSketch").toObject().value("entities").toArray()[1]));
}

} // namespace

// The acceptance road: the clamp dimensioned with Auto Dimension, the tie rod
// with its blend callouts, each with roughness on a face and on a
// dimension's leader, A3, a sketch line and text and a title-block value.
TEST(ProjectRoundTripWindow, WhatTheWindowSavedReopensAsSaved)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    provideTitleBlockTemplate();
    const QString reportDir = qEnvironmentVariable("VELTO_ROUNDTRIP_REPORT");
    struct File {
        QString name;
        QString dimensionLine;
    };
    std::vector<File> files { { QStringLiteral("azv_clamp.step"), QString() },
        { QStringLiteral("../step-extra/tie_rod.step"), QStringLiteral("blends dimension") } };
    if (!reportDir.isEmpty()) {
        files.clear();
        for (const QString& path : velto::test::realStepFiles())
            files.push_back({ QDir(velto::test::realStepDir()).relativeFilePath(path), QString() });
        files.push_back({ QStringLiteral("../step-extra/tie_rod.step"), QStringLiteral("blends dimension") });
    }
    QStringList lines { QStringLiteral("| file | dimensions | roughness | reopened |"),
        QStringLiteral("|---|---|---|---|") };
    for (const File& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        const RoundTrip run = roundTrip(file.name, file.dimensionLine);
        lines << describe(QFileInfo(file.name).fileName(), run);
        EXPECT_TRUE(run.problems.isEmpty()) << run.problems.join(QStringLiteral("\n")).toStdString();
        EXPECT_GT(run.dimensions, 0);
        if (reportDir.isEmpty()) {
            EXPECT_EQ(run.roughness, 2);
            EXPECT_TRUE(run.onLeader);
        }
    }
    if (!reportDir.isEmpty()) {
        QFile report(QDir(reportDir).filePath(QStringLiteral("roundtrip-report.md")));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&report) << lines.join(QLatin1Char('\n')) << '\n';
    }
}

// The paper chosen in the window is the paper of the reopened project: A0
// (the first paper, stored as 0) as each other one, and the automatic choice
// as no paper at all. Each project is saved from the window the one before
// reopened, and its sheet is drawn on that paper.
TEST(ProjectRoundTripWindow, EveryPaperReopensAsChosen)
{
    const QString step = tempPath(QStringLiteral("paper block.step"));
    QFile::remove(tempPath(QStringLiteral("paper block.vlt")));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), step));
    const std::pair<const char*, std::optional<velto::PaperSize>> papers[] = {
        { "A3", velto::PaperSize::A3 },
        { "A0", velto::PaperSize::A0 },
        { "A4", velto::PaperSize::A4 },
        { "A1", velto::PaperSize::A1 },
        { "A2", velto::PaperSize::A2 },
        { "Auto", std::nullopt },
    };
    auto window = windowWith(step);
    for (const auto& [name, paper] : papers) {
        SCOPED_TRACE(name);
        QComboBox* box = window->paperSizeBox();
        const int index = box->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
        const QString project = window->currentProjectPath();
        window.reset();

        window = windowWith(project);
        ASSERT_TRUE(window->viewerWidget()->hasModel());
        EXPECT_EQ(window->paperSizeBox()->currentText().toStdString(), name);
        EXPECT_EQ(window->drawingPaperOverride(), paper);
        window->showDrawingPage();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->drawingViewWidget()->hasDrawing(); }, velto::test::kEventTimeoutMs));
        if (paper) {
            EXPECT_EQ(window->drawingViewWidget()->drawing().layout.sheetLayout.sheetRects.sheet.paperSize, *paper);
        }
        window->showModelPage();
    }
}

// A leader coordinate of 1e300 cannot be placed: the window opens the
// project all the same, keeps the label as it was written and saves every
// section back; the tool road answers with the model loaded, and its next
// edit drops nothing either.
TEST(ProjectRoundTripWindow, AHugeLeaderCoordinateEndsNothingAndDropsNothing)
{
    const QString project = projectWithHugeLeader(QStringLiteral("huge-leader"));
    const QJsonObject written = projectJson(project);
    ASSERT_FALSE(written.value("surfaceRoughness").toArray().isEmpty());
    {
        auto window = windowWith(project);
        ASSERT_TRUE(window->viewerWidget()->hasModel());
        EXPECT_EQ(window->viewerWidget()->surfaceRoughnessRecords().size(), 1u);
        EXPECT_EQ(window->drawingViewWidget()->sketchEntities().size(), 1u);
        EXPECT_TRUE(window->statusBar()->currentMessage().contains(
            QStringLiteral("1 sketch element(s) could not be read; they are kept in the file as written")))
            << window->statusBar()->currentMessage().toStdString();
        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
        expectSectionsKept(projectJson(project), written);
    }

    auto window = velto::test::shownWindow();
    window->setMcpMode(true);
    const velto::ToolResult opened = velto::openStepForTool(*window, project);
    EXPECT_FALSE(opened.isError) << opened.text.toStdString();
    ASSERT_TRUE(window->viewerWidget()->hasModel());
    window->viewerWidget()->runCommand(QStringLiteral("measure edge E2"));
    QString error;
    ASSERT_TRUE(window->flushPendingAutoSave(&error)) << error.toStdString();
    const QJsonObject edited = projectJson(project);
    EXPECT_EQ(edited.value("dimensions").toArray().size(), 2);
    expectSectionsKept(edited, written);
}

// After a save the disk refused, File > Close and opening another file ask
// before the unsaved edits go, as closing the window does; Cancel keeps the
// model and its edits.
TEST(ProjectRoundTripWindow, AFailedSaveIsAskedAboutBeforeTheModelGoes)
{
    const QString first = tempPath(QStringLiteral("unsaved.step"));
    const QString other = tempPath(QStringLiteral("other.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100, 50, 20), first));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(10, 10, 10), other));
    QFile::remove(tempPath(QStringLiteral("unsaved.vlt")));
    auto window = windowWith(first);
    window->viewerWidget()->runCommand(QStringLiteral("measure edge E1"));
    ASSERT_EQ(window->viewerWidget()->dimensionRecords().size(), 1u);

    const auto answered = [&](const std::function<void()>& action, bool close, QString& text) {
        velto::test::FileSizeLimit full(0);
        return answerDialog<QMessageBox>(action, [&](QMessageBox* box) {
            text = box->text();
            QAbstractButton* chosen = box->button(QMessageBox::Cancel);
            for (QAbstractButton* button : box->buttons())
                if (close && box->buttonRole(button) == QMessageBox::AcceptRole)
                    chosen = button;
            chosen->click();
        });
    };
    QString text;
    ASSERT_TRUE(answered([&] { window->resetToEmptyState(); }, false, text));
    EXPECT_EQ(text, QStringLiteral("The .vlt project could not be saved:\nFile too large\n\nClose anyway?"));
    EXPECT_EQ(window->currentStepPath(), first);
    EXPECT_EQ(window->viewerWidget()->dimensionRecords().size(), 1u);

    ASSERT_TRUE(answered([&] { window->openFile(other); }, false, text));
    EXPECT_FALSE(window->isImportRunning());
    EXPECT_EQ(window->currentStepPath(), first);
    EXPECT_EQ(window->viewerWidget()->dimensionRecords().size(), 1u);

    ASSERT_TRUE(answered([&] { window->resetToEmptyState(); }, true, text));
    EXPECT_TRUE(window->currentStepPath().isEmpty());
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("unsaved.vlt"))));
}
