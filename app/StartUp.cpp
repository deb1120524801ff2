#include "app/StartUp.h"

#include <QApplication>
#include <QIcon>
#include <QStyleHints>

#include "app/AppResources.h"

namespace velto {

RunMode chooseRunMode(const QStringList& arguments)
{
    RunMode mode;
    if (arguments.contains(QLatin1String("--mcp"))) {
        mode.kind = RunMode::Mcp;
        mode.render = arguments.contains(QLatin1String("--render"));
        return mode;
    }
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

QPalette applicationPalette()
{
    QPalette palette;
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
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    return palette;
}

void applyApplicationIdentity(QApplication& application)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    ensureAppResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/branding/logo.png")));
    QApplication::setStyle(QStringLiteral("Fusion"));
    application.setPalette(applicationPalette());
}

} // namespace velto
