#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Runs the registered benchmarks, then `withinBounds`, which prints its figures; the exit status
// is 1 when a bound was missed (2 for unknown arguments).
inline int runThenCheckBounds(int argc, char** argv, bool (*withinBounds)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  const bool within = withinBounds();
  benchmark::Shutdown();
  return within ? 0 : 1;
}

}  // namespace bench
