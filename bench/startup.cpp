// Start-up of the terminal beside a bare Qt Widgets window with one text control: time from
// starting the process until its window is first painted, and the peak memory of the process.
// Both are started the same way, alternately, several times; medians are printed.
#include "row.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct startup {
    double milliseconds;
    double peakkib;
};

long long monotonicns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool startonce(const std::string& program, const std::string& folder, startup& result) {
    int output[2];
    if (pipe(output) != 0)
        return false;
    const long long started = monotonicns();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), "--startup-time", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(output[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long long shown = 0;
    const auto at = text.find("shown ");
    if (at == std::string::npos || std::sscanf(text.c_str() + at, "shown %lld", &shown) != 1)
        return false;
    result.milliseconds = static_cast<double>(shown - started) / 1e6;
    result.peakkib = static_cast<double>(usage.ru_maxrss);
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INTERPRET RUNFOLDER BAREWINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    std::vector<double> ourtimes, ourpeaks, baretimes, barepeaks;
    for (int i = 0; i < runs; ++i) {
        startup ours{}, bare{};
        if (!startonce(argv[1], argv[2], ours) || !startonce(argv[3], "", bare)) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 1;
        }
        ourtimes.push_back(ours.milliseconds);
        ourpeaks.push_back(ours.peakkib);
        baretimes.push_back(bare.milliseconds);
        barepeaks.push_back(bare.peakkib);
    }
    const double t = median(ourtimes), bt = median(baretimes);
    const double m = median(ourpeaks), bm = median(barepeaks);
    std::printf("%-36s %12s %12s %8s %8s\n", "start-up (median of runs)", "interpret",
                "bare window", "ratio", "target");
    std::printf("%-36s %12.1f %12.1f %8.2f %8s\n", "time to first paint, ms", t, bt, t / bt,
                "<= 1.5");
    std::printf("%-36s %12.0f %12.0f %8.2f %8s\n", "peak memory, KiB", m, bm, m / bm, "<= 1.5");
    char target[64];
    std::snprintf(target, sizeof target, "<= 1.5 x anchor = %.1f", 1.5 * bt);
    zovbench::printrow("start-up ms to first paint, median of " + std::to_string(runs), t, bt, 1,
                       target, t <= 1.5 * bt);
    std::snprintf(target, sizeof target, "<= 1.5 x anchor = %.0f", 1.5 * bm);
    zovbench::printrow("start-up peak memory KiB, median of " + std::to_string(runs), m, bm, 0,
                       target, m <= 1.5 * bm);
    return 0;
}
