// What a user waits for when opening a file in the window: the time from
// Open to a fitted model with a filled assembly tree, and the longest stall
// of the event loop meanwhile (a 5 ms timer records the gaps between its
// runs), in all and after the reader has finished. Files: CTC-04, the AS1
// assembly (step-extra), a generated one-part plate of CTC-02's size
// (2,700 faces), and the tie rod (step-extra) reopened with a project of
// 10,000 roughness labels spread over its faces. Needs an X server:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" <build>/bench/app/window_load_bench [runs]
// Prints one line per file: the median of the runs (3 unless given); a
// second argument picks the files whose name holds it. VELTO_BENCH_VERBOSE
// prints the status messages and every stall over 100 ms as they come.

#include "app/MainWindow.h"

#include "app/AssemblyTreePanel.h"
#include "bench/support/RealModel.h"
#include "bench/support/RoughnessLabelGrid.h"
#include "core/OcctMessageRouting.h"
#include "core/PartIndex.h"
#include "core/StepReader.h"
#include "project/ProjectFile.h"
#include "viewer/OcctViewerWidget.h"

#include "tests/support/BuildPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <STEPControl_Writer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    qint64 totalMs = 0;
    qint64 stallMs = 0;
    qint64 stallAfterReadMs = 0;
    qint64 reportedMs = 0;
};

// A plate with a grid of holes: about CTC-02's face count in one part.
QString writePlate(const QString& folder)
{
    const QString path = folder + QStringLiteral("/plate-ctc02-size.step");
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(900.0, 900.0, 30.0).Shape();
    TopoDS_Compound tools;
    BRep_Builder builder;
    builder.MakeCompound(tools);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            builder.Add(tools,
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15.0 + 30.0 * i, 15.0 + 30.0 * j, -1.0), gp::DZ()), 8.0, 32.0)
                    .Shape());
    TopTools_ListOfShape arguments;
    arguments.Append(plate);
    TopTools_ListOfShape toolList;
    toolList.Append(tools);
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(toolList);
    cut.SetRunParallel(true);
    cut.Build();
    STEPControl_Writer writer;
    writer.Transfer(cut.Shape(), STEPControl_AsIs);
    writer.Write(path.toLocal8Bit().constData());
    return path;
}

// The project a user left beside the tie rod: 10,000 roughness labels.
bool writeLabelProject(const QString& stepPath, const QString& projectPath)
{
    velto::ModelIndex model;
    std::string failure;
    if (!velto::bench::readRealModel(QStringLiteral("../step-extra/tie_rod.step"), model, failure)
        || model.parts.empty()) {
        std::fprintf(stderr, "tie_rod.step: %s\n", failure.c_str());
        return false;
    }
    velto::ProjectData project;
    project.surfaceRoughness = velto::bench::roughnessLabelsOnEveryFace(model.parts.front(), 10000);
    QString error;
    if (!velto::writeProjectFile(projectPath, stepPath, project, model, error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return false;
    }
    return true;
}

Run openOnce(const QString& path)
{
    Run run;
    auto window = std::make_unique<MainWindow>();
    window->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    bool readDone = false;
    QTimer ticker;
    ticker.setInterval(5);
    const bool verbose = qEnvironmentVariableIsSet("VELTO_BENCH_VERBOSE");
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (verbose && gap > 100)
            std::printf(
                "  %6lld ms  stall of %lld ms\n", static_cast<long long>(clock.elapsed()), static_cast<long long>(gap));
        run.stallMs = std::max(run.stallMs, gap);
        if (readDone)
            run.stallAfterReadMs = std::max(run.stallAfterReadMs, gap);
    });
    // The reader is done when the window says it prepares the display.
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        if (message == QLatin1String("Preparing 3D display..."))
            readDone = true;
        if (verbose)
            std::printf("  %6lld ms  %s\n", static_cast<long long>(clock.elapsed()), message.toLocal8Bit().constData());
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    window->openFile(path);
    const auto ready = [&] {
        return !window->isImportRunning() && window->statusBar()->currentMessage().contains(QLatin1String("loaded in"))
            && window->assemblyTreePanel()->tree()->topLevelItemCount() > 0;
    };
    while (!ready() && clock.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.totalMs = clock.elapsed();
    ticker.stop();
    const QString status = window->statusBar()->currentMessage();
    const int at = status.indexOf(QLatin1String("loaded in "));
    if (at >= 0)
        run.reportedMs = status.mid(at + 10).section(QLatin1Char(' '), 0, 0).toLongLong();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    velto::routeOcctMessagesToStandardError();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString shared = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata");
    QTemporaryDir folder;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The project files the window writes beside a model go to the copy.
    const QString labelled = shared + QStringLiteral("/step-extra/tie_rod.step");
    QStringList sources { shared + QStringLiteral("/step/nist_ctc_04_asme1_ap203.stp"),
        shared + QStringLiteral("/step-extra/as1-oc-214.stp"), labelled };
    if (only.isEmpty() || only.contains(QLatin1String("plate")))
        sources << writePlate(folder.path());
    // A second argument picks the files whose name holds it.
    for (const QString& source : sources) {
        if (!only.isEmpty() && !source.contains(only))
            continue;
        const QString path = folder.filePath(QFileInfo(source).fileName());
        if (source != path)
            QFile::copy(source, path);
        const QString project = velto::defaultProjectPath(path);
        std::vector<Run> results;
        for (int i = 0; i < runs; ++i) {
            if (source == labelled && !writeLabelProject(path, project))
                return 1;
            results.push_back(openOnce(path));
            QFile::remove(project);
        }
        const auto median = [&](qint64 Run::*field) {
            std::vector<qint64> values;
            for (const Run& r : results)
                values.push_back(r.*field);
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        std::printf("%-28s open-to-usable %6lld ms | reported %6lld ms | longest stall %6lld ms, after the read "
                    "%6lld ms\n",
            QFileInfo(path).fileName().toLocal8Bit().constData(), static_cast<long long>(median(&Run::totalMs)),
            static_cast<long long>(median(&Run::reportedMs)), static_cast<long long>(median(&Run::stallMs)),
            static_cast<long long>(median(&Run::stallAfterReadMs)));
        std::fflush(stdout);
    }
    return 0;
}
