// velto-headless: the console language without a window, for tests and for
// trying commands by hand.
//
//   velto-headless [model.step] < commands.txt
//
// Each input line is run through the command interpreter; each reply is
// printed followed by a line holding only "%%". A line "@plan <json>" hands
// the JSON object to the interpreter's plan entry instead, as the viewer does
// for the assistant's plan tool.
//
// VELTO_EXACT_PROJECTION_BUDGET (seconds, "inf" for none) replaces the time
// exact hidden-line removal may take per view before a drawing falls back to
// a mesh: with no budget, drawings no longer depend on the machine's speed.
#include "console/CommandInterpreter.h"
#include "core/DimensionService.h"
#include "core/DocumentParts.h"
#include "core/OcctMessageRouting.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "drawing/projection/HiddenLineRemoval.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"
#include "tests/support/HeadlessCommandHost.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // The PDF writer lays out text with fonts, which need a GUI application;
    // without a display the off-screen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velto"));
    QCoreApplication::setApplicationName(QStringLiteral("Velto"));
    // Standard output carries the replies: the library's messages go to
    // standard error, set up once before any reading starts.
    velto::routeOcctMessagesToStandardError();

    velto::ModelIndex model;
    // Keeps the document (and so the shapes' names and colours) alive for the
    // whole session, as the viewer does.
    velto::StepImportResult imported;
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        imported = velto::readStepFile(args.at(1), nullptr, {});
        if (imported.document.IsNull()) {
            std::cerr << "velto-headless: " << imported.error.toStdString() << std::endl;
            return 2;
        }
        const QStringList warnings = velto::addDocumentParts(model, imported.document, imported.freeShapes);
        for (const QString& warning : warnings)
            std::cerr << "velto-headless: warning: " << warning.toStdString() << std::endl;
        model.setUnits(imported.lengthUnit);
    }

    velto::DimensionService service;
    velto::DatumManager datums;
    // As the application does after every load: the assembly frame, a frame
    // per part, then the assembly datums.
    if (!model.parts.empty()) {
        velto::ensureAssemblyCoordinateSystem(datums, QString());
        for (const velto::PartIndex& part : model.parts)
            velto::ensurePartCoordinateSystem(datums, part);
        velto::createAssemblyDatums(datums, model);
    }
    velto::HeadlessCommandHost host(&service, &model);
    // Filled part by part on first use: the same answers as the viewer's
    // cache, which is rebuilt on loading, without recognising every part of
    // a model for sessions that never ask.
    velto::FeatureCache features;
    CommandInterpreter interpreter(&model, &features, &service, &datums, &host);
    host.setDrawingCache(&interpreter.drawingCache());
    if (qEnvironmentVariableIsSet("VELTO_EXACT_PROJECTION_BUDGET")) {
        bool ok = false;
        const double seconds = qEnvironmentVariable("VELTO_EXACT_PROJECTION_BUDGET").toDouble(&ok);
        if (!ok) {
            std::cerr << "velto-headless: VELTO_EXACT_PROJECTION_BUDGET must be a number of seconds" << std::endl;
            return 2;
        }
        velto::ProjectionSettings settings;
        settings.exactTimeBudgetSeconds = seconds;
        interpreter.setDrawingProjectionSettings(settings);
        host.drawingProjection = settings;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        QString reply;
        if (text.startsWith(QLatin1String("@plan "))) {
            QJsonParseError error;
            const QJsonDocument plan = QJsonDocument::fromJson(text.mid(6).toUtf8(), &error);
            reply = plan.isObject() ? interpreter.renderPlannedDimensions(plan.object())
                                    : QStringLiteral("velto-headless: the plan is not a JSON object");
        } else {
            reply = interpreter.execute(text);
        }
        const QByteArray bytes = reply.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fputs("\n%%\n", stdout);
        std::fflush(stdout);
    }
    velto::exitNowIfExactProjectionsRun(0);
    return 0;
}
