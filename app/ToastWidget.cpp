#include "app/ToastWidget.h"

#include <QTimer>

namespace {

constexpr int kDistanceAboveBottom = 80;

} // namespace

ToastWidget::ToastWidget(QWidget* parent)
    : QLabel(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Plain text: a message naming a file or a part must show as written.
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { background: #1d2430; color: #eef2f8; font-size: 12.5px;"
                                 " padding: 9px 16px; border-radius: 8px; }"));
    hide();

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void ToastWidget::showMessage(const QString& text, int milliseconds)
{
    setText(text);
    adjustSize();
    if (QWidget* parent = parentWidget()) {
        const int x = parent->width() / 2 - width() / 2;
        const int y = parent->height() - kDistanceAboveBottom;
        move(x, y);
    }
    show();
    raise();
    m_hideTimer->start(qMax(0, milliseconds));
}
