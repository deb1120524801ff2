/*
 * Decides from the command line what a run does, and gives the application its identity and light
 * look. runInformationOption works on the raw arguments and needs no application object; it asks
 * chooseRunMode, so help and version follow the same rules as the other kinds of run.
 * applyApplicationIdentity needs the application object and installs the palette built here. One
 * version constant feeds both the printed text and the application's version property.
 */
#include "app/StartUp.h"

#include <QApplication>
#include <QIcon>
#include <QStyleHints>

#include <cstdio>

#include "app/AppResources.h"

namespace velto {

namespace {

constexpr const char kVersion[] = "0.1.0";

} // namespace

// Tests the options by precedence and returns at the first match: help or version as the first
// argument, --mcp at any position, --llm-smoke followed by a file, then a plain file. Without
// arguments the result is Window with an empty file. For example, "velto part.step --help" opens
// part.step, because --help is looked for at index 1 alone.
RunMode chooseRunMode(const QStringList& arguments)
{
    RunMode mode;
    // Asked for alone, these are the command-line convention, never a file
    // to open; after a file name they are left to that file's open.
    if (arguments.size() > 1) {
        if (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h")) {
            mode.kind = RunMode::Help;
            return mode;
        }
        if (arguments.at(1) == QLatin1String("--version")) {
            mode.kind = RunMode::Version;
            return mode;
        }
    }
    if (arguments.contains(QLatin1String("--mcp"))) {
        mode.kind = RunMode::Mcp;
        mode.render = arguments.contains(QLatin1String("--render"));
        return mode;
    }
    // In "velto --llm-smoke a.step" the option has index 1 and the list 3 elements, so 1 + 1 < 3
    // holds and index 2 gives the file.
    const qsizetype smoke = arguments.indexOf(QLatin1String("--llm-smoke"));
    if (smoke >= 0 && smoke + 1 < arguments.size()) {
        mode.kind = RunMode::ConsoleAssistant;
        mode.file = arguments.at(smoke + 1);
        return mode;
    }
    if (arguments.size() > 1)
        mode.file = arguments.at(1);
    return mode;
}

QString usageText()
{
    return QStringLiteral("Usage: velto [FILE]\n"
                          "       velto --mcp [--render]\n"
                          "       velto --llm-smoke FILE\n"
                          "\n"
                          "Opens the window, with FILE (a STEP file or a .vlt project) loaded when given.\n"
                          "\n"
                          "Options:\n"
                          "  --mcp             serve the Model Context Protocol on standard input and output\n"
                          "  --render          with --mcp: keep the 3D view's annotation overlay\n"
                          "  --llm-smoke FILE  run the assistant once on FILE and print the result\n"
                          "  -h, --help        print this text and exit\n"
                          "  --version         print the version and exit\n");
}

QString versionText()
{
    return QStringLiteral("velto %1\n").arg(QLatin1String(kVersion));
}

int runInformationOption(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const RunMode mode = chooseRunMode(arguments);
    if (mode.kind != RunMode::Help && mode.kind != RunMode::Version)
        return -1;
    const QByteArray text = (mode.kind == RunMode::Help ? usageText() : versionText()).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    // Flushing here lets a failed write, for instance to a full disk, end the run with status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

QPalette applicationPalette()
{
    QPalette palette;
    // QPalette::All writes the active, inactive and disabled groups at once.
    const auto all = [&palette](QPalette::ColorRole role, int r, int g, int b) {
        palette.setBrush(QPalette::All, role, QColor(r, g, b));
    };
    all(QPalette::Window, 255, 255, 255);
    all(QPalette::WindowText, 30, 37, 48);
    all(QPalette::Base, 255, 255, 255);
    all(QPalette::AlternateBase, 249, 250, 251);
    all(QPalette::ToolTipBase, 29, 36, 48);
    all(QPalette::ToolTipText, 238, 242, 248);
    all(QPalette::Text, 30, 37, 48);
    all(QPalette::Button, 243, 245, 248);
    all(QPalette::ButtonText, 30, 37, 48);
    all(QPalette::BrightText, 255, 255, 255);
    all(QPalette::Link, 47, 111, 237);
    all(QPalette::Highlight, 47, 111, 237);
    all(QPalette::HighlightedText, 255, 255, 255);
    all(QPalette::PlaceholderText, 138, 146, 160);
    const QColor disabled(138, 146, 160);
    // The disabled colours must come after the calls above, which write the disabled group too and
    // would otherwise replace the grey.
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    return palette;
}

void applyApplicationIdentity(QApplication& application)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Asks for light mode even on a dark desktop, so that it agrees with the fixed palette. The
    // setter exists from Qt 6.8 on, hence the guard.
    QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    // Comes before the window icon, which is read from a resource path.
    ensureAppResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/branding/logo.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));
    application.setPalette(applicationPalette());
}

} // namespace velto
