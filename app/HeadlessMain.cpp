// velto-headless: the console language on a model session, without a window
// or a display, for scripts, tests and trying commands by hand.
//
//   velto-headless [model.step | project.vlt] < commands.txt
//
// A project file opens the model it names with its annotations re-attached,
// as the window opens it; what the load changed or could not re-attach is
// told on standard error. Nothing is ever written back to it.
//
// Each input line is run through the session's command interpreter; each
// reply is printed followed by a line holding only "%%". A line "@plan
// <json>" hands the JSON object to the plan entry instead, as the tools do.
// The replies are those of the window's command box on the same model.
//
// VELTO_EXACT_PROJECTION_BUDGET (seconds, "inf" for none) replaces the time
// exact hidden-line removal may be estimated to take per view before the
// view is drawn from a mesh instead.
#include "core/OcctMessageRouting.h"
#include "drawing/projection/HiddenLineRemoval.h"
#include "project/ProjectFile.h"
#include "project/Reassociation.h"
#include "project/SourceIdentity.h"
#include "session/ModelSession.h"
#include "session/RecognitionCatalogSettings.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The project's model, read and with the project's annotations on it; the
// lines for standard error go to `told`.
bool openProject(velto::ModelSession& session, const QString& path, QString& error, QStringList& told)
{
    velto::ProjectData project;
    if (!velto::readProjectFile(path, project, error))
        return false;
    const QString stepPath = velto::resolveSourcePath(project);
    QStringList warnings;
    QStringList readerNotes;
    velto::StepSourceIdentity source;
    if (!session.openStepFile(stepPath, error, nullptr, &warnings, &readerNotes)
        || !velto::captureStepSourceIdentity(stepPath, source, error)) {
        error = QStringLiteral("The project's model %1: %2").arg(stepPath, error);
        return false;
    }
    for (const QString& warning : warnings)
        told << QStringLiteral("warning: ") + warning;
    for (const QString& note : readerNotes)
        told << QStringLiteral("note: ") + note;
    velto::ReassociationResult restored;
    if (!session.restoreProject(project, source, restored, error))
        return false;
    QString roughnessError;
    if (!session.setSurfaceRoughnessRecords(std::move(restored.surfaceRoughness), &roughnessError))
        told << QStringLiteral("warning: ") + roughnessError;
    told << QStringLiteral("restored from the project %1: %2 dimensions and %3 surface roughness annotations (%4 "
                           "exact, %5 recovered, %6 dangling)")
                .arg(path, QString::number(session.dimensionService().records().size()),
                    QString::number(session.surfaceRoughnessRecords().size()), QString::number(restored.exactCount),
                    QString::number(restored.recoveredCount), QString::number(restored.danglingCount));
    for (const QString& note : project.loadNotes + restored.notes)
        told << QStringLiteral("Note: ") + note;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Past the file-size limit an export fails with "File too large", as on
    // a full disk, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The PDF writer lays out text with fonts, which need a GUI application;
    // without a display the off-screen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    // Standard output carries the replies: the library's messages go to
    // standard error, set up once before any reading starts.
    velto::routeOcctMessagesToStandardError();

    velto::ProjectionSettings projection;
    QString budgetError;
    if (!velto::projectionBudgetFromEnvironment(projection, budgetError)) {
        std::cerr << "velto-headless: " << budgetError.toStdString() << std::endl;
        return 2;
    }

    // The catalogues the user keeps, as the window recognises with them.
    velto::installRecognitionCatalogs();
    velto::ModelSession session;
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        QString error;
        QStringList warnings;
        QStringList notes;
        const bool project = args.at(1).endsWith(QLatin1String(".vlt"), Qt::CaseInsensitive);
        if (project ? !openProject(session, args.at(1), error, warnings)
                    : !session.openStepFile(args.at(1), error, nullptr, &warnings, &notes)) {
            std::cerr << "velto-headless: " << error.toStdString() << std::endl;
            return 2;
        }
        for (const QString& warning : warnings)
            std::cerr << "velto-headless: " << (project ? QString() : QStringLiteral("warning: ")).toStdString()
                      << warning.toStdString() << std::endl;
        for (const QString& note : notes)
            std::cerr << "velto-headless: note: " << note.toStdString() << std::endl;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        QString reply;
        if (text.startsWith(QLatin1String("@plan "))) {
            QJsonParseError error;
            const QJsonDocument plan = QJsonDocument::fromJson(text.mid(6).toUtf8(), &error);
            reply = plan.isObject() ? session.renderPlannedDimensions(plan.object())
                                    : QStringLiteral("velto-headless: the plan is not a JSON object");
        } else {
            reply = session.runCommand(text);
        }
        const QByteArray bytes = reply.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fputs("\n%%\n", stdout);
        std::fflush(stdout);
    }
    velto::exitNowIfExactProjectionsRun(0);
    return 0;
}
