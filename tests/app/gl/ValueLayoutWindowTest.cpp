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
#include "presentation/OverlayDrawers.h"

#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/TestData.h"
#include "tests/viewer/gl/ShownValueBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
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

struct ViewCount {
    int values = 0;
    int overlapping = 0; // pairs of values sharing pixels
    int tooNear = 0; // pairs nearer than 0.15 of a text height, but apart
    int crossed = 0; // values another dimension's line touches or crosses
    QStringList named;
};

ViewCount countView(const OcctViewerWidget& viewer)
{
    ViewCount count;
    const std::map<QString, velto::test::ShownValueBox> values = velto::test::shownValueBoxes(viewer);
    const std::map<QString, std::vector<QLineF>> lines = velto::test::shownDimensionLines(viewer);
    count.values = static_cast<int>(values.size());
    for (auto a = values.begin(); a != values.end(); ++a) {
        for (auto b = std::next(a); b != values.end(); ++b) {
            const double gap = velto::test::boxGap(a->second.box, b->second.box);
            if (gap <= 0.0) {
                ++count.overlapping;
                count.named << QStringLiteral("\"%1\" on \"%2\"").arg(a->second.text, b->second.text);
            } else if (gap < 0.15 * std::min(a->second.height, b->second.height)) {
                ++count.tooNear;
            }
        }
        for (const auto& [id, segments] : lines) {
            if (id == a->first)
                continue;
            const bool crossed = std::any_of(segments.begin(), segments.end(),
                [&](const QLineF& line) { return velto::test::lineGap(line, a->second.box) <= 0.0; });
            if (crossed) {
                ++count.crossed;
                break;
            }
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
    out << "file\tview\tvalues\toverlapping pairs\tpairs nearer than the gap\tvalues crossed by a line\n";
    for (const QString& path : files) {
        if (!only.isEmpty() && !path.contains(only))
            continue;
        const QString copy = copies.filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(QFile::copy(path, copy)) << path.toStdString();
        auto window = velto::test::shownWindow();
        window->resize(1500, 950);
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
                << '\t' << count.tooNear << '\t' << count.crossed << '\t' << count.named.join(QStringLiteral(", "))
                << '\n';
            velto::test::viewPixels(viewer).save(QDir(reportDir).filePath(stem + '-' + name + ".png"));
        }
    }
    out << "message boxes closed: " << refusals.join(QStringLiteral(", ")) << '\n';
    QFile file(QDir(reportDir).filePath(QStringLiteral("view-walk.tsv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(report.toUtf8());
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
        const std::map<QString, velto::test::ShownValueBox> values = velto::test::shownValueBoxes(viewer);
        const std::map<QString, std::vector<QLineF>> lines = velto::test::shownDimensionLines(viewer);
        seen += static_cast<int>(values.size());
        // VELTO_VIEWER_IMAGES=<dir> keeps each view for a person to look at.
        if (const QString keep = qEnvironmentVariable("VELTO_VIEWER_IMAGES"); !keep.isEmpty())
            velto::test::viewPixels(viewer).save(QDir(keep).filePath(QStringLiteral("hole-row-%1.png").arg(name)));
        for (auto a = values.begin(); a != values.end(); ++a) {
            for (auto b = std::next(a); b != values.end(); ++b) {
                // The least gap the layout keeps, 0.15 of a text height,
                // less half a pixel for the glyphs' rounding.
                const double least = 0.15 * std::min(a->second.height, b->second.height) - 0.5;
                EXPECT_GE(velto::test::boxGap(a->second.box, b->second.box), least)
                    << a->second.text.toStdString() << " and " << b->second.text.toStdString();
            }
            for (const auto& [id, segments] : lines) {
                if (id == a->first)
                    continue;
                for (const QLineF& line : segments)
                    EXPECT_GT(velto::test::lineGap(line, a->second.box), 0.0)
                        << a->second.text.toStdString() << " is crossed by the line of " << id.left(8).toStdString();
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

TEST_F(HoleRowWindow, AClickedValueIsDrawnCyanWhileItsMenuIsOpen)
{
    OcctViewerWidget& viewer = *window->viewerWidget();
    clickViewButton(*window, "top");
    settleView(viewer);
    // A linear value, away from the others' highlight.
    const std::map<QString, velto::test::ShownValueBox> values = velto::test::shownValueBoxes(viewer);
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
    // On the plate's top face, clear of its holes and of the values.
    const QPoint onPart = viewer.projectToPixel(gp_Pnt(80.0, 38.0, 8.0));
    ASSERT_TRUE(viewer.rect().contains(onPart));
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

} // namespace
