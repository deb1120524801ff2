// The annotation overlay of the viewer: its creation, which records it draws
// instead of the dimension presenter, and its share of the viewport image.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"
#include "presentation/AnnotationOverlay.h"
#include "presentation/DimensionPresenter.h"
#include "presentation/NullPaintDevice.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/OverlayTextSeparation.h"
#include "presentation/QtOverlayRenderer.h"
#include "viewer/CameraViewportProjection.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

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

void OcctViewerWidget::scheduleValueSeparation()
{
    if (headless || !dimensionPresenter)
        return;
    if (!valueSeparationTimer) {
        valueSeparationTimer = new QTimer(this);
        valueSeparationTimer->setSingleShot(true);
        connect(valueSeparationTimer, &QTimer::timeout, this, [this] { separatePresentedValues(); });
    }
    valueSeparationTimer->start(kValueSeparationSettleMs);
}

void OcctViewerWidget::separatePresentedValues(const std::shared_ptr<velto::IViewportProjection>& through)
{
    if (valueSeparationTimer)
        valueSeparationTimer->stop();
    if (headless || !dimensionPresenter || !dimensionsShown || view.IsNull() || width() <= 0 || height() <= 0)
        return;
    // The records the presenter shows, in the order the overlay would paint
    // them, so that both draw the same picture. Hidden ones (the view focus,
    // the hole toggle, hidden parts) stand in nobody's way.
    QSet<QString> presented;
    for (const velto::DimensionPresenter::Entry& entry : dimensionPresenter->entries())
        presented.insert(entry.id);
    std::vector<const velto::DimensionRecord*> records;
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        if (presented.contains(record.id) && !drawnByOverlay(record) && isDimensionDrawn(record))
            records.push_back(&record);
    }
    std::shared_ptr<velto::IViewportProjection> projection = through;
    if (!projection)
        projection.reset(static_cast<velto::IViewportProjection*>(this), [](velto::IViewportProjection*) {});
    QHash<QString, velto::ValuePlace> places;
    QString failure;
    const bool ran = velto::runGuarded(
        [&] {
            const std::vector<velto::ValuePlace> laidOut = velto::layOutOverlayValues(
                records, projection, dimensionPresenter->worldUnitsPerPixel(), dimensionPresenter->drawingScale());
            for (std::size_t i = 0; i < records.size() && i < laidOut.size(); ++i)
                if (laidOut[i].shift.SquareMagnitude() > 0.0 || !laidOut[i].breaks.empty())
                    places.insert(records[i]->id, laidOut[i]);
        },
        failure);
    // A record the layout cannot take keeps its value where it is.
    if (!ran)
        return;
    // Rebuilding is the kernel's work, and its failure must not reach the
    // event loop this runs from.
    bool changed = false;
    if (!velto::runGuarded([&] { changed = dimensionPresenter->setValuePlaces(places); }, failure)) {
        if (statusCallback)
            statusCallback(QWidget::tr("Dimensions could not be redrawn: %1").arg(failure));
        return;
    }
    if (changed)
        updateOverlay();
}

void OcctViewerWidget::widenFrameForValues()
{
    // Texts are measured in fonts, and fonts need an application.
    if (view.IsNull() || qGuiApp == nullptr || width() <= 0 || height() <= 0)
        return;
    std::vector<const velto::DimensionRecord*> records;
    for (const velto::DimensionRecord& record : dimensionRecords())
        if (isDimensionDrawn(record) && velto::isOverlayDrawable(record))
            records.push_back(&record);
    if (records.empty())
        return;
    double paperScale = dimensionPresenter ? dimensionPresenter->drawingScale() : 0.0;
    if (overlayRenderer && !(paperScale > 0.0))
        paperScale = overlayRenderer->drawingScale();
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    const QRectF frame(rect());
    // A few pixels inside the view's edge.
    const double halfWidth = 0.5 * frame.width() - 4.0;
    const double halfHeight = 0.5 * frame.height() - 4.0;
    if (!(halfWidth > 0.0) || !(halfHeight > 0.0))
        return;
    velto::NullPaintDevice device;
    QPainter painter(&device);
    velto::overlay::TextBoxList boxes;
    const double plain = camera->Scale();
    // Texts of a fixed pixel size, and stacked lines a fixed pixel pitch
    // apart, do not shrink with the zoom: a few rounds bring them inside.
    for (int round = 0; round < 12; ++round) {
        const auto projection = std::make_shared<velto::CameraViewportProjection>(camera->Direction(), camera, rect());
        boxes.clear();
        // Stacked lines stand apart, their values out with them: the frame
        // makes room for them there.
        const std::vector<gp_Vec> stacked
            = velto::stackedLineShifts(records, projection, projection->worldUnitsPerPixel(), paperScale);
        for (std::size_t i = 0; i < records.size(); ++i)
            velto::drawOverlayDimension(painter, *records[i], projection, projection->worldUnitsPerPixel(), paperScale,
                false, i < stacked.size() ? stacked[i] : gp_Vec(), &boxes);
        double beyond = 1.0;
        for (const std::array<QPointF, 4>& box : boxes) {
            for (const QPointF& corner : box) {
                const QPointF off = corner - frame.center();
                const double reach = std::max(std::abs(off.x()) / halfWidth, std::abs(off.y()) / halfHeight);
                // A text thrown far out by a record is left out of view
                // rather than shrinking the model to nothing.
                if (std::isfinite(reach) && reach <= 8.0)
                    beyond = std::max(beyond, reach);
            }
        }
        if (!(beyond > 1.0 + 1e-9))
            return;
        // What does not shrink with the zoom is still out by about as much
        // after it: the frame is widened by twice the excess, so that a few
        // rounds come near where a deep stack fits.
        const double widening = 1.0 + 2.0 * (beyond - 1.0);
        // The model keeps a share of the view a user can still see it in.
        const double scale = std::min(camera->Scale() * widening, kMostFrameWidening * plain);
        if (!(scale > camera->Scale()))
            return;
        camera->SetScale(scale);
    }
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
