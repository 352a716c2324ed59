// Runs the registered benchmarks and prints, for each pair (library, baseline) of benchmark names,
// the ratio of their times per iteration.
#ifndef ZQ_BENCH_MODEL_BENCH_RATIO_H
#define ZQ_BENCH_MODEL_BENCH_RATIO_H

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace zq::bench {

// Prints the usual console table while keeping the adjusted real time of each reported run under
// its benchmark name, then divides the two times of each requested pair. RunWithRatios ties the
// steps together: RunSpecifiedBenchmarks fills the map through ReportRuns, so the ratios can only
// be printed after it returns.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // A later run of the same name replaces the earlier time.
    for (const Run &run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios(const std::vector<std::pair<std::string, std::string>> &pairs) const {
    for (const auto &[library, baseline] : pairs) {
      auto a = times_.find(library), b = times_.find(baseline);
      // A pair is skipped when either benchmark did not run, for example because of a filter, or
      // when the baseline time cannot serve as a divisor.
      if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
      std::printf("ratio %s / %s = %.2f\n", library.c_str(), baseline.c_str(),
                  a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

inline int RunWithRatios(int argc, char **argv,
                         const std::vector<std::pair<std::string, std::string>> &pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(pairs);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zq::bench

#endif
