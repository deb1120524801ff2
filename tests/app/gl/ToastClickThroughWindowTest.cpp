// The toast that shows a reply over the lower middle of the window lets a
// click through to what lies beneath it: the 3D view, the command box. The
// clicks go through the X server as a mouse's do, since the window system,
// not the widget tree, decides which window a click lands on.
#include "tests/app/gl/ViewerClicks.h"
#include "tests/app/gl/WindowSetup.h"

#include <QLineEdit>
#include <QObject>
#include <QRect>

#include <gtest/gtest.h>

namespace {

// Counts the presses of the left button that reach the watched widget.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// The part of `widget` that the toast covers, in global coordinates.
QRect coveredByToast(const QWidget& widget, const ToastWidget& toast)
{
    const QRect toastRect(toast.mapToGlobal(QPoint(0, 0)), toast.size());
    const QRect widgetRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    return toastRect.intersected(widgetRect);
}

} // namespace

TEST(ToastClickThroughWindow, AClickOnTheToastReachesTheViewAndTheCommandBoxBeneathIt)
{
    auto window = velto::test::windowWithHoledBlock(QStringLiteral("toast-block.step"));
    OcctViewerWidget* viewer = window->viewerWidget();
    QLineEdit* commandBox = window->commandLineEdit();
    ToastWidget* toast = window->toastWidget();

    // A one-line reply sits over the command box; a long one (a summary)
    // rises over the view too.
    QStringList summary;
    for (int line = 1; line <= 12; ++line)
        summary << QStringLiteral("Reply line %1").arg(line);
    struct Case {
        const char* name;
        QString message;
        QWidget* beneath;
    };
    const Case cases[] = {
        { "the command box beneath a one-line reply", QStringLiteral("Length: 40"), commandBox },
        { "the view beneath a long summary", summary.join(QLatin1Char('\n')), viewer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->setFocus();
        // Long enough to stay up through the click.
        toast->showMessage(c.message, 60000);
        QCoreApplication::processEvents();
        ASSERT_TRUE(toast->isVisible());
        const QRect covered = coveredByToast(*c.beneath, *toast);
        ASSERT_FALSE(covered.isEmpty()) << "the toast lies over the widget";

        PressCounter counter;
        c.beneath->installEventFilter(&counter);
        const QString sent = velto::test::serverClicks(covered.center(), 1, 0);
        ASSERT_TRUE(sent.isEmpty()) << sent.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.presses > 0; }, 5000)) << "the press stayed on the toast";
        c.beneath->removeEventFilter(&counter);
        // The focus follows once the X server has handed the window the
        // keyboard, which may come a moment after the press.
        if (c.beneath == commandBox)
            EXPECT_TRUE(QTest::qWaitFor([&] { return commandBox->hasFocus(); }, 2000));
        toast->hide();
    }
}
