// The window does what the user means, with real mouse and key events on a
// virtual X server: what is not drawn takes no click, one action is one undo
// step, and the frame and title-block commands say what they did. Every pixel
// clicked is one the view paints, found from its own painting.
#include "app/MainWindow.h"

#include "app/MenuBarWidget.h"
#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/TabStripWidget.h"
#include "app/TitleBarWidget.h"
#include "app/ToastWidget.h"
#include "app/ViewToolbarWidget.h"
#include "presentation/AnnotationOverlay.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using velto::test::ModalScript;
using velto::test::tempPath;
using velto::test::windowWith;
using Mode = OcctViewerWidget::MeasureMode;

namespace {

// A block with two holes on one line, dimensioned by "Dimension Holes" (size
// callout and positions), opened as a user opens it.
std::unique_ptr<MainWindow> windowWithHoleDimensions()
{
    QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), QStringLiteral("point-distance"));
    const QString path = tempPath(QStringLiteral("intent block.step"));
    EXPECT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), path));
    auto window = windowWith(path);
    window->onRibbonCommand(QStringLiteral("d-holes"), false);
    EXPECT_GE(window->viewerWidget()->dimensionRecords().size(), 2u);
    return window;
}

void selectTab(MainWindow& window, const QString& title)
{
    for (QToolButton* button : window.tabStripWidget()->findChildren<QToolButton*>()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no tab " << title.toStdString();
}

void click(MainWindow& window, const char* id)
{
    RibbonButton* button = window.ribbonWidget()->button(QLatin1String(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

QString toastText(const MainWindow& window)
{
    return window.toastWidget()->text();
}

// What the view shows now, as drawn: the annotation overlay's own painting
// where there is one (with a compositing manager), else the 3D view's pixels
// as the X server shows them (the dimension presenter draws the records).
QImage overlayPixels(OcctViewerWidget& viewer)
{
    if (velto::AnnotationOverlay* overlay = viewer.overlayWindow()) {
        overlay->syncGeometry();
        return overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    QTest::qWait(200);
    QWidget* top = static_cast<QWidget&>(viewer).window();
    const QPoint origin = viewer.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), origin.x(), origin.y(), viewer.width(), viewer.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Pixels that differ between two paintings.
int differingPixels(const QImage& a, const QImage& b, std::vector<QPoint>* where = nullptr)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                if (where)
                    where->push_back(QPoint(x, y));
            }
    return count;
}

// A pixel the dimensions paint: the one with the most painted neighbours
// (inside a text or an arrowhead), away from the view's edges. The overlay
// lies exactly over the view, so its pixel is the view's.
std::optional<QPoint> paintedDimensionPixel(OcctViewerWidget& viewer)
{
    const QImage shown = overlayPixels(viewer);
    viewer.setDimensionsVisible(false);
    const QImage hidden = overlayPixels(viewer);
    viewer.setDimensionsVisible(true);
    std::vector<QPoint> painted;
    if (differingPixels(shown, hidden, &painted) <= 0) {
        shown.save(tempPath(QStringLiteral("no-dimension-drawn.png")));
        ADD_FAILURE() << "no dimension drawn; the view is kept in " << tempPath("no-dimension-drawn.png").toStdString();
        return std::nullopt;
    }
    std::optional<QPoint> best;
    int bestCount = -1;
    for (const QPoint& p : painted) {
        if (p.x() < 6 || p.y() < 6 || p.x() > shown.width() - 7 || p.y() > shown.height() - 7)
            continue;
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (shown.pixel(p.x() + dx, p.y() + dy) != hidden.pixel(p.x() + dx, p.y() + dy))
                    ++count;
        if (count > bestCount) {
            bestCount = count;
            best = p;
        }
    }
    return best;
}

// Clicks the view at `pixel` and tells which modal widget or menu opened
// (its class name), empty when none did; the widget is closed.
QString clickAndSeeWhatOpens(OcctViewerWidget& viewer, const QPoint& pixel)
{
    QString opened;
    ModalScript script;
    script.then([&opened](QWidget* widget) {
        opened = QString::fromLatin1(widget->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
    script.run([&] { QTest::mouseClick(&viewer, Qt::LeftButton, Qt::NoModifier, pixel); }, 3000);
    return opened;
}

} // namespace

// With Show Dimensions off, a click where a dimension was drawn selects and
// opens nothing, with the first mark armed and with Area armed alike; shown
// again, the same click opens that dimension's menu. Hole Dims off hides the
// hole dimensions only, and they too take no click.
TEST(WindowIntent, WhatIsNotDrawnTakesNoClick)
{
    auto window = windowWithHoleDimensions();
    OcctViewerWidget* viewer = window->viewerWidget();
    // Overall sizes, which are no hole dimensions.
    window->commandLineEdit()->setText(QStringLiteral("dimension overall"));
    window->runCommandLine();
    const std::optional<QPoint> pixel = paintedDimensionPixel(*viewer);
    ASSERT_TRUE(pixel.has_value());

    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QStringLiteral("QMenu")) << "the drawn dimension answers";
    EXPECT_EQ(viewer->selectedDimensions().size(), 1u);

    selectTab(*window, QStringLiteral("VIEW"));
    click(*window, "dimensions");
    ASSERT_FALSE(viewer->dimensionsVisible());
    viewer->setSelectedDimensions({});
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());
    selectTab(*window, QStringLiteral("MEASURE"));
    click(*window, "m-area");
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());

    // Hole dimensions off: no hole dimension is hit where it was drawn.
    selectTab(*window, QStringLiteral("VIEW"));
    click(*window, "dimensions");
    const QImage all = overlayPixels(*viewer);
    click(*window, "holedims");
    EXPECT_EQ(toastText(*window), QStringLiteral("Hole dimensions off"));
    const QImage withoutHoles = overlayPixels(*viewer);
    std::vector<QPoint> holePixels;
    differingPixels(all, withoutHoles, &holePixels);
    ASSERT_FALSE(holePixels.empty());
    for (const QPoint& p : { holePixels.front(), holePixels[holePixels.size() / 2], holePixels.back() }) {
        const QString opened = clickAndSeeWhatOpens(*viewer, p);
        if (!opened.isEmpty()) {
            // Only an overall size drawn right there may answer.
            ASSERT_EQ(viewer->selectedDimensions().size(), 1u);
            const velto::DimensionRecord* record = viewer->dimensionRecords().find(viewer->selectedDimensions()[0]);
            ASSERT_NE(record, nullptr);
            EXPECT_FALSE(record->intentKey.startsWith(QLatin1String("holes/"))) << record->id.toStdString();
        }
    }
    click(*window, "holedims");
    EXPECT_TRUE(viewer->holeDimensionsVisible());
}

// Reset Positions puts every text back in one step: one Undo brings all the
// places back, the next undoes the edit before.
TEST(WindowIntent, ResetPositionsIsOneUndoStep)
{
    auto window = windowWithHoleDimensions();
    OcctViewerWidget* viewer = window->viewerWidget();
    std::vector<velto::DimensionRecord> records = viewer->dimensionRecords().toVector();
    ASSERT_GE(records.size(), 2u);
    // Two texts the user moved, one edit each.
    for (std::size_t i = 0; i < 2; ++i) {
        velto::DimensionRecord moved = records[i];
        moved.placement.hasTextPosition = true;
        moved.placement.textPosition = gp_Pnt(200.0 + 10.0 * static_cast<double>(i), 150.0, 0.0);
        moved.placement.placementPinned = true;
        ASSERT_TRUE(viewer->session().updateDimension(moved));
    }
    const std::vector<velto::DimensionRecord> before = viewer->dimensionRecords().toVector();

    selectTab(*window, QStringLiteral("EDIT"));
    click(*window, "e-reset");
    EXPECT_EQ(toastText(*window), QStringLiteral("Annotation positions reset"));
    for (const velto::DimensionRecord& record : viewer->dimensionRecords())
        EXPECT_FALSE(record.placement.hasTextPosition) << record.id.toStdString();

    QToolButton* undo = window->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("undoButton"));
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    const std::vector<velto::DimensionRecord> after = viewer->dimensionRecords().toVector();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].placement.hasTextPosition, before[i].placement.hasTextPosition) << i;
        EXPECT_LT(after[i].placement.textPosition.Distance(before[i].placement.textPosition), 1e-9) << i;
    }
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_GT(viewer->dimensionRecords()[1].placement.textPosition.Distance(gp_Pnt(210.0, 150.0, 0.0)), 1e-6)
        << "the second move is the step before";

    // Nothing placed by hand: nothing to reset, and no undo step.
    click(*window, "e-reset");
    click(*window, "e-reset");
    EXPECT_EQ(toastText(*window), QStringLiteral("No annotation has a position of its own to reset"));
}

// With no frame template anywhere, the frame menu says there was nothing to
// do; the built-in title block's Edit Values says what that block is; a field
// added to a new template leaves the built-in block on the sheet.
TEST(WindowIntent, FrameAndTitleBlockCommandsSayWhatTheyDid)
{
    const velto::test::ScopedEnv data("XDG_DATA_HOME", tempPath(QStringLiteral("no-frames")).toLocal8Bit());
    QDir(tempPath(QStringLiteral("no-frames"))).removeRecursively();
    auto window = windowWithHoleDimensions();
    selectTab(*window, QStringLiteral("2D DRAWING"));
    window->showDrawingPage();
    ASSERT_TRUE(window->isDrawingPageShown());
    velto::DrawingViewWidget* sheet = window->drawingViewWidget();
    if (!sheet->frameEntities().empty())
        GTEST_SKIP() << "a frame template lies beside the test program";

    window->onRibbonCommand(QStringLiteral("2d-frame-reload"), false);
    EXPECT_TRUE(toastText(*window).startsWith(QStringLiteral("No frame templates in ")))
        << toastText(*window).toStdString();
    window->onRibbonCommand(QStringLiteral("2d-frame-unlock"), false);
    EXPECT_EQ(toastText(*window), QStringLiteral("No frame template on this drawing: nothing to unlock"));
    EXPECT_FALSE(velto::hasFrameOverrides(sheet->sketchEntities()));
    window->onRibbonCommand(QStringLiteral("2d-frame-reset"), false);
    EXPECT_EQ(toastText(*window), QStringLiteral("The frame has no changes of this project: nothing to reset"));

    window->onRibbonCommand(QStringLiteral("tb-values"), false);
    EXPECT_TRUE(toastText(*window).startsWith(QStringLiteral("The built-in title block shows")))
        << toastText(*window).toStdString();

    window->onRibbonCommand(QStringLiteral("tb-edit-tmpl"), true);
    ASSERT_EQ(sheet->mode(), velto::DrawingViewWidget::TemplateLayoutMode);
    ModalScript script;
    script.then([](QWidget* dialog) {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text().isEmpty())
                edit->setText(QStringLiteral("part_no"));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(script.run([&] { window->onRibbonCommand(QStringLiteral("tb-add-field"), false); }));
    ASSERT_EQ(sheet->titleBlock().titleTemplate.fields.size(), 1u);
    EXPECT_TRUE(velto::drawsStandardTitleBlock(sheet->titleBlock())) << "the built-in block stays beside the draft";
}

// Smaller answers: a reply of many lines goes to the toast whole, where it
// wraps, and the status bar names its first line.
TEST(WindowIntent, AHelpReplyIsShownWhole)
{
    auto window = velto::test::shownWindow();
    QLineEdit* line = window->commandLineEdit();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("help"));
    QTest::keyClick(line, Qt::Key_Return);
    const QString reply = window->lastCommandReply().trimmed();
    ASSERT_GE(reply.count(QLatin1Char('\n')), 5);
    EXPECT_GE(toastText(*window).count(QLatin1Char('\n')), 5) << "the lines stay lines";
    EXPECT_TRUE(toastText(*window).startsWith(reply.section(QLatin1Char('\n'), 0, 0)));
    EXPECT_EQ(window->statusBar()->currentMessage(), reply.section(QLatin1Char('\n'), 0, 0).simplified());
}

namespace {

QString armedToolText(const MainWindow& window)
{
    const auto* label = window.findChild<QLabel*>(QStringLiteral("armedToolLabel"));
    return label ? label->text() : QString();
}

QAction* measureMenuEntry(MainWindow& window, const QString& text)
{
    for (QToolButton* button : window.menuBarWidget()->menuButtons()) {
        if (button->text() != QLatin1String("Measure") || !button->menu())
            continue;
        for (QAction* action : button->menu()->actions()) {
            if (action->text().remove(QLatin1Char('&')) == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

// A tool chosen from the Measure menu is armed as the ribbon arms it: the
// Edit Value tool before it ends, the status bar names the new tool, and
// after Esc a click on a dimension no longer opens the value dialog.
TEST(WindowIntent, AMeasureMenuToolEndsTheToolBeforeIt)
{
    auto window = windowWithHoleDimensions();
    OcctViewerWidget* viewer = window->viewerWidget();
    const std::optional<QPoint> pixel = paintedDimensionPixel(*viewer);
    ASSERT_TRUE(pixel.has_value());

    selectTab(*window, QStringLiteral("EDIT"));
    QTest::mouseClick(window->ribbonWidget()->button(QStringLiteral("e-text")), Qt::LeftButton);
    EXPECT_EQ(armedToolText(*window).toStdString(), "Tool: Edit Value");

    QAction* edgeLength = measureMenuEntry(*window, QStringLiteral("Edge Length"));
    ASSERT_NE(edgeLength, nullptr);
    edgeLength->trigger();
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::EdgeLength);
    EXPECT_EQ(armedToolText(*window).toStdString(), "Tool: Edge Length");
    EXPECT_FALSE(window->ribbonWidget()->button(QStringLiteral("e-text"))->isChecked());

    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::None);
    EXPECT_EQ(armedToolText(*window).toStdString(), "Tool: Edit Position");
    EXPECT_NE(clickAndSeeWhatOpens(*viewer, *pixel).toStdString(), "DimensionTextDialog");

    QAction* coordinateY = measureMenuEntry(*window, QStringLiteral("Coordinate Y"));
    ASSERT_NE(coordinateY, nullptr);
    coordinateY->trigger();
    EXPECT_EQ(viewer->currentMeasureMode(), Mode::Coordinate);
    EXPECT_EQ(viewer->currentCoordinateAxis(), 2);
    EXPECT_EQ(armedToolText(*window).toStdString(), "Tool: Coordinate");
}

// The Volume tool's hint is a line that works: typed into the command box
// as the toast words it, it measures the part.
TEST(WindowIntent, TheVolumeHintIsALineThatMeasures)
{
    auto window = windowWithHoleDimensions();
    selectTab(*window, QStringLiteral("MEASURE"));
    QTest::mouseClick(window->ribbonWidget()->button(QStringLiteral("m-vol")), Qt::LeftButton);
    const QString hint = toastText(*window);
    const QString part = window->viewerWidget()->model().parts.front().id;
    EXPECT_EQ(
        hint.toStdString(), "Part volume: type e.g. 'measure volume " + part.toStdString() + "' in the Command box");

    QLineEdit* line = window->commandLineEdit();
    line->setFocus();
    QTest::keyClicks(line, hint.section(QLatin1Char('\''), 1, 1));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(window->lastCommandReply().startsWith(QStringLiteral("Volume: ")))
        << window->lastCommandReply().toStdString();
}

// Closed while the sheet is shown, the window comes back to the 3D page
// with the view buttons the sheet had hidden.
TEST(WindowIntent, ClosingFromTheSheetBringsBackTheViewButtons)
{
    auto window = windowWithHoleDimensions();
    auto* viewButtons = window->findChild<ViewToolbarWidget*>();
    ASSERT_NE(viewButtons, nullptr);
    QPushButton* toggle = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("2D %1 3D").arg(QChar(0x21D4)))
            toggle = button;
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    EXPECT_FALSE(viewButtons->isVisible());

    QAction* close = nullptr;
    for (QToolButton* button : window->menuBarWidget()->menuButtons())
        if (button->text() == QLatin1String("File") && button->menu())
            for (QAction* action : button->menu()->actions())
                if (action->text().remove(QLatin1Char('&')) == QLatin1String("Close"))
                    close = action;
    ASSERT_NE(close, nullptr);
    close->trigger();
    EXPECT_FALSE(window->isDrawingPageShown());
    EXPECT_FALSE(window->viewerWidget()->hasModel());
    EXPECT_TRUE(viewButtons->isVisible());
}

// A file opened while the sheet is shown comes up in 3D with its view
// buttons, not on the sheet just cleared for it ("No 2D drawing").
TEST(WindowIntent, AFileOpenedFromTheSheetIsShownIn3D)
{
    auto window = windowWithHoleDimensions();
    auto* viewButtons = window->findChild<ViewToolbarWidget*>();
    ASSERT_NE(viewButtons, nullptr);
    window->toggleDrawingPage();
    ASSERT_TRUE(window->isDrawingPageShown());

    const QString other = tempPath(QStringLiteral("second block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBoxWithHoles(), other));
    window->openFile(other);
    ASSERT_TRUE(velto::test::waitForImport(*window));
    EXPECT_TRUE(window->viewerWidget()->hasModel());
    EXPECT_FALSE(window->isDrawingPageShown());
    EXPECT_TRUE(viewButtons->isVisible());
}
