#include "core/OcctMessageRouting.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Benchmarks that read STEP files need a Qt application object, and the
// kernel's transfer statistics would otherwise land in the results table.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    velto::routeOcctMessagesToStandardError();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
