#pragma once

#include <functional>

namespace velto {

// Calls body(i) for every i in [0, count), spread over as many threads as the
// process may run on (its CPU affinity), the calling thread among them, and
// returns when every call has returned. With one usable core, or one item,
// everything runs on the calling thread in order.
//
// Plain threads rather than a work-stealing pool: a caller may hold a lock or
// be inside std::call_once while waiting here, and a stolen task of its own
// must never run on that thread. `body` must not throw.
void parallelFor(int count, const std::function<void(int)>& body);

// The number of cores the process may run on, at least 1.
int usableCores();

} // namespace velto
