/*
 * Spreads a counted loop over the usable cores: the caller and its helper threads draw indices
 * from one shared counter until it passes count.
 */
#include "core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace velto {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void parallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    const int threads = std::min(count, usableCores());
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    // Relaxed order is enough: the counter only hands out indices, and the joins make the helpers'
    // writes visible to the caller.
    std::atomic_int next { 0 };
    const auto work = [&] {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            body(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Out of threads: the ones started and this one share the work.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace velto
