// Writes one project file over and over until it is killed, alternating
// between two contents that differ in their number of sketch lines; prints
// "written" once the first write is complete. Tests kill it mid-write.
//   velto-project-write-loop <project.vlt> <model.step> <lines>
#include "core/PartIndex.h"
#include "project/ProjectFile.h"
#include "project/SourceIdentity.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: velto-project-write-loop <project.vlt> <model.step> <lines>\n");
        return 2;
    }
    velto::StepSourceIdentity source;
    QString error;
    if (!velto::captureStepSourceIdentity(args.at(2), source, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int lines = args.at(3).toInt();
    velto::ModelIndex model;
    for (long round = 0;; ++round) {
        velto::ProjectData content;
        const int count = lines + static_cast<int>(round % 2);
        for (int i = 0; i < count; ++i) {
            velto::SketchEntity line;
            line.id = velto::newSketchEntityId();
            line.a = QPointF(i, 0.0);
            line.b = QPointF(i, 10.0);
            content.drawingSketch.push_back(line);
        }
        if (!velto::writeProjectFile(args.at(1), source, content, model, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (round == 0) {
            std::printf("written\n");
            std::fflush(stdout);
        }
    }
}
