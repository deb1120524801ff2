#pragma once

#include <QByteArray>

#include <functional>

namespace velto::test {

// Runs `work` with the file descriptor (1 for standard output, 2 for standard
// error) sent to a file in the test's folder and returns what reached it,
// whether through C stdio, C++ streams or the descriptor itself.
QByteArray captureOutput(int descriptor, const std::function<void()>& work);

} // namespace velto::test
