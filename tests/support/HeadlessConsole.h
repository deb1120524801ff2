#pragma once

#include <QString>
#include <QStringList>

namespace velto::test {

struct HeadlessRun {
    int exitCode = -1;
    QStringList replies; // one per input line
    QString standardError;
};

// Runs the velto-headless program on a model (empty: none) with the given
// command lines and splits its output into replies.
HeadlessRun runHeadless(const QString& stepPath, const QStringList& lines);

} // namespace velto::test
