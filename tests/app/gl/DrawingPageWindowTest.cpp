// The drawing page of the main window on a real part, driven as a user
// drives it: the 2D/3D switch, paper and scale, view and dimension drags, a
// frame template from the drawing-frames folder, a title-block template built
// and filled through its dialogs, and the DXF and PDF exports checked by
// ezdxf and pdfinfo. VELTO_SCREENSHOT_DIR=<dir> keeps the window's picture
// and the exported files for a person to look at.
#include "app/MainWindow.h"

#include "app/ToastWidget.h"
#include "app/TsTranslator.h"
#include "core/DimensionRecord.h"
#include "drawing/DrawingReport.h"
#include "sheet/TitleBlockTemplateStore.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using velto::test::tempPath;

namespace {

using velto::test::acceptSavePath;
using velto::test::answerDialog;
using velto::test::okOf;
using velto::test::shownWindow;
using velto::test::waitForImport;

QString status(const MainWindow& window)
{
    return window.statusBar()->currentMessage();
}

QString toast(const MainWindow& window)
{
    return window.toastWidget()->text();
}

bool drawingPageShown(const MainWindow& window)
{
    const auto* pages = qobject_cast<QStackedWidget*>(window.drawingViewWidget()->parentWidget());
    return pages && pages->currentWidget() == window.drawingViewWidget();
}

// The save-file dialog of the export answered with `path`.
bool exportTo(MainWindow& window, bool dxf, const QString& path)
{
    return answerDialog<QFileDialog>([&] { window.exportDrawing(dxf); },
        [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export 2D Drawing"));
            acceptSavePath(dialog, path);
        });
}

QString runPython(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("python did not finish");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

QString pdfInfo(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), { path });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void keepForPerson(const QString& path)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(QFileInfo(path).fileName());
    QFile::remove(target);
    QFile::copy(path, target);
}

void keepScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

const velto::DrawingViewPlacement* placement(const MainWindow& window, const QString& id)
{
    return window.drawingViewWidget()->drawing().layout.sheetLayout.findPlacement(id);
}

// An A3 landscape frame as a drawing office draws one: the trimmed paper,
// the border 10 mm in (20 mm at the binding edge) and a title-block box of
// 180 x 56 mm with the shop's name in its lower part.
const char* const kFrameScript = R"(
import sys, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
msp.add_lwpolyline([(20, 10), (410, 10), (410, 287), (20, 287)], close=True)
msp.add_lwpolyline([(230, 10), (410, 10), (410, 66), (230, 66)], close=True)
msp.add_line((230, 30), (410, 30))
msp.add_text('SHOP FRAME A3', dxfattribs={'height': 5}).set_placement((235, 16))
doc.saveas(sys.argv[1])
)";

// ezdxf's audit, then the number of entities per layer and every text.
const char* const kAuditScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
layers = {}
texts = []
for e in doc.modelspace():
    layers[e.dxf.layer] = layers.get(e.dxf.layer, 0) + 1
    if e.dxftype() == 'MTEXT':
        texts.append(e.plain_text())
    elif e.dxftype() == 'TEXT':
        texts.append(e.dxf.text)
print('errors', len(auditor.errors), 'fixes', len(auditor.fixes))
print('layers', ' '.join(sorted(layers)))
print('texts', '|'.join(texts))
)";

} // namespace

// Without a model the switch keeps the 3D page, and neither the page nor an
// export produces anything.
TEST(DrawingPageWindow, WithoutAModelTheModelPageStays)
{
    auto window = shownWindow();
    window->toggleDrawingPage();
    EXPECT_FALSE(drawingPageShown(*window));
    EXPECT_EQ(status(*window), QStringLiteral("No model loaded"));
    EXPECT_FALSE(window->drawingViewWidget()->hasDrawing());

    window->statusBar()->clearMessage();
    bool asked = answerDialog<QFileDialog>([&] { window->exportDrawing(true); }, [](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(asked) << "no file is asked for without a model";
    EXPECT_EQ(status(*window), QStringLiteral("No model loaded"));
}

// In a Japanese interface the sheet's corner badge reads in Japanese around
// its paper, scale and counts, as the rest of the page does.
TEST(DrawingPageWindow, InAJapaneseInterfaceTheSheetBadgeIsJapanese)
{
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    {
        auto window = velto::test::windowWithHoledBlock(QStringLiteral("badge block.step"));
        window->commandLineEdit()->setText(QStringLiteral("dimension overall"));
        window->runCommandLine();
        ASSERT_EQ(window->viewerWidget()->dimensionRecords().size(), 3u) << window->lastCommandReply().toStdString();
        QTest::mouseClick(window->drawingPageButton(), Qt::LeftButton);
        ASSERT_TRUE(drawingPageShown(*window)) << status(*window).toStdString();
        keepScreenshot(*window, QStringLiteral("japanese-sheet-badge"));
        // The 100 x 60 x 20 block at full size on A4: two views carry its
        // three overall sizes.
        const QString badge = window->drawingViewWidget()->statusText();
        EXPECT_EQ(badge.toStdString(), "A4  1:1  ビュー 2  投影寸法 3");
        EXPECT_FALSE(velto::test::hasEnglishWord(badge)) << badge.toStdString();
    }
    QCoreApplication::removeTranslator(&translator);
}

// A user's road on a real part: dimension it, look at the sheet with a shop
// frame, move views, build, save, choose and fill a title block, export.
TEST(DrawingPageWindow, RealPartRoadFromDimensionsToExportedSheets)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    // The frame folder and the title-block folder of this test.
    qputenv("XDG_DATA_HOME", tempPath(QStringLiteral("data")).toLocal8Bit());
    qputenv("VELTO_TITLE_BLOCK_TEMPLATE_DIR", tempPath(QStringLiteral("title-blocks")).toLocal8Bit());
    const QString frames
        = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("drawing-frames");
    ASSERT_TRUE(QDir().mkpath(frames));
    const QString frameFile = QDir(frames).filePath(QStringLiteral("a3-landscape.dxf"));
    ASSERT_EQ(runPython(QString::fromLatin1(kFrameScript), { frameFile }), QString());

    // A copy, so that the project lands in this test's folder.
    const QString step = velto::test::copiedRealStep(QStringLiteral("azv_clamp.step"), QStringLiteral("clamp.step"));
    ASSERT_FALSE(step.isEmpty());

    auto window = shownWindow();
    window->openFile(step);
    ASSERT_TRUE(waitForImport(*window));
    ASSERT_FALSE(window->viewerWidget()->model().parts.empty()) << status(*window).toStdString();
    // The bent clamp's overall sizes.
    window->commandLineEdit()->setText(QStringLiteral("dimension overall"));
    window->runCommandLine();
    ASSERT_EQ(window->viewerWidget()->dimensionRecords().size(), 3u) << window->lastCommandReply().toStdString();

    // The paper box forces A3 and regenerates while the 3D page is shown;
    // the A3 frame fixes the orientation to landscape.
    QComboBox* paper = window->paperSizeBox();
    paper->setCurrentIndex(paper->findText(QStringLiteral("A3")));
    Q_EMIT paper->activated(paper->currentIndex());
    EXPECT_FALSE(drawingPageShown(*window));
    ASSERT_TRUE(window->drawingViewWidget()->hasDrawing()) << status(*window).toStdString();
    const velto::DrawingSheet& sheet = window->drawingViewWidget()->drawing().layout.sheetLayout.sheetRects.sheet;
    EXPECT_EQ(sheet.paperSize, velto::PaperSize::A3);
    EXPECT_EQ(sheet.orientation, velto::SheetOrientation::Landscape);
    EXPECT_FALSE(window->drawingViewWidget()->frameEntities().empty()) << "the shop frame is loaded";
    EXPECT_EQ(toast(*window), QStringLiteral("Loaded frame template a3-landscape.dxf"));
    EXPECT_FALSE(window->drawingViewWidget()->titleBlock().showBorder) << "the frame draws the border";

    window->toggleDrawingPage();
    ASSERT_TRUE(drawingPageShown(*window));
    EXPECT_TRUE(window->drawingViewWidget()->frameTemplateVisible());

    // Dragging "top" by (5, -3) moves it by that much and takes front's x
    // along; front's y stays.
    const QRectF topBefore = placement(*window, QStringLiteral("top"))->sheetBoundsMm;
    const QRectF frontBefore = placement(*window, QStringLiteral("front"))->sheetBoundsMm;
    window->moveDrawingView(QStringLiteral("top"), QPointF(5, -3));
    EXPECT_EQ(window->drawingViewOffsets().value(QStringLiteral("top")), QPointF(5, -3));
    EXPECT_EQ(window->drawingViewOffsets().value(QStringLiteral("front")), QPointF(5, 0));
    const QRectF topAfter = placement(*window, QStringLiteral("top"))->sheetBoundsMm;
    const QRectF frontAfter = placement(*window, QStringLiteral("front"))->sheetBoundsMm;
    EXPECT_NEAR(topAfter.left() - topBefore.left(), 5.0, 1e-6);
    EXPECT_NEAR(topAfter.top() - topBefore.top(), -3.0, 1e-6);
    EXPECT_NEAR(frontAfter.left() - frontBefore.left(), 5.0, 1e-6);
    EXPECT_NEAR(frontAfter.top(), frontBefore.top(), 1e-6);

    // A dimension dropped 6 mm lower on the sheet is moved in the model.
    const velto::ProjectedDimension* dropped = nullptr;
    for (const velto::ProjectedDimension& d : window->drawingViewWidget()->drawing().projectedDimensions.dimensions)
        if (d.isProjected() && d.lineWork.kind == velto::LineWorkKind::Linear && !dropped)
            dropped = &d;
    ASSERT_NE(dropped, nullptr);
    const QString droppedId = dropped->sourceDimensionId;
    velto::DrawingDimensionPlacementRequest request;
    request.dimensionId = droppedId;
    request.viewId = dropped->viewId;
    request.sheetPoint = dropped->lineWork.textAnchor + QPointF(0, 6);
    request.lineWorkKind = static_cast<int>(dropped->lineWork.kind);
    EXPECT_TRUE(window->moveDrawingDimension(request)) << status(*window).toStdString();
    EXPECT_TRUE(window->viewerWidget()->dimensionRecords().find(droppedId)->placement.hasManualPlacement
        || window->viewerWidget()->dimensionRecords().find(droppedId)->placement.placementPinned);
    request.dimensionId = QStringLiteral("no-such-dimension");
    EXPECT_FALSE(window->moveDrawingDimension(request));
    EXPECT_EQ(status(*window), QStringLiteral("Dimension was not found"));

    // The scale box hands its scale to the 3D view's annotations.
    QComboBox* scale = window->drawingScaleBox();
    scale->setCurrentIndex(scale->findText(QStringLiteral("1:50")));
    Q_EMIT scale->activated(scale->currentIndex());
    EXPECT_DOUBLE_EQ(window->annotationScaleChoice(), 0.02);
    scale->setCurrentIndex(scale->findText(QStringLiteral("Auto")));
    Q_EMIT scale->activated(scale->currentIndex());
    EXPECT_DOUBLE_EQ(window->annotationScaleChoice(), 0.0);

    // The layout reset empties the offsets once; a second reset does nothing.
    ASSERT_TRUE(window->runDrawingRibbonCommand(QStringLiteral("2d-reset-layout")));
    EXPECT_TRUE(window->drawingViewOffsets().isEmpty());
    EXPECT_EQ(toast(*window), QStringLiteral("View layout reset to automatic placement"));
    window->statusBar()->showMessage(QStringLiteral("marker"));
    window->toastWidget()->setText(QStringLiteral("marker"));
    ASSERT_TRUE(window->runDrawingRibbonCommand(QStringLiteral("2d-reset-layout")));
    EXPECT_EQ(status(*window), QStringLiteral("marker")) << "nothing regenerated";
    EXPECT_EQ(toast(*window), QStringLiteral("marker"));
    EXPECT_FALSE(window->runDrawingRibbonCommand(QStringLiteral("e-text"))) << "not a command of this table";

    // A title block from nothing: edit mode starts an untitled template, two
    // fields are added through the field dialog, saving asks for an id.
    window->runDrawingRibbonCommand(QStringLiteral("tb-add-field"));
    EXPECT_EQ(toast(*window), QStringLiteral("First enter template edit mode"));
    window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
    EXPECT_EQ(window->drawingViewWidget()->mode(), velto::DrawingViewWidget::TemplateLayoutMode);
    EXPECT_EQ(window->drawingViewWidget()->titleBlock().titleTemplate.id, QStringLiteral("untitled"));
    const std::pair<const char*, const char*> fields[] = { { "drawing_no", "Drawing No." }, { "part_name", "Part" } };
    for (const auto& field : fields) {
        ASSERT_TRUE(answerDialog<QDialog>([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-add-field")); },
            [&](QDialog* dialog) {
                const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
                edits.at(0)->setText(QString::fromLatin1(field.first));
                edits.at(1)->setText(QString::fromLatin1(field.second));
                EXPECT_TRUE(okOf(dialog)->isEnabled());
                okOf(dialog)->click();
            }));
    }
    ASSERT_EQ(window->drawingViewWidget()->titleBlock().titleTemplate.fields.size(), 2u);
    ASSERT_TRUE(answerDialog<QInputDialog>([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-save-tmpl")); },
        [](QInputDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Title Block Template"));
            dialog->setTextValue(QStringLiteral(" shop_a3 "));
            dialog->accept();
        }));
    EXPECT_EQ(toast(*window), QStringLiteral("Template \"shop_a3\" saved"));
    EXPECT_TRUE(QFileInfo::exists(QDir(velto::titleBlockTemplateDir()).filePath("shop_a3.titleblock.json")));
    bool loaded = false;
    QString error;
    EXPECT_EQ(
        velto::loadTitleBlockTemplate(QStringLiteral("shop_a3"), &loaded, &error).name, QStringLiteral("shop_a3"));
    EXPECT_TRUE(loaded) << error.toStdString();
    window->runDrawingRibbonCommand(QStringLiteral("tb-edit-tmpl"));
    EXPECT_EQ(toast(*window), QStringLiteral("Template editing finished"));

    // Chosen from the list and filled in the values dialog.
    ASSERT_TRUE(answerDialog<QDialog>([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-choose")); },
        [](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            list->setCurrentRow(0);
            EXPECT_TRUE(okOf(dialog)->isEnabled());
            okOf(dialog)->click();
        }));
    EXPECT_EQ(toast(*window), QStringLiteral("Title block template \"shop_a3\" applied"));
    ASSERT_TRUE(answerDialog<QDialog>([&] { window->runDrawingRibbonCommand(QStringLiteral("tb-values")); },
        [](QDialog* dialog) {
            auto* table = dialog->findChild<QTableWidget*>();
            qobject_cast<QLineEdit*>(table->cellWidget(0, 1))->setText(QStringLiteral(" VT-4040 "));
            qobject_cast<QLineEdit*>(table->cellWidget(1, 1))->setText(QStringLiteral("CLAMP BODY"));
            okOf(dialog)->click();
        }));
    EXPECT_EQ(window->drawingViewWidget()->mode(), velto::DrawingViewWidget::NormalMode)
        << "the sheet takes clicks again";
    EXPECT_EQ(window->drawingViewWidget()->titleBlock().values.value(QStringLiteral("drawing_no")).toString(),
        QStringLiteral("VT-4040"));
    keepScreenshot(*window, QStringLiteral("drawing-page-window"));

    // Exports: a DXF asked for as "a.pdf" becomes "a.pdf.dxf"; "A.PDF" stays.
    const QString dxf = tempPath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(exportTo(*window, true, dxf));
    ASSERT_TRUE(QFileInfo::exists(dxf + QStringLiteral(".dxf"))) << status(*window).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dxf));
    EXPECT_EQ(toast(*window), QStringLiteral("Exported a.pdf.dxf"));
    const QString audit = runPython(QString::fromLatin1(kAuditScript), { dxf + QStringLiteral(".dxf") });
    EXPECT_TRUE(audit.startsWith(QStringLiteral("errors 0 fixes 0"))) << audit.toStdString();
    EXPECT_TRUE(audit.contains(QStringLiteral("SHOP FRAME A3"))) << audit.toStdString();
    EXPECT_TRUE(audit.contains(QStringLiteral("VT-4040"))) << audit.toStdString();
    EXPECT_TRUE(audit.contains(QStringLiteral("CLAMP BODY"))) << audit.toStdString();

    const QString pdf = tempPath(QStringLiteral("A.PDF"));
    ASSERT_TRUE(exportTo(*window, false, pdf));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
    // A3 landscape: 420 x 297 mm are 1190.55 x 841.89 points.
    EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("1191 x 842 pts (A3)"))) << pdfInfo(pdf).toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("VT-4040"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SHOP FRAME A3"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("VT-4040")), 1) << "the title block is drawn once";
    keepForPerson(pdf);
    keepForPerson(dxf + QStringLiteral(".dxf"));

    // From the 3D page the export gives the same sheet and the page stays.
    window->showModelPage();
    const QString fromModel = tempPath(QStringLiteral("from-model.pdf"));
    ASSERT_TRUE(exportTo(*window, false, fromModel));
    EXPECT_FALSE(drawingPageShown(*window));
    EXPECT_EQ(pdfText(fromModel), text);
    EXPECT_TRUE(pdfInfo(fromModel).contains(QStringLiteral("1191 x 842 pts (A3)")));

    // The sheet's state travels with the project: paper, offsets, title
    // block and its values come back in a new window.
    window->moveDrawingView(QStringLiteral("right"), QPointF(4, 2));
    QString saveError;
    ASSERT_TRUE(window->saveProjectNow(&saveError)) << saveError.toStdString();
    const QString project = window->currentProjectPath();
    window.reset();
    auto reopened = shownWindow();
    reopened->openFile(project);
    ASSERT_TRUE(waitForImport(*reopened));
    EXPECT_EQ(reopened->drawingPaperOverride(), std::optional<velto::PaperSize>(velto::PaperSize::A3));
    EXPECT_EQ(reopened->paperSizeBox()->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(reopened->drawingViewOffsets().value(QStringLiteral("right")), QPointF(4, 2));
    EXPECT_EQ(reopened->drawingViewOffsets().value(QStringLiteral("front")), QPointF(0, 2));
    const velto::TitleBlockState& restored = reopened->drawingViewWidget()->titleBlock();
    EXPECT_EQ(restored.templateId, QStringLiteral("shop_a3"));
    EXPECT_EQ(restored.titleTemplate.fields.size(), 2u);
    EXPECT_EQ(restored.values.value(QStringLiteral("part_name")).toString(), QStringLiteral("CLAMP BODY"));
}

// The reserve dialog keeps an override only where the entry differs from
// the standard's 180 x 56 mm and 4 mm; size and gap are judged apart.
TEST(DrawingPageWindow, TitleBlockReserveKeepsOnlyWhatDiffersFromTheStandard)
{
    auto window = shownWindow();
    const auto enter = [&](double width, double height, double gap, bool ok) {
        return answerDialog<QDialog>([&] { window->editTitleBlockSize(); },
            [&](QDialog* dialog) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Title Block Size"));
                const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
                boxes.at(0)->setValue(width);
                boxes.at(1)->setValue(height);
                boxes.at(2)->setValue(gap);
                if (ok)
                    okOf(dialog)->click();
                else
                    dialog->reject();
            });
    };
    ASSERT_TRUE(enter(200, 60, 4, true));
    EXPECT_EQ(window->drawingTitleBlockSizeOverride(), std::optional<QSizeF>(QSizeF(200, 60)));
    EXPECT_FALSE(window->drawingTitleBlockGapOverride().has_value());
    EXPECT_EQ(toast(*window), QStringLiteral("Title block reserve updated"));
    ASSERT_TRUE(enter(120, 40, 9, false));
    EXPECT_EQ(window->drawingTitleBlockSizeOverride(), std::optional<QSizeF>(QSizeF(200, 60))) << "cancelled";
    ASSERT_TRUE(enter(180, 56, 6, true));
    EXPECT_FALSE(window->drawingTitleBlockSizeOverride().has_value()) << "the defaults clear the override";
    EXPECT_EQ(window->drawingTitleBlockGapOverride(), std::optional<double>(6.0));

    // "Reset Defaults" refills the boxes without closing.
    ASSERT_TRUE(answerDialog<QDialog>([&] { window->editTitleBlockSize(); },
        [&](QDialog* dialog) {
            const QList<QDoubleSpinBox*> boxes = dialog->findChildren<QDoubleSpinBox*>();
            boxes.at(0)->setValue(300);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Reset Defaults"))
                    button->click();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_DOUBLE_EQ(boxes.at(0)->value(), 180.0);
            EXPECT_DOUBLE_EQ(boxes.at(2)->value(), 4.0);
            okOf(dialog)->click();
        }));
    EXPECT_FALSE(window->drawingTitleBlockGapOverride().has_value());
}
