#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace velto::test {

// One pipe with both ends owned by the test, so the MCP server's own
// file-descriptor road (reader thread included) runs unchanged. Either end
// can be closed early to show the other side an end of input.
struct PosixPipe {
    int read = -1;
    int write = -1;
    PosixPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~PosixPipe()
    {
        closeRead();
        closeWrite();
    }
    PosixPipe(const PosixPipe&) = delete;
    PosixPipe& operator=(const PosixPipe&) = delete;
    void closeRead()
    {
        if (read >= 0)
            ::close(std::exchange(read, -1));
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(std::exchange(write, -1));
    }
};

// Whatever has been written to the pipe so far, without waiting for more.
inline QByteArray availableBytes(int fd)
{
    QByteArray bytes;
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::fcntl(fd, F_SETFL, flags);
    return bytes;
}

} // namespace velto::test
