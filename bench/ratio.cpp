/*
 * Runs the registered benchmarks through a console reporter that also remembers the least CPU time
 * per name, then judges pairs of those times against their limits. The reporter fills its maps
 * while the benchmarks run, so the budgets can be read only afterwards. A reported error or a
 * missed limit makes the result 1, while a pair that was not measured leaves it unchanged.
 */
#include "bench/ratio.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace mv::bench {

namespace {
class Collecting final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timeNs;
    std::set<std::string> failed; // runs that reported an error: their times mean nothing
    // May be called many times in one run, so results accumulate. The run type test leaves out the
    // aggregates, such as mean and median, that repetitions add.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred)
                failed.insert(r.benchmark_name());
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                keepLeast(r.benchmark_name(), r.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    // Of repeated runs, the least disturbed: what else the machine does only ever adds time.
    void keepLeast(const std::string& name, double ns) {
        // Times of 120, 110 and 130 leave 110.
        const auto [it, first] = timeNs.try_emplace(name, ns);
        if (!first)
            it->second = std::min(it->second, ns);
    }
};
} // namespace

int runWithBudgets(int argc, char** argv, const std::vector<Budget>& budgets) {
    // Takes the library's own flags, such as the filter, and so must come before the run.
    benchmark::Initialize(&argc, argv);
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int status = 0;
    std::printf("\n");
    for (const Budget& b : budgets) {
        // Tested before the times, because one repetition may fail after another has stored a
        // time.
        if (reporter.failed.count(b.ours) || reporter.failed.count(b.baseline)) {
            std::printf("%-34s FAILED (the benchmark reported an error)\n", b.ours.c_str());
            status = 1;
            continue;
        }
        const auto o = reporter.timeNs.find(b.ours);
        const auto base = reporter.timeNs.find(b.baseline);
        if (o == reporter.timeNs.end() || base == reporter.timeNs.end() || o->second <= 0) {
            std::printf("%-34s not measured (filtered out)\n", b.ours.c_str());
            continue;
        }
        if (b.kind == Budget::FasterBy) {
            // A baseline of 300 ns against our 20 ns gives 15.0, which just meets a limit of 15.
            const double ratio = base->second / o->second;
            const bool ok = ratio >= b.limit;
            std::printf("%-34s %6.2fx faster than %s (budget >= %.1fx): %s\n", b.ours.c_str(),
                        ratio, b.baseline.c_str(), b.limit, ok ? "OK" : "MISSED");
            status |= ok ? 0 : 1;
        } else {
            // The other way up: 45 ns against 15 ns gives 3.0.
            const double ratio = o->second / base->second;
            const bool ok = ratio <= b.limit;
            std::printf("%-34s %6.2fx the time of %s (budget <= %.1fx): %s\n", b.ours.c_str(),
                        ratio, b.baseline.c_str(), b.limit, ok ? "OK" : "MISSED");
            status |= ok ? 0 : 1;
        }
    }
    return status;
}

} // namespace mv::bench
