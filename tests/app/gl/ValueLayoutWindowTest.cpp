// The values of the 3D view at rest, in a window on a virtual X server:
// clear of one another and of their neighbours' lines in every standard
// view after Auto Dimension.
// VELTO_VIEW_WALK=<dir> walks every shared STEP file (and the files
// VELTO_VIEW_WALK_FILES names, separated by colons) the same way and writes,
// per file and view, the value pairs that overlap and the values another
// dimension's line crosses, with a screenshot of each view (meant for the
// optimised build).
#include "app/MainWindow.h"

#include "app/RibbonButton.h"
#include "app/RibbonWidget.h"
#include "app/ViewToolbarWidget.h"
#include "dialogs/DimensionTextDialog.h"
#include "presentation/OverlayDrawers.h"

#include "tests/app/gl/CompositingManager.h"
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestData.h"
#include "tests/viewer/gl/ShownOverlayValues.h"
#include "tests/viewer/gl/ShownValueBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

const char* const kViews[] = { "front", "back", "top", "bottom", "left", "right" };

void runAutoDimension(MainWindow& window)
{
    RibbonButton* button = window.ribbonWidget()->button(QStringLiteral("d-auto-dim"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isAutoDimensionRunning(); }, 600000));
}

QToolButton* viewButton(MainWindow& window, const char* name)
{
    return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

// Lets the view lay its values out for the camera it has now.
void settleView(OcctViewerWidget& viewer)
{
    // The view lays its values out a moment after the camera stops.
    QTest::qWait(400);
    velto::test::waitForDimensionsComputed(viewer);
    QTest::qWait(velto::DimensionPresenter::kRestyleSettleMs + 200);
    velto::test::waitForDimensionsComputed(viewer);
    QCoreApplication::processEvents();
}

// A value's least gap from another: 0.3 of the lower one's height, less
// half a pixel for the glyphs' rounding.
double leastValueGap(const velto::test::ShownValueBox& a, const velto::test::ShownValueBox& b)
{
    return 0.3 * std::min(a.height, b.height) - 0.5;
}

// Where two dimension lines drawn on screen stand too near: parallel,
// their spans overlapping by more than a pixel, and closer than a text
// height and the text gap (5.8 to 3.5, as on the sheet) of the taller
// value, less a pixel. The distance between them in pixels when they do.
std::optional<double> tooNearParallel(const QLineF& a, const QLineF& b, double pitch)
{
    const QPointF da = a.p2() - a.p1();
    const QPointF db = b.p2() - b.p1();
    const double la = std::hypot(da.x(), da.y());
    const double lb = std::hypot(db.x(), db.y());
    if (la < 2.0 || lb < 2.0)
        return std::nullopt;
    const QPointF u = da / la;
    if (std::abs(u.x() * db.y() - u.y() * db.x()) > 0.02 * lb)
        return std::nullopt;
    const double a0 = 0.0;
    const double a1 = la;
    const double b0 = QPointF::dotProduct(b.p1() - a.p1(), u);
    const double b1 = QPointF::dotProduct(b.p2() - a.p1(), u);
    if (std::min(a1, std::max(b0, b1)) - std::max(a0, std::min(b0, b1)) <= 1.0)
        return std::nullopt;
    const QPointF n(-u.y(), u.x());
    const double apart = std::abs(QPointF::dotProduct(b.p1() - a.p1(), n));
    if (apart >= pitch - 1.0)
        return std::nullopt;
    return apart;
}

struct ViewCount {
    int values = 0;
    int overlapping = 0; // pairs of values sharing pixels
    int tooNear = 0; // pairs nearer than 0.3 of a text height, but apart
    int crossed = 0; // values a drawn line (an arrowhead aside) touches or crosses
    int crossedByArrowheads = 0; // values only an arrowhead touches
    int stacked = 0; // pairs of parallel dimension lines nearer than a lane pitch
    QStringList named;
};

ViewCount countView(const OcctViewerWidget& viewer)
{
    ViewCount count;
    const std::map<QString, velto::test::ShownValueBox> values = velto::test::shownValueBoxes(viewer);
    const std::map<QString, std::vector<velto::test::ShownLine>> lines = velto::test::shownLines(viewer, true);
    const std::map<QString, std::vector<velto::test::ShownLine>> bare = velto::test::shownLines(viewer, false);
    count.values = static_cast<int>(values.size());
    for (auto a = values.begin(); a != values.end(); ++a) {
        for (auto b = std::next(a); b != values.end(); ++b) {
            const double gap = velto::test::boxGap(a->second.box, b->second.box);
            if (gap <= 0.0) {
                ++count.overlapping;
                count.named << QStringLiteral("\"%1\" on \"%2\"").arg(a->second.text, b->second.text);
            } else if (gap < leastValueGap(a->second, b->second)) {
                ++count.tooNear;
                count.named << QStringLiteral("\"%1\" by \"%2\"").arg(a->second.text, b->second.text);
            }
        }
        const auto crossedBy = [&](const std::map<QString, std::vector<velto::test::ShownLine>>& drawn) {
            for (const auto& [id, segments] : drawn)
                for (const velto::test::ShownLine& line : segments)
                    if (!(id == a->first && line.underOwnValue)
                        && velto::test::lineGap(line.line, a->second.box) <= 0.0)
                        return true;
            return false;
        };
        if (crossedBy(bare)) {
            ++count.crossed;
            count.named << QStringLiteral("\"%1\" crossed").arg(a->second.text);
        } else if (crossedBy(lines)) {
            ++count.crossedByArrowheads;
            count.named << QStringLiteral("\"%1\" touched by an arrowhead").arg(a->second.text);
        }
    }
    for (auto a = bare.begin(); a != bare.end(); ++a) {
        for (auto b = std::next(a); b != bare.end(); ++b) {
            const auto va = values.find(a->first);
            const auto vb = values.find(b->first);
            if (va == values.end() || vb == values.end())
                continue;
            // A text height and the least gap.
            const double pitch = 1.3 * std::max(va->second.height, vb->second.height);
            bool near = false;
            for (const velto::test::ShownLine& la : a->second)
                for (const velto::test::ShownLine& lb : b->second)
                    if (la.dimension && lb.dimension && !near)
                        if (const std::optional<double> apart = tooNearParallel(la.line, lb.line, pitch)) {
                            near = true;
                            count.named << QStringLiteral("\"%1\" %2 px from \"%3\"")
                                               .arg(va->second.text)
                                               .arg(*apart, 0, 'f', 1)
                                               .arg(vb->second.text);
                        }
            count.stacked += near ? 1 : 0;
        }
    }
    return count;
}

TEST(ValueLayoutWindow, WalkOfTheSharedFiles)
{
    const QString reportDir = qEnvironmentVariable("VELTO_VIEW_WALK");
    if (reportDir.isEmpty())
        GTEST_SKIP() << "set VELTO_VIEW_WALK=<dir> to walk the shared files";
    QStringList files = velto::test::realStepFiles();
    if (!velto::test::realStepExtraDir().isEmpty()) {
        const QDir extra(velto::test::realStepExtraDir());
        for (const QString& name : extra.entryList({ "*.step", "*.stp" }, QDir::Files, QDir::Name))
            files << extra.filePath(name);
    }
    for (const QString& more : qEnvironmentVariable("VELTO_VIEW_WALK_FILES").split(u':', Qt::SkipEmptyParts))
        files << more;
    const QString only = qEnvironmentVariable("VELTO_VIEW_WALK_ONLY");
    // A file the window refuses says so in a message box; the walk notes it
    // and goes on.
    QStringList refusals;
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [&refusals] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            refusals << modal->windowTitle();
            modal->close();
        }
    });
    dismisser.start(500);
    // The window keeps a project beside the model it opens: it opens copies,
    // so that the shared files stay as they are and no earlier walk's
    // project changes this one.
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    QString report;
    QTextStream out(&report);
    out << "file\tview\tvalues\toverlapping pairs\tpairs nearer than the gap\tvalues crossed by a line\tvalues "
           "touched by an arrowhead only\tparallel lines nearer than a lane\n";
    for (const QString& path : files) {
        if (!only.isEmpty() && !path.contains(only))
            continue;
        const QString copy = copies.filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(QFile::copy(path, copy)) << path.toStdString();
        auto window = velto::test::shownWindow();
        window->resize(1280, 1000);
        window->openFile(copy);
        ASSERT_TRUE(velto::test::waitForImport(*window)) << path.toStdString();
        runAutoDimension(*window);
        OcctViewerWidget& viewer = *window->viewerWidget();
        const QString stem = QFileInfo(path).completeBaseName();
        for (const char* name : kViews) {
            QToolButton* button = viewButton(*window, name);
            ASSERT_NE(button, nullptr) << name;
            button->click();
            settleView(viewer);
            const ViewCount count = countView(viewer);
            out << QFileInfo(path).fileName() << '\t' << name << '\t' << count.values << '\t' << count.overlapping
                << '\t' << count.tooNear << '\t' << count.crossed << '\t' << count.crossedByArrowheads << '\t'
                << count.stacked << '\t' << count.named.join(QStringLiteral(", ")) << '\n';
            velto::test::viewPixels(viewer).save(QDir(reportDir).filePath(stem + '-' + name + ".png"));
        }
    }
    out << "message boxes closed: " << refusals.join(QStringLiteral(", ")) << '\n';
    QFile file(QDir(reportDir).filePath(QStringLiteral("view-walk.tsv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(report.toUtf8());
}

// The values and lines the view shows: the overlay's where it draws them,
// with those of the records it cannot draw, which the kernel draws under
// it; else the kernel's.
struct Shown {
    std::map<QString, velto::test::ShownValueBox> values;
    std::map<QString, std::vector<velto::test::ShownLine>> lines;
    // The overlay's value texts as painted, by id.
    std::map<QString, std::vector<velto::test::PaintRecorder::Text>> valueTexts;
};

Shown shownNow(OcctViewerWidget& viewer)
{
    if (viewer.annotationOverlay()) {
        velto::test::ShownOverlay overlay = velto::test::shownOverlay(viewer);
        EXPECT_TRUE(overlay.unmatched.isEmpty())
            << "painted here but not by the overlay: " << overlay.unmatched.join(u", ").toStdString();
        Shown shown { std::move(overlay.values), std::move(overlay.lines), std::move(overlay.valueTexts) };
        shown.values.merge(velto::test::shownValueBoxes(viewer));
        shown.lines.merge(velto::test::shownLines(viewer, true));
        return shown;
    }
    return { velto::test::shownValueBoxes(viewer), velto::test::shownLines(viewer, true), {} };
}

// ---- A plate with a row of holes dimensioned from one side ----------------

// A plate 160 x 50 x 8 with a row of eight through holes, Ø6, 9 from its
// front edge and 18 apart from x = 17: the holes' positions are dimensioned
// from one side, stacked, so that their values crowd along that edge.
QString holeRowPlate()
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(160.0, 50.0, 8.0).Shape();
    for (int i = 0; i < 8; ++i) {
        const gp_Ax2 axis(gp_Pnt(17.0 + 18.0 * i, 9.0, -1.0), gp_Dir(0.0, 0.0, 1.0));
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 3.0, 10.0).Shape()).Shape();
    }
    const QString path = velto::test::tempPath(QStringLiteral("hole row plate.step"));
    EXPECT_TRUE(velto::test::writeStep(plate, path));
    return path;
}

// The pointer moved to a point of the screen through the X server.
void moveServerPointer(const QPoint& global)
{
    QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y()) });
    QTest::qWait(200);
}

// The view toolbar's button clicked through the X server, as a mouse does.
void clickViewButton(MainWindow& window, const char* name)
{
    QToolButton* button = viewButton(window, name);
    ASSERT_NE(button, nullptr) << name;
    const QString sent = velto::test::serverClicks(button->mapToGlobal(button->rect().center()), 1, 0);
    ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
    // The click reaches the program when its event loop gets to it.
    QTest::qWait(200);
}

class HoleRowWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = velto::test::windowWith(holeRowPlate()).release();
        window->resize(1300, 850);
        runAutoDimension(*window);
        // Drawn at 1:4, as the ribbon's scale choice draws them, the values
        // stand taller than the stack's lanes are apart.
        window->viewerWidget()->setAnnotationScale(0.25);
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }
    static MainWindow* window;
};

MainWindow* HoleRowWindow::window = nullptr;

TEST_F(HoleRowWindow, EveryValueStandsClearOfTheOthersAndOfTheirLinesInEveryStandardView)
{
    OcctViewerWidget& viewer = *window->viewerWidget();
    ASSERT_GE(viewer.dimensionRecords().size(), 9u) << "the holes, their positions and the plate's sizes";
    int seen = 0;
    for (const char* name : kViews) {
        SCOPED_TRACE(name);
        clickViewButton(*window, name);
        settleView(viewer);
        const Shown shown = shownNow(viewer);
        const std::map<QString, velto::test::ShownValueBox>& values = shown.values;
        seen += static_cast<int>(values.size());
        // VELTO_VIEWER_IMAGES=<dir> keeps each view for a person to look at.
        if (const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES"); !keep.isEmpty())
            velto::test::viewPixels(viewer).save(QDir(keep).filePath(QStringLiteral("hole-row-%1.png").arg(name)));
        for (auto a = values.begin(); a != values.end(); ++a) {
            for (auto b = std::next(a); b != values.end(); ++b) {
                EXPECT_GE(velto::test::boxGap(a->second.box, b->second.box), leastValueGap(a->second, b->second))
                    << a->second.text.toStdString() << " and " << b->second.text.toStdString();
            }
            for (const auto& [id, segments] : shown.lines) {
                if (id == a->first)
                    continue;
                for (const velto::test::ShownLine& line : segments)
                    if (line.dimension)
                        EXPECT_GT(velto::test::lineGap(line.line, a->second.box), 0.0)
                            << a->second.text.toStdString() << " is crossed by the line of "
                            << id.left(8).toStdString();
            }
        }
    }
    EXPECT_GE(seen, 12) << "the standard views show the values";
}

TEST_F(HoleRowWindow, TheListShowsADiameterWithItsSign)
{
    QTreeWidget* list = window->annotationTree();
    ASSERT_NE(list, nullptr);
    int diameters = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        if (!item->text(1).startsWith(QStringLiteral("diameter")))
            continue;
        ++diameters;
        // Eight Ø6 holes: "8-Ø6" (or "Ø6" apiece), as the view draws it.
        EXPECT_TRUE(item->text(2).contains(QStringLiteral("Ø6"))) << item->text(2).toStdString();
    }
    EXPECT_GE(diameters, 1);
}

// Pixels of the selection and hover colour, cyan (0, 255, 255), within a few
// steps of it, and of the context's own grey selection (204, 204, 204).
int cyanPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 40 && c.green() > 215 && c.blue() > 215)
                ++count;
        }
    return count;
}

// Pixels of `area` tinted cyan and tinted yellow: the colour blended with
// whatever lies under a glyph's smoothed edge keeps its hue, while the pure
// colour may cover only a few pixels of a small value.
struct Tints {
    int cyan = 0;
    int yellow = 0;
};

Tints tintedPixels(const QImage& image, const QRect& area)
{
    Tints tints;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() - c.red() > 80 && c.blue() - c.red() > 80)
                ++tints.cyan;
            else if (c.red() - c.blue() > 80 && c.green() - c.blue() > 80)
                ++tints.yellow;
        }
    return tints;
}

TEST_F(HoleRowWindow, AClickedValueIsDrawnCyanWhileItsMenuIsOpen)
{
    OcctViewerWidget& viewer = *window->viewerWidget();
    clickViewButton(*window, "top");
    settleView(viewer);
    // A linear value, away from the others' highlight.
    const std::map<QString, velto::test::ShownValueBox> values = shownNow(viewer).values;
    QString id;
    for (const auto& [valueId, value] : values) {
        const velto::DimensionRecord* record = viewer.dimensions()->findDimension(valueId);
        const bool linear = record && velto::overlayKind(*record) == velto::OverlayKind::Linear;
        if (linear && viewer.rect().contains(value.box.boundingRect().toRect())) {
            id = valueId;
            break;
        }
    }
    ASSERT_FALSE(id.isEmpty());
    const QRect box = values.at(id).box.boundingRect().toAlignedRect();
    ASSERT_EQ(cyanPixels(velto::test::viewPixels(viewer), box), 0) << "nothing is selected yet";
    // The menu runs a loop of its own: a timer inside it closes it.
    bool menuSeen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&menuSeen] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuSeen = true;
            menu->close();
        }
    });
    closer.start(100);
    const QString sent = velto::test::serverClicks(viewer.mapToGlobal(box.center()), 1, 0);
    ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuSeen; }, velto::test::kEventTimeoutMs)) << "the click opens its menu";
    closer.stop();
    // The pointer rests on the background, so that no hover highlight
    // (cyan too) stands on the value.
    moveServerPointer(viewer.mapToGlobal(QPoint(4, viewer.height() - 4)));
    EXPECT_EQ(viewer.selectedDimensions(), std::vector<QString>({ id }));
    EXPECT_GE(cyanPixels(velto::test::viewPixels(viewer), box), 10) << "the selected value is cyan";
}

TEST_F(HoleRowWindow, NoHighlightStaysWhenThePointerLeavesAfterAZoom)
{
    OcctViewerWidget& viewer = *window->viewerWidget();
    clickViewButton(*window, "top");
    settleView(viewer);
    // On the plate's top face, clear of its holes and of every value and
    // line: where a value (or its leader) is drawn over the part, the value
    // is lit instead of the part, as where the overlay draws them.
    const QRect face
        = QRect(viewer.projectToPixel(gp_Pnt(4.0, 46.0, 8.0)), viewer.projectToPixel(gp_Pnt(156.0, 20.0, 8.0)))
              .normalized();
    const std::optional<QPoint> clear
        = velto::test::firstPixelAround(viewer.projectToPixel(gp_Pnt(80.0, 38.0, 8.0)), 150, 3, [&](const QPoint& p) {
              return face.contains(p) && viewer.rect().contains(p) && !viewer.hitTestDimension(p)
                  && viewer.hitTestProgressiveGroup(p).kind == velto::ProgressiveGroupHit::Nothing;
          });
    ASSERT_TRUE(clear.has_value()) << "no pixel of the top face clear of the values";
    const QPoint onPart = *clear;
    const Handle(AIS_InteractiveContext)& context = viewer.interactiveContext();
    const auto moveTo = moveServerPointer;
    moveTo(viewer.mapToGlobal(onPart));
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->HasDetected(); }, velto::test::kEventTimeoutMs))
        << "the part under the pointer is highlighted";
    // One notch of the wheel away, through the X server.
    QProcess::execute(
        QStandardPaths::findExecutable(QStringLiteral("xdotool")), { QStringLiteral("click"), QStringLiteral("5") });
    QTest::qWait(200);
    // Out of the view onto the ribbon above it.
    QWidget* ribbon = window->ribbonWidget();
    moveTo(ribbon->mapToGlobal(ribbon->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !context->HasDetected(); }, velto::test::kEventTimeoutMs))
        << "the highlight went with the pointer";
}

// ---- Dense real parts after Auto Dimension --------------------------------

// The real files the dense layouts are looked at on, dimensioned by Auto
// Dimension: CTC-02 (a casting with 84 holes) and ANC101 (a bracket) with a
// compositing manager, where the overlay draws the values users see, and
// CTC-04 (a plate with 42 holes) with the overlay turned off
// (VELTO_OVERLAY_DIMS=0), where the kernel draws them, as on a display
// without a compositing manager.
struct DenseFile {
    const char* folder; // "step" or "step-extra"
    const char* name;
    bool composited; // else the kernel draws the values, whatever the display
    std::size_t leastRecords; // Auto Dimension makes more than these
};

void PrintTo(const DenseFile& file, std::ostream* out)
{
    *out << file.name << (file.composited ? " composited" : "");
}

class DenseValueLayoutWindow : public ::testing::TestWithParam<DenseFile> { };

// Whether a line painted runs through a value's box, or covers a pixel of
// its glyphs where the overlay paints them: a line that grazes a value's
// characters strikes it through as much as one across it.
bool strikes(const Shown& shown, const QString& id, const QLineF& line)
{
    const velto::test::ShownValueBox& value = shown.values.at(id);
    const double gap = velto::test::lineGap(line, value.box);
    if (gap <= 0.0)
        return true;
    const auto glyphs = shown.valueTexts.find(id);
    return gap < 2.0 && glyphs != shown.valueTexts.end() && velto::test::glyphPixelsCovered(glyphs->second, line) > 0;
}

// What a user reads wrong in a view: values nearer one another than the
// least gap, a drawn line (arrowheads too; model edges aside) through a
// value where it is not broken, parallel dimension lines of one side nearer
// than a text height and the least gap. Each as a text, naming the values.
QStringList misreadings(const Shown& shown)
{
    QStringList found;
    const auto& values = shown.values;
    const auto& lines = shown.lines;
    for (auto a = values.begin(); a != values.end(); ++a) {
        for (auto b = std::next(a); b != values.end(); ++b) {
            const double gap = velto::test::boxGap(a->second.box, b->second.box);
            if (gap < leastValueGap(a->second, b->second))
                found << QStringLiteral("\"%1\" %2 px from \"%3\"")
                             .arg(a->second.text)
                             .arg(gap, 0, 'f', 1)
                             .arg(b->second.text);
        }
        for (const auto& [id, drawn] : lines)
            for (const velto::test::ShownLine& line : drawn)
                if (!(id == a->first && line.underOwnValue) && strikes(shown, a->first, line.line))
                    found << QStringLiteral("\"%1\" crossed by %2 of %3")
                                 .arg(a->second.text,
                                     line.arrowhead ? QStringLiteral("an arrowhead") : QStringLiteral("a line"),
                                     values.count(id) ? QStringLiteral("\"%1\"").arg(values.at(id).text) : id.left(8));
    }
    for (auto a = lines.begin(); a != lines.end(); ++a)
        for (auto b = std::next(a); b != lines.end(); ++b) {
            const auto va = values.find(a->first);
            const auto vb = values.find(b->first);
            if (va == values.end() || vb == values.end())
                continue;
            const double pitch = 1.3 * std::max(va->second.height, vb->second.height);
            for (const velto::test::ShownLine& la : a->second)
                for (const velto::test::ShownLine& lb : b->second)
                    if (la.dimension && lb.dimension)
                        if (const std::optional<double> apart = tooNearParallel(la.line, lb.line, pitch))
                            found << QStringLiteral("lines of \"%1\" and \"%2\" %3 px apart")
                                         .arg(va->second.text, vb->second.text)
                                         .arg(*apart, 0, 'f', 1);
        }
    return found;
}

// The ribbon's button clicked through the X server.
void clickRibbonButton(MainWindow& window, const char* id)
{
    RibbonButton* button = window.ribbonWidget()->button(QLatin1String(id));
    ASSERT_NE(button, nullptr) << id;
    const QString sent = velto::test::serverClicks(button->mapToGlobal(button->rect().center()), 1, 0);
    ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
}

// The middle of `action`'s item in `menu`, on the screen.
QPoint actionCentre(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return menu.mapToGlobal(menu.actionGeometry(action).center());
    return QPoint(-1, -1);
}

// The view turned by a drag of the right button through the X server, as a
// user turns it, from the view's middle by `by` pixels in a few steps.
void rotateByServerDrag(OcctViewerWidget& viewer, const QPoint& by)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(tool.isEmpty());
    // From a point with nothing a right press takes (it opens the menu of
    // a value, or of a progressive group's tick): the middle of the view,
    // else a point along its border, where a dense view still has room.
    const auto free = [&](const QPoint& at) {
        return !viewer.hitTestDimension(at)
            && viewer.hitTestProgressiveGroup(at).kind != velto::ProgressiveGroupHit::Tick;
    };
    QPoint start = viewer.rect().center();
    const QRect ring = viewer.rect().adjusted(12, 12, -12, -12);
    for (int k = 0; !free(start) && k < 2 * (ring.width() + ring.height()); k += 10) {
        const int w = ring.width();
        const int h = ring.height();
        start = k < w       ? QPoint(ring.left() + k, ring.top())
            : k < w + h     ? QPoint(ring.right(), ring.top() + k - w)
            : k < 2 * w + h ? QPoint(ring.right() - (k - w - h), ring.bottom())
                            : QPoint(ring.left(), ring.bottom() - (k - 2 * w - h));
    }
    ASSERT_TRUE(free(start)) << "a point of the view where a right press turns it";
    // Turned towards the middle, so that the pointer stays over the view.
    const QPoint inward(start.x() > viewer.width() / 2 ? -std::abs(by.x()) : std::abs(by.x()),
        start.y() > viewer.height() / 2 ? -std::abs(by.y()) : std::abs(by.y()));
    const QPoint from = viewer.mapToGlobal(start);
    QStringList arguments { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
        QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("3") };
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + inward * step / 4;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                  << QStringLiteral("--sync") << QString::number(at.x()) << QString::number(at.y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup") << QStringLiteral("3");
    ASSERT_EQ(QProcess::execute(tool, arguments), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.currentViewLabel() == QStringLiteral("Custom"); }, 5000))
        << "the drag turned the view";
}

// Cyan-tinted pixels inside each value's box (not its bounding rectangle,
// which a slanted value shares with the lines beside it), by id, in what the
// view shows.
std::map<QString, int> litValues(OcctViewerWidget& viewer, const std::map<QString, velto::test::ShownValueBox>& values)
{
    const QImage pixels = velto::test::viewPixels(viewer);
    std::map<QString, int> lit;
    for (const auto& [id, value] : values) {
        const QRect area = value.box.boundingRect().toAlignedRect();
        int cyan = 0;
        for (int y = std::max(0, area.top()); y <= std::min(pixels.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(pixels.width() - 1, area.right()); ++x) {
                const QColor c = pixels.pixelColor(x, y);
                if (value.box.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill) && c.green() - c.red() > 80
                    && c.blue() - c.red() > 80)
                    ++cyan;
            }
        if (cyan > 0)
            lit[id] = cyan;
    }
    return lit;
}

// The pointer, moved by the X server onto values of the view one after
// another, lights the one under it and no other; moved onto the ribbon, it
// leaves none lit. At most `most` values, spread over the view.
void expectHoverLightsTheValueUnderThePointer(MainWindow& window, OcctViewerWidget& viewer, std::size_t most)
{
    const std::map<QString, velto::test::ShownValueBox> values = shownNow(viewer).values;
    ASSERT_FALSE(values.empty());
    ASSERT_TRUE(litValues(viewer, values).empty()) << "nothing is lit before the pointer comes";
    const std::size_t step = std::max<std::size_t>(1, values.size() / most);
    std::size_t k = 0;
    int hovered = 0;
    for (const auto& [id, value] : values) {
        if (k++ % step != 0)
            continue;
        const QPointF middle = value.box.boundingRect().center();
        if (!viewer.rect().contains(middle.toPoint()))
            continue;
        SCOPED_TRACE(value.text.toStdString());
        moveServerPointer(viewer.mapToGlobal(middle.toPoint()));
        const std::map<QString, int> lit = litValues(viewer, values);
        EXPECT_EQ(lit.size(), 1u) << "one value lit";
        EXPECT_GE(lit.count(id) ? lit.at(id) : 0, 10) << "the value under the pointer is lit";
        ++hovered;
    }
    EXPECT_GE(hovered, std::min<int>(int(values.size()), 3));
    QWidget* ribbon = window.ribbonWidget();
    moveServerPointer(ribbon->mapToGlobal(ribbon->rect().center()));
    EXPECT_TRUE(litValues(viewer, values).empty()) << "nothing stays lit once the pointer has left";
}

// Each file in a window of its own (a copy in a folder of the test's own,
// for the project the window keeps beside it), dimensioned by Auto
// Dimension, each standard view and the axonometric one chosen from the
// view toolbar with the mouse, then the axonometric view turned with the
// mouse: where the view rests every value reads on its own. The pointer,
// moved onto the values, lights the one under it. Then one value is edited
// from its menu (right click, Edit Value, OK in the dialog): while its row
// stays selected in the list, the view draws it cyan.
TEST_P(DenseValueLayoutWindow, EveryViewReadsTheHoveredValueLightsAndAnEditedValueStaysSelected)
{
    const DenseFile file = GetParam();
    const bool extra = QLatin1String(file.folder) == QLatin1String("step-extra");
    if (extra)
        VELTO_REQUIRE_REAL_STEP_EXTRA_FILES();
    else
        VELTO_REQUIRE_REAL_STEP_FILES();
    std::optional<velto::test::CompositingManager> compositing;
    std::optional<velto::test::ScopedEnv> kernelDrawn;
    if (file.composited) {
        compositing.emplace();
        ASSERT_TRUE(compositing->failure().isEmpty()) << compositing->failure().toStdString();
    } else {
        kernelDrawn.emplace("VELTO_OVERLAY_DIMS", QByteArray("0"));
    }
    const QString source = QDir(extra ? velto::test::realStepExtraDir() : velto::test::realStepDir())
                               .filePath(QString::fromLatin1(file.name));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QString::fromLatin1(file.name));
    ASSERT_TRUE(QFile::copy(source, copy)) << source.toStdString();
    auto window = velto::test::shownWindow();
    const QSize firstSize = window->size();
    window->resize(1280, 1000);
    window->openFile(copy);
    ASSERT_TRUE(velto::test::waitForImport(*window));
    OcctViewerWidget& viewer = *window->viewerWidget();
    ASSERT_EQ(viewer.annotationOverlay() != nullptr, file.composited)
        << "the overlay draws the values where a compositing manager runs, unless it is turned off";
    clickRibbonButton(*window, "d-auto-dim");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window->isAutoDimensionRunning() && viewer.dimensionRecords().size() > file.leastRecords; },
        600000))
        << "Auto Dimension dimensions the part";
    // The pointer rests off the view, so that no hover highlight is drawn.
    moveServerPointer(window->mapToGlobal(QPoint(4, 4)));

    const QString stem = QFileInfo(copy).completeBaseName() + (file.composited ? "-composited" : "");
    const auto check = [&](const QString& name) {
        SCOPED_TRACE(name.toStdString());
        settleView(viewer);
        if (const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES"); !keep.isEmpty())
            velto::test::viewPixels(viewer).save(QDir(keep).filePath(QStringLiteral("%1-%2.png").arg(stem, name)));
        const QStringList found = misreadings(shownNow(viewer));
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
    };
    for (const char* name : { "front", "back", "top", "bottom", "left", "right", "axo" }) {
        clickViewButton(*window, name);
        check(QString::fromLatin1(name));
    }
    rotateByServerDrag(viewer, QPoint(70, 40));
    moveServerPointer(window->mapToGlobal(QPoint(4, 4)));
    check(QStringLiteral("turned"));
    // The window as it first opens lays the same values out in other room:
    // other values stand in other lines' way.
    window->resize(firstSize);
    for (const char* name : { "top", "axo" }) {
        clickViewButton(*window, name);
        check(QStringLiteral("%1 at %2 x %3").arg(QLatin1String(name)).arg(firstSize.width()).arg(firstSize.height()));
    }
    window->resize(1280, 1000);
    // Where the turn left the values, not where another view had them.
    if (file.composited)
        expectHoverLightsTheValueUnderThePointer(*window, viewer, 5);

    clickViewButton(*window, "top");
    settleView(viewer);
    if (file.composited)
        expectHoverLightsTheValueUnderThePointer(*window, viewer, 10);

    // A linear value well inside the view of the top.
    const std::map<QString, velto::test::ShownValueBox> values = shownNow(viewer).values;
    QString id;
    for (const auto& [valueId, value] : values) {
        const velto::DimensionRecord* record = viewer.dimensions()->findDimension(valueId);
        if (record && velto::overlayKind(*record) == velto::OverlayKind::Linear
            && viewer.rect().adjusted(40, 40, -40, -40).contains(value.box.boundingRect().toRect())) {
            id = valueId;
            break;
        }
    }
    ASSERT_FALSE(id.isEmpty());
    // Right click on it, Edit Value in its menu, OK in the dialog, each
    // through the X server; the menu and the dialog run loops of their own,
    // so a timer inside them does the clicking.
    bool edited = false;
    QString failure;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            const QPoint at = actionCentre(*menu, QStringLiteral("Edit Value"));
            failure += at.x() < 0 ? QStringLiteral("no Edit Value in the menu; ") : velto::test::serverClicks(at, 1, 0);
            return;
        }
        if (auto* dialog = qobject_cast<DimensionTextDialog*>(QApplication::activeModalWidget())) {
            QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (!ok) {
                failure += QStringLiteral("no OK in the dialog; ");
                dialog->reject();
                return;
            }
            failure += velto::test::serverClicks(ok->mapToGlobal(ok->rect().center()), 1, 0);
            edited = true;
        }
    });
    clicker.start(200);
    const QString sent
        = velto::test::serverClicks(viewer.mapToGlobal(values.at(id).box.boundingRect().center().toPoint()), 1, 0, 3);
    ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return edited && !QApplication::activeModalWidget(); }, velto::test::kEventTimeoutMs))
        << "the menu's Edit Value opens the dialog and OK closes it";
    clicker.stop();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewer.dimensions()->findDimension(id) && viewer.dimensions()->findDimension(id)->styleOverride; },
        velto::test::kEventTimeoutMs))
        << "OK stores the edit";
    moveServerPointer(window->mapToGlobal(QPoint(4, 4)));
    settleView(viewer);
    EXPECT_EQ(window->selectedDimensionIds(), std::vector<QString>({ id })) << "its row stays selected";
    const std::map<QString, velto::test::ShownValueBox> after = shownNow(viewer).values;
    ASSERT_EQ(after.count(id), 1u);
    // Unselected it is yellow and has no cyan at all.
    const Tints tints = tintedPixels(velto::test::viewPixels(viewer), after.at(id).box.boundingRect().toAlignedRect());
    EXPECT_GE(tints.cyan, 10) << "the edited value is drawn selected (" << tints.cyan << " cyan, " << tints.yellow
                              << " yellow pixels)";
    EXPECT_GT(tints.cyan, tints.yellow) << "the edited value is drawn selected";
}

INSTANTIATE_TEST_SUITE_P(RealParts, DenseValueLayoutWindow,
    ::testing::Values(DenseFile { "step-extra", "nist_ctc_02_asme1_ap203.stp", true, 20 },
        DenseFile { "step", "ANC101.stp", true, 8 }, DenseFile { "step", "nist_ctc_04_asme1_ap203.stp", false, 20 }),
    [](const ::testing::TestParamInfo<DenseFile>& info) {
        return std::string(
                   QString::fromLatin1(info.param.name).section(u'_', 0, 2).section(u'.', 0, 0).toLatin1().constData())
            + (info.param.composited ? "_composited" : "");
    });

} // namespace
