#pragma once

#include <QString>

namespace velto::test {

// The bound on a wait for something a test knows will come (a window shown,
// a dialog opened, an import ended): far beyond what a loaded machine needs,
// so that reaching it means a fault; the wait itself ends when the thing
// comes.
constexpr int kEventTimeoutMs = 120000;

// Before the application object exists: headless platform unless the caller
// chose one (test discovery runs binaries without CTest's environment), and
// only the fonts the set-up installs.
void prepareProcessEnvironment();

// After the application object exists: organisation and application names as
// the real application sets them.
void prepareApplication();

// Gives every test its own empty temporary folder and settings store.
void installTestListener();

// Prints again, as the last lines of the program's output, the gist of every
// sanitizer report of a child program that a failure message carried.
void printChildReports();

// The current test's temporary folder; removed after the test.
QString tempDir();
// A path inside tempDir().
QString tempPath(const QString& fileName);

// The project's source root (tests run from it).
QString sourceDir();

} // namespace velto::test
