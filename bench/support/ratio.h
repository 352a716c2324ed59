// Every benchmark program compares a library operation with the direct use of its dependency (or a
// hand-written equivalent) in one run; this reporter keeps each benchmark's time per iteration and
// prints the ratios library / baseline after the console report.
#ifndef ZQ_BENCH_SUPPORT_RATIO_H
#define ZQ_BENCH_SUPPORT_RATIO_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq::bench {

struct RatioPair {
  RatioPair(std::string library_name, std::string baseline_name, std::string text = {})
      : library(std::move(library_name)),
        baseline(std::move(baseline_name)),
        label(std::move(text)) {}
  std::string library;
  std::string baseline;
  std::string label;  // empty: "library / baseline"
};
using RatioPairs = std::vector<RatioPair>;

// A run that times its baseline in the same iterations as the library (interleaved) reports the
// baseline's time per iteration in nanoseconds as this counter; the reporter keeps it under
// BaselineOf(run name), to be paired with the run itself.
inline constexpr char kBaselineCounter[] = "baseline_ns";
inline std::string BaselineOf(const std::string &run) {
  return run + " (baseline)";
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // A single run's time, or the median where the run has repetitions: on a shared machine a
    // few slow repetitions would move the mean.
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration ||
          (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")) {
        times_[r.run_name.str()] = r.GetAdjustedRealTime();
        const auto c = r.counters.find(kBaselineCounter);
        if (c != r.counters.end()) {
          times_[BaselineOf(r.run_name.str())] =
              c->second.value * benchmark::GetTimeUnitMultiplier(r.time_unit) / 1e9;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Time(const std::string &name) const {
    const auto it = times_.find(name);
    if (it == times_.end()) return std::nullopt;
    return it->second;
  }
  const std::map<std::string, double> &Times() const { return times_; }

  void PrintRatio(const RatioPair &p) const {
    const auto a = Time(p.library), b = Time(p.baseline);
    if (!a || !b || *b <= 0) return;
    const std::string label = p.label.empty() ? p.library + " / " + p.baseline : p.label;
    std::printf("ratio %-56s %8.2f\n", label.c_str(), *a / *b);
  }

 private:
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks, then prints the ratios of the pairs `pairs` gives once the
// times are known.
inline int RunWithRatios(int argc, char **argv,
                         const std::function<RatioPairs(const RatioReporter &)> &pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nlibrary / baseline time ratios:\n");
  for (const RatioPair &p : pairs(reporter)) reporter.PrintRatio(p);
  benchmark::Shutdown();
  return 0;
}

inline int RunWithRatios(int argc, char **argv, const RatioPairs &pairs) {
  return RunWithRatios(argc, argv, [&](const RatioReporter &) { return pairs; });
}

}  // namespace zq::bench

#endif
