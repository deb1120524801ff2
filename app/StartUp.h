#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace velto {

// What the command line asks of a run. Options are matched exactly and case
// sensitively; the first element is the program path.
struct RunMode {
    enum Kind { Window, Mcp, ConsoleAssistant };
    Kind kind = Window;
    bool render = false; // Mcp only: keep the annotation overlay
    QString file; // Window: opened once the event loop runs; ConsoleAssistant: the model
};

RunMode chooseRunMode(const QStringList& arguments);

// The fixed light palette of every widget.
QPalette applicationPalette();

// Name, organisation, version, icon, the light colour scheme and the
// "Fusion" style, before anything reads a setting or builds a widget.
void applyApplicationIdentity(QApplication& application);

} // namespace velto
