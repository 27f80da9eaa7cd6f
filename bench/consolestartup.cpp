// Start-up of a console run beside yabasic: `interpret --console` on a one-line program and yabasic
// on the same line in its dialect, started in turn the same way (fork, exec, wait), output to
// /dev/null. Figures: the median time from fork to the end of the process, and the median peak
// memory (maximum resident set). Passes or fails nothing.
// Usage: bench_consolestartup INTERPRET [RUNS]
#include "row.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct startup {
    double milliseconds = NAN;
    double peakmib = NAN;
};

double monotonicms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

startup runonce(const std::vector<std::string>& command) {
    std::fflush(nullptr);
    const double started = monotonicms();
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout))
            _exit(126);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return {monotonicms() - started, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
                 values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INTERPRET [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    char folder[] = "/tmp/consolestartupXXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    std::ofstream(dir + "/one.bas") << "10 PRINT \"hello\"\n";
    std::ofstream(dir + "/one.yab") << "print \"hello\"\n";
    const std::vector<std::string> ours{argv[1], "--console", dir + "/one.bas"};
    const std::vector<std::string> yabasic{"yabasic", dir + "/one.yab"};

    std::vector<double> ourtimes, ourpeaks, yabasictimes, yabasicpeaks;
    runonce(ours); // the first start of each reads its files from the disk
    runonce(yabasic);
    for (int run = 0; run < runs; ++run) {
        const startup one = runonce(ours);
        const startup two = runonce(yabasic);
        ourtimes.push_back(one.milliseconds);
        ourpeaks.push_back(one.peakmib);
        yabasictimes.push_back(two.milliseconds);
        yabasicpeaks.push_back(two.peakmib);
    }
    const double time = median(ourtimes), anchortime = median(yabasictimes);
    const double peak = median(ourpeaks), anchorpeak = median(yabasicpeaks);
    std::printf("console start-up of a one-line program, median of %d: ours %.1f ms %.1f MiB, "
                "yabasic %.1f ms %.1f MiB\n",
                runs, time, peak, anchortime, anchorpeak);
    std::remove((dir + "/one.bas").c_str());
    std::remove((dir + "/one.yab").c_str());
    rmdir(dir.c_str());

    zovbench::printrow("console start-up ms, anchor yabasic", time, anchortime, 1,
                       "<= 2 x anchor", time <= 2 * anchortime);
    zovbench::printrow("console start-up peak MiB, anchor yabasic", peak, anchorpeak, 1,
                       "<= 2 x anchor", peak <= 2 * anchorpeak);
    return 0;
}
