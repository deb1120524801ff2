#pragma once

// Clicks on a shown main window's 3D view and sheet as the mouse handlers
// make them, and the searches for the pixels a user would aim at.
#include "app/MainWindow.h"

#include "core/DimensionService.h"
#include "dialogs/SurfaceRoughnessDialog.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/app/ModalScript.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <AIS_InteractiveContext.hxx>
#include <Image_AlienPixMap.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS_Shape.hxx>
#include <V3d_View.hxx>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace velto::test {

// The first pixel that `accepts`, searched on square rings of growing
// radius around `centre`, `step` pixels apart: the nearest such pixel.
inline std::optional<QPoint> firstPixelAround(
    const QPoint& centre, int maxRadius, int step, const std::function<bool(const QPoint&)>& accepts)
{
    for (int radius = 0; radius <= maxRadius; radius += step)
        for (int dy = -radius; dy <= radius; dy += step)
            for (int dx = -radius; dx <= radius; dx += step) {
                if (std::max(std::abs(dx), std::abs(dy)) != radius)
                    continue;
                const QPoint p = centre + QPoint(dx, dy);
                if (accepts(p))
                    return p;
            }
    return std::nullopt;
}

// The face the view detects under the pixel (null when none).
inline TopoDS_Shape faceUnder(OcctViewerWidget& viewer, const QPoint& p)
{
    const Handle(AIS_InteractiveContext)& context = viewer.interactiveContext();
    context->MoveTo(p.x(), p.y(), viewer.view3d(), Standard_False);
    if (!context->HasDetected())
        return {};
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape() || owner->Shape().ShapeType() != TopAbs_FACE)
        return {};
    return owner->Shape();
}

// A pixel well inside a face of the model (its neighbours 8 pixels away lie
// on the same face) that is none of `taken`, nearest the view's middle; the
// face goes to `face`.
inline std::optional<QPoint> pixelOnFace(
    OcctViewerWidget& viewer, const std::vector<TopoDS_Shape>& taken, TopoDS_Shape* face = nullptr)
{
    return firstPixelAround(viewer.rect().center(), 400, 6, [&](const QPoint& p) {
        const TopoDS_Shape found = faceUnder(viewer, p);
        if (found.IsNull()
            || std::any_of(taken.begin(), taken.end(), [&](const TopoDS_Shape& t) { return t.IsSame(found); }))
            return false;
        bool inside = true;
        for (const QPoint& step : { QPoint(8, 0), QPoint(-8, 0), QPoint(0, 8), QPoint(0, -8) })
            inside = inside && faceUnder(viewer, p + step).IsSame(found);
        if (!inside)
            return false;
        faceUnder(viewer, p);
        if (face)
            *face = found;
        return true;
    });
}

// A left click of a placing tool at the pixel, as the mouse handler makes it.
inline void toolClickAt(OcctViewerWidget& viewer, const QPoint& pixel)
{
    const Handle(AIS_InteractiveContext)& context = viewer.interactiveContext();
    context->MoveTo(pixel.x(), pixel.y(), viewer.view3d(), Standard_False);
    context->SelectDetected(AIS_SelectionScheme_Replace);
    viewer.setLastCursor(pixel);
    viewer.handleMeasureClick();
}

// The second click that places a pending roughness label, with OK in the
// dialog that asks for its symbol. False when no dialog came.
inline bool acceptRoughnessLabel(OcctViewerWidget& viewer)
{
    return answerDialog<SurfaceRoughnessDialog>(
        [&] { viewer.handleRoughnessClick(); }, [](SurfaceRoughnessDialog* dialog) { dialog->accept(); });
}

// A pixel where a click finds the dimension, searched outwards from where
// its text is placed (else the middle of its measured points, else of its
// references' points, else the view's middle), up to `maxRadius` pixels away
// in steps of `step`; from the view's middle the whole view is searched.
inline std::optional<QPoint> pixelOnDimension(
    OcctViewerWidget& viewer, const QString& id, int maxRadius = 120, int step = 3)
{
    const DimensionRecord* found = viewer.dimensions()->findDimension(id);
    if (!found)
        return std::nullopt;
    std::vector<gp_Pnt> points = found->measurementPoints;
    if (points.empty())
        for (const GeometryReference& reference : found->references)
            if (reference.hasPoint)
                points.push_back(reference.point);
    QPoint centre = viewer.rect().center();
    if (found->placement.hasTextPosition) {
        centre = viewer.projectToPixel(found->placement.textPosition);
    } else if (!points.empty()) {
        gp_XYZ middle(0, 0, 0);
        for (const gp_Pnt& point : points)
            middle += point.XYZ() / static_cast<double>(points.size());
        centre = viewer.projectToPixel(gp_Pnt(middle));
    } else {
        maxRadius = std::max(maxRadius, std::max(viewer.width(), viewer.height()) / 2 + step);
    }
    return firstPixelAround(centre, maxRadius, step, [&](const QPoint& p) {
        if (!viewer.rect().contains(p))
            return false;
        const DimensionRecord* hit = viewer.hitTestDimension(p);
        return hit && hit->id == id;
    });
}

// True once every dimension of the view is computed for the view's scale: a
// new dimension or a zoom leaves that to a moment later, and a dimension's
// drawn place (which a click hits) is its computed one.
inline bool waitForDimensionsComputed(OcctViewerWidget& viewer)
{
    const DimensionPresenter* presenter = viewer.presenter();
    return QTest::qWaitFor([&] { return !presenter || !presenter->hasPendingRestyle(); }, kEventTimeoutMs);
}

// What the view shows now, as drawn, once its dimensions are computed for
// the view's scale (a zoom leaves that to a moment later): the 3D view drawn
// by the kernel at the view's size, with the dimension presenter's records
// and the roughness labels, and over it, where there is one (with a
// compositing manager), the annotation overlay's own painting, laid on as
// the compositing manager lays its translucent window on the screen. Both
// are drawn on demand, so the picture never depends on when the screen
// caught up.
inline QImage viewPixels(OcctViewerWidget& viewer)
{
    EXPECT_TRUE(waitForDimensionsComputed(viewer)) << "the dimensions were never computed for the view's scale";
    const int width = viewer.width();
    const int height = viewer.height();
    Image_AlienPixMap pixels;
    if (viewer.view3d().IsNull() || !viewer.view3d()->ToPixMap(pixels, width, height)) {
        ADD_FAILURE() << "the view could not be drawn into an image";
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Quantity_Color colour = pixels.PixelColor(x, y).GetRGB();
            image.setPixel(x, y,
                qRgb(qRound(colour.Red() * 255.0), qRound(colour.Green() * 255.0), qRound(colour.Blue() * 255.0)));
        }
    if (AnnotationOverlay* overlay = viewer.overlayWindow()) {
        overlay->syncGeometry();
        EXPECT_EQ(overlay->size(), image.size()) << "the overlay does not cover the view";
        // Its own painting only: the window has no background of its own.
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

// A left click handed to the widget itself, whatever lies over it: a test
// of where a click goes says so by sending it through the window system.
inline void leftClick(QWidget* widget, const QPoint& at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Clicks the left button (or `button`, 3 the right one) `clicks` times at a
// point of the screen, `gapMs` apart, through the X server as a mouse does
// (xdotool's XTest events, with the server's own times): the events are
// queued before the program has handled the first. Empty when they were
// sent, else why not.
inline QString serverClicks(const QPoint& global, int clicks, int gapMs, int button = 1)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty())
        return QStringLiteral("xdotool is not installed (scripts/setup.sh installs it)");
    QProcess process;
    process.start(tool,
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
            QStringLiteral("--delay"), QString::number(gapMs), QString::number(button) });
    // xdotool waits for the server only, never for this program's events.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("xdotool failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

} // namespace velto::test
