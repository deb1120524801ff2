/*
 * Paints strokes on a transparent 20 by 20 pixmap with a single round-capped pen and wraps the
 * result as an icon; coordinates are pixmap pixels.
 */
#include "viewer/ContextMenuIcon.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <initializer_list>

namespace velto {

namespace {

void drawLines(QPainter& painter, std::initializer_list<QLineF> lines)
{
    for (const QLineF& line : lines)
        painter.drawLine(line);
}

} // namespace

QIcon contextMenuIcon(int kind, const QColor& colour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon; a pixmap
        // must not be copied while it is being painted on.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(colour), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (kind) {
        case 0:
            // Two lines cross at (10, 10), then each of the four ends gets two strokes running
            // back 2.3 pixels: the top end (10, 3.5) goes to (7.7, 5.8) and (12.3, 5.8).
            drawLines(painter,
                { QLineF(10, 3.5, 10, 16.5), QLineF(3.5, 10, 16.5, 10), QLineF(10, 3.5, 7.7, 5.8),
                    QLineF(10, 3.5, 12.3, 5.8), QLineF(10, 16.5, 7.7, 14.2), QLineF(10, 16.5, 12.3, 14.2),
                    QLineF(3.5, 10, 5.8, 7.7), QLineF(3.5, 10, 5.8, 12.3), QLineF(16.5, 10, 14.2, 7.7),
                    QLineF(16.5, 10, 14.2, 12.3) });
            break;
        case 1:
            drawLines(painter,
                { QLineF(5, 15, 14.4, 5.6), QLineF(12.5, 4.8, 15.2, 7.5), QLineF(4.4, 15.8, 7.8, 15),
                    QLineF(5.1, 12.8, 7.2, 14.9) });
            break;
        default:
            drawLines(painter, { QLineF(6, 7, 14, 7), QLineF(8, 5, 12, 5) });
            painter.drawRoundedRect(QRectF(7, 8, 6, 8), 1.1, 1.1);
            drawLines(painter, { QLineF(9, 10, 9, 14), QLineF(11, 10, 11, 14) });
            break;
        }
    }
    return QIcon(pixmap);
}

} // namespace velto
