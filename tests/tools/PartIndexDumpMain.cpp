// velto-index-dump: the part index of a STEP file, opened as velto-headless
// opens it, written out whole: every record with exact numbers, then the model
// description. Two builds that must index alike are compared on its output.
//
//   velto-index-dump model.step [more.step ...] > index.txt
#include "core/DocumentParts.h"
#include "core/OcctMessageRouting.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "recognition/ModelDescriptionText.h"
#include "tests/support/PartIndexDump.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::cerr << "usage: velto-index-dump model.step [more.step ...]" << std::endl;
        return 1;
    }
    int status = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const velto::StepImportResult imported = velto::readStepFile(args.at(i), nullptr, {});
        if (imported.document.IsNull()) {
            std::cerr << "velto-index-dump: " << imported.error.toStdString() << std::endl;
            status = 2;
            continue;
        }
        velto::ModelIndex model;
        velto::addDocumentParts(model, imported.document, imported.freeShapes);
        model.setUnits(imported.lengthUnit);

        QByteArray out = "== " + QFileInfo(args.at(i)).fileName().toUtf8() + '\n';
        out += velto::test::dumpModelIndex(model);
        out += "-- description\n";
        out += velto::describeModelText(model).toUtf8();
        out += '\n';
        std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    }
    return status;
}
