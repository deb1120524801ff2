#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace velto {

// What the command line asks of a run. Options are matched exactly and case
// sensitively; the first element is the program path.
struct RunMode {
    // Help and Version print to standard output and end the run with 0,
    // before any window or display is needed.
    enum Kind { Window, Mcp, ConsoleAssistant, Help, Version };
    Kind kind = Window;
    bool render = false; // Mcp only: keep the annotation overlay
    QString file; // Window: opened once the event loop runs; ConsoleAssistant: the model
};

RunMode chooseRunMode(const QStringList& arguments);

// What `velto --help` and `velto --version` print.
QString usageText();
QString versionText();

// Help or Version from the raw argument list, before the application object
// exists (it would need a display); -1 for any other run, else the exit
// status after printing.
int runInformationOption(int argc, char** argv);

// The fixed light palette of every widget.
QPalette applicationPalette();

// Name, organisation, version, icon, the light colour scheme and the
// "Fusion" style, before anything reads a setting or builds a widget.
void applyApplicationIdentity(QApplication& application);

} // namespace velto
