#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace mv::bench {

// A budget: "ours" against the baseline measured in the same run.
struct Budget {
    std::string ours;
    std::string baseline;
    // FasterBy: baseline/ours must reach limit. AtMost: ours/baseline must stay within limit.
    enum Kind { FasterBy, AtMost } kind;
    double limit;
};

// Runs the registered benchmarks, then prints each budget's ratio and verdict.
// Returns 0 when every budget holds.
int runWithBudgets(int argc, char** argv, const std::vector<Budget>& budgets);

} // namespace mv::bench
