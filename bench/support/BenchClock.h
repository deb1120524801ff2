#pragma once

#include <vector>

namespace velto::bench {

// CPU time of the calling thread, in seconds: what load from other programs
// moves least, but blind to work handed to other threads.
double threadSeconds();
// CPU time of the whole process, in seconds: counts every thread's work.
double processSeconds();
// The median of the values; 0 for none.
double median(std::vector<double> values);

} // namespace velto::bench
