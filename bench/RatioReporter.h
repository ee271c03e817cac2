#pragma once
// A console reporter that also keeps each benchmark's real time per iteration, so that a
// benchmark program can print ratios between its runs at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& a, const std::string& b) const
    {
        const auto x = Seconds.find(a), y = Seconds.find(b);
        return x == Seconds.end() || y == Seconds.end() || y->second == 0 ? 0 : x->second / y->second;
    }
    std::map<std::string, double> Seconds;
};
