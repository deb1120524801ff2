#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace velto::test {

struct SeenMessageBox {
    QString title;
    QString text;
};

// Runs `action`; a message box that it opens modally is read and closed.
// Empty when none opened.
std::optional<SeenMessageBox> closeMessageBoxDuring(const std::function<void()>& action);

// Saves the widget's picture as <name>.png in the folder that
// VELTO_SCREENSHOT_DIR names, for a person to look at; nothing when it is
// unset.
void saveScreenshot(QWidget& widget, const QString& name);

} // namespace velto::test
