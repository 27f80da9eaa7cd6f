#pragma once
// One line of bench/run's summary table, printed by each benchmark beside its own output:
//   row <TAB> figure <TAB> ours <TAB> anchor <TAB> target <TAB> met
// bench/run picks these lines out and aligns them. A figure that could not be measured is NaN,
// prints "n/a" and counts as not met; a figure without an anchor passes NaN and prints "-".
#include <cmath>
#include <cstdio>
#include <string>

namespace zovbench {

inline std::string rowvalue(double value, int decimals, const char* missing) {
    if (std::isnan(value))
        return missing;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// `met` is the benchmark's own comparison with its target; it is ignored when `ours` is NaN.
inline void printrow(const std::string& figure, double ours, double anchor, int decimals,
                     const std::string& target, bool met) {
    std::printf("row\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(),
                rowvalue(ours, decimals, "n/a").c_str(), rowvalue(anchor, decimals, "-").c_str(),
                target.c_str(), !std::isnan(ours) && met ? "yes" : "no");
    std::fflush(stdout);
}

// A figure kept for information beside an anchor: no target, nothing met or missed.
inline void printinformation(const std::string& figure, double ours, double anchor, int decimals) {
    std::printf("row\t%s\t%s\t%s\t(information)\t-\n", figure.c_str(),
                rowvalue(ours, decimals, "n/a").c_str(), rowvalue(anchor, decimals, "-").c_str());
    std::fflush(stdout);
}

// The usual case: at most `limit`, in the units of the figure.
inline void printatmost(const std::string& figure, double ours, double anchor, int decimals,
                        double limit) {
    char target[64];
    std::snprintf(target, sizeof target, "<= %g", limit);
    printrow(figure, ours, anchor, decimals, target, ours <= limit);
}

} // namespace zovbench
