/*
 * Keeps a translucent tool window placed over a target widget and paints into it through one
 * stored callable. The constructor installs an event filter on the target and on its window; their
 * move, resize, show, hide and state events then drive the geometry, visibility and repaints.
 */
#include "presentation/AnnotationOverlay.h"

#include <QEvent>
#include <QPainter>

namespace velto {

AnnotationOverlay::AnnotationOverlay(QWidget* target)
    : QWidget(target ? target->window() : nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , targetWidget(target)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    if (targetWidget) {
        targetWidget->installEventFilter(this);
        QWidget* top = targetWidget->window();
        // Moving the top-level window shifts the target on screen without sending the target a
        // Move event, so both are watched.
        if (top && top != targetWidget)
            top->installEventFilter(this);
    }
}

AnnotationOverlay::~AnnotationOverlay()
{
    painterCallable = nullptr;
}

void AnnotationOverlay::setPainter(std::function<void(QPainter&)> painter)
{
    painterCallable = std::move(painter);
    syncAndUpdate();
}

void AnnotationOverlay::syncAndUpdate()
{
    if (!targetWidget)
        return;
    syncGeometry();
    if (isVisible())
        update();
}

void AnnotationOverlay::syncGeometry()
{
    if (!targetWidget)
        return;
    // A tool window is placed in screen coordinates, hence the mapping of the target's corner to
    // global ones.
    setGeometry(QRect(targetWidget->mapToGlobal(QPoint(0, 0)), targetWidget->size()));
}

bool AnnotationOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The window is looked up anew for each event, so events from one the target has since left
    // change nothing here.
    if (!targetWidget || (watched != targetWidget && watched != targetWidget->window()))
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        syncGeometry();
        if (isVisible())
            update();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        setVisible(targetWidget->isVisible());
        if (isVisible()) {
            syncGeometry();
            raise();
            update();
        }
        break;
    default:
        break;
    }
    // The event is passed on, so the target still handles it.
    return QWidget::eventFilter(watched, event);
}

void AnnotationOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (painterCallable)
        painterCallable(painter);
}

void AnnotationOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncGeometry();
}

} // namespace velto
