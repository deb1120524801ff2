// The project's thumbnail: what the view shows, rendered off screen.
#include "viewer/OcctViewerWidget.h"

#include "core/KernelGuard.h"

#include <Image_AlienPixMap.hxx>
#include <TCollection_AsciiString.hxx>
#include <V3d_ImageDumpOptions.hxx>

#include <algorithm>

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
            if (!view->ToPixMap(pixels, options)) {
                error = QWidget::tr("Could not render the viewport image");
                return;
            }
            const QByteArray utf8 = path.toUtf8();
            if (!pixels.Save(TCollection_AsciiString(utf8.constData()))) {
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
