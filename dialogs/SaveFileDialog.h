#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// The save dialog of every export and of Save As. A name typed without the
// format's suffix, or with another one, is written with the suffix appended;
// the file asked about before anything is replaced is that file, not the name
// as typed, and it is asked about once.
class SaveFileDialog {
    Q_DECLARE_TR_FUNCTIONS(SaveFileDialog)

public:
    // `suffix` with its dot (".dxf"); `start` a file or folder to begin at, or
    // empty. Empty when the user cancelled; otherwise a path ending in
    // `suffix` (in any letter case) that is new or that the user agreed to
    // replace. A "No" to the replace question opens the dialog again on that
    // name, as a platform dialog's own question leaves it open.
    static QString askPath(
        QWidget* parent, const QString& caption, const QString& start, const QString& filter, const QString& suffix);

    // True when nothing is at `path` (a link to nothing counts as something
    // there) or the user agreed to replace what is there; `title` is the
    // asking dialog's.
    static bool confirmReplace(QWidget* parent, const QString& title, const QString& path);

    // `name` as it is when it ends with `suffix` in any letter case, else with
    // `suffix` appended.
    static QString withSuffix(const QString& name, const QString& suffix);
};
