// Start-up of the terminal beside two anchors: a bare Qt Widgets window with one text control, and
// the same window after opening what the terminal's creation steps open (the OpenAL Soft context,
// eSpeak NG with its data, the sound bank through libzip and libsndfile; bench_barewindow
// --engines). Figures: the time from starting the process until its window is first painted, and
// the peak memory of the process. The three are started the same way, in turn, several times;
// medians are printed. The target is set against the second anchor; the comparison with the bare
// window is kept for information.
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

bool startonce(const std::string& program, const std::string& folder, const char* extra,
               startup& result) {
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
        execl(program.c_str(), program.c_str(), "--startup-time", extra,
              static_cast<char*>(nullptr));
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

struct series {
    std::vector<double> times, peaks;
    void add(const startup& one) {
        times.push_back(one.milliseconds);
        peaks.push_back(one.peakkib);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INTERPRET RUNFOLDER BAREWINDOW [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    const std::string interpret = argv[1], runfolder = argv[2], bare = argv[3];
    series ours, barewindow, withengines;
    for (int i = 0; i < runs; ++i) {
        startup one{}, two{}, three{};
        // The anchor with engines runs in the terminal's folder, where its sound bank is.
        if (!startonce(interpret, runfolder, nullptr, one) || !startonce(bare, "", nullptr, two) ||
            !startonce(bare, runfolder, "--engines", three)) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 1;
        }
        ours.add(one);
        barewindow.add(two);
        withengines.add(three);
    }
    const double t = median(ours.times), bt = median(barewindow.times),
                 et = median(withengines.times);
    const double m = median(ours.peaks), bm = median(barewindow.peaks),
                 em = median(withengines.peaks);
    std::printf("%-28s %10s %12s %14s %10s %10s\n", "start-up (median of runs)", "interpret",
                "bare window", "with engines", "ratio", "target");
    std::printf("%-28s %10.1f %12.1f %14.1f %10.2f %10s\n", "time to first paint, ms", t, bt, et,
                t / et, "<= 1.2");
    std::printf("%-28s %10.0f %12.0f %14.0f %10.2f %10s\n", "peak memory, KiB", m, bm, em, m / em,
                "<= 1.2");
    const std::string ofruns = ", median of " + std::to_string(runs);
    char target[64];
    std::snprintf(target, sizeof target, "<= 1.2 x anchor = %.1f", 1.2 * et);
    zovbench::printrow("start-up ms to first paint vs window with engines" + ofruns, t, et, 1,
                       target, t <= 1.2 * et);
    std::snprintf(target, sizeof target, "<= 1.2 x anchor = %.0f", 1.2 * em);
    zovbench::printrow("start-up peak memory KiB vs window with engines" + ofruns, m, em, 0, target,
                       m <= 1.2 * em);
    zovbench::printinformation("start-up ms to first paint vs bare window" + ofruns, t, bt, 1);
    zovbench::printinformation("start-up peak memory KiB vs bare window" + ofruns, m, bm, 0);
    return 0;
}
