#include "app/McpStart.h"

#include "app/MainWindow.h"
#include "assistant/McpServer.h"
#include "assistant/ToolContext.h"
#include "assistant/ToolDefinition.h"
#include "assistant/ToolExecutor.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace velto {

namespace {

bool hasArgument(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

int prepareMcpProcess(int argc, char** argv)
{
    if (!hasArgument(argc, argv, "--mcp"))
        return -1;
    if (!environmentSet("QT_QPA_PLATFORM") && !environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A client that closes its end early must not kill the process before
    // the project is saved; the lost answer is simply dropped.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    const int protocol = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("velto: cannot keep standard output for the protocol");
        return protocol < 0 ? STDOUT_FILENO : protocol;
    }
    return protocol;
}

McpServer* startMcpServer(MainWindow& window, bool render, int protocolOutput, int protocolInput)
{
    window.viewerWidget()->setHeadless(!render);
    // A headless view without a display starts its model services now, so
    // that the first command finds them.
    window.viewerWidget()->initializeViewer();
    QApplication::setQuitOnLastWindowClosed(false);
    window.setMcpMode(true);

    McpServerHost host;
    host.window = &window;
    host.inputFd = protocolInput;
    host.outputFd = protocolOutput;
    // Without a display the tools that need pixels say so in the list, so
    // that a client does not find out by calling them.
    const bool display = window.viewerWidget()->hasDisplay();
    host.toolList = [display] {
        QJsonArray tools;
        for (const ToolDefinition& tool : toolDefinitions(display))
            tools.append(QJsonObject {
                { QStringLiteral("name"), tool.name },
                { QStringLiteral("description"), tool.description },
                { QStringLiteral("inputSchema"), tool.inputSchema },
            });
        return tools;
    };
    const ToolContext context { &window };
    host.callTool = [context](const QString& name, const QJsonObject& arguments) {
        const ToolResult result = executeTool(context, name, arguments);
        McpToolAnswer answer;
        answer.handled = result.handled;
        answer.text = result.text;
        answer.structured = result.structured;
        answer.isError = result.isError;
        return answer;
    };
    host.flushPendingSave = [&window] {
        QString error;
        window.flushPendingAutoSave(&error);
        return error;
    };
    host.takeSaveNotice = [&window] { return window.takeSaveNotice(); };
    // A tool call must not run between two steps of the auto-dimension
    // sequence (an open_step would swap the model under it): it waits until
    // the sequence is over.
    host.holdRequests = [&window] { return window.isAutoDimensionRunning(); };
    auto* server = new McpServer(std::move(host), &window);
    QObject::connect(
        &window, &MainWindow::autoDimensionFinished, server, &McpServer::resumeHeldRequests, Qt::QueuedConnection);
    return server;
}

} // namespace velto
