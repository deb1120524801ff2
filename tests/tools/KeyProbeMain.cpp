// Drives the assistant's key storage from outside the test program, so that
// each run can have its own session bus and keyring daemon (or none).
//   velto-key-probe <step>...
// Steps: "status", "store=<key>", "key", "has", "clear"; each prints one line.
#include "assistant/LlmSettings.h"
#include "assistant/SecureStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
    const QStringList steps = QCoreApplication::arguments().mid(1);
    for (const QString& step : steps) {
        QString line;
        if (step == QLatin1String("status")) {
            const velto::SecureStore::Status status = velto::SecureStore::status();
            line = status.available ? QStringLiteral("available") : QStringLiteral("unavailable: ") + status.message;
        } else if (step.startsWith(QLatin1String("store="))) {
            line = velto::LlmSettings::setApiKey(step.mid(6)) ? QStringLiteral("stored") : QStringLiteral("not stored");
        } else if (step == QLatin1String("key")) {
            line = QStringLiteral("key=") + velto::LlmSettings::apiKey();
        } else if (step == QLatin1String("has")) {
            line = velto::LlmSettings::hasStoredApiKey() ? QStringLiteral("has") : QStringLiteral("none");
        } else if (step == QLatin1String("clear")) {
            velto::LlmSettings::setApiKey(QString());
            line = QStringLiteral("cleared");
        } else {
            std::fprintf(stderr, "unknown step %s\n", qPrintable(step));
            return 2;
        }
        std::printf("%s\n", line.toUtf8().constData());
    }
    return 0;
}
