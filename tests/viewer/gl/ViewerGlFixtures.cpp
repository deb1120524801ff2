/*
 * Sets up viewer tests: shows a widget, loads a box into it through a STEP file, counts yellow
 * pixels and closes popup menus. shownViewer() ends with settle(), but displayBlock() does not, so
 * its caller runs settle() afterwards.
 */
#include "tests/viewer/gl/ViewerGlFixtures.h"

#include "viewer/OcctViewerWidget.h"

#include "core/StepReader.h"

#include "tests/support/NamedStepFixtures.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <BRepPrimAPI_MakeBox.hxx>

namespace velto::test {

void settle()
{
    // Handling one event can post others, so a single pass may leave work queued.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

std::unique_ptr<OcctViewerWidget> shownViewer()
{
    auto widget = std::make_unique<OcctViewerWidget>();
    widget->resize(400, 300);
    widget->show();
    settle();
    return widget;
}

::testing::AssertionResult displayBlock(OcctViewerWidget& widget, const QString& path, int* count)
{
    if (!writeNamedPartsStep(path, { { "Block", BRepPrimAPI_MakeBox(20, 10, 5).Shape() } }))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    StepImportResult read = readStepFile(path, nullptr, {});
    QString error;
    int shown = -1;
    if (!widget.displayModel(read, error, shown))
        return ::testing::AssertionFailure() << error.toStdString();
    // Written on success alone; after a failure the caller's value is unchanged.
    if (count)
        *count = shown;
    return ::testing::AssertionSuccess();
}

int yellowPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The bounds are strict: (181, 181, 89) counts, (180, 181, 89) does not.
            if (c.red() > 180 && c.green() > 180 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

bool closeMenuOpenedBy(const std::function<void()>& click, const std::function<void(QMenu&)>& seen)
{
    bool opened = false;
    QTimer watch;
    watch.setInterval(20);
    // A menu that blocks inside `click` runs its own event loop, where this timer still fires.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before `seen`, so events run there cannot re-enter this handler.
        watch.stop();
        opened = true;
        if (seen)
            seen(*menu);
        menu->close();
    });
    // The watch lasts as long as the click does and ends with it.
    watch.start();
    click();
    watch.stop();
    return opened;
}

} // namespace velto::test
