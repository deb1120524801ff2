#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velto::test {

// The one console script that every road into a model session runs on the
// real AS1 assembly (open, list, frames, measurements of several kinds,
// dimension edits, holes, profile, drawing report): velto-headless, the
// window's command box, and `velto --mcp` with and without a display must
// give the same replies. A line may name an earlier new dimension as {d1},
// {d2}, ... (the first 8 characters of its id, in order of creation).
QStringList roadsScript();
// The assembly the script runs on, in the shared test data.
QString roadsModelPath();
// The reviewed replies: tests/session/data/as1-roads-expected.txt.
QString expectedRoadsTranscript();

// Runs the script line by line through `send` and returns its transcript in
// velto-headless's format (each reply followed by a line holding only
// "%%"), with every record id, whole or shortened, written <dN> by order of
// first appearance: each run makes its own ids, the rest must agree to the
// byte.
QString runRoadsScript(const std::function<QString(const QString&)>& send);

} // namespace velto::test
