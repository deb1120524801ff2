// The camera of the 3D view: fitted to the model and the values it draws,
// turned to the standard views the view buttons name, followed by the
// presentations as its scale and direction change, and the projection of a
// model point to the widget's pixels.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"
#include "presentation/QtOverlayRenderer.h"
#include "presentation/SurfaceRoughnessPresenter.h"
#include "viewer/CameraViewportProjection.h"

#include <Bnd_Box.hxx>
#include <Graphic3d_Camera.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct NamedView {
    const char* name;
    V3d_TypeOfOrientation orientation;
};

// The session's standard view names and the orientations that look along
// them: front looks from -Y.
const NamedView kNamedViews[] = {
    { "front", V3d_Yneg },
    { "back", V3d_Ypos },
    { "top", V3d_Zpos },
    { "bottom", V3d_Zneg },
    { "left", V3d_Xneg },
    { "right", V3d_Xpos },
    { "axo", V3d_XposYnegZpos },
    { "iso", V3d_XposYnegZpos },
};

QString orientationLabel(V3d_TypeOfOrientation orientation)
{
    switch (orientation) {
    case V3d_Yneg:
        return QWidget::tr("Front");
    case V3d_Ypos:
        return QWidget::tr("Back");
    case V3d_Zpos:
        return QWidget::tr("Top");
    case V3d_Zneg:
        return QWidget::tr("Bottom");
    case V3d_Xneg:
        return QWidget::tr("Left");
    case V3d_Xpos:
        return QWidget::tr("Right");
    case V3d_XposYnegZpos:
        return QWidget::tr("Axonometric");
    default:
        return QWidget::tr("Custom");
    }
}

} // namespace

void OcctViewerWidget::fitAll(double margin)
{
    if (view.IsNull())
        return;
    Bnd_Box box;
    for (const velto::PartIndex& part : model().parts) {
        if (part.hasBounds()) {
            box.Add(part.boundsMin());
            box.Add(part.boundsMax());
        }
    }
    // Only what this view draws: the values a view focus leaves to other
    // views would shrink the part to make room for nothing.
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        if (!isDimensionDrawn(record))
            continue;
        for (const gp_Pnt& p : record.measurementPoints)
            box.Add(p);
        for (const velto::GeometryReference& reference : record.references)
            if (reference.hasPoint)
                box.Add(reference.point);
        if (record.placement.hasTextPosition)
            box.Add(record.placement.textPosition);
    }
    // The caller draws the fitted view once, with its annotations restyled.
    if (box.IsVoid() || !fitCameraTo(box, margin))
        view->FitAll(margin, Standard_False);
    view->ZFitAll(1.0);
}

bool OcctViewerWidget::fitCameraTo(const Bnd_Box& box, double margin)
{
    // The view's own fit widens its frame for every zoom-persistent object
    // as the current camera shows it: the value labels, laid out and moved
    // apart for the view before. The same view fitted twice then came out at
    // two scales, and its values laid out two ways. The frame is the box's,
    // widened for the values where their records put them.
    if (view->View()->NumberOfDisplayedStructures() == 0)
        return true;
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    if (!camera->FitMinMax(box, 10.0 * Precision::Confusion(), true))
        return false;
    const gp_XYZ size = camera->ViewDimensions() * (1.0 + margin);
    const double aspect = camera->Aspect();
    camera->SetScale(aspect > 1.0 ? std::max(size.X() / aspect, size.Y()) : std::max(size.X(), size.Y() * aspect));
    widenFrameForValues();
    view->Invalidate();
    return true;
}

std::optional<gp_Dir> OcctViewerWidget::cameraDirection() const
{
    if (view.IsNull())
        return std::nullopt;
    double x = 0, y = 0, z = 0;
    view->Proj(x, y, z);
    if (std::sqrt(x * x + y * y + z * z) <= 1e-12)
        return std::nullopt;
    return gp_Dir(x, y, z);
}

void OcctViewerWidget::rescaleToPixels()
{
    if (view.IsNull())
        return;
    const double unitsPerPixel = view->Convert(1000) / 1000.0;
    followCenterlineScale(unitsPerPixel);
    if (!dimensionPresenter)
        return;
    // The camera may still be moving: presentations follow once it settles.
    dimensionPresenter->followViewScale(unitsPerPixel);
    // Labels in planes the view now sees edge-on turn to face it.
    const std::optional<gp_Dir> sight = cameraDirection();
    if (sight)
        dimensionPresenter->followViewDirection(*sight);
    if (roughnessPresenter) {
        roughnessPresenter->setWorldUnitsPerPixel(unitsPerPixel);
        if (sight)
            roughnessPresenter->setViewDirection(*sight);
    }
    if (overlayRenderer)
        overlayRenderer->setWorldUnitsPerPixel(unitsPerPixel);
    scheduleValueSeparation();
}

void OcctViewerWidget::fitCamera()
{
    initializeViewer();
    if (view.IsNull())
        return;
    fitAll(0.22);
    rescaleToPixels();
    redrawView();
}

void OcctViewerWidget::turnCamera(const QString& standardView)
{
    for (const NamedView& named : kNamedViews) {
        if (standardView == QLatin1String(named.name)) {
            setViewOrientation(named.orientation);
            return;
        }
    }
}

void OcctViewerWidget::lookAlong(const gp_Dir& direction)
{
    initializeViewer();
    if (view.IsNull())
        return;
    view->SetProj(direction.X(), direction.Y(), direction.Z());
    fitAll(0.22);
    rescaleToPixels();
    redrawView();
}

void OcctViewerWidget::setViewLabel(const QString& label)
{
    if (label == viewLabel)
        return;
    viewLabel = label;
    if (viewLabelChangedCallback)
        viewLabelChangedCallback(viewLabel);
}

void OcctViewerWidget::setViewOrientation(V3d_TypeOfOrientation orientation)
{
    initializeViewer();
    if (!view.IsNull()) {
        view->SetProj(orientation, Standard_False);
        fitAll(0.22);
        rescaleToPixels();
        filterByViewFocus();
    }
    setViewLabel(orientationLabel(orientation));
}

void OcctViewerWidget::setFrontView()
{
    setViewOrientation(V3d_Yneg);
}

void OcctViewerWidget::setBackView()
{
    setViewOrientation(V3d_Ypos);
}

void OcctViewerWidget::setBottomView()
{
    setViewOrientation(V3d_Zneg);
}

void OcctViewerWidget::setLeftView()
{
    setViewOrientation(V3d_Xneg);
}

void OcctViewerWidget::setAxonometricView()
{
    setViewOrientation(V3d_XposYnegZpos);
}

void OcctViewerWidget::lookAtFace(const gp_Dir& direction)
{
    lookAlong(direction);
}

QPoint OcctViewerWidget::projectToPixel(const gp_Pnt& point) const
{
    if (view.IsNull())
        return QPoint(-1, -1);
    double xv = 0, yv = 0, zv = 0;
    view->Project(point.X(), point.Y(), point.Z(), xv, yv, zv);
    Standard_Integer xp = 0;
    Standard_Integer yp = 0;
    view->Convert(xv, yv, xp, yp);
    // The view counts device pixels; callers work in the widget's logical
    // ones, which differ on a scaled display.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    return QPoint(static_cast<int>(xp / ratio), static_cast<int>(yp / ratio));
}

QPointF OcctViewerWidget::projectToPixelF(const gp_Pnt& point) const
{
    if (view.IsNull())
        return QPointF(-1, -1);
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    if (camera.IsNull() || width() <= 0 || height() <= 0)
        return QPointF(projectToPixel(point));
    return velto::CameraViewportProjection(camera->Direction(), camera, rect()).projectToPixelF(point);
}
