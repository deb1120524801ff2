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
    // shown one and restarts the duration.
    void showMessage(const QString& text, int milliseconds);

private:
    QTimer* m_hideTimer = nullptr;
};
