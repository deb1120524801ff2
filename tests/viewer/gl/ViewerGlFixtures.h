#pragma once

#include <QString>

#include <gtest/gtest.h>

class OcctViewerWidget;

namespace velto::test {

// Lets the widget's pending events (showing, resizing, repainting) run.
void settle();

// Writes a 20 x 10 x 5 box as the one part "Block" to `path`, reads it back
// with the real reader and shows it in the widget; `count` takes how many
// parts the widget shows.
::testing::AssertionResult displayBlock(OcctViewerWidget& widget, const QString& path, int* count = nullptr);

} // namespace velto::test
