#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace velto::test {

// Answers the pop-up menus and modal dialogs that an action opens, one step
// per widget, in the order they come. A widget that comes when no step is
// left is rejected, so that a test never hangs on a dialog it did not expect;
// `unexpected` then names it.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript& then(Step step)
    {
        steps.push_back(std::move(step));
        return *this;
    }
    // A step before all others.
    ModalScript& first(Step step)
    {
        steps.push_front(std::move(step));
        return *this;
    }

    // Runs the action; true when every step ran. A widget still open when
    // the action has returned gets its step within `timeoutMs`.
    bool run(const std::function<void()>& action, int timeoutMs = kEventTimeoutMs)
    {
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* active = QApplication::activePopupWidget();
            if (!active)
                active = QApplication::activeModalWidget();
            if (!active || !active->isVisible() || active == handled)
                return;
            handled = active;
            if (steps.empty()) {
                unexpected << active->metaObject()->className() + QStringLiteral(" ") + active->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(active))
                    dialog->reject();
                else
                    active->close();
                return;
            }
            // Answered from the event loop, not from this timer: an answer
            // that opens another modal widget (a warning over a dialog) must
            // leave the timer free to answer that one too.
            QTimer::singleShot(0, active, [step = std::move(steps.front()), active] { step(active); });
            steps.pop_front();
        });
        poll.start();
        action();
        // Steps for widgets that open after the action returned (none here
        // should) are given a bounded chance.
        while (!steps.empty() && clock.elapsed() < timeoutMs && QApplication::activeModalWidget())
            QTest::qWait(20);
        poll.stop();
        return steps.empty();
    }

    QStringList unexpected;

private:
    std::deque<Step> steps;
    QPointer<QWidget> handled;
};

// The texts of a menu's entries, separators left out.
inline QStringList menuEntries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Keeps the menu's entries in `shown` and chooses the one with `text`, as
// the keyboard does; an empty text closes the menu without a choice.
inline ModalScript::Step chooseEntry(const QString& text, QStringList* shown = nullptr)
{
    return [text, shown](QWidget* widget) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu)
            return;
        if (shown)
            *shown = menuEntries(menu);
        for (QAction* action : menu->actions()) {
            if (!text.isEmpty() && action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    };
}

// Answers an input dialog with a number, a text, or Cancel; keeps its title
// and label when asked.
inline ModalScript::Step answerInt(int value, QString* label = nullptr)
{
    return [value, label](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        if (!dialog)
            return;
        if (label)
            *label = dialog->windowTitle() + QStringLiteral(" | ") + dialog->labelText();
        dialog->setIntValue(value);
        dialog->accept();
    };
}

inline ModalScript::Step answerText(const QString& value, QString* label = nullptr)
{
    return [value, label](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        if (!dialog)
            return;
        if (label)
            *label = dialog->windowTitle() + QStringLiteral(" | ") + dialog->labelText();
        dialog->setTextValue(value);
        dialog->accept();
    };
}

inline ModalScript::Step cancelDialog()
{
    return [](QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
    };
}

// Keeps a message box's title and text ("title | text") and closes it.
inline ModalScript::Step readMessageBox(QString* shown)
{
    return [shown](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            return;
        *shown = box->windowTitle() + QStringLiteral(" | ") + box->text();
        box->accept();
    };
}

// Runs the action; the first modal dialog of type T it opens is handed to
// `answer`, which must close it. False when none came. Unlike a script, any
// other modal widget is left alone, unless it still holds the action after
// `timeoutMs`: it is closed then, so that the test fails instead of hanging.
// The dialog itself is waited for as long as the action runs.
template <typename T>
bool answerDialog(
    const std::function<void()>& action, const std::function<void(T*)>& answer, int timeoutMs = kEventTimeoutMs)
{
    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<T*>(modal);
        if (dialog && dialog->isVisible() && !seen) {
            seen = true;
            poll.stop();
            answer(dialog);
        } else if (modal && modal->isVisible() && waited.elapsed() > timeoutMs) {
            ADD_FAILURE() << "a " << modal->metaObject()->className() << " held the action; it was closed";
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            else
                modal->close();
        }
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Answers a save dialog with `path` as a user does: typed into the dialog's
// name box, then accepted. QFileDialog::selectFile leaves the name box alone
// once it has the keyboard focus, so whether it took the path depended on
// when the answer came; typing does not.
inline void acceptSavePath(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the save dialog has no name box";
        dialog->reject();
        return;
    }
    // The dialog hands back the files selected in its list before the name
    // typed, and it selects the name it was opened on once its folder has
    // been read. Typing deselects them only while the name box has the
    // keyboard focus, as it has for a user; a test's window may not be
    // active, so the selection is cleared as typing would.
    if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")); list && list->selectionModel())
        list->selectionModel()->clearSelection();
    name->setText(path);
    // The dialog's own accept checks the name; it is protected.
    QMetaObject::invokeMethod(dialog, "accept");
}

// The OK button of a dialog's button box.
inline QPushButton* okOf(QDialog* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace velto::test
