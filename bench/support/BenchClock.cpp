/*
 * Reads CPU clocks as seconds and takes medians, so that benchmarks can compare the costs of
 * steps.
 */
#include "bench/support/BenchClock.h"

#include <algorithm>

#include <time.h>

namespace velto::bench {

namespace {

double secondsOf(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

double threadSeconds()
{
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

double processSeconds()
{
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Without this, n / 2 - 1 would wrap around for an empty list and index far outside it.
    if (n == 0)
        return 0.0;
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace velto::bench
