// What `open_step` costs a client of `velto --mcp` started without a
// display, against Open CASCADE's bare read and transfer of the same file in
// this process: the whole tool call, from the request line written to the
// answer line read (the read, the part index and the project's digest;
// frames and drawing views wait for their first use). Nothing is displayed,
// so nothing may be meshed. Goal: at most 1.2 times the bare read on CTC-04
// and on the AS1 assembly; CTC-01 (AP242, one part) is timed alongside.
//
//   <build>/bench/app/mcp_open_bench
//
// "ratio" is the median of the per-iteration ratios of wall-clock time,
// "cpu_ratio" the same of CPU time (the server's from /proc, the bare read's
// of this process), which load from other programs does not move.

#include "bench/support/BareStepRead.h"
#include "bench/support/BenchClock.h"

#include "tests/support/BuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system CPU seconds of a process so far.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold blanks, in brackets.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// The bare read in a process of its own, as cold as the server's: this
// program run again with VELTO_BENCH_BARE_READ naming the file, which prints
// the read's seconds and CPU seconds.
bool coldBareRead(const QString& path, double& seconds, double& cpuSeconds)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTO_BENCH_BARE_READ"), path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 2)
        return false;
    seconds = values[0].toDouble();
    cpuSeconds = values[1].toDouble();
    return true;
}

class Server {
public:
    explicit Server(const QString& home)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELTO_PROGRAM), { QStringLiteral("--mcp") });
        process.waitForStarted(30000);
    }
    ~Server()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            process.kill();
    }

    // The tool call's answer; an empty object when none came.
    QJsonObject call(const QString& tool, const QJsonObject& arguments)
    {
        const QJsonObject request { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
            { QStringLiteral("id"), ++id }, { QStringLiteral("method"), QStringLiteral("tools/call") },
            { QStringLiteral("params"),
                QJsonObject { { QStringLiteral("name"), tool }, { QStringLiteral("arguments"), arguments } } } };
        process.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        for (;;) {
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                const QJsonObject answer = QJsonDocument::fromJson(pending.left(end)).object();
                pending.remove(0, end + 1);
                if (answer.value(QStringLiteral("id")).toInt() == id)
                    return answer.value(QStringLiteral("result")).toObject();
                continue;
            }
            if (!process.waitForReadyRead(300000))
                return {};
            pending += process.readAllStandardOutput();
        }
    }

    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
    QByteArray pending;
    int id = 0;
};

void openAgainstBareRead(benchmark::State& state, const QString& source)
{
    QTemporaryDir home;
    // A copy: the server keeps its project beside the model.
    const QString path = home.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, path)) {
        state.SkipWithError("the file could not be copied");
        return;
    }
    std::vector<double> bare;
    std::vector<double> open;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    bool bareFirst = true;
    for (auto _ : state) {
        // A fresh server each time: opening again would first save the
        // project of the model already open, which is not what is timed.
        state.PauseTiming();
        QFile::remove(path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".vlt"));
        Server server(home.path());
        // The first call pays for starting the window; it is not timed.
        const bool started = !server.call(QStringLiteral("list_parts"), {}).isEmpty();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the server did not answer");
            return;
        }
        double bareSeconds = 0.0;
        double openSeconds = 0.0;
        double bareCpu = 0.0;
        double openCpu = 0.0;
        const auto timeBare = [&] { return coldBareRead(path, bareSeconds, bareCpu); };
        const auto timeOpen = [&] {
            const double cpu = processCpuSeconds(server.pid());
            const Clock::time_point start = Clock::now();
            const QJsonObject answer = server.call(QStringLiteral("open_step"), { { QStringLiteral("path"), path } });
            openSeconds = secondsSince(start);
            openCpu = processCpuSeconds(server.pid()) - cpu;
            return answer.value(QStringLiteral("isError")) == QJsonValue(false);
        };
        const bool ok = bareFirst ? (timeBare() && timeOpen()) : (timeOpen() && timeBare());
        if (!ok) {
            state.SkipWithError("a read failed");
            return;
        }
        bareFirst = !bareFirst;
        bare.push_back(bareSeconds);
        open.push_back(openSeconds);
        ratios.push_back(openSeconds / bareSeconds);
        if (bareCpu > 0.0)
            cpuRatios.push_back(openCpu / bareCpu);
    }
    state.counters["bare_ms"] = velto::bench::median(bare) * 1e3;
    state.counters["open_ms"] = velto::bench::median(open) * 1e3;
    state.counters["ratio"] = velto::bench::median(ratios);
    state.counters["cpu_ratio"] = velto::bench::median(cpuRatios);
}

// The child's side of coldBareRead, before the benchmark library starts.
const bool bareReadChild = [] {
    const QString path = qEnvironmentVariable("VELTO_BENCH_BARE_READ");
    if (path.isEmpty())
        return false;
    const double cpu = velto::bench::processSeconds();
    const Clock::time_point start = Clock::now();
    const bool ok = velto::bench::bareReadAndTransfer(path);
    std::printf("%.6f %.6f\n", secondsSince(start), velto::bench::processSeconds() - cpu);
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}();

const bool registered = [] {
    const QString data = QString::fromUtf8(velto::build::sourceDir()) + QStringLiteral("/../shared/testdata");
    const struct {
        const char* name;
        const char* file;
        int iterations;
    } files[] = {
        { "mcpOpen/CTC-04", "/step/nist_ctc_04_asme1_ap203.stp", 8 },
        { "mcpOpen/AS1", "/step-extra/as1-oc-214.stp", 8 },
        { "mcpOpen/CTC-01", "/step/nist_ctc_01_asme1_ap242.stp", 8 },
    };
    for (const auto& file : files) {
        const QString path = data + QLatin1String(file.file);
        if (!QFileInfo::exists(path))
            continue;
        benchmark::RegisterBenchmark(file.name, openAgainstBareRead, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(file.iterations);
    }
    return true;
}();

} // namespace
