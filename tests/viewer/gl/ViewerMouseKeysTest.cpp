// The mouse and keys of the 3D view, driven by QTest events on a real X11
// window of a virtual X server, over a real part: an L 40 x 40 x 4 angle bar
// 50 mm long. The cases named "...LogicalPixels" run a second time with the
// display scaled to 200 % (see CMakeLists.txt), where the view counts twice
// as many pixels as the widget.
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/SurfaceRoughnessPresenter.h"

#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <Graphic3d_Camera.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using velto::test::settle;
using Mode = OcctViewerWidget::MeasureMode;

const char* const kAngleBar = "../shared/testdata/step/Angle_Bar_L40x40x4_EN10056_S235JR.step";

// The window around the view: it records the keys the view passes on, and
// holds a second focusable widget so that Tab has somewhere else to go.
class Window : public QWidget {
public:
    void keyPressEvent(QKeyEvent* event) override
    {
        passed.push_back(event->key());
        event->accept();
    }
    std::vector<int> passed;
};

class ViewerMouseKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        window = std::make_unique<Window>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new OcctViewerWidget(window.get());
        widget->setMinimumSize(400, 300);
        layout->addWidget(widget);
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        window->show();
        window->activateWindow();
        // Window shortcuts answer only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        velto::StepImportResult read = velto::readStepFile(QString::fromLatin1(kAngleBar), nullptr, {});
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        QString error;
        int count = 0;
        ASSERT_TRUE(widget->displayModel(read, error, count)) << error.toStdString();
        settle();
        widget->resizeAndFit(true);
        widget->setStatusCallback([this](const QString& text) { status.push_back(text); });
        widget->setFocus();
        part = widget->model().parts.at(0).id;
    }

    void TearDown() override
    {
        widget = nullptr;
        window.reset();
    }

    const velto::PartIndex& index() const { return widget->model().parts.at(0); }
    const Handle(Graphic3d_Camera) & camera() const { return widget->view3d()->Camera(); }

    void wheel(int delta)
    {
        const QPointF at(200, 150);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // Presses, moves in a few steps and releases `button`, as a hand would.
    void drag(Qt::MouseButton button, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(widget, button, mods, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(widget, from + (to - from) * step / 4);
        QTest::mouseRelease(widget, button, mods, to);
    }

    // A move without a button held. QTest would warp the X pointer for it,
    // which arrives whenever the server gets to it; the event itself is sent.
    void hover(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // A straight edge in full view, away from the others: hovering over its
    // middle in EdgeLength offers its two ends and its middle.
    const velto::EdgeRecord* hoverVisibleStraightEdge()
    {
        widget->setMeasureMode(Mode::EdgeLength);
        for (const velto::EdgeRecord& edge : index().edges) {
            if (edge.curveKind != velto::CurveKind::Line || edge.length < 20.0)
                continue;
            const gp_Pnt middle((edge.firstPoint.XYZ() + edge.lastPoint.XYZ()) / 2.0);
            hover(widget->projectToPixel(middle));
            const auto& candidates = widget->hoverSnapCandidates();
            const auto has = [&](const gp_Pnt& p) {
                return std::any_of(candidates.begin(), candidates.end(),
                    [&](const velto::SnapCandidate& c) { return c.point.Distance(p) < 1e-6; });
            };
            if (candidates.size() >= 3 && has(edge.firstPoint) && has(edge.lastPoint) && has(middle))
                return &edge;
        }
        return nullptr;
    }

    std::unique_ptr<Window> window;
    OcctViewerWidget* widget = nullptr;
    QLineEdit* other = nullptr;
    QString part;
    std::vector<QString> status;
};

TEST_F(ViewerMouseKeys, WheelZoomsAboutTheViewByANotchAndClamps)
{
    struct Case {
        int delta;
        double zoom; // old scale / new scale: how much larger the model gets
    };
    const Case cases[] = {
        { 120, 1.15 },
        { -120, 1.0 / 1.15 },
        { 240, 1.15 * 1.15 },
        { 120 * 100, 5.0 },
        { -120 * 100, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const double scale = camera()->Scale();
        const gp_Pnt center = camera()->Center();
        wheel(c.delta);
        EXPECT_NEAR(scale / camera()->Scale(), c.zoom, 1e-9);
        EXPECT_LT(camera()->Center().Distance(center), 1e-9 * scale) << "the zoom follows the view, not the cursor";
        widget->resizeAndFit(true);
    }
    EXPECT_NEAR(widget->worldUnitsPerPixel() * widget->height() / camera()->Scale(), 1.0, 0.02)
        << "the pixel scale follows the zoom";
}

TEST_F(ViewerMouseKeys, RightDragRotatesAndSaysCustomOnce)
{
    std::vector<QString> labels;
    widget->setViewLabelChangedCallback([&](const QString& label) { labels.push_back(label); });
    const gp_Dir before = camera()->Direction();
    drag(Qt::RightButton, QPoint(200, 150), QPoint(260, 170));
    const gp_Dir after = camera()->Direction();
    EXPECT_GT(before.Angle(after), 0.05);
    drag(Qt::RightButton, QPoint(200, 150), QPoint(150, 120));
    EXPECT_GT(after.Angle(camera()->Direction()), 0.05);
    EXPECT_EQ(labels, std::vector<QString>({ QStringLiteral("Custom") }));
    EXPECT_EQ(widget->currentViewLabel(), QStringLiteral("Custom"));
    EXPECT_EQ(widget->currentDragState(), OcctViewerWidget::DragState::None);
}

// A point of the model follows the cursor of a middle drag pixel for pixel,
// whatever the display's scaling.
TEST_F(ViewerMouseKeys, MiddleDragPansByTheCursorsLogicalPixels)
{
    const gp_Pnt corner(index().boundsMin());
    const QPointF before = widget->projectToPixelF(corner);
    const gp_Dir direction = camera()->Direction();
    drag(Qt::MiddleButton, QPoint(200, 150), QPoint(240, 125));
    const QPointF after = widget->projectToPixelF(corner);
    EXPECT_NEAR(after.x() - before.x(), 40.0, 1.0);
    EXPECT_NEAR(after.y() - before.y(), -25.0, 1.0);
    EXPECT_LT(direction.Angle(camera()->Direction()), 1e-9) << "panning does not turn";
    EXPECT_TRUE(widget->currentViewLabel().isEmpty());
}

// The detection under the cursor and the hover snap count the view's
// pixels; the events count the widget's.
TEST_F(ViewerMouseKeys, HoverDetectsWhatIsUnderTheCursorInLogicalPixels)
{
    const velto::EdgeRecord* edge = hoverVisibleStraightEdge();
    ASSERT_NE(edge, nullptr) << "no straight edge of the bar detected under its own middle";
    EXPECT_TRUE(widget->hasSnapMarker());

    // Off the bar nothing is detected and the marker goes.
    hover(QPoint(3, 3));
    EXPECT_TRUE(widget->hoverSnapCandidates().empty());
    EXPECT_FALSE(widget->hasSnapMarker());
}

TEST_F(ViewerMouseKeys, TabVisitsTheSnapCandidatesInOrderAndWraps)
{
    const velto::EdgeRecord* edge = hoverVisibleStraightEdge();
    ASSERT_NE(edge, nullptr);
    const std::vector<velto::SnapCandidate> candidates = widget->hoverSnapCandidates();
    const std::size_t n = candidates.size();
    status.clear();
    for (std::size_t press = 1; press <= n + 1; ++press)
        QTest::keyClick(widget, Qt::Key_Tab);
    ASSERT_EQ(status.size(), n + 1);
    for (std::size_t press = 1; press <= n + 1; ++press)
        EXPECT_EQ(status[press - 1], QStringLiteral("Snap: %1").arg(velto::snapKindName(candidates[press % n].kind)))
            << press;
    EXPECT_TRUE(widget->hasFocus()) << "Tab stays in the view while it cycles";
    EXPECT_TRUE(widget->hasSnapMarker());

    // Without candidates (or in no mode) Tab moves the focus as usual.
    widget->setMeasureMode(Mode::None);
    status.clear();
    QTest::keyClick(widget, Qt::Key_Tab);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(other->hasFocus());
}

// Escape and Delete belong to the view while it has something to cancel or
// delete, also against a window shortcut on the same key; otherwise the
// window gets them.
TEST_F(ViewerMouseKeys, EscapeAndDeleteReachTheWindowOnlyWhenTheViewHasNothingToDo)
{
    int shortcutFired = 0;
    auto* escape = new QAction(window.get());
    escape->setShortcut(Qt::Key_Escape);
    QObject::connect(escape, &QAction::triggered, [&] { ++shortcutFired; });
    window->addAction(escape);

    std::vector<Mode> reported;
    widget->setMeasureModeChangedCallback([&](Mode mode) { reported.push_back(mode); });

    // No mode: Escape is the window's shortcut, Delete without a selection
    // goes to the window.
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(shortcutFired, 1);
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(window->passed, std::vector<int>({ Qt::Key_Delete }));

    // Waiting for the first edge: Escape leaves the mode, clears the status
    // line, and the shortcut stays silent.
    widget->setMeasureMode(Mode::EdgeLength);
    status.clear();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(shortcutFired, 1);
    EXPECT_EQ(widget->currentMeasureMode(), Mode::None);
    EXPECT_EQ(reported, std::vector<Mode>({ Mode::None }));
    EXPECT_EQ(status, std::vector<QString>({ QString() }));
}

TEST_F(ViewerMouseKeys, DeleteRemovesTheSelectedDimensionsAndRoughnessTogether)
{
    // Four straight edges measured, three of them selected, and one
    // roughness annotation on the bar's first face, selected too.
    std::vector<QString> edgeIds;
    for (const velto::EdgeRecord& edge : index().edges)
        if (edge.curveKind == velto::CurveKind::Line && edgeIds.size() < 4)
            edgeIds.push_back(QStringLiteral("%1/E%2").arg(part).arg(edge.index));
    ASSERT_EQ(edgeIds.size(), 4u);
    for (const QString& id : edgeIds) {
        const QString reply = widget->runCommand(QStringLiteral("measure edge %1").arg(id));
        ASSERT_FALSE(widget->lastCommandFailed()) << reply.toStdString();
    }
    ASSERT_EQ(widget->dimensionRecords().size(), 4u);

    velto::GeometryReference face;
    face.id = QStringLiteral("%1/F1").arg(part);
    face.type = velto::ReferenceKind::Face;
    velto::SurfaceRoughnessRecord roughness(face, index().boundsMin());
    roughness.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    roughness.raValue = 3.2;
    roughness.placement.hasPlane = true;
    roughness.placement.plane = gp_Pln(index().boundsMin(), gp::DZ());
    roughness.placement.textPosition = index().boundsMin().Translated(gp_Vec(0, 0, 4));
    roughness.placement.hasTextPosition = true;
    QString error;
    ASSERT_TRUE(widget->setSurfaceRoughnessRecords({ roughness }, &error)) << error.toStdString();

    const Handle(AIS_InteractiveContext)& context = widget->interactiveContext();
    context->ClearSelected(Standard_False);
    std::vector<QString> selected;
    for (const auto& entry : widget->presenter()->entries()) {
        if (selected.size() == 3)
            break;
        context->AddOrRemoveSelected(entry.object, Standard_False);
        selected.push_back(entry.id);
    }
    ASSERT_EQ(selected.size(), 3u);
    ASSERT_EQ(widget->roughnessPresentations()->entries().size(), 1u);
    context->AddOrRemoveSelected(widget->roughnessPresentations()->entries().front().label, Standard_False);

    status.clear();
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(status, std::vector<QString>({ QStringLiteral("3 dimensions deleted") }));
    ASSERT_EQ(widget->dimensionRecords().size(), 1u);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), widget->dimensionRecords().begin()->id), 0);
    EXPECT_TRUE(widget->surfaceRoughnessRecords().empty());
    EXPECT_TRUE(window->passed.empty());

    // One undo brings the three back together.
    ASSERT_TRUE(widget->undoDimensionEdit());
    EXPECT_EQ(widget->dimensionRecords().size(), 4u);
}

} // namespace
