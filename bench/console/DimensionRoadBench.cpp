// The whole road to a dimensioned sheet on the two copies of the AS1
// assembly, as a client runs it through a model session: open the file,
// then hole, assembly, profile, blend and overall dimensions, the
// arrangement, the audit, both reports and both exports. One copy stores
// its cylinders and circles as splines (step-extra/as1-oc-214.stp), the
// other as cylinders and circles (step/trj3_as1-tc-214.stp); both give the
// same holes, sizes and sheet, so the spline copy should cost about what the
// analytic one does.
//
// Each iteration runs the road on the spline copy, then on the analytic one,
// so that a busy machine slows both alike. Counters, medians over the
// iterations: the whole road of each copy and their ratio (spline over
// analytic), and "dimension validate" alone (where the sheet is drawn) of
// each copy, in seconds of wall time.

#include "session/ModelSession.h"

#include "bench/support/BenchClock.h"
#include "tests/support/BuildPaths.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

const char* const kRoad[] = {
    "holes dimension",
    "dimension assembly auto",
    "profile dimension",
    "blends dimension",
    "dimension overall",
    "dimension auto-arrange all",
    "dimension validate",
    "drawing report",
    "drawing report json",
    "drawing export pdf %1/road.pdf",
    "drawing export dxf %1/road.dxf",
};

// The settings the commands read stay out of the user's own.
void isolateSettings()
{
    static QTemporaryDir directory;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
}

struct RoadTime {
    double whole = 0.0;
    double validate = 0.0;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The road on a fresh session; false with the reason in `error` when the
// file does not open or a line fails.
bool runRoad(const QString& path, RoadTime& time, std::string& error)
{
    QTemporaryDir out;
    const auto start = std::chrono::steady_clock::now();
    velto::ModelSession session;
    QString openError;
    if (!session.openStepFile(path, openError)) {
        error = openError.toStdString();
        return false;
    }
    for (const char* line : kRoad) {
        QString command = QString::fromLatin1(line);
        if (command.contains(QStringLiteral("%1")))
            command = command.arg(out.path());
        const auto lineStart = std::chrono::steady_clock::now();
        const QString reply = session.runCommand(command);
        if (command == QStringLiteral("dimension validate"))
            time.validate = secondsSince(lineStart);
        // The audit may find faults; that is its answer, not a failure of the road.
        if (session.lastCommandFailed() && command != QStringLiteral("dimension validate")) {
            error = QString(command + QStringLiteral(": ") + reply.left(200)).toStdString();
            return false;
        }
        benchmark::DoNotOptimize(reply);
    }
    time.whole = secondsSince(start);
    return true;
}

void as1RoadSplineAgainstAnalytic(benchmark::State& state)
{
    isolateSettings();
    const QString shared = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata");
    const QString spline = shared + QStringLiteral("/step-extra/as1-oc-214.stp");
    const QString analytic = shared + QStringLiteral("/step/trj3_as1-tc-214.stp");
    if (!QFileInfo::exists(spline) || !QFileInfo::exists(analytic)) {
        state.SkipWithError("the AS1 copies of ../shared/testdata are missing");
        return;
    }
    std::vector<double> splineWhole;
    std::vector<double> analyticWhole;
    std::vector<double> splineValidate;
    std::vector<double> analyticValidate;
    for (auto _ : state) {
        RoadTime splineTime;
        RoadTime analyticTime;
        std::string error;
        if (!runRoad(spline, splineTime, error) || !runRoad(analytic, analyticTime, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        splineWhole.push_back(splineTime.whole);
        analyticWhole.push_back(analyticTime.whole);
        splineValidate.push_back(splineTime.validate);
        analyticValidate.push_back(analyticTime.validate);
    }
    const double splineMedian = velto::bench::median(splineWhole);
    const double analyticMedian = velto::bench::median(analyticWhole);
    state.counters["spline_s"] = splineMedian;
    state.counters["analytic_s"] = analyticMedian;
    state.counters["ratio"] = analyticMedian > 0.0 ? splineMedian / analyticMedian : 0.0;
    state.counters["spline_validate_s"] = velto::bench::median(splineValidate);
    state.counters["analytic_validate_s"] = velto::bench::median(analyticValidate);
}
BENCHMARK(as1RoadSplineAgainstAnalytic)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace
