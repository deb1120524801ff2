// Interaction aids of the viewer widget on a real X11 window of a virtual X
// server: measure modes and what they let a click pick, the hover snap and
// the context menu's icons.
#include "viewer/ContextMenuIcon.h"
#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"
#include "presentation/DimensionPresenter.h"

#include "tests/support/NamedStepFixtures.h"
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include <QApplication>
#include <QTemporaryDir>

#include <AIS_InteractiveContext.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TColStd_ListOfInteger.hxx>
#include <XCAFPrs_AISObject.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using velto::test::settle;

// A 20 x 10 x 5 block seen along a slanted direction, so that its top face,
// front face and the edge between them are all in view.
class ViewerInteraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with xcb";
        widget = velto::test::shownViewer();
        ASSERT_TRUE(velto::test::displayBlock(*widget, dir.filePath("block.step")));
        settle();
        widget->viewAlongDirection(gp_Dir(0.3, -0.5, 0.8), "slanted");
        part = widget->model().parts.at(0).id;
    }

    std::set<int> activeModes() const
    {
        TColStd_ListOfInteger modes;
        widget->interactiveContext()->ActivatedModes(partObject(), modes);
        return std::set<int>(modes.begin(), modes.end());
    }

    Handle(AIS_InteractiveObject) partObject() const
    {
        AIS_ListOfInteractive objects;
        widget->interactiveContext()->ObjectsInside(objects, AIS_KindOfInteractive_Shape);
        for (const Handle(AIS_InteractiveObject) & candidate : objects)
            if (candidate->IsKind(STANDARD_TYPE(XCAFPrs_AISObject)))
                return candidate;
        return nullptr;
    }

    // Moves the pointer over a pixel as the mouse handler does, then asks
    // for the hover snap there.
    void hover(const QPoint& cursor)
    {
        widget->interactiveContext()->MoveTo(cursor.x(), cursor.y(), widget->view3d(), Standard_False);
        widget->updateHoverSnapMarker(cursor);
    }

    QTemporaryDir dir;
    std::unique_ptr<OcctViewerWidget> widget;
    QString part;
};

TEST_F(ViewerInteraction, EachModeActivatesItsPickableSubShapes)
{
    struct Case {
        OcctViewerWidget::MeasureMode mode;
        std::set<int> modes;
    };
    const Case cases[] = {
        // Faces are picked wherever edges or vertices are, for what they
        // hide.
        { OcctViewerWidget::MeasureMode::None, { 0 } },
        { OcctViewerWidget::MeasureMode::EdgeLength, { 2, 4 } },
        { OcctViewerWidget::MeasureMode::PointDistance, { 1, 2, 4 } },
        { OcctViewerWidget::MeasureMode::Coordinate, { 1, 4 } },
        { OcctViewerWidget::MeasureMode::SurfaceRoughness, { 4 } },
        { OcctViewerWidget::MeasureMode::AssemblyPlacement, { 0 } },
    };
    for (const Case& c : cases) {
        widget->setMeasureMode(c.mode);
        EXPECT_EQ(activeModes(), c.modes) << static_cast<int>(c.mode);
    }
}

// Showing a hidden part again must not fall back to whole-part picking while
// a measure mode waits for an edge.
TEST_F(ViewerInteraction, AShownAgainPartKeepsTheMeasureModesPicking)
{
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::EdgeLength);
    widget->setLabelVisible(part, false);
    widget->setLabelVisible(part, true);
    EXPECT_EQ(activeModes(), std::set<int>({ 2, 4 }));
}

TEST_F(ViewerInteraction, ClearingTheModelInAModeReportsNoneOnce)
{
    std::vector<OcctViewerWidget::MeasureMode> reported;
    widget->setMeasureModeChangedCallback([&](OcctViewerWidget::MeasureMode mode) { reported.push_back(mode); });
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::Angle);
    EXPECT_TRUE(reported.empty());
    widget->clearModel();
    widget->clearModel();
    EXPECT_EQ(reported, std::vector<OcctViewerWidget::MeasureMode>({ OcctViewerWidget::MeasureMode::None }));
    EXPECT_EQ(widget->currentMeasureMode(), OcctViewerWidget::MeasureMode::None);
}

TEST_F(ViewerInteraction, HoverSnapsToTheCandidateNearestTheCursor)
{
    // Over the front top edge, away from its ends and middle.
    const gp_Pnt a(0, 0, 5);
    const gp_Pnt b(20, 0, 5);
    const gp_Pnt middle(10, 0, 5);
    const QPoint cursor = widget->projectToPixel(gp_Pnt(14, 0, 5));

    hover(cursor);
    EXPECT_TRUE(widget->hoverSnapCandidates().empty()) << "no mode, no snap";
    EXPECT_FALSE(widget->hasSnapMarker());

    widget->setMeasureMode(OcctViewerWidget::MeasureMode::EdgeLength);
    hover(cursor);
    const std::vector<velto::SnapCandidate>& candidates = widget->hoverSnapCandidates();
    ASSERT_GE(candidates.size(), 3u);
    EXPECT_TRUE(widget->hasSnapMarker());
    const auto at = [&](const gp_Pnt& point) {
        return std::find_if(candidates.begin(), candidates.end(), [&](const velto::SnapCandidate& c) {
            return c.point.IsEqual(point, 1e-6);
        }) - candidates.begin();
    };
    const long n = static_cast<long>(candidates.size());
    const long ia = at(a);
    const long ib = at(b);
    const long im = at(middle);
    ASSERT_LT(ia, n);
    ASSERT_LT(ib, n);
    ASSERT_LT(im, n);
    // The list is turned, not reordered: end, end, middle stay in cyclic order.
    EXPECT_EQ((ib - ia + n) % n, 1);
    EXPECT_EQ((im - ib + n) % n, 1);
    // The first is the one nearest the cursor on the screen.
    const auto manhattan = [&](const velto::SnapCandidate& c) {
        const QPoint p = widget->projectToPixel(c.point);
        return std::abs(p.x() - cursor.x()) + std::abs(p.y() - cursor.y());
    };
    for (const velto::SnapCandidate& c : candidates)
        EXPECT_LE(manhattan(candidates.front()), manhattan(c));

    // Off the model nothing is detected and the marker goes.
    hover(QPoint(2, 2));
    EXPECT_TRUE(widget->hoverSnapCandidates().empty());
    EXPECT_FALSE(widget->hasSnapMarker());
}

TEST_F(ViewerInteraction, ANoteSnapsToWhereTheCursorMeetsTheFace)
{
    widget->setMeasureMode(OcctViewerWidget::MeasureMode::LeaderNote);
    const gp_Pnt onTop(8, 4, 5);
    hover(widget->projectToPixel(onTop));
    ASSERT_EQ(widget->hoverSnapCandidates().size(), 1u);
    const velto::SnapCandidate& only = widget->hoverSnapCandidates().front();
    EXPECT_EQ(only.kind, velto::SnapKind::Face);
    EXPECT_NEAR(only.point.Z(), 5.0, 1e-6);
    EXPECT_LT(only.point.Distance(onTop), 3.0 * widget->worldUnitsPerPixel());
}

// Where each icon draws and where it leaves the pixmap clear, in pixmap
// pixels; any kind beyond the pencil is the bin.
TEST(ContextMenuIcon, DrawsMoveArrowPencilOrBinInTheGivenColour)
{
    struct Case {
        int kind;
        std::vector<QPoint> drawn;
        std::vector<QPoint> clear;
    };
    const Case cases[] = {
        { 0, { { 10, 10 }, { 4, 10 }, { 10, 15 } }, { { 12, 7 }, { 15, 15 }, { 0, 0 } } },
        { 1, { { 12, 7 }, { 9, 10 } }, { { 4, 10 }, { 6, 11 }, { 0, 0 } } },
        { 2, { { 12, 7 }, { 6, 11 }, { 9, 12 } }, { { 4, 10 }, { 16, 16 }, { 0, 0 } } },
    };
    const QColor colour(200, 30, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QImage image = velto::contextMenuIcon(c.kind, colour).pixmap(20, 20).toImage();
        ASSERT_EQ(image.size(), QSize(20, 20));
        for (const QPoint& p : c.drawn) {
            const QColor pixel = image.pixelColor(p);
            EXPECT_GT(pixel.alpha(), 128) << p.x() << "," << p.y();
            EXPECT_NEAR(pixel.red(), 200, 8);
            EXPECT_NEAR(pixel.green(), 30, 8);
        }
        for (const QPoint& p : c.clear)
            EXPECT_LT(image.pixelColor(p).alpha(), 40) << p.x() << "," << p.y();
    }
    EXPECT_EQ(velto::contextMenuIcon(7, colour).pixmap(20, 20).toImage(),
        velto::contextMenuIcon(2, colour).pixmap(20, 20).toImage());
}

} // namespace
