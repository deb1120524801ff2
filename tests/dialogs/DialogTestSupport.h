#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <optional>

namespace velto::test {

struct ShownMessage {
    QString title;
    QString text;
};

// Runs the action and answers the first message box it opens with OK. A box
// that never shows leaves the result empty; the action returns either way.
inline std::optional<ShownMessage> answerMessageBox(const std::function<void()>& action)
{
    std::optional<ShownMessage> shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                if (!shown)
                    shown = ShownMessage { box->windowTitle(), box->text() };
                box->accept();
            }
        }
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

// Every key of the test's own settings store.
inline QStringList storedKeys()
{
    return QSettings().allKeys();
}

} // namespace velto::test

#include <QLabel>

namespace velto::test {

// The control of a form row, found by its label text as the user reads it.
template <typename Control> Control* formField(QWidget* dialog, const QString& label)
{
    for (QLabel* candidate : dialog->findChildren<QLabel*>()) {
        if (candidate->text() == label && candidate->buddy())
            return qobject_cast<Control*>(candidate->buddy());
    }
    return nullptr;
}

// The child button or check box with this text.
template <typename Button> Button* buttonWithText(QWidget* dialog, const QString& text)
{
    for (Button* candidate : dialog->findChildren<Button*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace velto::test
