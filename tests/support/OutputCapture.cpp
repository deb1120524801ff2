/*
 * Points a descriptor at a file while a callback runs, then restores it and returns the file's
 * bytes.
 */
#include "tests/support/OutputCapture.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace velto::test {

namespace {

void flushAll()
{
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
}

} // namespace

QByteArray captureOutput(int descriptor, const std::function<void()>& work)
{
    const QString path = tempPath(QStringLiteral("captured-%1.txt").arg(descriptor));
    // Text buffered earlier must leave now, or it would end up in the capture.
    flushAll();
    const int saved = ::dup(descriptor);
    const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || target < 0)
        return QByteArray("<capture failed>");
    ::dup2(target, descriptor);
    ::close(target);
    work();
    // Flushed before the descriptor is restored, or output still buffered by the work would miss
    // the file.
    flushAll();
    ::dup2(saved, descriptor);
    ::close(saved);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<capture failed>");
}

} // namespace velto::test
