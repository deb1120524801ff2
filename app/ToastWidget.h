#pragma once

#include <QLabel>

class QTimer;

// A short message over the lower middle of its parent window that hides
// itself after a while and lets clicks through to what lies beneath it.
class ToastWidget : public QLabel {
    Q_OBJECT

public:
    explicit ToastWidget(QWidget* parent = nullptr);

    // Shows the text as given for the duration; a new message replaces the
    // shown one and restarts the duration. A message taller than the window
    // shows its first lines and how many more there are.
    void showMessage(const QString& text, int milliseconds);

    // How long a message stays up to be read: `least`, or, for a long one
    // (a summary, a report), as long as a reader takes over it, up to half a
    // minute.
    static int readingTimeMs(const QString& text, int least);

    // The whole message last given, also where only its start is shown.
    QString message() const { return m_message; }

private:
    // The first lines of m_message, with a count of the rest, that fit in
    // `height` at `width`.
    void showLinesThatFit(int width, int height);

    QTimer* m_hideTimer = nullptr;
    QString m_message;
};
