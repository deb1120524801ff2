#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class OcctViewerWidget;
class QImage;
class QMenu;

namespace velto::test {

// Lets the widget's pending events (showing, resizing, repainting) run.
void settle();

// A 400 x 300 viewer shown on the X server, its first events run.
std::unique_ptr<OcctViewerWidget> shownViewer();

// Writes a 20 x 10 x 5 box as the one part "Block" to `path`, reads it back
// with the real reader and shows it in the widget; `count` takes how many
// parts the widget shows.
::testing::AssertionResult displayBlock(OcctViewerWidget& widget, const QString& path, int* count = nullptr);

// Pixels in the dimensions' yellow: red and green high, blue low. Nothing
// else of the view has that colour (the background is dark blue-grey, parts
// grey, the axes red, green and blue).
int yellowPixels(const QImage& image);

// Runs `click`, which is to open a popup menu: the menu is handed to `seen`
// as soon as it shows, then closed unchosen. False when none opened while
// the click ran.
bool closeMenuOpenedBy(const std::function<void()>& click, const std::function<void(QMenu&)>& seen = {});

} // namespace velto::test
