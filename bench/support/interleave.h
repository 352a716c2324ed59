// A library call and its baseline timed in the same iterations, taking turns at going first, so
// that neither always meets a heap or a cache the other has just warmed.
#ifndef ZQ_BENCH_SUPPORT_INTERLEAVE_H
#define ZQ_BENCH_SUPPORT_INTERLEAVE_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/support/ratio.h"

namespace zq::bench {

// Seconds one call of f takes.
template <class F>
double Seconds(F &&f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// run(library) does one timed call of the library (true) or of the baseline (false), with its
// setup and release outside the time, and returns the call's seconds. The benchmark reports the
// library's time as manual time and the baseline's as kBaselineCounter.
template <class Run>
void Interleave(benchmark::State &state, Run &&run) {
  double baseline = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    double seconds[2] = {};
    for (int k = 0; k < 2; ++k) {
      const bool library = (k == 0) == (rounds % 2 == 0);
      seconds[library ? 0 : 1] = run(library);
    }
    state.SetIterationTime(seconds[0]);
    baseline += seconds[1];
    ++rounds;
  }
  if (rounds != 0) state.counters[kBaselineCounter] = baseline / double(rounds) * 1e9;
}

}  // namespace zq::bench

#endif
