/*
 * An event filter on a line edit catches Return and Enter, runs the given action and stops the key
 * there; other events pass through.
 */
#include "dialogs/ReturnKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class ReturnKeyFilter : public QObject {
public:
    ReturnKeyFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // True ends the event here, so the line edit does not see the key either and emits
                // no returnPressed.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void takeReturnKey(QLineEdit* input, std::function<void()> action)
{
    // The line edit owns the filter, which is deleted with it.
    input->installEventFilter(new ReturnKeyFilter(input, std::move(action)));
}
