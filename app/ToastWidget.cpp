#include "app/ToastWidget.h"

#include <QTimer>

namespace {

constexpr int kDistanceAboveBottom = 80;
// Free space kept between a long message and the window's edges.
constexpr int kSideMargin = 24;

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
    setWordWrap(false);
    adjustSize();
    if (QWidget* parent = parentWidget()) {
        // A message longer than the window wraps onto more lines instead of
        // running past both edges; a tall one is lifted so that its last line
        // stays inside.
        const int widest = qMax(1, parent->width() - 2 * kSideMargin);
        if (width() > widest) {
            setWordWrap(true);
            resize(widest, heightForWidth(widest));
        }
        const int x = parent->width() / 2 - width() / 2;
        const int y = qMin(parent->height() - kDistanceAboveBottom, parent->height() - height() - kSideMargin / 2);
        move(x, y);
    }
    show();
    raise();
    m_hideTimer->start(qMax(0, milliseconds));
}
