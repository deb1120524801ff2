#pragma once

class MainWindow;
class McpServer;

namespace velto {

// Before the application object exists, when the command line asks for the
// tool server: keeps the original standard output for the protocol alone and
// points descriptor 1 at standard error, so that nothing a library prints can
// break a protocol line; picks the offscreen platform when there is no display
// (clients start the server in the background). Returns the descriptor the
// protocol is written to, or -1 when the server was not asked for.
int prepareMcpProcess(int argc, char** argv);

// The server mode of an open main window: headless view unless `render`, the
// process outlives its last window, saves are flushed before each answer.
// The server is a child of the window. Requests are read from
// `protocolInput`, standard input unless a caller hands it another pipe.
McpServer* startMcpServer(MainWindow& window, bool render, int protocolOutput, int protocolInput = 0);

} // namespace velto
