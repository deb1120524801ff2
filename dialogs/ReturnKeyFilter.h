#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

// Return and Enter in the line run the action and go no further. A line edit
// passes them on to its dialog, whose default button (OK) would otherwise
// close the dialog with the typed text not yet added.
void takeReturnKey(QLineEdit* input, std::function<void()> action);
