/*
 * Recolours SVGs: renderTintedSvg() draws the shape on a transparent pixmap and floods it with one
 * colour, and tintedIcon() calls it for six mode and state pairs to build a QIcon.
 */
#include "app/theme/TintedIcon.h"

#include "app/AppResources.h"
#include "app/theme/ThemeManager.h"

#include <QPainter>
#include <QSvgRenderer>

namespace velto::theme {

namespace {

constexpr int kIconPixels = 64;

} // namespace

QPixmap renderTintedSvg(const QString& svgPath, int size, const QColor& colour)
{
    ensureAppResources();
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content; without this clearing, stray alpha around the shape
    // would be tinted too.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the alpha already drawn and takes the colour from the fill: an edge pixel
    // covered by half stays half transparent, whatever colours the SVG itself uses.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

QIcon tintedIcon(const QString& svgPath, const QColor& tint)
{
    const QColor accent = Manager::instance().accent();
    const QColor base = tint.isValid() ? tint : QColor(0x49, 0x51, 0x5f);
    const QColor hover = tint.isValid() ? tint.darker(115) : QColor(0x1e, 0x25, 0x30);

    QIcon icon;
    const auto add = [&](const QColor& colour, QIcon::Mode mode, QIcon::State state) {
        icon.addPixmap(renderTintedSvg(svgPath, kIconPixels, colour), mode, state);
    };
    add(base, QIcon::Normal, QIcon::Off);
    add(hover, QIcon::Active, QIcon::Off);
    add(QColor(0xc2, 0xc8, 0xd1), QIcon::Disabled, QIcon::Off);
    add(accent, QIcon::Normal, QIcon::On);
    add(accent.darker(150), QIcon::Active, QIcon::On);
    add(accent, QIcon::Selected, QIcon::On);
    return icon;
}

} // namespace velto::theme
