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
#include "core/PartIndex.h"
#include "dialogs/DimensionTextDialog.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "sheet/SketchEntity.h"
#include "sheet/TitleBlockState.h"
#include "sheet/view/DrawingViewWidget.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using velto::test::clickRibbon;
using velto::test::ModalScript;
using velto::test::selectTab;
using velto::test::tempPath;
using velto::test::toastText;
using velto::test::windowWith;
using Mode = OcctViewerWidget::MeasureMode;

namespace {

// A block with two holes on one line, dimensioned by "Dimension Holes" (size
// callout and positions), opened as a user opens it.
std::unique_ptr<MainWindow> windowWithHoleDimensions()
{
    QSettings().setValue(QStringLiteral("dimensions/holePositionStyle"), QStringLiteral("point-distance"));
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("intent block.step"));
    window->onRibbonCommand(QStringLiteral("d-holes"), false);
    EXPECT_GE(window->viewerWidget()->dimensionRecords().size(), 2u);
    return window;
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
// The view drawn with its dimensions shown and hidden, and the pixels that
// differ between the two: those the dimensions paint.
struct DimensionPainting {
    QImage shown;
    QImage hidden;
    std::vector<QPoint> painted;
};

DimensionPainting dimensionPainting(OcctViewerWidget& viewer)
{
    DimensionPainting painting;
    painting.shown = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(false);
    painting.hidden = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(true);
    differingPixels(painting.shown, painting.hidden, &painting.painted);
    return painting;
}

std::optional<QPoint> paintedDimensionPixel(OcctViewerWidget& viewer)
{
    const auto [shown, hidden, painted] = dimensionPainting(viewer);
    if (painted.empty()) {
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

// The pixels the dimensions paint now: those that change when the
// dimensions are hidden.
std::vector<QPoint> paintedDimensionPixels(OcctViewerWidget& viewer)
{
    return dimensionPainting(viewer).painted;
}

// Runs a line in the window's command box, as typed there.
void typeCommand(MainWindow& window, const QString& line)
{
    window.commandLineEdit()->setText(line);
    window.runCommandLine();
}

// Answers what opens until `done` holds (or the bound passes): a dialog of
// type T is given to `answer`, any other dialog is rejected, and a menu left
// open for seconds, which no click of the test ends, is closed. The class
// names of what opened are kept in order.
template <typename T>
QStringList answerWhatOpens(
    const std::function<void(T*)>& answer, const std::function<bool()>& done, int boundMs = 60000)
{
    QStringList opened;
    QPointer<QWidget> handled;
    QPointer<QWidget> menu;
    QElapsedTimer menuOpen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (popup != menu) {
                menu = popup;
                menuOpen.start();
                opened << QString::fromLatin1(popup->metaObject()->className());
            } else if (menuOpen.elapsed() > 5000) {
                popup->close();
            }
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled)
            return;
        handled = modal;
        opened << QString::fromLatin1(modal->metaObject()->className());
        QTimer::singleShot(0, modal, [modal, &answer] {
            if (auto* dialog = qobject_cast<T*>(modal))
                answer(dialog);
            else if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            else
                modal->close();
        });
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < boundMs)
        QTest::qWait(20);
    // Whatever the clicks queued behind what was answered is delivered too:
    // a second dialog for the same double click would show here.
    QTest::qWait(300);
    poll.stop();
    return opened;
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
    script.run([&] { QTest::mouseClick(&viewer, Qt::LeftButton, Qt::NoModifier, pixel); });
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
    clickRibbon(*window, "dimensions");
    ASSERT_FALSE(viewer->dimensionsVisible());
    viewer->setSelectedDimensions({});
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());
    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-area");
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());

    // Hole dimensions off: no hole dimension is hit where it was drawn.
    selectTab(*window, QStringLiteral("VIEW"));
    clickRibbon(*window, "dimensions");
    const QImage all = velto::test::viewPixels(*viewer);
    clickRibbon(*window, "holedims");
    EXPECT_EQ(toastText(*window), QStringLiteral("Hole dimensions off"));
    const QImage withoutHoles = velto::test::viewPixels(*viewer);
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
    clickRibbon(*window, "holedims");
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
    clickRibbon(*window, "e-reset");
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
    clickRibbon(*window, "e-reset");
    clickRibbon(*window, "e-reset");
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

// A double click as a mouse makes it, two presses and releases through the X
// server within the double-click time, on a dimension's painted pixel opens
// the value editor of that dimension once, over the menu its first click
// opens; the value typed there is the dimension's. Which dimension paints
// the pixel is found by hiding each in turn.
TEST(WindowIntent, ADoubleClickOnADimensionEditsItsValue)
{
    const QString path = tempPath(QStringLiteral("double click block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(100.0, 50.0, 20.0), path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    typeCommand(*window, QStringLiteral("dimension overall"));
    ASSERT_GE(viewer->dimensionRecords().size(), 2u) << window->lastCommandReply().toStdString();
    const std::optional<QPoint> pixel = paintedDimensionPixel(*viewer);
    ASSERT_TRUE(pixel.has_value());
    const QImage shown = velto::test::viewPixels(*viewer);
    QString clicked;
    for (const velto::DimensionRecord& record : viewer->dimensionRecords().toVector()) {
        velto::DimensionRecord hidden = record;
        hidden.visible = false;
        ASSERT_TRUE(viewer->session().updateDimension(hidden));
        if (velto::test::viewPixels(*viewer).pixel(*pixel) != shown.pixel(*pixel)) {
            EXPECT_TRUE(clicked.isEmpty()) << "two dimensions paint the pixel";
            clicked = record.id;
        }
        ASSERT_TRUE(viewer->session().updateDimension(record));
    }
    ASSERT_FALSE(clicked.isEmpty());
    // The command's reply stands in a toast over part of the view, and the
    // window system gives the clicks made there to the toast: the user
    // clicks once it has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->toastWidget()->isVisible(); }, velto::test::kEventTimeoutMs));

    QString placeholder;
    bool answered = false;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QString sent = velto::test::serverClicks(viewer->mapToGlobal(*pixel), 2, std::max(20, interval / 4));
    ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
    const QStringList opened = answerWhatOpens<DimensionTextDialog>(
        [&](DimensionTextDialog* dialog) {
            auto* value = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
            placeholder = value->placeholderText();
            value->setText(QStringLiteral("42.5"));
            dialog->accept();
            answered = true;
        },
        [&] { return answered && !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });

    EXPECT_EQ(opened.filter(QStringLiteral("DimensionTextDialog")).size(), 1) << opened.join(u' ').toStdString();
    EXPECT_EQ(opened.filter(QStringLiteral("Dialog")).size(), 1) << opened.join(u' ').toStdString();
    const velto::DimensionRecord* edited = viewer->dimensionRecords().find(clicked);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->style.valueOverride, QStringLiteral("42.5"));
    EXPECT_TRUE(edited->styleOverride);
    for (const velto::DimensionRecord& record : viewer->dimensionRecords())
        if (record.id != clicked)
            EXPECT_TRUE(record.style.valueOverride.isEmpty()) << record.id.toStdString();
    // The box's overall sizes are 100, 50 and 20: the dialog offered one.
    EXPECT_TRUE(placeholder.startsWith(QStringLiteral("100")) || placeholder.startsWith(QStringLiteral("50"))
        || placeholder.startsWith(QStringLiteral("20")))
        << placeholder.toStdString();
}

// With Edge Length armed on the bent clamp, a click on an edge a few pixels
// beside the drawn lines of an angle dimension at that edge's corner
// measures the edge; the angle is not selected. The angle is the 136.47
// degree corner of the plate's outline; the pixel lies on the corner's
// longer edge, 4 to 15 pixels from what the angle paints.
TEST(WindowIntent, AnEdgeBesideAnAngleDimensionIsMeasured)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    auto window = windowWith(
        velto::test::copiedRealStep(QStringLiteral("azv_clamp.step"), QStringLiteral("intent clamp.step")));
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_FALSE(viewer->model().parts.empty());
    const velto::PartIndex& part = viewer->model().parts.front();

    // Straight edges meeting at a corner at 136.47 degrees: of those, the
    // corner highest up and then lowest on the screen (the axonometric view
    // looks from above and the front).
    const velto::EdgeRecord* longer = nullptr;
    const velto::EdgeRecord* shorter = nullptr;
    double bestZ = -1e300;
    int bestY = -1;
    for (const velto::EdgeRecord& a : part.edges)
        for (const velto::EdgeRecord& b : part.edges) {
            if (&a == &b || a.curveKind != velto::CurveKind::Line || b.curveKind != velto::CurveKind::Line
                || a.length < b.length)
                continue;
            for (const gp_Pnt& corner : { a.firstPoint, a.lastPoint }) {
                const gp_Pnt aFar = corner.IsEqual(a.firstPoint, 1e-6) ? a.lastPoint : a.firstPoint;
                gp_Pnt bFar;
                if (corner.IsEqual(b.firstPoint, 1e-6))
                    bFar = b.lastPoint;
                else if (corner.IsEqual(b.lastPoint, 1e-6))
                    bFar = b.firstPoint;
                else
                    continue;
                const double degrees = gp_Vec(corner, aFar).Angle(gp_Vec(corner, bFar)) * 180.0 / M_PI;
                if (std::abs(degrees - 136.47) > 0.01)
                    continue;
                const int y = viewer->projectToPixel(corner).y();
                if (corner.Z() > bestZ + 1e-6 || (corner.Z() > bestZ - 1e-6 && y > bestY)) {
                    bestZ = corner.Z();
                    bestY = y;
                    longer = &a;
                    shorter = &b;
                }
            }
        }
    ASSERT_NE(longer, nullptr) << "no corner of 136.47 degrees";

    typeCommand(*window, QStringLiteral("measure angle E%1 E%2").arg(longer->index).arg(shorter->index));
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->lastCommandReply().toStdString();
    EXPECT_TRUE(window->lastCommandReply().contains(QStringLiteral("Angle: 136.5")))
        << window->lastCommandReply().toStdString();
    const std::vector<QPoint> anglePixels = paintedDimensionPixels(*viewer);
    ASSERT_FALSE(anglePixels.empty());

    std::optional<QPoint> pixel;
    double nearest = 1e300;
    for (int step = 2; step <= 98; ++step) {
        const gp_Vec along(longer->firstPoint, longer->lastPoint);
        const QPoint p = viewer->projectToPixel(longer->firstPoint.Translated(along * (step / 100.0)));
        if (!viewer->rect().adjusted(6, 6, -6, -6).contains(p))
            continue;
        double d = 1e300;
        for (const QPoint& q : anglePixels)
            d = std::min(d, std::hypot(double(q.x() - p.x()), double(q.y() - p.y())));
        if (d >= 4.0 && d <= 15.0 && d < nearest) {
            nearest = d;
            pixel = p;
        }
    }
    ASSERT_TRUE(pixel.has_value()) << "no pixel of the edge 4 to 15 pixels from the angle";

    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-edge");
    viewer->setSelectedDimensions({});
    QTest::mouseMove(viewer, *pixel);
    EXPECT_EQ(clickAndSeeWhatOpens(*viewer, *pixel), QString());
    EXPECT_TRUE(viewer->selectedDimensions().empty());
    EXPECT_EQ(
        window->statusBar()->currentMessage(), QStringLiteral("Move the cursor to place the dimension, then click"));
}

// Roughness on the bent clamp's upright plate seen face-on from the front, as
// a user places it: Surface Roughness, a click on the plate, a click beside
// it, OK. The label is drawn where the second click was (its pixels change
// there) and the tool says it made it; before, it stood edge-on on the
// plate's outline and showed as a short line at its corner.
TEST(WindowIntent, ARoughnessLabelOnAFaceSeenFaceOnShowsWhereItWasPut)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    auto window = windowWith(
        velto::test::copiedRealStep(QStringLiteral("azv_clamp.step"), QStringLiteral("roughness clamp.step")));
    OcctViewerWidget* viewer = window->viewerWidget();
    viewer->setFrontView();
    window->onRibbonCommand(QStringLiteral("e-rough"), true);
    QTest::qWait(50);
    TopoDS_Shape face;
    const std::optional<QPoint> onFace = velto::test::pixelOnFace(*viewer, {}, &face);
    ASSERT_TRUE(onFace.has_value());
    BRepAdaptor_Surface surface(TopoDS::Face(face));
    ASSERT_EQ(surface.GetType(), GeomAbs_Plane);
    ASSERT_GT(std::abs(surface.Plane().Axis().Direction().Dot(gp::DY())), 0.99) << "the plate faces the front view";
    // Beside the plate: 40 pixels left of where the part ends on that row
    // (the window may reach past the screen's right edge).
    QPoint beside = *onFace;
    while (viewer->rect().contains(beside) && !velto::test::faceUnder(*viewer, beside).IsNull())
        beside -= QPoint(4, 0);
    beside -= QPoint(40, 0);
    ASSERT_TRUE(viewer->rect().adjusted(30, 20, -30, -20).contains(beside));
    const QImage before = velto::test::viewPixels(*viewer);

    QTest::mouseMove(viewer, *onFace);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, *onFace);
    ASSERT_TRUE(viewer->isPlacingRoughness()) << window->statusBar()->currentMessage().toStdString();
    QTest::mouseMove(viewer, beside);
    ASSERT_TRUE(velto::test::answerDialog<SurfaceRoughnessDialog>(
        [&] { QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, beside); },
        [](SurfaceRoughnessDialog* dialog) { dialog->accept(); }));
    ASSERT_EQ(viewer->surfaceRoughnessRecords().size(), 1u);
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
        "Surface roughness created - pick the next face or press Esc");
    // Move the cursor away so that nothing but the label differs.
    QTest::mouseMove(viewer, QPoint(5, 5));
    const QImage after = velto::test::viewPixels(*viewer);
    int changed = 0;
    for (int y = beside.y() - 20; y <= beside.y() + 20; ++y)
        for (int x = beside.x() - 30; x <= beside.x() + 30; ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++changed;
    EXPECT_GE(changed, 20) << "the label is drawn where it was put";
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

// Edge Length on a block seen axonometrically, as a user measures: a click on
// the front top edge, the cursor taken 100 pixels below it, a click there. The
// dimension is placed where it was previewed and clicked (its line and text
// at the click), and it still belongs to the view facing its face so that
// the sheet can show it; before, it was laid into the top face after the
// click and drawn far from it, near the edge.
TEST(WindowIntent, AnEdgeLengthIsPlacedWhereItWasClicked)
{
    const QString path = tempPath(QStringLiteral("edge length block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(80.0, 50.0, 20.0), path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_FALSE(viewer->model().parts.empty());

    // The top edges along X; the front one is the lower on the screen.
    const velto::EdgeRecord* front = nullptr;
    for (const velto::EdgeRecord& edge : viewer->model().parts.front().edges) {
        const gp_Vec along(edge.firstPoint, edge.lastPoint);
        if (std::abs(along.Magnitude() - 80.0) > 1e-6 || std::abs(edge.firstPoint.Z() - 20.0) > 1e-6)
            continue;
        const gp_Pnt middle((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) * 0.5);
        if (!front
            || viewer->projectToPixel(middle).y()
                > viewer->projectToPixel(gp_Pnt((front->firstPoint.XYZ() + front->lastPoint.XYZ()) * 0.5)).y())
            front = &edge;
    }
    ASSERT_NE(front, nullptr);
    const QPoint onEdge = viewer->projectToPixel(gp_Pnt((front->firstPoint.XYZ() + front->lastPoint.XYZ()) * 0.5));
    const QPoint below = onEdge + QPoint(0, 100);
    ASSERT_TRUE(viewer->rect().adjusted(10, 10, -10, -10).contains(below)) << "the view is too small";

    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-edge");
    QTest::mouseMove(viewer, onEdge);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onEdge);
    ASSERT_EQ(
        window->statusBar()->currentMessage(), QStringLiteral("Move the cursor to place the dimension, then click"));
    QTest::mouseMove(viewer, below);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, below);

    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord& placed = viewer->dimensionRecords().front();
    EXPECT_NEAR(placed.modelValue, 80.0, 1e-6);
    EXPECT_FALSE(placed.placement.viewId.isEmpty()) << "the dimension belongs to a view";
    ASSERT_TRUE(placed.placement.hasTextPosition);
    const QPoint text = viewer->projectToPixel(placed.placement.textPosition);
    EXPECT_LE((text - below).manhattanLength(), 4) << "text at " << text.x() << "," << text.y();
    // The text point must lie in the dimension's plane, or the drawing
    // projects it elsewhere.
    EXPECT_LT(placed.placement.plane.Distance(placed.placement.textPosition), 1e-6);
    const std::optional<QPoint> hit = velto::test::firstPixelAround(below, 8, 1, [&](const QPoint& p) {
        const velto::DimensionRecord* found = viewer->hitTestDimension(p);
        return found && found->id == placed.id;
    });
    EXPECT_TRUE(hit.has_value()) << "the dimension is drawn at the click";
}

// Hide All on a block with a roughness-coloured face: the colouring goes with
// the part (before, it stayed drawn, floating in the empty view), stays away
// while the annotations are shown anew, and Show All brings both back.
TEST(WindowIntent, HideAllTakesTheRoughnessColoursWithThePart)
{
    const QString path = tempPath(QStringLiteral("hidden block.step"));
    ASSERT_TRUE(velto::test::writeStep(velto::test::makeBox(40.0, 30.0, 20.0), path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_FALSE(viewer->model().parts.empty());
    const QString part = viewer->model().parts.front().id;

    velto::GeometryReference face;
    face.id = part + QStringLiteral("/F1");
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord roughness(face, gp_Pnt(0, 15, 10));
    roughness.id = QStringLiteral("6f1c2a52-8d0e-4b55-9a3c-2f7d9e1b4c10");
    roughness.raValue = 3.2;
    roughness.placement.hasPlane = true;
    roughness.placement.plane = gp_Pln(gp_Pnt(0, 15, 10), gp::DX());
    roughness.placement.textPosition = gp_Pnt(0, 15, 14);
    roughness.placement.hasTextPosition = true;
    const std::vector<velto::SurfaceRoughnessRecord> records { roughness };
    QString error;
    ASSERT_TRUE(viewer->setSurfaceRoughnessRecords(std::vector(records), &error)) << error.toStdString();

    const Handle(AIS_InteractiveContext)& context = viewer->interactiveContext();
    const auto colouringsShown = [&] {
        const auto& faces = viewer->roughnessFaceColors()->coloredFaces();
        return std::count_if(faces.begin(), faces.end(),
            [&](const auto& entry) { return context->IsDisplayed(entry.second) == Standard_True; });
    };
    ASSERT_EQ(viewer->roughnessFaceColors()->coloredFaces().size(), 1u);
    ASSERT_EQ(colouringsShown(), 1);

    selectTab(*window, QStringLiteral("VIEW"));
    const auto press = [&](const char* id) {
        RibbonButton* button = window->ribbonWidget()->button(QLatin1String(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    press("v-hideall");
    EXPECT_FALSE(viewer->isLabelDisplayed(part));
    EXPECT_EQ(colouringsShown(), 0) << "a hidden part's face colour is drawn";

    // Annotations shown anew (an edit, a project read) keep it hidden.
    ASSERT_TRUE(viewer->setSurfaceRoughnessRecords(std::vector(records), &error)) << error.toStdString();
    EXPECT_EQ(viewer->roughnessFaceColors()->coloredFaces().size(), 1u);
    EXPECT_EQ(colouringsShown(), 0);

    press("v-showall");
    EXPECT_TRUE(viewer->isLabelDisplayed(part));
    EXPECT_EQ(colouringsShown(), 1);
}

// The status bar names the sheet's tool while the sheet is shown, nothing
// while the sheet has none (after Esc), and the 3D tool again on the 3D page;
// before, it named the 3D tool on the sheet.
TEST(WindowIntent, TheToolLabelNamesTheToolOfThePageShown)
{
    auto window = windowWithHoleDimensions();
    selectTab(*window, QStringLiteral("MEASURE"));
    QTest::mouseClick(window->ribbonWidget()->button(QStringLiteral("m-edge")), Qt::LeftButton);
    ASSERT_EQ(armedToolText(*window).toStdString(), "Tool: Edge Length");

    QPushButton* toggle = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("2D %1 3D").arg(QChar(0x21D4)))
            toggle = button;
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(window->isDrawingPageShown());
    EXPECT_EQ(armedToolText(*window).toStdString(), "") << "no sheet tool is armed yet";

    selectTab(*window, QStringLiteral("2D DRAWING"));
    const struct {
        const char* id;
        const char* text;
    } tools[] = { { "2d-line", "Tool: Line" }, { "2d-text", "Tool: Text" }, { "2d-select", "Tool: Select" } };
    for (const auto& tool : tools) {
        RibbonButton* button = window->ribbonWidget()->button(QLatin1String(tool.id));
        ASSERT_NE(button, nullptr) << tool.id;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(armedToolText(*window).toStdString(), tool.text);
    }

    // Esc on the sheet drops its tool: no name, no marked tool button.
    QTest::mouseClick(window->ribbonWidget()->button(QStringLiteral("2d-line")), Qt::LeftButton);
    QTest::keyClick(window->drawingViewWidget(), Qt::Key_Escape);
    EXPECT_EQ(armedToolText(*window).toStdString(), "");
    EXPECT_FALSE(window->ribbonWidget()->button(QStringLiteral("2d-line"))->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_FALSE(window->isDrawingPageShown());
    EXPECT_EQ(armedToolText(*window).toStdString(), "Tool: Edge Length");
}
