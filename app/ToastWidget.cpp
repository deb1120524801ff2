#include "app/ToastWidget.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int kDistanceAboveBottom = 80;
// About a reader's pace, in English or Japanese: some 16 characters a second.
constexpr int kReadingMsPerCharacter = 60;
constexpr int kLongestReadingMs = 30000;
// Free space kept between a long message and the window's edges.
constexpr int kSideMargin = 24;

} // namespace

ToastWidget::ToastWidget(QWidget* parent)
    : QLabel(parent)
{
    // The toast gets a window of its own on the window system (the 3D view
    // beside it has one, and a plain widget could not be drawn over it), and
    // the window system hands a click to the window under the mouse: without
    // the input flag a click on the view or the command box beneath the toast
    // reached the toast and went no further.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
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

int ToastWidget::readingTimeMs(const QString& text, int least)
{
    const qint64 reading = static_cast<qint64>(text.size()) * kReadingMsPerCharacter;
    const qint64 longest = std::max(least, kLongestReadingMs);
    return static_cast<int>(std::clamp<qint64>(reading, least, longest));
}

void ToastWidget::showMessage(const QString& text, int milliseconds)
{
    m_message = text;
    setText(text);
    setWordWrap(false);
    adjustSize();
    if (QWidget* parent = parentWidget()) {
        // A message longer than the window wraps onto more lines instead of
        // running past both edges; a tall one is lifted so that its last line
        // stays inside, and one taller than the window keeps the lines that
        // fit, the first ones, which a reply puts first for a reason.
        const int widest = qMax(1, parent->width() - 2 * kSideMargin);
        if (width() > widest) {
            setWordWrap(true);
            resize(widest, heightForWidth(widest));
        }
        const int tallest = qMax(1, parent->height() - kSideMargin);
        if (height() > tallest)
            showLinesThatFit(qMin(width(), widest), tallest);
        const int x = parent->width() / 2 - width() / 2;
        const int y = qMin(parent->height() - kDistanceAboveBottom, parent->height() - height() - kSideMargin / 2);
        move(x, y);
    }
    show();
    raise();
    m_hideTimer->start(qMax(0, milliseconds));
}

void ToastWidget::showLinesThatFit(int width, int height)
{
    setWordWrap(true);
    const QStringList lines = m_message.split(QLatin1Char('\n'));
    if (lines.size() < 2) {
        resize(width, height);
        return;
    }
    const auto shortened = [&](int kept) {
        QStringList shown = lines.mid(0, kept);
        shown.append(tr("\u2026 %1 of %2 lines not shown").arg(lines.size() - kept).arg(lines.size()));
        return shown.join(QLatin1Char('\n'));
    };
    const auto heightWith = [&](int kept) {
        setText(shortened(kept));
        return heightForWidth(width);
    };
    // The most lines that fit; at least the first, clipped if need be.
    int low = 1;
    int high = static_cast<int>(lines.size()) - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (heightWith(middle) <= height)
            low = middle;
        else
            high = middle - 1;
    }
    setText(shortened(low));
    resize(width, qMin(height, heightForWidth(width)));
}
