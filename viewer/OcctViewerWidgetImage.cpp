// The viewport image: the view rendered off screen at a size of its own,
// fitted on the image's aspect, its values drawn or painted over it, and the
// user's camera restored afterwards.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "viewer/CameraViewportProjection.h"

#include <Graphic3d_Camera.hxx>
#include <Image_AlienPixMap.hxx>
#include <TCollection_AsciiString.hxx>
#include <V3d_ImageDumpOptions.hxx>

#include <algorithm>

bool OcctViewerWidget::renderViewportImage(const QString& path, int w, int h, QString& error)
{
    if (!hasDisplay()) {
        error
            = QWidget::tr("No display: the 3D view cannot render an image here. Start Velto with an X display (DISPLAY "
                          "set, or under xvfb-run) to take screenshots.");
        return false;
    }
    bool rendered = false;
    QString failure;
    const bool ran = velto::runGuarded([&] { rendered = renderImage(path, w, h, error); }, failure);
    if (!ran) {
        error = QWidget::tr("Could not render the viewport image: %1").arg(failure);
        return false;
    }
    return rendered;
}

bool OcctViewerWidget::presentRecordsForImage(QString& error)
{
    if (!dimensionPresenter)
        return true;
    dimensionPresenter->removeAll();
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        // The overlay's drawers paint the others over the rendered pixels.
        if (record.state != velto::DimensionState::Valid || velto::isOverlayDrawable(record))
            continue;
        QString message;
        if (!dimensionPresenter->display(record, message) && error.isEmpty())
            error = message;
    }
    filterByViewFocus();
    return error.isEmpty();
}

bool OcctViewerWidget::renderImage(const QString& path, int w, int h, QString& error)
{
    if (view.IsNull()) {
        error = QWidget::tr("Viewer is not ready");
        return false;
    }
    if (!window.IsNull() && width() > 0 && height() > 0) {
        window->DoResize();
        view->MustBeResized();
    }
    // The image is fitted on its own aspect; the user's camera comes back
    // whatever happens below.
    const Handle(Graphic3d_Camera)& live = view->Camera();
    Handle(Graphic3d_Camera) saved = new Graphic3d_Camera();
    saved->Copy(live);
    // A headless view draws its records for the image only.
    const bool composite = headless && !dimensionRecords().empty();
    const auto restore = [&] {
        if (composite && dimensionPresenter)
            dimensionPresenter->removeAll();
        live->Copy(saved);
        rescaleToPixels();
        // The values stand apart for the user's camera again at once.
        if (!headless && !overlayRenderer)
            separatePresentedValues();
        view->Redraw();
    };
    w = std::max(1, w);
    h = std::max(1, h);
    live->SetAspect(static_cast<double>(w) / static_cast<double>(h));
    fitAll(0.45);
    rescaleToPixels();
    if (composite) {
        QString ignored;
        presentRecordsForImage(ignored);
    }
    // Dimensions that a zoom leaves to compute later are computed for the
    // image now.
    if (dimensionPresenter)
        dimensionPresenter->finishRestyle();
    // The values the kernel draws stand apart as the image's camera sees
    // them.
    if (!headless && !overlayRenderer)
        separatePresentedValues(std::make_shared<velto::CameraViewportProjection>(
            cameraDirection().value_or(gp_Dir(0.0, 0.0, 1.0)), live, QRect(0, 0, w, h)));
    view->Redraw();
    Image_AlienPixMap pixels;
    V3d_ImageDumpOptions options;
    options.Width = w;
    options.Height = h;
    options.BufferType = Graphic3d_BT_RGB;
    options.StereoOptions = V3d_SDO_MONO;
    options.TileSize = 0;
    options.ToAdjustAspect = Standard_True;
    if (!view->ToPixMap(pixels, options)) {
        restore();
        error = QWidget::tr("Could not render the viewport image");
        return false;
    }
    const QByteArray utf8 = path.toUtf8();
    if (!pixels.Save(TCollection_AsciiString(utf8.constData()))) {
        restore();
        error = QWidget::tr("Could not save the image to %1").arg(path);
        return false;
    }
    // Records of the presenter are already in the pixels; the overlay's (or,
    // headless, those the drawers can paint) go on top.
    const bool annotate = (headless || overlayRenderer) && !dimensionRecords().empty();
    if (annotate && !annotateImage(path, live, error)) {
        restore();
        return false;
    }
    restore();
    error.clear();
    return true;
}

bool OcctViewerWidget::saveViewImage(const QString& path, QString& error)
{
    return renderViewportImage(path, std::max(width(), 960), std::max(height(), 640), error);
}
