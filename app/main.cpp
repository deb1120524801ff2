// The program entry: identity, look and translations, the main window, and
// the run mode the command line asks for.
#include "app/MainWindow.h"
#include "app/McpStart.h"
#include "app/StartUp.h"
#include "app/TsTranslator.h"
#include "assistant/LlmSmokeRun.h"
#include "core/OcctMessageRouting.h"
#include "core/UiLanguage.h"
#include "drawing/projection/HiddenLineRemoval.h"
#include "viewer/OcctViewerWidget.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <memory>

int main(int argc, char** argv)
{
    // A write past the process's file-size limit ends the process by
    // default, losing the edits being saved; ignored, the write fails with
    // its reason ("File too large") and is reported like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    const int information = velto::runInformationOption(argc, argv);
    if (information >= 0)
        return information;
    const int protocolOutput = velto::prepareMcpProcess(argc, argv);
    QApplication application(argc, argv);
    velto::applyApplicationIdentity(application);

    QTranslator qtTranslator;
    if (velto::isJapaneseUiLanguage()
        && qtTranslator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
    TsTranslator tsTranslator;
    installTsTranslation(application, tsTranslator);

    const QStringList arguments = QCoreApplication::arguments();
    const velto::RunMode mode = velto::chooseRunMode(arguments);
    if (mode.kind == velto::RunMode::Mcp)
        velto::routeOcctMessagesToStandardError();

    int status = 0;
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        switch (mode.kind) {
        case velto::RunMode::Mcp:
            velto::startMcpServer(*window, mode.render, protocolOutput);
            break;
        case velto::RunMode::ConsoleAssistant:
            window->setProperty("suppressErrorDialogs", true);
            velto::runLlmSmoke(window.get(), *window, mode.file);
            break;
        case velto::RunMode::Help:
        case velto::RunMode::Version:
        case velto::RunMode::Window:
            if (!mode.file.isEmpty()) {
                MainWindow* target = window.get();
                const QString file = mode.file;
                QTimer::singleShot(0, target, [target, file] { target->openFile(file); });
            }
            break;
        }
        status = QApplication::exec();
    }
    velto::exitNowIfExactProjectionsRun(status);
    MainWindow::exitNowIfImportsRun(status);
    return status;
}
