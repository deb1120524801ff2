// A dimension's value is read where it was put, in the view it was made in,
// with real events on the window under a virtual X server: an angle between
// two edges placed by clicks (its value light on the dark view and facing
// the viewer from every standard view), and lengths whose geometry lies in a
// face the view sees edge-on. What is drawn is told from the view's own
// pixels with the dimensions shown and hidden.
#include "app/MainWindow.h"

#include "core/DimensionRecord.h"
#include "core/PartIndex.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"
#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <V3d_TypeOfOrientation.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using velto::test::clickRibbon;
using velto::test::selectTab;
using velto::test::tempPath;
using velto::test::windowWith;

namespace {

// The dimension colour of the view: red and green high, blue low. Nothing
// else the view draws is that colour (a dark blue-grey background, grey
// parts, the axes in red, green and blue).
bool isDimensionYellow(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 100;
}

// The pixels the dimensions paint in their colour: those of that colour
// that differ with the dimensions hidden. With VELTO_SCREENSHOT_DIR set, the
// view is kept there as `keepAs`.
QImage dimensionColourMask(OcctViewerWidget& viewer, const QString& keepAs)
{
    const QImage shown = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(false);
    const QImage hidden = velto::test::viewPixels(viewer);
    viewer.setDimensionsVisible(true);
    const QString dir = qEnvironmentVariable("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        shown.save(QDir(dir).filePath(keepAs));
    }
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = hidden.convertToFormat(QImage::Format_RGB32);
    QImage mask(a.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < a.height(); ++y) {
        const auto* shownRow = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* hiddenRow = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        uchar* maskRow = mask.scanLine(y);
        for (int x = 0; x < a.width(); ++x)
            if (shownRow[x] != hiddenRow[x] && isDimensionYellow(shownRow[x]))
                maskRow[x] = 255;
    }
    return mask;
}

// Counts of masked pixels over boxes of the mask, from its summed-area
// table.
class MaskCounts {
public:
    explicit MaskCounts(const QImage& mask)
        : m_width(mask.width())
        , m_height(mask.height())
        , m_sums(static_cast<std::size_t>(m_width + 1) * static_cast<std::size_t>(m_height + 1), 0)
    {
        for (int y = 0; y < m_height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int x = 0; x < m_width; ++x)
                at(x + 1, y + 1) = (row[x] ? 1 : 0) + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    }

    // Masked pixels in the box of half-size (halfWidth, halfHeight) around
    // `centre`, clipped to the mask. A value of a few characters in the
    // 32-pixel text paints hundreds there; the arc or a line of the dimension
    // crossing the box, a few dozen.
    int in(const QPoint& centre, int halfWidth, int halfHeight) const
    {
        const int x0 = std::clamp(centre.x() - halfWidth, 0, m_width);
        const int x1 = std::clamp(centre.x() + halfWidth + 1, 0, m_width);
        const int y0 = std::clamp(centre.y() - halfHeight, 0, m_height);
        const int y1 = std::clamp(centre.y() + halfHeight + 1, 0, m_height);
        if (x0 >= x1 || y0 >= y1)
            return 0;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }

    // The most masked pixels any such box of the view holds.
    int mostInABox(int halfWidth, int halfHeight) const
    {
        int best = 0;
        for (int y = halfHeight; y < m_height - halfHeight; ++y)
            for (int x = halfWidth; x < m_width - halfWidth; ++x)
                best = std::max(best, in(QPoint(x, y), halfWidth, halfHeight));
        return best;
    }

private:
    int& at(int x, int y) { return m_sums[static_cast<std::size_t>(y) * (m_width + 1) + x]; }
    int at(int x, int y) const { return m_sums[static_cast<std::size_t>(y) * (m_width + 1) + x]; }

    int m_width;
    int m_height;
    std::vector<int> m_sums;
};

gp_Pnt middle(const gp_Pnt& a, const gp_Pnt& b)
{
    return gp_Pnt((a.XYZ() + b.XYZ()) * 0.5);
}

// The straight edge of the only part from `a` to `b` (either way round).
const velto::EdgeRecord* edgeBetween(const OcctViewerWidget& viewer, const gp_Pnt& a, const gp_Pnt& b)
{
    for (const velto::EdgeRecord& edge : viewer.model().parts.front().edges) {
        if ((edge.firstPoint.IsEqual(a, 1e-6) && edge.lastPoint.IsEqual(b, 1e-6))
            || (edge.firstPoint.IsEqual(b, 1e-6) && edge.lastPoint.IsEqual(a, 1e-6)))
            return &edge;
    }
    return nullptr;
}

void runCommand(MainWindow& window, const QString& line)
{
    window.commandLineEdit()->setText(line);
    window.runCommandLine();
}

} // namespace

// A 20 high plate whose top outline has a 120 degree corner at (60, 0, 20)
// between the front top edge (to the origin) and a slanted top edge (to
// (80, 34.64, 20)). DIMENSION > Angle in the axonometric view, a click on
// each edge and a placing click inside the corner 25 mm along its bisector:
// the value is drawn there in the dimensions' light colour, and still where
// it was put, facing the viewer, from the top (its plane face-on), the front
// and the right (its plane edge-on). Before, the value was a 3D text lit black
// on the dark view, and stood edge-on in the front and right views.
TEST(ReadableDimensionText, AnAngleValueIsLightWhereItWasPutInEveryStandardView)
{
    const double rise = 20.0 * std::sqrt(3.0);
    const QString path = tempPath(QStringLiteral("angle plate.step"));
    ASSERT_TRUE(velto::test::writeStep(
        velto::test::makeExtrudedPolygon(
            { gp_Pnt(0, 0, 0), gp_Pnt(60, 0, 0), gp_Pnt(80, rise, 0), gp_Pnt(0, rise, 0) }, gp_Vec(0, 0, 20)),
        path));
    auto window = windowWith(path);
    OcctViewerWidget* viewer = window->viewerWidget();
    ASSERT_EQ(viewer->model().parts.size(), 1u);
    viewer->setAxonometricView();

    const gp_Pnt corner(60, 0, 20);
    const velto::EdgeRecord* front = edgeBetween(*viewer, gp_Pnt(0, 0, 20), corner);
    const velto::EdgeRecord* slanted = edgeBetween(*viewer, corner, gp_Pnt(80, rise, 20));
    ASSERT_NE(front, nullptr);
    ASSERT_NE(slanted, nullptr);
    const QPoint onFront = viewer->projectToPixel(middle(front->firstPoint, front->lastPoint));
    const QPoint onSlanted = viewer->projectToPixel(middle(slanted->firstPoint, slanted->lastPoint));
    // Inside the corner on the bisector of (-1, 0) and (0.5, 0.866).
    const gp_Pnt inside = corner.Translated(gp_Vec(-0.5, 0.5 * std::sqrt(3.0), 0.0) * 25.0);
    const QPoint place = viewer->projectToPixel(inside);

    selectTab(*window, QStringLiteral("DIMENSION"));
    clickRibbon(*window, "m-angle");
    for (const QPoint& click : { onFront, onSlanted, place }) {
        QTest::mouseMove(viewer, click);
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, click);
    }
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord angle = viewer->dimensionRecords().front();
    EXPECT_EQ(angle.type, velto::DimensionKind::Angle);
    EXPECT_NEAR(angle.modelValue, 120.0, 1e-6);
    ASSERT_TRUE(angle.placement.hasTextPosition);
    EXPECT_LT(angle.placement.textPosition.Distance(inside), 0.5) << "the value is where the click put it";
    QTest::mouseMove(viewer, QPoint(5, 5));

    const struct {
        const char* name;
        std::function<void()> turn;
    } views[] = {
        { "axonometric", [&] { viewer->setAxonometricView(); } },
        { "top", [&] { viewer->setViewOrientation(V3d_Zpos); } },
        { "front", [&] { viewer->setFrontView(); } },
        { "right", [&] { viewer->setViewOrientation(V3d_Xpos); } },
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        view.turn();
        const QPoint text = viewer->projectToPixel(angle.placement.textPosition);
        ASSERT_TRUE(viewer->rect().adjusted(40, 20, -40, -20).contains(text));
        const QImage mask = dimensionColourMask(*viewer, QStringLiteral("angle-%1.png").arg(view.name));
        EXPECT_GE(MaskCounts(mask).in(text, 40, 14), 150);
    }
}

// A length whose measured geometry lies in a face the view sees edge-on, made
// from the front view: Edge Length on the block's front top edge (whose
// larger face is the top) by clicks, and the distance between the centres of
// the block's two hole rims on the top face typed in the command box. Each
// value is read in the front view where it was put; the length also belongs
// to the front drawing view, which shows it at true length. Before, both were
// laid into the top face after the measurement, their texts edge-on there.
TEST(ReadableDimensionText, ALengthMadeWhereItsFaceIsEdgeOnKeepsAReadableText)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("edge on block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    viewer->setFrontView();
    const velto::EdgeRecord* topFront = edgeBetween(*viewer, gp_Pnt(0, 0, 20), gp_Pnt(100, 0, 20));
    ASSERT_NE(topFront, nullptr);
    const QPoint onEdge = viewer->projectToPixel(gp_Pnt(50, 0, 20));
    const QPoint above = onEdge - QPoint(0, 60);
    ASSERT_TRUE(viewer->rect().adjusted(40, 20, -40, -20).contains(above));

    selectTab(*window, QStringLiteral("MEASURE"));
    clickRibbon(*window, "m-edge");
    QTest::mouseMove(viewer, onEdge);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, onEdge);
    QTest::mouseMove(viewer, above);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, above);
    ASSERT_EQ(viewer->dimensionRecords().size(), 1u) << window->statusBar()->currentMessage().toStdString();
    const velto::DimensionRecord length = viewer->dimensionRecords().front();
    EXPECT_NEAR(length.modelValue, 100.0, 1e-6);
    EXPECT_EQ(length.placement.viewId, QStringLiteral("front"));
    ASSERT_TRUE(length.placement.hasTextPosition);
    QTest::mouseMove(viewer, QPoint(5, 5));
    const QPoint lengthText = viewer->projectToPixel(length.placement.textPosition);
    EXPECT_GE(
        MaskCounts(dimensionColourMask(*viewer, QStringLiteral("edge-length-front.png"))).in(lengthText, 40, 14), 150);

    // The rims of the two holes on the top face: circles of radius 5 and 4.
    const velto::PartIndex& part = viewer->model().parts.front();
    std::optional<int> through;
    std::optional<int> blind;
    for (const velto::EdgeRecord& edge : part.edges) {
        if (!edge.isCircle || std::abs(edge.circleCenter.Z() - 20.0) > 1e-6)
            continue;
        if (std::abs(edge.circleRadius - 5.0) < 1e-6)
            through = edge.index;
        else if (std::abs(edge.circleRadius - 4.0) < 1e-6)
            blind = edge.index;
    }
    ASSERT_TRUE(through && blind);
    runCommand(*window, QStringLiteral("measure center E%1 E%2").arg(*through).arg(*blind));
    ASSERT_EQ(viewer->dimensionRecords().size(), 2u) << window->lastCommandReply().toStdString();
    const velto::DimensionRecord centres = viewer->dimensionRecords().back();
    EXPECT_NEAR(centres.modelValue, 50.0, 1e-6);
    // Placed by the layout without a text position: wherever it is, the view
    // shows a readable value (the length's alone lies elsewhere than in any
    // one box: that box is left out by hiding the length).
    velto::DimensionRecord hiddenLength = length;
    hiddenLength.visible = false;
    ASSERT_TRUE(viewer->session().updateDimension(hiddenLength));
    const int best = MaskCounts(dimensionColourMask(*viewer, QStringLiteral("centres-front.png"))).mostInABox(40, 14);
    EXPECT_GE(best, 150) << "no readable text above the centre distance";
}
