// The annotation overlay of the viewer: its creation, which records it draws
// instead of the dimension presenter, and its share of the viewport image.
#include "viewer/OcctViewerWidget.h"

#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/CameraViewportProjection.h"

#include <QPainter>

#include <algorithm>

bool OcctViewerWidget::enableAnnotationOverlay()
{
    if (overlayRenderer)
        return true;
    if (!createAnnotationOverlay())
        return false;
    if (hasModel())
        presentDimensions(nullptr);
    return true;
}

bool OcctViewerWidget::createAnnotationOverlay()
{
    if (headless || !initialized || view.IsNull())
        return false;
    if (overlayRenderer)
        return true;
    overlay = std::make_shared<velto::AnnotationOverlay>(this);
    overlay->show();
    overlay->raise();
    // The renderer projects through the widget without owning it.
    std::shared_ptr<velto::IViewportProjection> projection(
        static_cast<velto::IViewportProjection*>(this), [](velto::IViewportProjection*) {});
    overlayRenderer = std::make_unique<velto::QtOverlayRenderer>(std::move(projection), overlay);
    overlayRenderer->setDrawingScale(dimensionPresenter ? dimensionPresenter->drawingScale() : 0.0);
    if (!view.IsNull())
        overlayRenderer->setWorldUnitsPerPixel(view->Convert(1000) / 1000.0);
    return true;
}

bool OcctViewerWidget::drawnByOverlay(const velto::DimensionRecord& record) const
{
    return overlayRenderer && velto::isOverlayDrawable(record);
}

void OcctViewerWidget::updateOverlay()
{
    if (overlay)
        overlay->syncAndUpdate();
}

bool OcctViewerWidget::annotateImage(const QString& path, const Handle(Graphic3d_Camera) & camera, QString& error)
{
    QImage image;
    if (!image.load(path)) {
        error = QWidget::tr("Could not reload the rendered image from %1").arg(path);
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!annotatePixels(image, camera))
        return true;
    if (!image.save(path)) {
        error = QWidget::tr("Could not save the annotated image to %1").arg(path);
        return false;
    }
    return true;
}

bool OcctViewerWidget::annotatePixels(QImage& image, const Handle(Graphic3d_Camera) & camera)
{
    std::vector<velto::DimensionRecord> records;
    const QString focusedId = focusedViewId();
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        // Records the overlay cannot draw are presentations, already in the
        // pixels; drawing them again would double them.
        if (record.visible && velto::isOverlayDrawable(record) && !m_session->hiddenByFocus(record, focusedId)
            && !hiddenWithParts(record))
            records.push_back(record);
    }
    if (records.empty())
        return false;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    auto projection = std::make_shared<velto::CameraViewportProjection>(
        cameraDirection().value_or(gp_Dir(0.0, 0.0, 1.0)), camera, image.rect());
    QPainter painter(&image);
    const double unitsPerPixel = projection->scale / std::max(1, image.height());
    const double paperScale = dimensionPresenter ? dimensionPresenter->drawingScale() : 0.0;
    velto::drawOverlayDimensions(painter, projection, records, {}, unitsPerPixel, paperScale, true, {});
    return true;
}
