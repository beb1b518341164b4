// This program's run of the shared reference workload.
#include "bench/ReferenceWorkload.h"

BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);
