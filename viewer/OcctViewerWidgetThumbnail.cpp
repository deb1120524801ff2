// The project's thumbnail: what the view shows, rendered off screen, with
// the annotation overlay's records painted over it.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"

#include <QImage>

#include <Graphic3d_Camera.hxx>
#include <Image_AlienPixMap.hxx>
#include <V3d_ImageDumpOptions.hxx>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Qt's name for the byte order of a dumped image (the library's own image
// class picks it by the codecs it was built with); none for what the
// thumbnail never gets.
std::optional<QImage::Format> qtFormat(Image_Format format)
{
    switch (format) {
    case Image_Format_RGB:
        return QImage::Format_RGB888;
    case Image_Format_BGR:
        return QImage::Format_BGR888;
    case Image_Format_RGB32:
        return QImage::Format_RGBX8888;
    case Image_Format_RGBA:
        return QImage::Format_RGBA8888;
    // Blue, green, red and the fourth byte, in memory order, are Qt's 32-bit
    // words on a little-endian machine.
    case Image_Format_BGR32:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::optional(QImage::Format_RGB32) : std::nullopt;
    case Image_Format_BGRA:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::optional(QImage::Format_ARGB32) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

bool OcctViewerWidget::renderThumbnailImage(const QString& path, int w, int h, QString& error)
{
    // A headless view has no records on screen to reuse: its image draws them.
    if (headless)
        return renderViewportImage(path, w, h, error);
    if (!hasDisplay()) {
        error
            = QWidget::tr("No display: the 3D view cannot render an image here. Start Velto with an X display (DISPLAY "
                          "set, or under xvfb-run) to take screenshots.");
        return false;
    }
    if (view.IsNull()) {
        error = QWidget::tr("Viewer is not ready");
        return false;
    }
    bool rendered = false;
    QString failure;
    const bool ran = velto::runGuarded(
        [&] {
            // The dump renders into an off-screen buffer of its own and sets
            // the image's aspect on the camera only while it draws; the
            // annotations keep the sizes they have on screen.
            Image_AlienPixMap pixels;
            V3d_ImageDumpOptions options;
            options.Width = std::max(1, w);
            options.Height = std::max(1, h);
            options.BufferType = Graphic3d_BT_RGB;
            options.StereoOptions = V3d_SDO_MONO;
            options.TileSize = 0;
            options.ToAdjustAspect = Standard_True;
            const std::optional<QImage::Format> format
                = view->ToPixMap(pixels, options) ? qtFormat(pixels.Format()) : std::nullopt;
            if (!format) {
                error = QWidget::tr("Could not render the viewport image");
                return;
            }
            // Into Qt's image in memory: the overlay's records are painted
            // on it through the camera the dump used.
            const int width = static_cast<int>(pixels.SizeX());
            const int height = static_cast<int>(pixels.SizeY());
            QImage image(width, height, *format);
            for (int row = 0; row < height; ++row)
                std::memcpy(image.scanLine(row), pixels.Row(static_cast<Standard_Size>(row)),
                    static_cast<std::size_t>(width) * pixels.SizePixelBytes());
            if (overlayRenderer) {
                Handle(Graphic3d_Camera) camera = new Graphic3d_Camera();
                camera->Copy(view->Camera());
                camera->SetAspect(static_cast<double>(width) / static_cast<double>(height));
                annotatePixels(image, camera);
            }
            if (!image.save(path, "PNG")) {
                error = QWidget::tr("Could not save the image to %1").arg(path);
                return;
            }
            error.clear();
            rendered = true;
        },
        failure);
    if (!ran) {
        error = QWidget::tr("Could not render the viewport image: %1").arg(failure);
        return false;
    }
    return rendered;
}
