// "holes dimension" on a part that already carries many dimensions, as a
// client sends it: through the model session's command interpreter. The part
// is a plate with equal through holes, none in a row or column with another;
// the run before the timed ones dimensions every hole, so each timed run
// finds two dimensions per hole in place, removes them and makes them again,
// and every one of them is arranged around the drawing views once more.
// Counter: the dimensions in place after a run.

#include "console/CommandInterpreter.h"
#include "core/PartIndex.h"
#include "session/ModelSession.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// `count` through holes of diameter 3 in a 10 mm plate, each at an x and a y
// of its own (4 mm apart along x, the rows shuffled along y), so that every
// hole takes a position dimension along each axis: one face with the circles
// as its inner wires, swept through.
TopoDS_Shape perforatedPlate(int count)
{
    const double pitch = 4.0;
    const double size = pitch * (count + 2);
    BRepBuilderAPI_MakePolygon outline(
        gp_Pnt(0, 0, 0), gp_Pnt(size, 0, 0), gp_Pnt(size, size, 0), gp_Pnt(0, size, 0), Standard_True);
    BRepBuilderAPI_MakeFace face(outline.Wire(), Standard_True);
    for (int i = 0; i < count; ++i) {
        const double x = pitch * (i + 1);
        const double y = pitch * ((i * 193) % count + 1);
        const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, -1)), 1.5);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire());
    }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 10)).Shape();
}

// The settings the hole dimensioning reads stay out of the user's own.
void isolateSettings()
{
    static QTemporaryDir directory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
}

void holesDimensionOverExistingDimensions(benchmark::State& state)
{
    isolateSettings();
    velto::ModelSession session;
    velto::ModelIndex model;
    model.addPart(QStringLiteral("plate"), QStringLiteral("plate"), perforatedPlate(int(state.range(0))));
    session.loadParts(std::move(model));
    const QString first = session.runCommand(QStringLiteral("holes dimension"));
    if (session.lastCommandFailed()) {
        state.SkipWithError(first.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const QString reply = session.runCommand(QStringLiteral("holes dimension"));
        benchmark::DoNotOptimize(reply);
    }
    state.counters["dimensions"] = double(session.dimensionService().records().size());
}
BENCHMARK(holesDimensionOverExistingDimensions)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
