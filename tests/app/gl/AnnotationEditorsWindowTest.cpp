// The window's annotation editors on a real part, driven as a user drives
// them: "Edit Value" on a dimension of the 3D view, a roughness label and a
// leader note placed there, the sheet's text and note tools with the "2D
// Text" dialog, and where each change goes afterwards: the drawing, the
// autosave and the project file.
#include "app/MainWindow.h"

#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/LeaderNoteDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "dialogs/TextDialog.h"
#include "drawing/DrawingReport.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using velto::test::tempPath;

namespace {

using velto::test::answerDialog;
using velto::test::leftClick;
using velto::test::okOf;
using velto::test::pixelOnDimension;
using velto::test::pixelOnFace;
using velto::test::toolClickAt;
using velto::test::waitForImport;

// Chooses `colour` through the dialog's colour button; the picker is
// answered once it shows, from inside its own modal loop.
void pickColour(QDialog* dialog, const QColor& colour)
{
    EXPECT_TRUE(answerDialog<QColorDialog>([&] { dialog->findChild<QPushButton*>(QStringLiteral("color"))->click(); },
        [&](QColorDialog* picker) {
            picker->setCurrentColor(colour);
            picker->accept();
        }))
        << "no colour picker opened";
}

// The angle bar copied beside the test's own project files, opened.
std::unique_ptr<MainWindow> windowOnAngleBar(const QString& name)
{
    const QString step = velto::test::copiedRealStep(
        QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"), name + QStringLiteral(".step"));
    EXPECT_FALSE(step.isEmpty());
    auto window = std::make_unique<MainWindow>();
    window->resize(1400, 900);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), velto::test::kEventTimeoutMs));
    window->openFile(step);
    EXPECT_TRUE(waitForImport(*window));
    EXPECT_EQ(window->viewerWidget()->model().parts.size(), 1u);
    return window;
}

// A roughness label placed with the roughness tool: a click on the face, the
// label moved by `offset`, the second click, and OK in the dialog that asks
// for its symbol. False when no dialog came.
bool placeRoughnessLabel(OcctViewerWidget& viewer, const QPoint& onFace, const QPoint& offset)
{
    toolClickAt(viewer, onFace);
    viewer.updatePendingRoughnessPlacement(onFace + offset);
    return velto::test::acceptRoughnessLabel(viewer);
}

const velto::DimensionRecord* record(OcctViewerWidget& viewer, const QString& id)
{
    return viewer.dimensions()->findDimension(id);
}

QString newestDimensionId(OcctViewerWidget& viewer)
{
    const auto records = viewer.dimensionRecords().toVector();
    return records.empty() ? QString() : records.back().id;
}

// Whether the drawing on the sheet was made with the dimension among its
// records (drawn or omitted).
bool drawingHolds(const MainWindow& window, const QString& id)
{
    for (const velto::ProjectedDimension& dimension :
        window.drawingViewWidget()->drawing().projectedDimensions.dimensions)
        if (dimension.sourceDimensionId == id)
            return true;
    return false;
}

// Pixels of the sheet's picture in the square around `at` that have the
// colour (its anti-aliased edges aside).
int pixelsOfColour(QWidget* widget, const QPoint& at, int half, const QColor& colour)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

} // namespace

// "Edit Value", the roughness label and the leader note of the 3D view each
// open their dialog; OK stores in one undo step, Cancel leaves everything as
// it was.
TEST(AnnotationEditorsWindow, ViewerEditorsOpenTheirDialogs)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    QSettings().remove(QStringLiteral("surfaceRoughness"));
    auto window = windowOnAngleBar(QStringLiteral("editors-3d"));
    OcctViewerWidget& viewer = *window->viewerWidget();
    viewer.runCommand(QStringLiteral("measure edge E1"));
    const QString id = newestDimensionId(viewer);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(velto::test::waitForDimensionsComputed(viewer));

    window->onRibbonCommand(QStringLiteral("e-text"), true);
    const std::optional<QPoint> onDimension = pixelOnDimension(viewer, id, 200, 2);
    ASSERT_TRUE(onDimension.has_value());
    const velto::DimensionStyle before = record(viewer, id)->style;
    const std::size_t undoBefore = viewer.dimensions()->undoDepth();

    // Cancel: nothing changes, nothing to undo.
    QString title;
    ASSERT_TRUE(answerDialog<DimensionTextDialog>([&] { leftClick(&viewer, *onDimension); },
        [&](DimensionTextDialog* dialog) {
            title = dialog->windowTitle();
            dialog->findChild<QLineEdit*>(QStringLiteral("suffix"))->setText(QStringLiteral(" THRU"));
            dialog->reject();
        }));
    EXPECT_EQ(title, QStringLiteral("Edit Dimension"));
    EXPECT_EQ(record(viewer, id)->style.suffix, before.suffix);
    EXPECT_FALSE(record(viewer, id)->styleOverride);
    EXPECT_EQ(viewer.dimensions()->undoDepth(), undoBefore);

    // OK: the dialog's style is the record's, and one undo takes it back.
    ASSERT_TRUE(answerDialog<DimensionTextDialog>([&] { leftClick(&viewer, *onDimension); },
        [&](DimensionTextDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("suffix"))->setText(QStringLiteral(" THRU"));
            dialog->accept();
        }));
    EXPECT_EQ(record(viewer, id)->style.suffix, QStringLiteral(" THRU"));
    EXPECT_TRUE(record(viewer, id)->styleOverride);
    EXPECT_EQ(viewer.dimensions()->undoDepth(), undoBefore + 1);
    ASSERT_TRUE(viewer.dimensions()->undo());
    EXPECT_EQ(record(viewer, id)->style.suffix, before.suffix);

    // A roughness label asks for its symbol before it is stored.
    window->onRibbonCommand(QStringLiteral("e-rough"), true);
    const std::optional<QPoint> onPart = pixelOnFace(viewer, {});
    ASSERT_TRUE(onPart.has_value());
    toolClickAt(viewer, *onPart);
    ASSERT_TRUE(viewer.isPlacingRoughness()) << window->statusBar()->currentMessage().toStdString();
    viewer.updatePendingRoughnessPlacement(*onPart + QPoint(40, -30));
    ASSERT_TRUE(answerDialog<SurfaceRoughnessDialog>([&] { viewer.handleRoughnessClick(); },
        [&](SurfaceRoughnessDialog* dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        }));
    EXPECT_EQ(title, QStringLiteral("Surface Roughness"));
    EXPECT_TRUE(viewer.surfaceRoughnessRecords().empty());
    EXPECT_FALSE(viewer.isPlacingRoughness());
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Surface roughness canceled - pick a face"));

    ASSERT_TRUE(placeRoughnessLabel(viewer, *onPart, QPoint(40, -30)));
    ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), 1u);

    // A leader note: OK waits for words, and the note gets them trimmed.
    window->onRibbonCommand(QStringLiteral("e-note"), true);
    const std::size_t dimensionsBefore = viewer.dimensionRecords().size();
    toolClickAt(viewer, *onPart);
    viewer.updatePendingNotePlacement(*onPart + QPoint(-60, -40));
    bool okWhileBlank = true;
    ASSERT_TRUE(answerDialog<LeaderNoteDialog>([&] { viewer.handleNoteClick(); },
        [&](LeaderNoteDialog* dialog) {
            title = dialog->windowTitle();
            auto* edit = dialog->findChild<QLineEdit*>();
            okWhileBlank = okOf(dialog)->isEnabled();
            edit->setText(QStringLiteral("   "));
            okWhileBlank = okWhileBlank || okOf(dialog)->isEnabled();
            edit->setText(QStringLiteral("  Deburr all edges  "));
            okOf(dialog)->click();
        }));
    EXPECT_EQ(title, QStringLiteral("Note"));
    EXPECT_FALSE(okWhileBlank);
    ASSERT_EQ(viewer.dimensionRecords().size(), dimensionsBefore + 1);
    const velto::DimensionRecord note = viewer.dimensionRecords().toVector().back();
    EXPECT_EQ(note.type, velto::DimensionKind::Leader);
    EXPECT_EQ(note.style.valueOverride, QStringLiteral("Deburr all edges"));
}

// A dimension change regenerates the drawing only while the sheet is shown;
// a roughness change never does. Each requests a save: the timer, or in MCP
// mode the pending flag alone.
TEST(AnnotationEditorsWindow, ChangesReachTheDrawingAndTheSave)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    auto window = windowOnAngleBar(QStringLiteral("editors-changes"));
    OcctViewerWidget& viewer = *window->viewerWidget();
    ASSERT_TRUE(window->isProjectWritable());

    // 3D page: the drawing is not made.
    viewer.runCommand(QStringLiteral("measure edge E1"));
    const QString first = newestDimensionId(viewer);
    EXPECT_FALSE(window->drawingViewWidget()->hasDrawing());
    EXPECT_TRUE(window->isAutoSaveScheduled());

    // A roughness label, placed in the 3D view.
    viewer.setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);
    const std::optional<QPoint> onPart = pixelOnFace(viewer, {});
    ASSERT_TRUE(onPart.has_value());
    ASSERT_TRUE(placeRoughnessLabel(viewer, *onPart, QPoint(30, 30)));
    ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), 1u);
    viewer.setMeasureMode(OcctViewerWidget::MeasureMode::None);

    window->showDrawingPage();
    ASSERT_TRUE(window->isDrawingPageShown());
    ASSERT_TRUE(drawingHolds(*window, first));

    // A record stored behind the window's back shows only once something
    // regenerates: a roughness change does not, a dimension change does.
    const velto::MeasurementResult hidden = viewer.dimensions()->addLeader(viewer.model().parts.front().boundsMin(),
        QString(), viewer.model().parts.front().boundsMax(), QStringLiteral("hidden"));
    ASSERT_TRUE(hidden.ok) << hidden.error.toStdString();
    viewer.clearSurfaceRoughness();
    ASSERT_TRUE(viewer.surfaceRoughnessRecords().empty());
    EXPECT_FALSE(drawingHolds(*window, hidden.record.id)) << "a roughness change regenerated the drawing";

    viewer.runCommand(QStringLiteral("measure edge E2"));
    const QString second = newestDimensionId(viewer);
    EXPECT_TRUE(drawingHolds(*window, second));
    EXPECT_TRUE(drawingHolds(*window, hidden.record.id));
    // Attached to nothing, it could not be saved.
    ASSERT_TRUE(viewer.dimensions()->removeDimension(hidden.record.id));

    // Back on the 3D page the sheet keeps what it showed.
    window->showModelPage();
    viewer.runCommand(QStringLiteral("measure edge E3"));
    EXPECT_FALSE(drawingHolds(*window, newestDimensionId(viewer)));

    // MCP mode: the server saves after the call; no timer writes meanwhile.
    QString error;
    ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    ASSERT_FALSE(window->isAutoSaveScheduled());
    window->setMcpMode(true);
    viewer.runCommand(QStringLiteral("measure edge E4"));
    EXPECT_TRUE(window->isSavePending());
    EXPECT_FALSE(window->isAutoSaveScheduled());
    ASSERT_TRUE(window->flushPendingAutoSave());
    EXPECT_FALSE(window->isSavePending());
    viewer.setMeasureMode(OcctViewerWidget::MeasureMode::SurfaceRoughness);
    ASSERT_TRUE(placeRoughnessLabel(viewer, *onPart, QPoint(30, 30)));
    ASSERT_EQ(viewer.surfaceRoughnessRecords().size(), 1u);
    EXPECT_TRUE(window->isSavePending()) << "a roughness change is saved the same way";
    EXPECT_FALSE(window->isAutoSaveScheduled());
}

// The sheet's text and note tools ask through the "2D Text" dialog; what
// they write shows in its height and colour and comes back with the project,
// roughness labels with it.
TEST(AnnotationEditorsWindow, SheetTextsAndNotesSurviveAProjectSaveAndReopen)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    QString project;
    const QColor red(0xd0, 0x10, 0x20);
    const QColor green(0x10, 0xa0, 0x30);
    {
        auto window = windowOnAngleBar(QStringLiteral("editors-sheet"));
        OcctViewerWidget& viewer = *window->viewerWidget();
        project = window->currentProjectPath();
        // A roughness label from the 3D view goes into the project too.
        window->onRibbonCommand(QStringLiteral("e-rough"), true);
        const std::optional<QPoint> onPart = pixelOnFace(viewer, {});
        ASSERT_TRUE(onPart.has_value());
        ASSERT_TRUE(placeRoughnessLabel(viewer, *onPart, QPoint(30, 30)));

        // The line tool already gives the sheet the dialog; the text tool
        // uses it.
        window->onRibbonCommand(QStringLiteral("2d-line"), true);
        window->onRibbonCommand(QStringLiteral("2d-text"), true);
        velto::DrawingViewWidget* sheet = window->drawingViewWidget();
        ASSERT_TRUE(window->isDrawingPageShown());
        ASSERT_EQ(sheet->tool(), velto::DrawingViewWidget::TextTool);
        QCoreApplication::processEvents();
        const QPoint textAt(sheet->width() / 4, sheet->height() / 4);
        bool okWhileBlank = true;
        QString title;
        ASSERT_TRUE(answerDialog<TextDialog>([&] { leftClick(sheet, textAt); },
            [&](TextDialog* dialog) {
                title = dialog->windowTitle();
                okWhileBlank = okOf(dialog)->isEnabled();
                auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("text"));
                text->setText(QStringLiteral("  \t"));
                okWhileBlank = okWhileBlank || okOf(dialog)->isEnabled();
                text->setText(QStringLiteral(" MMMM "));
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("height"))->setValue(12.0);
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("lineWeight"))->setValue(0.7);
                pickColour(dialog, red);
                okOf(dialog)->click();
            }));
        EXPECT_EQ(title, QStringLiteral("2D Text"));
        EXPECT_FALSE(okWhileBlank);
        ASSERT_EQ(sheet->sketchEntities().size(), 1u);
        const velto::SketchEntity text = sheet->sketchEntities().front();
        EXPECT_EQ(text.kind, static_cast<int>(velto::SketchEntityKind::Text));
        EXPECT_EQ(text.text, QStringLiteral("MMMM"));
        EXPECT_DOUBLE_EQ(text.textProps.heightMm, 12.0);
        EXPECT_DOUBLE_EQ(text.textProps.lineWeightMm, 0.7);
        EXPECT_EQ(text.textProps.color, red);
        // Drawn in its colour, and 12 mm high: the letters cover far more
        // than a 3.5 mm text would.
        const int redPixels = pixelsOfColour(sheet, textAt, static_cast<int>(12.0 * 4 * sheet->zoom()), red);
        EXPECT_GT(redPixels, static_cast<int>(12.0 * sheet->zoom() * 12.0 * sheet->zoom() * 0.3))
            << "zoom " << sheet->zoom();

        // Cancel on a second text adds nothing.
        ASSERT_TRUE(answerDialog<TextDialog>(
            [&] { leftClick(sheet, textAt + QPoint(0, 120)); }, [](TextDialog* dialog) { dialog->reject(); }));
        EXPECT_EQ(sheet->sketchEntities().size(), 1u);

        // A note: arrow tip, then the text's place.
        window->onRibbonCommand(QStringLiteral("2d-note"), true);
        const QPoint tip(sheet->width() / 2, sheet->height() / 2);
        leftClick(sheet, tip);
        ASSERT_TRUE(answerDialog<TextDialog>([&] { leftClick(sheet, tip + QPoint(80, -60)); },
            [&](TextDialog* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("4x M6 THRU"));
                dialog->findChild<QDoubleSpinBox*>(QStringLiteral("height"))->setValue(5.0);
                pickColour(dialog, green);
                dialog->accept();
            }));
        ASSERT_EQ(sheet->sketchEntities().size(), 2u);
        EXPECT_EQ(sheet->sketchEntities().back().kind, static_cast<int>(velto::SketchEntityKind::Note));

        // The edit-text tool opens the same dialog on the text it hits.
        window->onRibbonCommand(QStringLiteral("2d-edit-text"), true);
        QString offered;
        const QPointF anchor = sheet->pan() + text.a * sheet->zoom();
        answerDialog<TextDialog>([&] { leftClick(sheet, anchor.toPoint() + QPoint(4, -4)); },
            [&](TextDialog* dialog) {
                offered = dialog->findChild<QLineEdit*>(QStringLiteral("text"))->text();
                dialog->reject();
            });
        EXPECT_EQ(offered, QStringLiteral("MMMM"));

        QString error;
        ASSERT_TRUE(window->saveProjectNow(&error)) << error.toStdString();
    }

    auto reopened = velto::test::windowWith(project);
    const std::vector<velto::SketchEntity>& sketch = reopened->drawingViewWidget()->sketchEntities();
    ASSERT_EQ(sketch.size(), 2u);
    EXPECT_EQ(sketch[0].text, QStringLiteral("MMMM"));
    EXPECT_DOUBLE_EQ(sketch[0].textProps.heightMm, 12.0);
    EXPECT_DOUBLE_EQ(sketch[0].textProps.lineWeightMm, 0.7);
    EXPECT_EQ(sketch[0].textProps.color, red);
    EXPECT_EQ(sketch[1].kind, static_cast<int>(velto::SketchEntityKind::Note));
    EXPECT_EQ(sketch[1].text, QStringLiteral("4x M6 THRU"));
    EXPECT_DOUBLE_EQ(sketch[1].textProps.heightMm, 5.0);
    EXPECT_EQ(sketch[1].textProps.color, green);
    EXPECT_EQ(reopened->viewerWidget()->surfaceRoughnessRecords().size(), 1u);
}
